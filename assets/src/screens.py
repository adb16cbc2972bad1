"""Title art, game-over art and the window icons."""
import math
import random

import cairo
import numpy as np

from common import (surface, rgb, set_col, shade, linear, radial, poly, smooth_path, ellipse,
                    rounded_rect, smoke_puff, flame, to_array, from_array, value_noise, SEA)
import planes
import ships

TW, TH = 1032, 729
FONT = 'DejaVu Sans'


def _lettering(cr, text, x, y, size, fill_top, fill_bottom, outline='#1a0a08', depth=8, skew=-0.18, spacing=0.0):
    """Chunky arcade lettering: an extruded dark block, a thick outline,
    a two-tone face and a light bevel line."""
    cr.save()
    cr.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(size)
    m = cairo.Matrix(1, 0, skew, 1, 0, 0)
    def path(dx=0.0, dy=0.0):
        cr.new_path()
        cx = x + dx
        for ch in text:
            cr.save()
            cr.translate(cx, y + dy)
            cr.transform(m)
            cr.move_to(0, 0)
            cr.text_path(ch)
            cr.restore()
            cx += cr.text_extents(ch).x_advance + spacing
    ext_top = y - size * 0.75
    # extrusion
    for k in range(depth, 0, -1):
        path(k * 0.8, k)
        set_col(cr, shade(rgb(outline), 0.15))
        cr.fill()
    path()
    set_col(cr, outline)
    cr.set_line_width(size * 0.09)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.stroke_preserve()
    cr.set_source(linear(0, ext_top, 0, y, [(0, fill_top), (0.52, fill_top), (0.53, fill_bottom), (1, shade(fill_bottom, -0.2))]))
    cr.fill()
    # a light bevel along the upper edges of the letters
    cr.save()
    path()
    cr.clip()
    path(2.0, 2.6)
    cr.set_source_rgba(1, 1, 1, 0.55)
    cr.set_line_width(size * 0.035)
    cr.stroke()
    cr.restore()
    cr.new_path()
    cr.restore()


def text_width(cr, text, size, spacing=0.0):
    cr.save()
    cr.select_font_face(FONT, cairo.FONT_SLANT_NORMAL, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(size)
    w = sum(cr.text_extents(ch).x_advance + spacing for ch in text)
    cr.restore()
    return w


def _mouse(cr, x, y, lit, w=17.0, h=26.0):
    """A small mouse seen from above, its left and/or right button lit."""
    def body():
        rounded_rect(cr, x, y, w, h, w / 2 - 0.5)
    split = y + h * 0.42
    body()
    set_col(cr, '#ffffff')
    cr.fill()
    cr.save()
    body()
    cr.clip()
    for k, on in enumerate(lit):
        if on:
            cr.rectangle(x + k * w / 2, y, w / 2, split - y)
            set_col(cr, '#e0281c')
            cr.fill()
    cr.restore()
    set_col(cr, '#1d3f8f')
    cr.move_to(x + w / 2, y)
    cr.line_to(x + w / 2, split)
    cr.move_to(x, split)
    cr.line_to(x + w, split)
    cr.set_line_width(1.8)
    cr.stroke()
    body()
    cr.set_line_width(2.2)
    cr.stroke()


def _controls_key(cr, x, y, rows, size=22, line=31):
    """The controls as lines of (lit mouse buttons, what to do, what it does), baselines
    `line` apart: a mouse, the action in deep blue, an arrow, the effect in the name's red."""
    cr.save()
    cr.select_font_face(FONT, cairo.FONT_SLANT_ITALIC, cairo.FONT_WEIGHT_BOLD)
    cr.set_font_size(size)
    blue = '#1d3f8f'
    for i, (lit, what, does) in enumerate(rows):
        base = y + i * line
        _mouse(cr, x, base - 21, lit)
        tx = x + 27
        cr.move_to(tx, base)
        cr.text_path(what)
        set_col(cr, blue)
        cr.fill()
        # a short arrow from the action to its effect, at the letters' middle height
        ax = tx + cr.text_extents(what).x_advance + 9
        my = base - 8
        cr.move_to(ax, my)
        cr.line_to(ax + 14, my)
        cr.set_line_width(3)
        cr.stroke()
        poly(cr, [(ax + 22, my), (ax + 13, my - 6), (ax + 13, my + 6)])
        cr.fill()
        cr.move_to(ax + 33, base)
        cr.text_path(does)
        set_col(cr, '#c81818')
        cr.fill()
    cr.restore()


def _sea_band(cr, top, rng, w=TW, h=TH):
    """Open sea from `top` down, its upper edge broken into wave crests."""
    pts = [(0, h), (0, top)]
    x = 0
    while x < w:
        x += rng.uniform(14, 26)
        pts.append((min(x, w), top + rng.uniform(-5, 5)))
    pts.append((w, h))
    poly(cr, pts)
    cr.set_source(linear(0, top - 6, 0, h, [(0, rgb('#7ee0e0')), (0.12, rgb('#2cc4c8')), (0.55, rgb('#00aab4')), (1, rgb('#007c8c'))]))
    cr.fill()
    # wave crests: short bright strokes, denser towards the horizon
    for i in range(260):
        yy = top + 8 + (h - top) * (rng.random() ** 1.7)
        xx = rng.uniform(0, w)
        ln = rng.uniform(10, 34) * (0.6 + (yy - top) / (h - top))
        cr.move_to(xx, yy)
        cr.curve_to(xx + ln * 0.3, yy - 3, xx + ln * 0.7, yy - 3, xx + ln, yy)
        cr.set_source_rgba(1, 1, 1, rng.uniform(0.35, 0.75))
        cr.set_line_width(rng.uniform(1.2, 2.4))
        cr.stroke()
    for i in range(140):
        yy = top + 8 + (h - top) * rng.random()
        xx = rng.uniform(0, w)
        cr.move_to(xx, yy)
        cr.line_to(xx + rng.uniform(12, 30), yy)
        cr.set_source_rgba(0, 0.3, 0.38, 0.35)
        cr.set_line_width(1.5)
        cr.stroke()


def _wake(cr, x_stern, x_bow, cy, rng):
    """Foam wake trailing from the stern and a bow wave."""
    for i in range(80):
        t = rng.random()
        xx = x_stern - t * 420
        spread = 18 + t * 60
        yy = cy + rng.uniform(-spread, spread)
        r = rng.uniform(3, 9) * (1 - t * 0.5)
        cr.arc(xx, yy, r, 0, 2 * math.pi)
        cr.set_source_rgba(1, 1, 1, 0.85 * (1 - t))
        cr.fill()
    for sgn in (-1, 1):
        cr.move_to(x_bow + 6, cy)
        cr.curve_to(x_bow - 40, cy + sgn * 30, x_bow - 90, cy + sgn * 62, x_bow - 150, cy + sgn * 78)
        cr.set_source_rgba(1, 1, 1, 0.85)
        cr.set_line_width(6)
        cr.stroke()
        for i in range(30):
            t = rng.random()
            cr.arc(x_bow - 150 * t + rng.uniform(-6, 6), cy + sgn * (78 * t ** 0.8 + rng.uniform(-4, 8)), rng.uniform(2, 5), 0, 2 * math.pi)
            cr.set_source_rgba(1, 1, 1, 0.7)
            cr.fill()


def _place(cr, src, x, y, scale, angle=0.0):
    """Paint a surface centred at (x, y), scaled and turned."""
    w, h = src.get_width(), src.get_height()
    cr.save()
    cr.translate(x, y)
    cr.rotate(angle)
    cr.scale(scale, scale)
    cr.set_source_surface(src, -w / 2, -h / 2)
    cr.get_source().set_filter(cairo.FILTER_GOOD)
    cr.paint()
    cr.restore()


def title():
    s, cr = surface(TW, TH)
    rng = random.Random(1009)
    sea_top = 400
    _sea_band(cr, sea_top, rng)
    _wake(cr, 90, 970, 556, rng)
    ship = ships.SHIPS[0]()
    # the ship's shadow on the water, then the ship
    cr.save()
    cr.translate(40 + 9, 460 + 11)
    cr.scale(0.96, 0.96)
    cr.set_source_rgba(0.0, 0.28, 0.34, 0.55)
    cr.mask_surface(ship, 0, 0)
    cr.restore()
    cr.save()
    cr.translate(40, 460)
    cr.scale(0.96, 0.96)
    cr.set_source_surface(ship, 0, 0)
    cr.paint()
    cr.restore()
    # three fighters in the sky: the player's plane climbing, two enemies diving at it
    _place(cr, planes.player(), 830, 215, 0.95, 0.28)
    _place(cr, planes.enemy(1, 250, 250), 600, 318, 0.6, -0.35)
    _place(cr, planes.enemy(0, 250, 238), 940, 360 - 20, 0.5, 0.5)
    _lettering(cr, 'TARVIK', 44, 178, 150, rgb('#ff4a3a'), rgb('#c81818'), outline='#3a0606', depth=10, spacing=4)
    # the controls, as a two-line key under the name: a mouse with the buttons that do it,
    # then what to do and what it does
    _controls_key(cr, 60, 226, [((True, True), 'LEFT / RIGHT BUTTON', 'STEER'),
                                ((True, False), 'CLICK YOUR PLANE', 'DROP A BOMB')])
    return s


def gameover():
    s, cr = surface(TW, TH)
    rng = random.Random(1031)
    cr.rectangle(0, 0, TW, TH)
    cr.set_source(linear(0, 0, 0, TH, [(0, rgb('#061a4a')), (0.55, rgb('#173f9a')), (1, rgb('#3a72c8'))]))
    cr.fill()
    # stars of tracer light and far searchlights
    for i in range(70):
        cr.arc(rng.uniform(0, TW), rng.uniform(0, 330), rng.uniform(0.8, 2.0), 0, 2 * math.pi)
        cr.set_source_rgba(1, 1, 1, rng.uniform(0.4, 0.9))
        cr.fill()
    for (x, a) in ((160, -0.35), (880, 0.3)):
        cr.move_to(x, TH)
        cr.line_to(x + math.sin(a) * 900 - 40, TH - math.cos(a) * 900)
        cr.line_to(x + math.sin(a) * 900 + 40, TH - math.cos(a) * 900)
        cr.close_path()
        cr.set_source(linear(x, TH, x + math.sin(a) * 900, TH - 900, [(0, (1, 1, 0.85, 0.35)), (1, (1, 1, 0.85, 0.0))]))
        cr.fill()
    # the superstructure of a battleship, seen from the side against the sky
    steel = rgb('#2a3140')
    lit = rgb('#4d5870')
    def block(x0, y0, x1, y1, r=3):
        rounded_rect(cr, x0, y0, x1 - x0, y1 - y0, r)
        cr.set_source(linear(x0, 0, x1, 0, [(0, lit), (0.3, steel), (1, shade(steel, -0.35))]))
        cr.fill_preserve()
        set_col(cr, '#0c0f16')
        cr.set_line_width(2)
        cr.stroke()
    block(0, 640, TW, TH)                      # upper deck edge
    block(230, 560, 820, 650)                  # deckhouse
    block(300, 490, 760, 565)
    block(380, 400, 690, 495)
    block(430, 320, 640, 405)
    block(470, 250, 600, 325)                  # bridge
    block(450, 228, 620, 255, r=6)             # rangefinder
    block(520, 150, 550, 230)                  # mast
    for i in range(3):
        block(494 + i * 8, 150 - 40 * i, 576 - i * 8, 162 - 40 * i)
    # bridge windows, lit
    for x in range(480, 592, 14):
        rounded_rect(cr, x, 270, 9, 12, 2)
        set_col(cr, '#ffd86a')
        cr.fill()
    for row, (x0, x1, y) in enumerate(((400, 670, 430), (320, 740, 520), (250, 800, 600))):
        for x in range(int(x0) + 10, int(x1) - 10, 26):
            cr.arc(x, y, 4, 0, 2 * math.pi)
            set_col(cr, '#0c0f16')
            cr.fill()
    # funnel and its smoke
    block(780, 420, 880, 560, r=10)
    block(776, 410, 884, 428, r=4)
    for i in range(18):
        smoke_puff(cr, 830 + i * 13 + rng.uniform(-8, 8), 392 - i * 7 + rng.uniform(-6, 6), 26 + i * 2.0, rng, tone=0.22, alpha=0.9)
    # main turret with its guns raised
    for gy in (596, 612, 628):
        poly(cr, [(170, gy), (-10, gy - 70), (-10, gy - 62), (170, gy + 8)])
        cr.set_source(linear(0, gy - 60, 0, gy + 8, [(0, lit), (1, shade(steel, -0.3))]))
        cr.fill_preserve()
        set_col(cr, '#0c0f16')
        cr.set_line_width(1.5)
        cr.stroke()
    block(120, 580, 300, 660, r=16)
    # the message
    gw = text_width(cr, 'GAME OVER', 128, 2)
    _lettering(cr, 'GAME OVER', (1031 - gw) / 2 + 14, 200, 128, rgb('#ffe45a'), rgb('#ff9a1a'), outline='#5a0a00', depth=10, skew=-0.12, spacing=2)
    return s


def icon(size):
    """The game's icon: the player's fighter over a round patch of sea. It is drawn on a
    256-pixel grid: the 256 icon is that drawing itself, every smaller size is filtered down
    from it, so no size is ever enlarged."""
    big = 256
    s, cr = surface(big, big)
    cr.arc(big / 2, big / 2, big / 2 - 6, 0, 2 * math.pi)
    cr.set_source(radial(big * 0.4, big * 0.35, 4, big * 0.6, [(0, rgb('#5fe6e6')), (0.6, rgb('#00b4bc')), (1, rgb('#00707c'))]))
    cr.fill_preserve()
    set_col(cr, '#0c2a48')
    cr.set_line_width(12)
    cr.stroke()
    cr.save()
    cr.translate(big / 2, big / 2 + 6)
    cr.scale(0.98, 0.98)
    cr.translate(-124, -125)
    planes.draw_player(cr)
    cr.restore()
    out, cr2 = surface(size, size)
    cr2.scale(size / big, size / big)
    cr2.set_source_surface(s, 0, 0)
    cr2.get_source().set_filter(cairo.FILTER_BEST)
    cr2.paint()
    return out
