#!/usr/bin/python3
"""Contact sheet for reviewers: every picture as the game shows it, on the sea,
labelled; plus a mock of the play field and of the title window.

usage: sheet.py ASSETS_DIR OUT.png
"""
import os
import sys

from PIL import Image, ImageDraw, ImageFont

SEA = (0, 192, 192)


def load(root, name):
    return Image.open(os.path.join(root, 'pictures', name)).convert('RGBA')


def font(size):
    for f in ('/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf',):
        if os.path.exists(f):
            return ImageFont.truetype(f, size)
    return ImageFont.load_default()


def main(root, out):
    F = font(16)
    rows = []
    planes = [('form2.gif', (250, 250))] + [('form3_%d.gif' % k, (250, 250)) for k in range(4)]
    crash = [('form5_%d.gif' % k, (250, 250)) for k in range(4)] + [('form8.gif', None)]
    burst = [('form9_%d.gif' % k, None) for k in range(3)]
    rows += [planes, crash, burst]
    for t in range(3):
        rows.append([('form4_%d.gif' % t, None)])
        for f in range(4):
            rows.append([('form10_%d.gif' % (4 * t + f), None)])
    W = 1360
    cells = []
    y = 10
    for row in rows:
        x = 10
        hmax = 0
        for name, size in row:
            im = load(root, name)
            label = '%s %dx%d' % (name[:-4], im.width, im.height)
            if size:
                im = im.resize(size, Image.NEAREST)
                label += '>%d' % size[0]
            cells.append((name, im, x, y + 22, label))
            x += max(im.width, 200) + 20
            hmax = max(hmax, im.height)
        y += hmax + 40
    # play field mock
    field = Image.new('RGB', (1280, 768), SEA)
    for name, (px, py), size in (('form4_0.gif', (152, 40), (1000, 200)), ('form2.gif', (488, 480), (250, 250)),
                                 ('form3_0.gif', (96, 224), (250, 250)), ('form3_0.gif', (920, 520), (250, 250)),
                                 ('form3_0.gif', (552, -48), (250, 250)), ('form8.gif', (588, 395), None)):
        im = load(root, name)
        if size:
            im = im.resize(size, Image.NEAREST)
        field.paste(im, (px, py), im)
    d = ImageDraw.Draw(field)
    for x, txt in ((16, 'SCORE: 1234'), (408, 'PLANE: 5'), (736, 'Hi-SCORE: 5678')):
        d.text((x, 16), txt, fill=(0, 0, 255), font=font(40))
    title = Image.new('RGB', (1009, 727), (255, 255, 255))
    im = load(root, 'title.gif')
    title.paste(im, (-16, 0), im)
    d = ImageDraw.Draw(title)
    d.rectangle([456, 640, 456 + 120, 640 + 56], fill=(225, 225, 225), outline=(0, 0, 0))
    gameover = load(root, 'gameover.gif').convert('RGB').crop((0, 0, 1031, 726))
    H = y + 768 + 727 + 80
    sheet = Image.new('RGB', (W, H), SEA)
    d = ImageDraw.Draw(sheet)
    for name, im, x, yy, label in cells:
        sheet.paste(im, (x, yy), im)
        d.text((x, yy - 20), label, fill=(0, 0, 0), font=F)
    d.text((10, y), 'play field 1280x768', fill=(0, 0, 0), font=F)
    sheet.paste(field, (10, y + 20))
    y2 = y + 768 + 50
    d.text((10, y2), 'title window (art at x=-16)', fill=(0, 0, 0), font=F)
    sheet.paste(title, (10, y2 + 20))
    sizes = (256, 128, 64, 32)
    icons = {n: Image.open(os.path.join(root, 'icons', 'tarvik-%d.png' % n)).convert('RGBA') for n in sizes}
    d.text((1040, y2), 'icons 256, 128, 64, 32', fill=(0, 0, 0), font=F)
    for n, (ix, iy) in zip(sizes, ((1040, y2 + 20), (1040, y2 + 290), (1182, y2 + 322), (1260, y2 + 338))):
        sheet.paste(icons[n], (ix, iy), icons[n])
    go_small = gameover.resize((300, 211), Image.LANCZOS)
    d.text((1040, y2 + 440), 'game over (1/3.4)', fill=(0, 0, 0), font=F)
    sheet.paste(go_small, (1040, y2 + 460))
    sheet.save(out, optimize=False)


if __name__ == '__main__':
    main(sys.argv[1], sys.argv[2])
