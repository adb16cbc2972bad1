#!/usr/bin/python3
"""Writes every picture and icon of the game into ASSETS/pictures and ASSETS/icons.

usage: build_pictures.py ASSETS_DIR
"""
import os
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

import common            # noqa: E402
import planes            # noqa: E402
import ships             # noqa: E402
import bursts            # noqa: E402
import screens           # noqa: E402


def main(root):
    pics = os.path.join(root, 'pictures')
    icons = os.path.join(root, 'icons')
    os.makedirs(pics, exist_ok=True)
    os.makedirs(icons, exist_ok=True)

    def gif(name, s, **kw):
        common.save_gif(s, os.path.join(pics, name), **kw)

    gif('form2.gif', planes.player())
    gif('form3_0.gif', planes.enemy(0, 250, 238))
    for k in (1, 2, 3):
        gif('form3_%d.gif' % k, planes.enemy(k, 250, 250))
    for t in range(3):
        gif('form4_%d.gif' % t, ships.SHIPS[t]())
    for k in range(4):
        gif('form5_%d.gif' % k, planes.crash_frame(k))
    gif('form8.gif', planes.bomb())
    for k in range(3):
        gif('form9_%d.gif' % k, bursts.frame(k))
    for t in range(3):
        for f in range(4):
            n = 4 * t + f
            if t == 2 and f == 2:
                continue            # the second battleship shows its frame 1 picture again
            gif('form10_%d.gif' % n, ships.damaged(t, f))
    with open(os.path.join(pics, 'form10_9.gif'), 'rb') as f:
        data = f.read()
    with open(os.path.join(pics, 'form10_10.gif'), 'wb') as f:
        f.write(data)
    gif('title.gif', screens.title(), bg=common.WHITE)
    gif('gameover.gif', screens.gameover(), transparent=False)
    for n in (256, 128, 64, 32):
        common.save_png(screens.icon(n), os.path.join(icons, 'tarvik-%d.png' % n))


if __name__ == '__main__':
    main(sys.argv[1])
