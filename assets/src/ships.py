"""The three target ships (1000 x 200, seen from above) and their damage frames.

Every ship is drawn bow to the right in its own coordinates; a ship built
bow left is mirrored as a whole. Shadows fall to the lower right of the
screen whichever way the ship lies.
"""
import math
import random

import cairo
import numpy as np

from common import (surface, rgb, set_col, shade, mix, linear, radial, poly, smooth_path,
                    ellipse, rounded_rect, smoke_puff, smoke_trail, flame, to_array,
                    from_array, clip_alpha_inside, value_noise)

W, H = 1000, 200
OUTLINE = (0.07, 0.08, 0.1)


class Ship:
    def __init__(self, cr, flip):
        self.cr = cr
        self.flip = flip
        # shadow offset in the ship's own coordinates
        self.sh = (-4.0 if flip else 4.0, 5.0)

    def shadow(self, path_fn, k=1.0, a=0.38):
        cr = self.cr
        cr.save()
        cr.translate(self.sh[0] * k, self.sh[1] * k)
        path_fn()
        cr.set_source_rgba(0, 0, 0, a)
        cr.fill()
        cr.restore()

    def block(self, x, y, w, h, col, r=4, height=1.0, outline=1.4):
        """A deckhouse: shadow, body with bevelled light edge."""
        cr = self.cr
        self.shadow(lambda: rounded_rect(cr, x, y, w, h, r), k=height)
        rounded_rect(cr, x, y, w, h, r)
        lo, hi = (x + w, x) if self.flip else (x, x + w)
        cr.set_source(linear(lo, y, hi, y + h, [(0, shade(col, 0.28)), (0.5, col), (1, shade(col, -0.22))]))
        cr.fill_preserve()
        set_col(cr, OUTLINE)
        cr.set_line_width(outline)
        cr.stroke()
        # a light inner rim along the top edge
        cr.move_to(x + r, y + 1.5)
        cr.line_to(x + w - r, y + 1.5)
        cr.set_source_rgba(1, 1, 1, 0.35)
        cr.set_line_width(1.2)
        cr.stroke()

    def turret(self, x, y, facing, size, col, guns=3, barrel=None, height=1.3):
        """Main gun turret: an armoured house with `guns` barrels pointing along `facing` (+1 bow)."""
        cr = self.cr
        barrel = barrel or size * 1.5
        L = size * 1.1
        Wd = size
        def house():
            pts = [(-L * 0.55, -Wd / 2), (L * 0.25, -Wd / 2), (L * 0.55, -Wd * 0.32), (L * 0.55, Wd * 0.32),
                   (L * 0.25, Wd / 2), (-L * 0.55, Wd / 2)]
            cr.move_to(x + facing * pts[0][0], y + pts[0][1])
            for px, py in pts[1:]:
                cr.line_to(x + facing * px, y + py)
            cr.close_path()
        # barbette
        cr.arc(x, y, size * 0.62, 0, 2 * math.pi)
        set_col(cr, shade(col, -0.35))
        cr.fill()
        # barrels with blast bags
        spacing = Wd / (guns + 0.6)
        for i in range(guns):
            gy = y + (i - (guns - 1) / 2) * spacing
            x0 = x + facing * L * 0.3
            x1 = x + facing * (L * 0.3 + barrel)
            self.shadow(lambda: rounded_rect(cr, min(x0, x1), gy - 2.2, abs(x1 - x0), 4.4, 2), k=height + 0.4)
            rounded_rect(cr, min(x0, x1), gy - 2.2, abs(x1 - x0), 4.4, 2)
            cr.set_source(linear(0, gy - 2.2, 0, gy + 2.2, [(0, (0.75, 0.77, 0.8)), (1, (0.25, 0.27, 0.3))]))
            cr.fill_preserve()
            set_col(cr, OUTLINE)
            cr.set_line_width(0.9)
            cr.stroke()
            cr.arc(x1, gy, 2.0, 0, 2 * math.pi)
            set_col(cr, (0.1, 0.1, 0.1))
            cr.fill()
        self.shadow(house, k=height)
        house()
        cr.set_source(linear(x, y - Wd / 2, x + (-1 if self.flip else 1) * Wd * 0.4, y + Wd / 2,
                             [(0, shade(col, 0.35)), (0.55, col), (1, shade(col, -0.3))]))
        cr.fill_preserve()
        set_col(cr, OUTLINE)
        cr.set_line_width(1.4)
        cr.stroke()
        # roof details: rangefinder ears and hatches
        for sgn in (-1, 1):
            rounded_rect(cr, x - facing * L * 0.42 - 3, y + sgn * Wd * 0.5 - 3, 6, 6, 1.5)
            set_col(cr, shade(col, -0.2))
            cr.fill()
        cr.arc(x - facing * L * 0.15, y - Wd * 0.18, size * 0.08, 0, 2 * math.pi)
        cr.arc(x - facing * L * 0.15, y + Wd * 0.18, size * 0.08, 0, 2 * math.pi)
        set_col(cr, shade(col, -0.3))
        cr.fill()

    def funnel(self, x, y, rx, ry, col, cap='#1c1c1e', height=2.4):
        cr = self.cr
        self.shadow(lambda: ellipse(cr, x, y, rx, ry), k=height, a=0.42)
        ellipse(cr, x, y, rx, ry)
        cr.set_source(linear(x - rx, y - ry, x + rx, y + ry, [(0, shade(col, 0.35)), (0.6, col), (1, shade(col, -0.35))]))
        cr.fill_preserve()
        set_col(cr, OUTLINE)
        cr.set_line_width(1.5)
        cr.stroke()
        ellipse(cr, x, y, rx * 0.78, ry * 0.74)
        set_col(cr, cap)
        cr.fill()
        # smoke grating
        cr.save()
        ellipse(cr, x, y, rx * 0.78, ry * 0.74)
        cr.clip()
        for i in range(-6, 7):
            cr.move_to(x + i * rx * 0.14, y - ry)
            cr.line_to(x + i * rx * 0.14, y + ry)
        cr.set_source_rgba(0.35, 0.35, 0.38, 0.8)
        cr.set_line_width(1)
        cr.stroke()
        cr.restore()

    def aa(self, x, y, col, r=5.5):
        """A light anti-aircraft mount: a tub with twin barrels."""
        cr = self.cr
        self.shadow(lambda: cr.arc(x, y, r, 0, 2 * math.pi), k=0.6)
        cr.arc(x, y, r, 0, 2 * math.pi)
        cr.set_source(radial(x - r * 0.3, y - r * 0.3, 0.5, r * 1.3, [(0, shade(col, 0.3)), (1, shade(col, -0.3))]))
        cr.fill_preserve()
        set_col(cr, OUTLINE)
        cr.set_line_width(1)
        cr.stroke()
        for dy in (-1.6, 1.6):
            cr.move_to(x, y + dy)
            cr.line_to(x + r * 1.9, y + dy - 2.5 * (1 if dy < 0 else 0.5))
        cr.set_source_rgba(0.15, 0.15, 0.17, 1)
        cr.set_line_width(1.4)
        cr.stroke()

    def boat(self, x, y, l, w, col='#e8e4d8'):
        cr = self.cr
        def p():
            smooth_path(cr, [(x, y - w / 2), (x + l * 0.7, y - w / 2), (x + l, y), (x + l * 0.7, y + w / 2), (x, y + w / 2)], tension=0.4)
        self.shadow(p, k=0.5)
        p()
        cr.set_source(linear(0, y - w / 2, 0, y + w / 2, [(0, shade(col, 0.2)), (1, shade(col, -0.25))]))
        cr.fill_preserve()
        set_col(cr, OUTLINE)
        cr.set_line_width(1)
        cr.stroke()
        rounded_rect(cr, x + l * 0.2, y - w * 0.25, l * 0.45, w * 0.5, 2)
        cr.set_source_rgba(0.4, 0.35, 0.3, 0.8)
        cr.fill()


def hull_path(cr, x0, x1, cy, hb, bow_len, stern_r):
    """Outline of a hull, bow to the right: a rounded transom at x0, a fine bow at x1."""
    xs = x1 - bow_len
    cr.move_to(x0 + stern_r, cy - hb)
    cr.line_to(xs, cy - hb)
    cr.curve_to(xs + bow_len * 0.55, cy - hb, x1 - bow_len * 0.22, cy - hb * 0.3, x1, cy)
    cr.curve_to(x1 - bow_len * 0.22, cy + hb * 0.3, xs + bow_len * 0.55, cy + hb, xs, cy + hb)
    cr.line_to(x0 + stern_r, cy + hb)
    cr.curve_to(x0 + stern_r * 0.3, cy + hb, x0, cy + hb * 0.7, x0, cy + hb * 0.35)
    cr.line_to(x0, cy - hb * 0.35)
    cr.curve_to(x0, cy - hb * 0.7, x0 + stern_r * 0.3, cy - hb, x0 + stern_r, cy - hb)
    cr.close_path()


def hull(cr, sh, geo, side_col, deck_col, planks=True, inset=7, wood=False, seed=1):
    """Hull side rim, then the deck inset from it. geo = (x0, x1, cy, beam, bow_len, stern_r)."""
    x0, x1, cy, beam, bow_len, stern_r = geo
    hb = beam / 2
    y0, y1 = cy - hb, cy + hb
    xs = [x0, x1]
    outer = lambda: hull_path(cr, x0, x1, cy, hb, bow_len, stern_r)
    inner = lambda: hull_path(cr, x0 + inset, x1 - inset * 2.2, cy, hb - inset, bow_len - inset, stern_r - inset * 0.5)
    outer()
    cr.set_source(linear(0, y0, 0, y1, [(0, shade(side_col, 0.25)), (0.5, side_col), (1, shade(side_col, -0.35))]))
    cr.fill_preserve()
    set_col(cr, OUTLINE)
    cr.set_line_width(2.2)
    cr.stroke()
    inner()
    set_col(cr, deck_col)
    cr.fill_preserve()
    cr.save()
    cr.clip()
    if wood:
        rng = random.Random(seed)
        for i, yy in enumerate(np.arange(y0, y1, 3.2)):
            cr.move_to(min(xs), float(yy))
            cr.line_to(max(xs), float(yy))
            cr.set_source_rgba(0.3, 0.2, 0.1, 0.35)
            cr.set_line_width(0.8)
            cr.stroke()
            # plank butts
            off = rng.uniform(0, 60)
            x = min(xs) + off
            while x < max(xs):
                cr.move_to(x, float(yy))
                cr.line_to(x, float(yy) + 3.2)
                x += 60
            cr.set_source_rgba(0.3, 0.2, 0.1, 0.22)
            cr.set_line_width(0.8)
            cr.stroke()
        # weathering: faint lighter and darker planks
        for i in range(120):
            yy = y0 + rng.randrange(int((y1 - y0) / 3.2)) * 3.2
            x = rng.uniform(min(xs), max(xs))
            cr.rectangle(x, yy + 0.5, rng.uniform(30, 120), 2.4)
            cr.set_source_rgba(*(rng.choice([(1, 0.95, 0.85, 0.12), (0.25, 0.15, 0.05, 0.12)])))
            cr.fill()
    elif planks:
        for xx in range(int(min(xs)) + 20, int(max(xs)), 40):
            cr.move_to(xx, y0)
            cr.line_to(xx, y1)
        cr.set_source_rgba(0, 0, 0, 0.12)
        cr.set_line_width(1)
        cr.stroke()
    # light along the upper deck edge, shadow along the lower
    cr.set_source(linear(0, y0, 0, y1, [(0, (1, 1, 1, 0.18)), (0.15, (1, 1, 1, 0.0)), (0.85, (0, 0, 0, 0.0)), (1, (0, 0, 0, 0.22))]))
    cr.paint()
    cr.restore()
    inner()
    cr.set_source_rgba(0.1, 0.1, 0.12, 0.6)
    cr.set_line_width(1.1)
    cr.stroke()
    return inner


def bow_fittings(sh, x, cy, col):
    cr = sh.cr
    # breakwater chevron, capstans, anchor chains
    for sgn in (-1, 1):
        cr.move_to(x + 30, cy)
        cr.line_to(x - 10, cy + sgn * 40)
    set_col(cr, shade(col, -0.4))
    cr.set_line_width(3)
    cr.stroke()
    for sgn in (-1, 1):
        cx, yy = x + 70, cy + sgn * 12
        cr.arc(cx, yy, 5, 0, 2 * math.pi)
        set_col(cr, (0.3, 0.3, 0.32))
        cr.fill_preserve()
        set_col(cr, OUTLINE)
        cr.set_line_width(1)
        cr.stroke()
        for k in range(10):
            ellipse(cr, cx + 8 + k * 5, yy + sgn * k * 1.8, 2.6, 1.6, sgn * 0.35)
        cr.set_source_rgba(0.2, 0.2, 0.22, 1)
        cr.set_line_width(1)
        cr.stroke()


def battleship_a():
    """Type 0: light grey battleship, teak decks, two turrets forward and two aft."""
    s, cr = surface(W, H)
    sh = Ship(cr, flip=False)
    grey = rgb('#9aa3ab')
    house = rgb('#a9b1b8')
    hull(cr, sh, (28, 972, 100, 138, 230, 40), shade(grey, -0.15), rgb('#b99b69'), wood=True, seed=11)
    bow_fittings(sh, 800, 100, grey)
    # main battery
    sh.turret(680, 100, 1, 52, house, guns=3, barrel=70)
    sh.turret(600, 100, 1, 56, house, guns=3, barrel=72, height=2.2)
    sh.turret(255, 100, -1, 56, house, guns=3, barrel=72, height=2.2)
    sh.turret(175, 100, -1, 52, house, guns=3, barrel=70)
    # superstructure, stepped
    sh.block(300, 62, 250, 76, shade(house, -0.08), r=10, height=1.2)
    sh.block(470, 72, 90, 56, house, r=14, height=2.4)
    sh.block(500, 80, 52, 40, shade(house, 0.08), r=10, height=3.4)
    ellipse(cr, 532, 100, 16, 12)      # director tower
    cr.set_source(radial(528, 96, 1, 18, [(0, (0.85, 0.87, 0.9)), (1, (0.4, 0.42, 0.45))]))
    cr.fill_preserve()
    set_col(cr, OUTLINE)
    cr.set_line_width(1.2)
    cr.stroke()
    for sgn in (-1, 1):
        rounded_rect(cr, 520, 100 + sgn * 16 - 3, 24, 6, 2)   # rangefinder arms
        set_col(cr, (0.3, 0.32, 0.35))
        cr.fill()
    sh.block(330, 74, 120, 52, house, r=8, height=2.0)
    sh.funnel(420, 100, 34, 22, house)
    sh.funnel(360, 100, 28, 19, house)
    # secondary guns and AA along the sides
    for x in (330, 380, 430, 480):
        for sgn in (-1, 1):
            sh.turret(x, 100 + sgn * 48, 1 if x > 400 else -1, 18, house, guns=2, barrel=20, height=0.8)
    for x in (300, 560, 585, 275):
        for sgn in (-1, 1):
            sh.aa(x, 100 + sgn * 36, house)
    # boats and catapult at the stern
    sh.boat(310, 84, 30, 10)
    sh.boat(310, 116, 30, 10)
    rounded_rect(cr, 60, 96, 70, 8, 2)
    set_col(cr, (0.35, 0.35, 0.38))
    cr.fill()
    from planes import draw_radial   # a small floatplane on the catapult
    cr.save()
    cr.translate(128, 100)
    cr.rotate(math.pi / 2)
    cr.scale(0.22, 0.22)
    cr.translate(-125, -125)
    draw_radial(cr, 250, 250)
    cr.restore()
    # flag at the stern
    poly(cr, [(34, 97), (46, 97), (46, 103), (34, 103)])
    set_col(cr, '#c8302a')
    cr.fill()
    return s


def carrier():
    """Type 1: aircraft carrier, dark flight deck with markings, island to starboard."""
    s, cr = surface(W, H)
    sh = Ship(cr, flip=False)
    side = rgb('#5c6a6e')
    hull(cr, sh, (40, 968, 100, 120, 200, 30), side, shade(side, -0.1), planks=False)
    # flight deck, overhanging the hull
    fd = [(70, 30), (860, 30), (905, 48), (915, 80), (915, 120), (905, 152), (860, 170), (70, 170), (56, 150), (56, 50)]
    sh.shadow(lambda: poly(cr, fd), k=1.8, a=0.45)
    poly(cr, fd)
    deck = rgb('#6f6a5f')
    cr.set_source(linear(0, 30, 0, 170, [(0, shade(deck, 0.2)), (0.5, deck), (1, shade(deck, -0.2))]))
    cr.fill_preserve()
    set_col(cr, OUTLINE)
    cr.set_line_width(2.2)
    cr.stroke()
    cr.save()
    poly(cr, fd)
    cr.clip()
    rng = random.Random(23)
    for xx in range(70, 915, 12):
        cr.move_to(xx, 30)
        cr.line_to(xx, 170)
    cr.set_source_rgba(0, 0, 0, 0.09)
    cr.set_line_width(1)
    cr.stroke()
    for i in range(60):    # stains of oil and rubber
        x, y = rng.uniform(80, 900), rng.uniform(50, 150)
        ellipse(cr, x, y, rng.uniform(8, 30), rng.uniform(3, 7))
        cr.set_source_rgba(0.15, 0.13, 0.1, 0.12)
        cr.fill()
    # centre line dashes and edge lines
    for x in range(90, 880, 36):
        cr.rectangle(x, 98.5, 20, 3)
    set_col(cr, '#f0f0ea')
    cr.fill()
    for y in (36, 164):
        cr.move_to(80, y)
        cr.line_to(880, y)
    cr.set_source_rgba(0.95, 0.95, 0.9, 0.7)
    cr.set_line_width(1.5)
    cr.stroke()
    # deck number
    cr.select_font_face('DejaVu Sans', cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(48)
    cr.save()
    cr.translate(800, 100)
    cr.rotate(math.pi / 2)
    cr.move_to(-30, 17)
    cr.text_path('17')
    cr.restore()
    set_col(cr, '#f0f0ea')
    cr.fill()
    # arrester wires near the stern
    for x in (150, 170, 190, 210):
        cr.move_to(x, 50)
        cr.line_to(x, 150)
    cr.set_source_rgba(0.9, 0.9, 0.85, 0.6)
    cr.set_line_width(1)
    cr.stroke()
    # stern ramp stripes
    for i in range(8):
        poly(cr, [(56, 50 + i * 12.5), (70, 50 + i * 12.5), (70, 56 + i * 12.5), (56, 56 + i * 12.5)])
    set_col(cr, '#e8c020')
    cr.fill()
    cr.restore()
    # elevators
    for x in (300, 620):
        rounded_rect(cr, x, 60, 60, 60, 2)
        set_col(cr, shade(deck, -0.12))
        cr.fill_preserve()
        cr.set_source_rgba(0.1, 0.1, 0.1, 0.7)
        cr.set_line_width(1.4)
        cr.stroke()
    # island to starboard (bottom side, bow to the right)
    isl = rgb('#8d979c')
    sh.block(470, 130, 150, 28, isl, r=5, height=2.0)
    sh.block(505, 134, 60, 20, shade(isl, 0.08), r=4, height=2.6)
    sh.funnel(590, 144, 20, 10, isl, height=2.8)
    ellipse(cr, 530, 144, 7, 7)
    set_col(cr, (0.3, 0.32, 0.35))
    cr.fill()
    cr.move_to(490, 144)
    cr.line_to(560, 144)
    cr.set_source_rgba(0.15, 0.15, 0.17, 1)
    cr.set_line_width(2)
    cr.stroke()
    for x in (455, 640, 680):
        sh.aa(x, 148, isl)
    for x in (200, 260, 740, 780):
        sh.aa(x, 36 if x % 3 else 164, isl, r=5)
    # parked aircraft
    from planes import draw_radial
    rng = random.Random(5)
    spots = [(110, 58), (110, 100), (110, 142), (160, 78), (160, 122), (230, 58), (230, 142), (720, 60), (760, 60)]
    for (x, y) in spots:
        cr.save()
        cr.translate(x, y)
        cr.rotate(math.pi / 2 if x < 600 else math.pi * 0.75)
        cr.scale(0.15, 0.15)
        cr.translate(-125, -125)
        draw_radial(cr, 250, 250)
        cr.restore()
    return s


def battleship_b():
    """Type 2: a battleship of another build: dark blue-grey with a dazzle deck,
    three turrets forward, one tall trunked funnel, bow to the left."""
    s, cr = surface(W, H)
    cr.translate(W, 0)
    cr.scale(-1, 1)
    sh = Ship(cr, flip=True)
    side = rgb('#4a5566')
    house = rgb('#6d7a8c')
    deck_path = hull(cr, sh, (40, 968, 100, 142, 260, 48), side, rgb('#58657a'), planks=True)
    cr.save()
    deck_path()
    cr.clip()
    # dazzle pattern on the deck
    rng = random.Random(77)
    for i in range(22):
        x = 60 + i * 42 + rng.uniform(-10, 10)
        poly(cr, [(x, 20), (x + rng.uniform(20, 50), 20), (x + rng.uniform(40, 90), 180), (x + rng.uniform(5, 30), 180)])
        set_col(cr, rng.choice([rgb('#3a4454'), rgb('#7b889a'), rgb('#2f3745')]))
        cr.fill()
    cr.restore()
    bow_fittings(sh, 830, 100, side)
    sh.turret(740, 100, 1, 48, house, guns=3, barrel=62)
    sh.turret(660, 100, 1, 54, house, guns=3, barrel=66, height=2.2)
    sh.turret(575, 100, 1, 48, house, guns=3, barrel=62, height=1.3)
    # superstructure aft of the guns
    sh.block(360, 64, 170, 72, shade(house, -0.1), r=12, height=1.3)
    sh.block(440, 72, 80, 56, house, r=20, height=2.6)
    sh.block(470, 82, 40, 36, shade(house, 0.1), r=16, height=3.8)
    # tripod mast legs and top
    for dy in (-14, 14):
        cr.move_to(492, 100)
        cr.line_to(470, 100 + dy)
    cr.move_to(492, 100)
    cr.line_to(515, 100)
    cr.set_source_rgba(0.15, 0.16, 0.2, 1)
    cr.set_line_width(2.5)
    cr.stroke()
    cr.arc(492, 100, 9, 0, 2 * math.pi)
    cr.set_source(radial(489, 97, 1, 10, [(0, (0.85, 0.88, 0.92)), (1, (0.35, 0.38, 0.45))]))
    cr.fill()
    sh.funnel(395, 100, 42, 26, house, height=3.0)
    # aft turret and deck guns
    sh.turret(230, 100, -1, 52, house, guns=3, barrel=64, height=1.6)
    for x in (360, 420, 530):
        for sgn in (-1, 1):
            sh.turret(x, 100 + sgn * 52, 1 if x > 450 else -1, 16, house, guns=2, barrel=18, height=0.8)
    for x in (300, 330, 560):
        for sgn in (-1, 1):
            sh.aa(x, 100 + sgn * 40, house)
    sh.boat(290, 100, 36, 12, '#d8d2c4')
    # seaplane crane and rails at the stern
    for y in (88, 112):
        cr.move_to(60, y)
        cr.line_to(180, y)
    cr.set_source_rgba(0.2, 0.22, 0.26, 0.8)
    cr.set_line_width(2)
    cr.stroke()
    poly(cr, [(46, 96), (58, 96), (58, 104), (46, 104)])
    set_col(cr, '#e0e0e0')
    cr.fill()
    return s


SHIPS = [battleship_a, carrier, battleship_b]


# ------------------------------------------------------------------ damage

def _inside(base_arr, layer):
    """Composite `layer` onto the ship only where the hull is."""
    out = base_arr.copy()
    la = layer[..., 3:4] * base_arr[..., 3:4]
    out[..., :3] = layer[..., :3] * la + out[..., :3] * (1 - la)
    return out


def _over(base_arr, layer):
    out = base_arr.copy()
    la = layer[..., 3:4]
    ba = base_arr[..., 3:4]
    a = la + ba * (1 - la)
    safe = np.where(a > 0, a, 1)
    out[..., :3] = (layer[..., :3] * la + base_arr[..., :3] * ba * (1 - la)) / safe
    out[..., 3:4] = a
    return out


def _scorch_layer(rng, spots, bow_right):
    s, cr = surface(W, H)
    for (x, y, r) in spots:
        cr.set_source(radial(x, y, 0, r, [(0, (0.05, 0.04, 0.03, 0.95)), (0.5, (0.12, 0.1, 0.08, 0.8)), (1, (0.2, 0.18, 0.15, 0.0))]))
        ellipse(cr, x, y, r * 1.3, r)
        cr.fill()
        # a torn hole in the deck
        pts = []
        for k in range(9):
            a = k * 2 * math.pi / 9
            rr = r * 0.35 * rng.uniform(0.6, 1.2)
            pts.append((x + math.cos(a) * rr * 1.2, y + math.sin(a) * rr))
        poly(cr, pts)
        cr.set_source_rgba(0.02, 0.02, 0.02, 1)
        cr.fill_preserve()
        cr.set_source_rgba(0.55, 0.22, 0.06, 0.7)
        cr.set_line_width(1.2)
        cr.stroke()
    return to_array(s)


def _keep_in_frame(px, py, r):
    """Smoke may spill over the hull but a billow (which reaches 1.25 r from its
    centre) stays clear of the picture's edges."""
    r = min(r, 46.0)
    m = 1.25 * r + 8
    return min(max(px, m), W - m), min(max(py, m), H - m), r


def _effects_layer(rng, fires, smokes, wind):
    s, cr = surface(W, H)
    for (x, y, length, width, tone) in smokes:
        smoke_trail(cr, x, y, length, width, rng, direction=wind, tone=tone, alpha=0.9, clamp=_keep_in_frame)
    for (x, y, size) in fires:
        flame(cr, x, y, size, rng, lean=wind, tongues=7)
    return to_array(s)


def _broken(base_arr, cut_x, bow_right, seed):
    """The hull broken in two at cut_x: a jagged gap, both halves bent down at the break
    and settling, their far ends staying where they were."""
    rng = random.Random(seed)
    h, w = base_arr.shape[:2]
    halves = []
    # jagged cut line
    ys = np.arange(h)
    jag = np.interp(ys, np.linspace(0, h, 14), [rng.uniform(-14, 14) for _ in range(14)])
    xx = np.arange(w)[None, :]
    left_mask = (xx < (cut_x + jag[:, None] - 9)).astype(np.float64)
    right_mask = (xx > (cut_x + jag[:, None] + 9)).astype(np.float64)
    out = np.zeros_like(base_arr)
    for mask, pivot, ang in ((left_mask, 40, 0.022), (right_mask, w - 40, -0.022)):
        part = base_arr.copy()
        part[..., 3] *= mask
        src = from_array(part)
        s, cr = surface(w, h)
        cr.translate(pivot, 100)
        cr.rotate(ang)
        cr.translate(-pivot, -100)
        cr.set_source_surface(src, 0, 0)
        cr.paint()
        arr = to_array(s)
        # settling: the broken ends sink and take the colour of the water
        dist = np.abs(np.arange(w) - cut_x)[None, :]
        sink = np.clip(1 - dist / 260.0, 0, 1) ** 1.5
        sea = np.array([0.0, 0.45, 0.5])
        arr[..., :3] = arr[..., :3] * (1 - 0.55 * sink[..., None]) + sea * 0.55 * sink[..., None]
        out = _over(out, arr)
    return out


def _oil_layer(rng, cx):
    s, cr = surface(W, H)
    for i in range(16):
        x = cx + rng.uniform(-260, 260)
        y = 100 + rng.uniform(-70, 70)
        r = rng.uniform(14, 36)
        cr.set_source(radial(x, y, 0, r, [(0, (0.06, 0.07, 0.08, 0.85)), (0.7, (0.1, 0.12, 0.14, 0.7)), (1, (0.1, 0.12, 0.14, 0.0))]))
        ellipse(cr, x, y, r * 1.8, r * 0.8)
        cr.fill()
    # floating debris
    for i in range(30):
        x = cx + rng.uniform(-200, 200)
        y = 100 + rng.uniform(-75, 75)
        cr.save()
        cr.translate(x, y)
        cr.rotate(rng.uniform(0, math.pi))
        cr.rectangle(-rng.uniform(3, 9), -2, rng.uniform(6, 18), 4)
        cr.restore()
        cr.set_source_rgba(0.35, 0.27, 0.18, 1)
        cr.fill()
    return to_array(s)


# Where things burn on each ship type, in picture coordinates.
DAMAGE = {
    0: {
        'wind': (-1.0, -0.08),
        0: dict(scorch=[(620, 80, 22), (300, 120, 18), (450, 70, 16)],
                fires=[(620, 82, 12), (300, 118, 10), (452, 72, 9)],
                smokes=[(612, 80, 90, 18, 0.45), (292, 116, 70, 16, 0.45), (444, 70, 60, 14, 0.5)]),
        1: dict(scorch=[(620, 80, 26), (300, 120, 22), (450, 70, 20), (720, 120, 18), (200, 80, 20)],
                fires=[(620, 82, 26), (300, 118, 22), (452, 74, 24), (720, 118, 18), (200, 82, 18)],
                smokes=[(600, 80, 140, 26, 0.3), (285, 116, 120, 24, 0.3), (435, 74, 110, 22, 0.3)]),
        2: dict(scorch=[(620, 80, 26), (300, 120, 22), (450, 70, 20), (720, 120, 18), (200, 80, 20), (520, 130, 22)],
                fires=[(640, 100, 20), (330, 120, 16), (760, 96, 14)],
                smokes=[(780, 100, 560, 46, 0.22), (560, 110, 420, 52, 0.18), (330, 90, 260, 44, 0.2), (860, 95, 220, 30, 0.26)]),
        3: dict(scorch=[(620, 80, 26), (300, 120, 22), (450, 70, 20), (720, 120, 18), (200, 80, 20)],
                fires=[(500, 100, 30), (470, 70, 18), (540, 130, 18), (300, 118, 14)],
                smokes=[(500, 100, 330, 44, 0.2), (300, 118, 150, 24, 0.3), (700, 110, 140, 24, 0.3)],
                broken=500),
    },
    1: {
        'wind': (-1.0, 0.2),
        0: dict(scorch=[(540, 90, 20)],
                fires=[(540, 92, 18)],
                smokes=[(530, 92, 110, 20, 0.35), (760, 70, 90, 18, 0.5), (300, 130, 90, 18, 0.5), (420, 60, 70, 16, 0.5)]),
        1: dict(scorch=[(540, 90, 26), (760, 70, 22), (300, 120, 24), (420, 60, 20)],
                fires=[(540, 92, 28), (760, 72, 24), (300, 122, 24), (420, 62, 20)],
                smokes=[(520, 92, 150, 26, 0.3), (740, 72, 120, 24, 0.3), (280, 122, 110, 22, 0.3)]),
        2: dict(scorch=[(540, 90, 26), (760, 70, 22), (300, 120, 24), (420, 60, 20), (160, 90, 22)],
                fires=[(560, 110, 20), (780, 70, 16), (300, 124, 16)],
                smokes=[(840, 90, 600, 50, 0.2), (620, 120, 480, 50, 0.17), (420, 70, 300, 44, 0.2)]),
        3: dict(scorch=[(540, 90, 26), (760, 70, 22), (300, 120, 24), (420, 60, 20)],
                fires=[(470, 100, 30), (450, 60, 18), (500, 140, 18), (760, 72, 16)],
                smokes=[(470, 100, 330, 46, 0.2), (760, 72, 160, 24, 0.3)],
                broken=470),
    },
    2: {
        'wind': (1.0, -0.2),
        0: dict(scorch=[(470, 100, 30)],
                fires=[(470, 100, 30)],
                smokes=[(480, 100, 200, 34, 0.28), (700, 80, 80, 16, 0.45)]),
        1: dict(scorch=[(470, 100, 34), (600, 110, 26)],
                fires=[(470, 100, 40), (600, 112, 26)],
                smokes=[(480, 100, 330, 46, 0.2), (610, 112, 240, 34, 0.22), (300, 80, 120, 20, 0.4)]),
        3: dict(scorch=[(470, 100, 34), (600, 110, 26), (300, 80, 20)],
                fires=[(530, 100, 32), (500, 60, 18), (560, 140, 18), (300, 82, 14)],
                smokes=[(530, 100, 320, 46, 0.2), (300, 82, 150, 24, 0.3)],
                broken=530),
    },
}


def damaged(t, frame):
    base = to_array(SHIPS[t]())
    spec = DAMAGE[t][frame]
    wind = DAMAGE[t]['wind']
    rng = random.Random(9000 + t * 10 + frame)
    arr = _inside(base, _scorch_layer(rng, spec['scorch'], True))
    if 'broken' in spec:
        arr = _broken(arr, spec['broken'], True, 500 + t)
        oil = _oil_layer(rng, spec['broken'])
        arr = _over(oil, arr)
    arr = _over(arr, _effects_layer(rng, spec['fires'], spec['smokes'], wind))
    return clip_alpha_inside(from_array(arr), 5)
