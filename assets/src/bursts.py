"""The bomb burst over the ship, three frames of 200 x 200:
0 a fireball, 1 fire breaking into smoke, 2 smoke."""
import math
import random

from common import (surface, radial, linear, ellipse, smoke_puff, flame, clip_alpha_inside, _ragged, shade)

C = 100.0


def _fireball(cr, rng, r, cool=0.0):
    layers = [((0.6, 0.06, 0.02), 1.0), ((0.92, 0.25, 0.03), 0.85), ((1.0, 0.5, 0.06), 0.68),
              ((1.0, 0.78, 0.2), 0.48), ((1.0, 0.95, 0.6), 0.3), ((1.0, 1.0, 0.92), 0.15)]
    for col, k in layers:
        if cool and k < cool:
            break
        # several ragged lobes per layer make a boiling outline
        for j in range(4):
            a = rng.uniform(0, 2 * math.pi)
            d = r * k * rng.uniform(0.05, 0.25)
            x, y = C + math.cos(a) * d, C + math.sin(a) * d
            _ragged(cr, x, y, r * k * rng.uniform(0.8, 1.0), r * k * rng.uniform(0.8, 1.0), rng.uniform(0, math.pi), rng, n=13, jag=0.22)
            cr.set_source(radial(x, y, 0, r * k, [(0, shade(col, 0.3) + (1,)), (0.75, col + (1,)), (1, shade(col, -0.25) + (1,))]))
            cr.fill()


def _sparks(cr, rng, n, r0, r1, width=2.2):
    for i in range(n):
        a = rng.uniform(0, 2 * math.pi)
        d0 = rng.uniform(r0, r0 + 10)
        d1 = rng.uniform(r1 * 0.8, r1)
        x0, y0 = C + math.cos(a) * d0, C + math.sin(a) * d0
        x1, y1 = C + math.cos(a) * d1, C + math.sin(a) * d1
        cr.set_source(linear(x0, y0, x1, y1, [(0, (1, 0.95, 0.6, 1)), (0.6, (1, 0.6, 0.1, 1)), (1, (0.8, 0.2, 0.05, 0.6))]))
        cr.move_to(x0, y0)
        cr.line_to(x1, y1)
        cr.set_line_width(rng.uniform(1.2, width))
        cr.stroke()
        cr.arc(x1, y1, rng.uniform(1.6, 2.6), 0, 2 * math.pi)
        cr.set_source_rgba(1, 0.85, 0.4, 1)
        cr.fill()


def frame(n):
    s, cr = surface(200, 200)
    rng = random.Random(300 + n)
    if n == 0:
        # flying debris and streaks, then the fireball boiling up
        _sparks(cr, rng, 26, 40, 94)
        _fireball(cr, rng, 72)
        for i in range(6):
            a = rng.uniform(0, 2 * math.pi)
            d = rng.uniform(50, 62)
            _ragged(cr, C + math.cos(a) * d, C + math.sin(a) * d, 16, 11, a, rng, n=9, jag=0.25)
            cr.set_source(radial(C + math.cos(a) * d, C + math.sin(a) * d, 0, 16, [(0, (1, 0.7, 0.15, 1)), (1, (0.8, 0.18, 0.03, 1))]))
            cr.fill()
    elif n == 1:
        for i in range(14):
            a = rng.uniform(0, 2 * math.pi)
            d = rng.uniform(38, 58)
            smoke_puff(cr, C + math.cos(a) * d, C + math.sin(a) * d, rng.uniform(24, 32), rng, tone=rng.uniform(0.18, 0.3), alpha=0.95)
        _sparks(cr, rng, 10, 30, 70, width=1.6)
        _fireball(cr, rng, 48)
        for i in range(4):
            a = rng.uniform(0, 2 * math.pi)
            d = rng.uniform(34, 44)
            smoke_puff(cr, C + math.cos(a) * d, C + math.sin(a) * d, rng.uniform(14, 20), rng, tone=0.32, alpha=0.95)
    else:
        for i in range(18):
            a = rng.uniform(0, 2 * math.pi)
            d = rng.uniform(20, 55)
            smoke_puff(cr, C + math.cos(a) * d, C + math.sin(a) * d, rng.uniform(24, 34), rng, tone=rng.uniform(0.3, 0.45), alpha=0.95)
        for i in range(8):
            a = rng.uniform(0, 2 * math.pi)
            d = rng.uniform(0, 25)
            smoke_puff(cr, C + math.cos(a) * d, C + math.sin(a) * d, rng.uniform(22, 30), rng, tone=rng.uniform(0.22, 0.3), alpha=0.95)
        for i in range(4):
            a = rng.uniform(0, 2 * math.pi)
            d = rng.uniform(0, 20)
            flame(cr, C + math.cos(a) * d, C + math.sin(a) * d, rng.uniform(5, 8), rng, lean=(0, 0.1), tongues=2)
    return clip_alpha_inside(s, 4)
