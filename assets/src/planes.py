"""The player's fighter, the four enemy fighters, the crash frames and the bomb.

All aircraft are drawn nose up in their own coordinates; enemies are then
turned round to fly down the field. Light always comes from the top left of
the screen, so enemy shading is mirrored before the turn.
"""
import math
import random

import cairo

from common import (surface, rgb, set_col, shade, mix, linear, radial, poly, smooth_path,
                    mirror_x, ellipse, rounded_rect, fill_stroke, smoke_puff, smoke_trail,
                    flame, clip_alpha_inside, to_array, from_array)

OUTLINE = (0.08, 0.09, 0.12)


def _outline(cr, w=2.0):
    set_col(cr, OUTLINE)
    cr.set_line_width(w)
    cr.set_line_join(cairo.LINE_JOIN_ROUND)
    cr.stroke()


def _panel(cr, pts, a=0.35, w=1.0, col=(0.05, 0.05, 0.1)):
    cr.move_to(*pts[0])
    for p in pts[1:]:
        cr.line_to(*p)
    cr.set_source_rgba(col[0], col[1], col[2], a)
    cr.set_line_width(w)
    cr.stroke()


def wing_pair(cr, cx, root_le, root_te, tip_x, tip_le, tip_te, base, lx, tipround=0.6, le_bulge=0.0):
    """Both wings as one smooth planform. tip_x is the left tip's x."""
    half = cx - tip_x
    pts = [(cx, root_le),
           (cx - half * 0.5, root_le + (tip_le - root_le) * 0.35 - le_bulge),
           (tip_x + half * 0.08, tip_le),
           (tip_x, (tip_le + tip_te) / 2),
           (tip_x + half * 0.08 * tipround + 2, tip_te),
           (cx - half * 0.5, root_te + (tip_te - root_te) * 0.45),
           (cx, root_te)]
    full = pts + [(2 * cx - x, y) for (x, y) in reversed(pts[1:-1])]
    smooth_path(cr, full, tension=0.55)
    g = linear(0, root_le, 0, root_te, [(0, shade(base, 0.25)), (0.45, base), (1, shade(base, -0.25))])
    cr.set_source(g)
    cr.fill_preserve()
    # spanwise light: the side toward the light is brighter
    g2 = linear(cx - half, 0, cx + half, 0, [(0, (1, 1, 1, 0.18 if lx < 0 else 0.0)), (0.5, (1, 1, 1, 0.0)), (1, (1, 1, 1, 0.18 if lx > 0 else 0.0))])
    cr.set_source(g2)
    cr.fill_preserve()
    _outline(cr, 2.2)
    return pts


def fuselage(cr, cx, half_widths, base, lx, top=None):
    """A body of revolution from a list of (y, half width), shaded as a cylinder."""
    left = [(cx - hw, y) for (y, hw) in half_widths]
    right = [(cx + hw, y) for (y, hw) in reversed(half_widths)]
    smooth_path(cr, left + right, tension=0.6)
    ys = [y for y, _ in half_widths]
    maxw = max(hw for _, hw in half_widths)
    light = -1 if lx < 0 else 1
    g = linear(cx - maxw, 0, cx + maxw, 0,
               [(0, shade(base, 0.35 if light < 0 else -0.45)), (0.3 if light < 0 else 0.2, shade(base, 0.2 if light < 0 else -0.1)),
                (0.5, base), (0.8 if light > 0 else 0.7, shade(base, 0.2 if light > 0 else -0.2)),
                (1, shade(base, 0.35 if light > 0 else -0.45))])
    cr.set_source(g)
    cr.fill_preserve()
    _outline(cr, 2.2)


def canopy(cr, cx, y0, y1, hw, lx, frame=True):
    ellipse(cr, cx, (y0 + y1) / 2, hw, (y1 - y0) / 2)
    g = radial(cx + lx * hw * 0.4, y0 + (y1 - y0) * 0.3, 1, (y1 - y0) * 0.7,
               [(0, (0.85, 0.95, 1.0)), (0.25, (0.45, 0.7, 0.85)), (0.7, (0.12, 0.25, 0.38)), (1, (0.05, 0.1, 0.18))])
    cr.set_source(g)
    cr.fill_preserve()
    _outline(cr, 1.6)
    if frame:
        for t in (0.38, 0.7):
            y = y0 + (y1 - y0) * t
            cr.move_to(cx - hw * 0.95, y)
            cr.line_to(cx + hw * 0.95, y)
        cr.set_source_rgba(0.1, 0.12, 0.15, 0.8)
        cr.set_line_width(1.4)
        cr.stroke()
    # glint
    ellipse(cr, cx + lx * hw * 0.35, y0 + (y1 - y0) * 0.25, hw * 0.22, (y1 - y0) * 0.12, 0.0)
    cr.set_source_rgba(1, 1, 1, 0.85)
    cr.fill()


def propeller(cr, cx, y, radius, spinner_r, spinner_col, tip_col='#f2c230'):
    """A spinning propeller seen from above: the disc is edge-on, a thin blurred bar."""
    cr.set_source(linear(cx - radius, 0, cx + radius, 0,
                         [(0, (0.15, 0.15, 0.18, 0.0)), (0.06, (0.85, 0.72, 0.2, 0.75)), (0.12, (0.25, 0.25, 0.28, 0.7)),
                          (0.5, (0.2, 0.2, 0.22, 0.9)), (0.88, (0.25, 0.25, 0.28, 0.7)), (0.94, (0.85, 0.72, 0.2, 0.75)),
                          (1, (0.15, 0.15, 0.18, 0.0))]))
    rounded_rect(cr, cx - radius, y - 3.5, radius * 2, 7, 3.5)
    cr.fill()
    # two blades caught mid-turn
    for sgn in (-1, 1):
        poly(cr, [(cx, y - 2.5), (cx + sgn * radius * 0.92, y - 1.5), (cx + sgn * radius * 0.95, y + 1.5), (cx, y + 3)])
        cr.set_source_rgba(0.12, 0.12, 0.14, 0.95)
        cr.fill()
        poly(cr, [(cx + sgn * radius * 0.8, y - 1.8), (cx + sgn * radius * 0.95, y - 1.6), (cx + sgn * radius * 0.96, y + 1.6), (cx + sgn * radius * 0.8, y + 2)])
        set_col(cr, tip_col)
        cr.fill()
    ellipse(cr, cx, y + spinner_r * 0.6, spinner_r, spinner_r * 1.25)
    cr.set_source(radial(cx - spinner_r * 0.35, y + spinner_r * 0.2, 0.5, spinner_r * 1.4,
                         [(0, shade(spinner_col, 0.6)), (0.5, spinner_col), (1, shade(spinner_col, -0.5))]))
    cr.fill_preserve()
    _outline(cr, 1.5)


def roundel_player(cr, x, y, r):
    cr.arc(x, y, r, 0, 2 * math.pi)
    set_col(cr, '#f4f4ee')
    cr.fill_preserve()
    _outline(cr, 1.2)
    cr.arc(x, y, r * 0.68, 0, 2 * math.pi)
    set_col(cr, '#1d3f8f')
    cr.fill()
    poly(cr, [(x - r * 0.42, y + r * 0.05), (x, y - r * 0.42), (x + r * 0.42, y + r * 0.05), (x + r * 0.42, y + r * 0.3),
              (x, y - r * 0.1), (x - r * 0.42, y + r * 0.3)])
    set_col(cr, '#f2c230')
    cr.fill()


def emblem_enemy(cr, x, y, r, inner='#111111', ring='#f0d040'):
    poly(cr, [(x, y - r), (x + r, y), (x, y + r), (x - r, y)])
    set_col(cr, ring)
    cr.fill_preserve()
    _outline(cr, 1.2)
    rr = r * 0.62
    poly(cr, [(x, y - rr), (x + rr, y), (x, y + rr), (x - rr, y)])
    set_col(cr, inner)
    cr.fill()


def exhausts(cr, cx, y0, n, dx, step, lx):
    for i in range(n):
        for sgn in (-1, 1):
            x = cx + sgn * dx
            rounded_rect(cr, x - 2.5, y0 + i * step, 5, step * 0.6, 1.5)
            cr.set_source_rgba(0.18, 0.14, 0.12, 1)
            cr.fill()
    # soot streaks
    for sgn in (-1, 1):
        x = cx + sgn * dx
        cr.set_source(linear(0, y0, 0, y0 + n * step + 40, [(0, (0.1, 0.1, 0.1, 0.45)), (1, (0.1, 0.1, 0.1, 0.0))]))
        poly(cr, [(x - 3, y0), (x + 3, y0), (x + 5 * sgn + 2, y0 + n * step + 40), (x + 5 * sgn - 2, y0 + n * step + 40)])
        cr.fill()


# ------------------------------------------------------------------ player

def draw_player(cr):
    """The player's fighter on a 248 x 251 frame, nose up."""
    cx = 124.0
    lx = -1
    base = rgb('#3f6fa8')
    # tailplane
    tail = [(cx, 198), (cx - 36, 206), (cx - 52, 214), (cx - 54, 224), (cx - 46, 234), (cx, 236)]
    smooth_path(cr, tail + [(2 * cx - x, y) for (x, y) in reversed(tail[1:-1])], tension=0.5)
    cr.set_source(linear(0, 200, 0, 236, [(0, shade(base, 0.2)), (1, shade(base, -0.3))]))
    cr.fill_preserve()
    _outline(cr, 2.0)
    for sgn in (-1, 1):
        _panel(cr, [(cx + sgn * 14, 226), (cx + sgn * 46, 229)], a=0.45)
    # wings
    wing_pair(cr, cx, 78, 140, 3, 98, 122, base, lx, le_bulge=4)
    for sgn in (-1, 1):
        # ailerons and flaps
        _panel(cr, [(cx + sgn * 70, 133), (cx + sgn * 110, 126.5)], a=0.5)
        _panel(cr, [(cx + sgn * 20, 135), (cx + sgn * 68, 133.5)], a=0.5)
        _panel(cr, [(cx + sgn * 69, 126), (cx + sgn * 69, 136)], a=0.5)
        # panel lines
        for k, xx in enumerate((40, 62, 86)):
            _panel(cr, [(cx + sgn * xx, 84 + k * 3.5), (cx + sgn * xx, 134 - k * 2.5)], a=0.18)
        _panel(cr, [(cx + sgn * 22, 100), (cx + sgn * 104, 104)], a=0.18)
        # white recognition stripe near the tips
        poly(cr, [(cx + sgn * 92, 90), (cx + sgn * 101, 92), (cx + sgn * 101, 127.5), (cx + sgn * 92, 129.5)])
        set_col(cr, '#eeeeea')
        cr.fill()
        # guns on the leading edge
        for gx in (48, 56):
            cr.move_to(cx + sgn * gx, 86)
            cr.line_to(cx + sgn * gx, 74)
            cr.set_source_rgba(0.1, 0.1, 0.12, 1)
            cr.set_line_width(2.4)
            cr.stroke()
        # navigation light
        cr.arc(cx + sgn * 116, 110, 2.3, 0, 2 * math.pi)
        set_col(cr, '#e03030' if sgn < 0 else '#30d050')
        cr.fill()
        roundel_player(cr, cx + sgn * 70, 108, 13)
    # fuselage
    body = [(16, 8), (22, 15), (40, 19), (70, 20), (100, 19), (130, 16), (170, 11), (205, 7.5), (232, 5), (244, 3)]
    fuselage(cr, cx, body, base, lx)
    # nose: dark anti-glare panel and exhaust stubs
    poly(cr, [(cx - 6, 26), (cx + 6, 26), (cx + 7, 82), (cx - 7, 82)])
    cr.set_source_rgba(0.08, 0.12, 0.2, 0.55)
    cr.fill()
    exhausts(cr, cx, 30, 6, 16.5, 7, lx)
    # radiator scoop line, panel lines
    for y in (26, 48, 84, 150, 190):
        hw = 20 if y < 120 else (12 if y < 170 else 8)
        _panel(cr, [(cx - hw + 1, y), (cx + hw - 1, y)], a=0.3)
    # fuselage band
    poly(cr, [(cx - 13.5, 160), (cx + 13.5, 160), (cx + 12.5, 168), (cx - 12.5, 168)])
    set_col(cr, '#eeeeea')
    cr.fill()
    # fin seen from above: a thin ridge
    poly(cr, [(cx - 2.5, 190), (cx + 2.5, 190), (cx + 3.5, 244), (cx - 3.5, 244)])
    cr.set_source(linear(cx - 3, 0, cx + 3, 0, [(0, shade(base, 0.45)), (1, shade(base, -0.4))]))
    cr.fill_preserve()
    _outline(cr, 1.2)
    set_col(cr, '#f2c230')
    poly(cr, [(cx - 3, 234), (cx + 3, 234), (cx + 3.5, 244), (cx - 3.5, 244)])
    cr.fill()
    canopy(cr, cx, 86, 134, 11, lx)
    propeller(cr, cx, 12, 74, 11, rgb('#d03a2a'))


# ------------------------------------------------------------------ enemies
# Each is drawn nose up in a frame of its own size and turned round afterwards.

def draw_twin(cr, w, h):
    """Heavy twin-engined fighter: olive with mottling, glazed nose, twin fins."""
    cx = w / 2
    lx = 1
    base = rgb('#5f6e36')
    tail = [(cx, 188), (cx - 40, 194), (cx - 62, 198), (cx - 64, 216), (cx - 40, 222), (cx, 222)]
    smooth_path(cr, tail + [(2 * cx - x, y) for (x, y) in reversed(tail[1:-1])], tension=0.3)
    cr.set_source(linear(0, 188, 0, 222, [(0, shade(base, 0.15)), (1, shade(base, -0.3))]))
    cr.fill_preserve()
    _outline(cr)
    # twin fins at the tailplane tips
    for sgn in (-1, 1):
        rounded_rect(cr, cx + sgn * 60 - 4, 186, 8, 40, 3)
        cr.set_source(linear(cx + sgn * 60 - 4, 0, cx + sgn * 60 + 4, 0, [(0, shade(base, -0.35)), (1, shade(base, 0.3))]))
        cr.fill_preserve()
        _outline(cr, 1.5)
    # straight tapered wing with square tips
    pts = [(cx, 82), (cx - 60, 86), (cx - 118, 96), (cx - 122, 100), (cx - 122, 120), (cx - 118, 124), (cx - 60, 132), (cx, 138)]
    poly(cr, pts + [(2 * cx - x, y) for (x, y) in reversed(pts[1:-1])])
    cr.set_source(linear(0, 82, 0, 138, [(0, shade(base, 0.22)), (0.5, base), (1, shade(base, -0.28))]))
    cr.fill_preserve()
    _outline(cr)
    for sgn in (-1, 1):
        _panel(cr, [(cx + sgn * 80, 127), (cx + sgn * 118, 122)], a=0.5)
        _panel(cr, [(cx + sgn * 22, 136), (cx + sgn * 44, 133.5)], a=0.5)
        emblem_enemy(cr, cx + sgn * 96, 110, 12)
        cr.arc(cx + sgn * 119, 110, 2.2, 0, 2 * math.pi)
        set_col(cr, '#30d050' if sgn < 0 else '#e03030')
        cr.fill()
    # engine nacelles
    for sgn in (-1, 1):
        ex = cx + sgn * 52
        fuselage(cr, ex, [(20, 9), (30, 15), (60, 16), (110, 14), (150, 8), (164, 3)], shade(base, -0.05), lx)
        ellipse(cr, ex, 24, 12, 6)
        cr.set_source(radial(ex, 24, 1, 13, [(0, (0.25, 0.25, 0.25)), (1, (0.05, 0.05, 0.05))]))
        cr.fill()
        exhausts(cr, ex, 40, 3, 13, 9, lx)
        propeller(cr, ex, 16, 38, 7, rgb('#e8e0c8'))
    # fuselage with a glazed nose
    fuselage(cr, cx, [(10, 6), (20, 12), (50, 16), (95, 16), (140, 11), (200, 7), (226, 3)], base, lx)
    ellipse(cr, cx, 24, 10, 14)
    cr.set_source(radial(cx + 3, 18, 1, 16, [(0, (0.8, 0.92, 1.0)), (0.4, (0.35, 0.55, 0.7)), (1, (0.08, 0.15, 0.22))]))
    cr.fill_preserve()
    _outline(cr, 1.4)
    for y in (18, 26, 32):
        _panel(cr, [(cx - 9, y), (cx + 9, y)], a=0.6, w=1.0)
    canopy(cr, cx, 52, 98, 10, lx)
    # yellow theatre band
    poly(cr, [(cx - 10, 160), (cx + 10, 160), (cx + 9, 168), (cx - 9, 168)])
    set_col(cr, '#f0c020')
    cr.fill()


def draw_radial(cr, w, h):
    """Stubby radial-engined fighter: crimson, black cowling, clipped square wing tips."""
    cx = w / 2
    lx = 1
    base = rgb('#b3262b')
    tail = [(cx, 200), (cx - 34, 204), (cx - 48, 210), (cx - 48, 226), (cx - 30, 232), (cx, 232)]
    poly(cr, tail + [(2 * cx - x, y) for (x, y) in reversed(tail[1:-1])])
    cr.set_source(linear(0, 200, 0, 232, [(0, shade(base, 0.15)), (1, shade(base, -0.35))]))
    cr.fill_preserve()
    _outline(cr)
    pts = [(cx, 70), (cx - 70, 74), (cx - 114, 80), (cx - 118, 84), (cx - 118, 124), (cx - 112, 128), (cx - 70, 134), (cx, 142)]
    poly(cr, pts + [(2 * cx - x, y) for (x, y) in reversed(pts[1:-1])])
    cr.set_source(linear(0, 70, 0, 142, [(0, shade(base, 0.25)), (0.45, base), (1, shade(base, -0.3))]))
    cr.fill_preserve()
    _outline(cr)
    for sgn in (-1, 1):
        # yellow tips
        poly(cr, [(cx + sgn * 104, 78.5), (cx + sgn * 114, 80), (cx + sgn * 118, 84), (cx + sgn * 118, 124), (cx + sgn * 112, 128), (cx + sgn * 104, 129.5)])
        set_col(cr, '#f2c12e')
        cr.fill()
        _panel(cr, [(cx + sgn * 104, 78.5), (cx + sgn * 104, 129.5)], a=0.5)
        _panel(cr, [(cx + sgn * 66, 133), (cx + sgn * 102, 129.5)], a=0.5)
        _panel(cr, [(cx + sgn * 26, 138), (cx + sgn * 64, 134)], a=0.5)
        for xx in (38, 56, 80):
            _panel(cr, [(cx + sgn * xx, 74), (cx + sgn * xx, 136)], a=0.16)
        emblem_enemy(cr, cx + sgn * 78, 104, 13, inner='#111111', ring='#f2f2f2')
        for gx in (44, 50):
            cr.move_to(cx + sgn * gx, 75)
            cr.line_to(cx + sgn * gx, 63)
            cr.set_source_rgba(0.1, 0.1, 0.1, 1)
            cr.set_line_width(2.4)
            cr.stroke()
    fuselage(cr, cx, [(22, 26), (40, 28), (80, 26), (120, 20), (170, 12), (215, 7), (240, 3)], base, lx)
    # big black cowling with cylinder heads
    ellipse(cr, cx, 38, 28, 22)
    cr.set_source(radial(cx + 8, 30, 2, 32, [(0, (0.35, 0.35, 0.38)), (0.6, (0.1, 0.1, 0.12)), (1, (0.02, 0.02, 0.03))]))
    cr.fill_preserve()
    _outline(cr, 1.8)
    for i in range(9):
        a = math.pi + i * math.pi / 8
        cr.move_to(cx + math.cos(a) * 18, 38 + math.sin(a) * 12)
        cr.line_to(cx + math.cos(a) * 26, 38 + math.sin(a) * 19)
    cr.set_source_rgba(0.5, 0.5, 0.52, 0.6)
    cr.set_line_width(1.5)
    cr.stroke()
    # checkered cowling band
    for i in range(8):
        x0 = cx - 24 + i * 6
        rounded_rect(cr, x0, 56, 6, 6, 0)
        set_col(cr, '#f2f2f2' if i % 2 == 0 else '#1a1a1a')
        cr.fill()
    poly(cr, [(cx - 4, 200), (cx + 4, 200), (cx + 3, 244), (cx - 3, 244)])
    cr.set_source(linear(cx - 4, 0, cx + 4, 0, [(0, shade(base, -0.4)), (1, shade(base, 0.4))]))
    cr.fill_preserve()
    _outline(cr, 1.2)
    canopy(cr, cx, 96, 140, 12, lx)
    propeller(cr, cx, 13, 80, 10, rgb('#f2c12e'), tip_col='#f2f2f2')


def draw_canard(cr, w, h):
    """Tail-first pusher fighter: charcoal with orange, swept main wing at the back,
    small foreplane at the nose, pusher propeller at the tail."""
    cx = w / 2
    lx = 1
    base = rgb('#3b3f4a')
    accent = rgb('#ee7a1a')
    # swept main wing at the rear with tip fins
    pts = [(cx, 120), (cx - 60, 150), (cx - 112, 186), (cx - 118, 194), (cx - 116, 204), (cx - 104, 206), (cx - 60, 194), (cx, 192)]
    poly(cr, pts + [(2 * cx - x, y) for (x, y) in reversed(pts[1:-1])])
    cr.set_source(linear(0, 120, 0, 206, [(0, shade(base, 0.3)), (0.5, base), (1, shade(base, -0.3))]))
    cr.fill_preserve()
    _outline(cr)
    for sgn in (-1, 1):
        poly(cr, [(cx + sgn * 60, 150), (cx + sgn * 112, 186), (cx + sgn * 106, 190), (cx + sgn * 56, 158)])
        set_col(cr, accent)
        cr.fill()
        _panel(cr, [(cx + sgn * 66, 196), (cx + sgn * 104, 205)], a=0.5)
        _panel(cr, [(cx + sgn * 20, 193), (cx + sgn * 62, 195)], a=0.5)
        rounded_rect(cr, cx + sgn * 114 - 4, 176, 8, 34, 3)
        cr.set_source(linear(cx + sgn * 114 - 4, 0, cx + sgn * 114 + 4, 0, [(0, shade(base, -0.3)), (1, shade(base, 0.4))]))
        cr.fill_preserve()
        _outline(cr, 1.4)
        emblem_enemy(cr, cx + sgn * 74, 178, 11, inner='#111111', ring='#ee7a1a')
        cr.arc(cx + sgn * 114, 212, 2.2, 0, 2 * math.pi)
        set_col(cr, '#30d050' if sgn < 0 else '#e03030')
        cr.fill()
    # foreplane near the nose
    fp = [(cx, 42), (cx - 40, 48), (cx - 54, 56), (cx - 52, 64), (cx - 30, 64), (cx, 64)]
    poly(cr, fp + [(2 * cx - x, y) for (x, y) in reversed(fp[1:-1])])
    cr.set_source(linear(0, 42, 0, 64, [(0, shade(base, 0.25)), (1, shade(base, -0.3))]))
    cr.fill_preserve()
    _outline(cr)
    for sgn in (-1, 1):
        poly(cr, [(cx + sgn * 44, 50), (cx + sgn * 54, 56), (cx + sgn * 52, 64), (cx + sgn * 42, 64)])
        set_col(cr, accent)
        cr.fill()
    fuselage(cr, cx, [(6, 4), (20, 10), (60, 15), (110, 17), (170, 18), (215, 14), (228, 8)], base, lx)
    # nose cannon, orange nose cone
    cr.move_to(cx, 8)
    cr.line_to(cx, 3)
    cr.set_source_rgba(0.1, 0.1, 0.1, 1)
    cr.set_line_width(3)
    cr.stroke()
    poly(cr, [(cx - 6, 8), (cx + 6, 8), (cx + 9, 20), (cx - 9, 20)])
    set_col(cr, accent)
    cr.fill()
    # intakes beside the cockpit
    for sgn in (-1, 1):
        poly(cr, [(cx + sgn * 15, 112), (cx + sgn * 21, 118), (cx + sgn * 21, 150), (cx + sgn * 16, 150)])
        set_col(cr, '#15171c')
        cr.fill()
    canopy(cr, cx, 66, 118, 10, lx)
    poly(cr, [(cx - 3, 160), (cx + 3, 160), (cx + 3.5, 226), (cx - 3.5, 226)])
    cr.set_source(linear(cx - 4, 0, cx + 4, 0, [(0, shade(base, -0.4)), (1, shade(base, 0.45))]))
    cr.fill_preserve()
    _outline(cr, 1.2)
    # pusher propeller behind the tail
    cr.save()
    cr.translate(0, 2 * 232)
    cr.scale(1, -1)
    propeller(cr, cx, 8, 72, 8, accent)
    cr.restore()


def draw_twinboom(cr, w, h):
    """Twin-boom fighter: bare metal with a black and yellow nose, central pod,
    two engines on booms and a tailplane joining the booms."""
    cx = w / 2
    lx = 1
    base = rgb('#a9b0b8')
    boom_dx = 46
    # tailplane between the booms
    rounded_rect(cr, cx - boom_dx - 6, 206, 2 * boom_dx + 12, 22, 6)
    cr.set_source(linear(0, 206, 0, 228, [(0, shade(base, 0.2)), (1, shade(base, -0.3))]))
    cr.fill_preserve()
    _outline(cr)
    _panel(cr, [(cx - boom_dx + 4, 221), (cx + boom_dx - 4, 221)], a=0.45)
    # long tapered wing with rounded tips
    wing_pair(cr, cx, 86, 132, 6, 100, 118, base, -lx)
    for sgn in (-1, 1):
        _panel(cr, [(cx + sgn * 76, 128), (cx + sgn * 114, 119)], a=0.5)
        _panel(cr, [(cx + sgn * 18, 131), (cx + sgn * 72, 129)], a=0.5)
        poly(cr, [(cx + sgn * 96, 96.5), (cx + sgn * 108, 98), (cx + sgn * 108, 120), (cx + sgn * 96, 122.5)])
        set_col(cr, '#1a1a1a')
        cr.fill()
        poly(cr, [(cx + sgn * 100, 97), (cx + sgn * 104, 97.5), (cx + sgn * 104, 121), (cx + sgn * 100, 121.8)])
        set_col(cr, '#f5cf2a')
        cr.fill()
        emblem_enemy(cr, cx + sgn * 80, 109, 11, inner='#1a1a1a', ring='#f5cf2a')
    # booms with engines
    for sgn in (-1, 1):
        bx = cx + sgn * boom_dx
        fuselage(cr, bx, [(22, 8), (34, 13), (70, 13), (120, 11), (180, 7), (222, 6), (232, 4)], base, lx)
        ellipse(cr, bx, 26, 10, 5)
        set_col(cr, '#202020')
        cr.fill()
        exhausts(cr, bx, 44, 4, 11, 8, lx)
        # turbo housing
        ellipse(cr, bx, 140, 6, 12)
        cr.set_source(radial(bx + 2, 136, 1, 12, [(0, (0.95, 0.95, 0.95)), (1, (0.4, 0.42, 0.45))]))
        cr.fill_preserve()
        _outline(cr, 1.2)
        # fins at the boom ends (edge-on from above)
        poly(cr, [(bx - 2.5, 196), (bx + 2.5, 196), (bx + 3, 238), (bx - 3, 238)])
        set_col(cr, '#1a1a1a')
        cr.fill()
        propeller(cr, bx, 16, 40, 7, rgb('#f5cf2a'), tip_col='#f5cf2a')
    # central pod
    fuselage(cr, cx, [(40, 8), (52, 14), (90, 16), (130, 14), (160, 9), (170, 3)], base, lx)
    poly(cr, [(cx - 9, 44), (cx + 9, 44), (cx + 13.5, 54), (cx - 13.5, 54)])
    for i in range(4):
        rounded_rect(cr, cx - 12 + i * 6, 54, 6, 6, 0)
    set_col(cr, '#1a1a1a')
    cr.fill()
    for i in range(4):
        rounded_rect(cr, cx - 12 + i * 6 + (3 if i % 2 else 0), 54, 3, 6, 0)
    set_col(cr, '#f5cf2a')
    cr.fill()
    for gx in (-4, 4):
        cr.move_to(cx + gx, 42)
        cr.line_to(cx + gx, 32)
        cr.set_source_rgba(0.1, 0.1, 0.1, 1)
        cr.set_line_width(2.2)
        cr.stroke()
    canopy(cr, cx, 62, 112, 10, lx)


def enemy(kind, w, h):
    s, cr = surface(w, h)
    # turned round: nose down the field
    cr.translate(w, h)
    cr.rotate(math.pi)
    {0: draw_twin, 1: draw_radial, 2: draw_canard, 3: draw_twinboom}[kind](cr, w, h)
    return s


def player():
    s, cr = surface(248, 251)
    draw_player(cr)
    return s


# ------------------------------------------------------------------ crash frames

def crash_frame(stage):
    """The player's plane on fire, stage 0 (first flames) to 3 (wrapped in smoke).
    Drawn on 250 x 250 with the plane scaled as the game stretches form2."""
    s, cr = surface(250, 250)
    rng = random.Random(4100 + stage)
    cr.save()
    cr.scale(250 / 248, 250 / 251)
    draw_player(cr)
    cr.restore()
    sx, sy = 250 / 248, 250 / 251
    # scorching: the plane darkens as it burns
    if stage >= 1:
        src = to_array(s)
        import numpy as np
        dark = [0.0, 0.25, 0.5, 0.6][stage]
        yy, xx = np.mgrid[0:250, 0:250]
        spot = np.exp(-(((xx - 150) / 70.0) ** 2 + ((yy - 90) / 60.0) ** 2))
        k = 1 - dark * np.clip(spot * 1.6, 0, 1)
        src[..., :3] *= k[..., None]
        s = from_array(src)
        cr = cairo.Context(s)
    # smoke blows back down the frame (the plane flies up)
    smoke_tone = [0.35, 0.28, 0.2, 0.16][stage]
    if stage == 0:
        flame(cr, 141 * sx, 52 * sy, 9, rng, lean=(0.2, 1))
        smoke_trail(cr, 142 * sx, 66 * sy, 120, 16, rng, direction=(0.25, 1), tone=0.4, alpha=0.75)
        flame(cr, 140 * sx, 56 * sy, 6, rng, lean=(0.2, 1))
    elif stage == 1:
        smoke_trail(cr, 140, 70, 150, 22, rng, direction=(0.2, 1), tone=0.3, alpha=0.85)
        smoke_trail(cr, 190, 120, 100, 18, rng, direction=(0.1, 1), tone=0.3, alpha=0.8)
        flame(cr, 140, 55, 15, rng, lean=(0.1, 1))
        flame(cr, 188, 112, 13, rng, lean=(0.1, 1))
    elif stage == 2:
        smoke_trail(cr, 124, 60, 120, 32, rng, direction=(0.05, 1), tone=0.22, alpha=0.9)
        smoke_trail(cr, 70, 115, 80, 22, rng, direction=(-0.15, 1), tone=0.25, alpha=0.85)
        smoke_trail(cr, 185, 110, 80, 24, rng, direction=(0.15, 1), tone=0.25, alpha=0.85)
        flame(cr, 130, 55, 22, rng, lean=(0.0, 1))
        flame(cr, 184, 112, 18, rng, lean=(0.1, 1))
        flame(cr, 66, 116, 14, rng, lean=(-0.1, 1))
    else:
        for i in range(44):
            a = rng.uniform(0, 2 * math.pi)
            d = rng.uniform(0, 70)
            smoke_puff(cr, 125 + math.cos(a) * d * 1.3, 122 + math.sin(a) * d, rng.uniform(26, 40), rng,
                       tone=rng.uniform(0.16, 0.32), alpha=0.95)
        flame(cr, 112, 108, 18, rng, lean=(0, 1))
        flame(cr, 150, 138, 14, rng, lean=(0.2, 1))
        for i in range(10):
            a = rng.uniform(0, 2 * math.pi)
            d = rng.uniform(50, 85)
            smoke_puff(cr, 125 + math.cos(a) * d * 1.2, 125 + math.sin(a) * d, rng.uniform(18, 26), rng,
                       tone=rng.uniform(0.28, 0.4), alpha=0.9)
    return clip_alpha_inside(s, 4)


# ------------------------------------------------------------------ bomb

def bomb():
    s, cr = surface(30, 55)
    cx = 15.0
    base = rgb('#4d5a2c')
    # box fins: the side fins stand out, the upper fin is seen edge-on
    poly(cr, [(cx - 4, 38), (cx - 12, 46), (cx - 12, 53), (cx + 12, 53), (cx + 12, 46), (cx + 4, 38)])
    cr.set_source(linear(0, 38, 0, 53, [(0, shade(base, 0.1)), (1, shade(base, -0.35))]))
    cr.fill_preserve()
    _outline(cr, 1.1)
    rounded_rect(cr, cx - 12.5, 46, 25, 7, 1)
    cr.set_source_rgba(0, 0, 0, 0)
    cr.set_line_width(1)
    set_col(cr, OUTLINE)
    cr.stroke()
    # body
    smooth_path(cr, [(cx, 2), (cx - 6, 6), (cx - 8.5, 16), (cx - 8, 30), (cx - 4.5, 42), (cx, 43),
                     (cx + 4.5, 42), (cx + 8, 30), (cx + 8.5, 16), (cx + 6, 6)], tension=0.6)
    cr.set_source(linear(cx - 9, 0, cx + 9, 0, [(0, shade(base, 0.45)), (0.3, shade(base, 0.15)), (0.65, base), (1, shade(base, -0.5))]))
    cr.fill_preserve()
    _outline(cr, 1.2)
    # yellow nose band and tail band
    for y0, y1 in ((8, 11), (34, 36.5)):
        cr.save()
        smooth_path(cr, [(cx, 2), (cx - 6, 6), (cx - 8.5, 16), (cx - 8, 30), (cx - 4.5, 42), (cx, 43),
                         (cx + 4.5, 42), (cx + 8, 30), (cx + 8.5, 16), (cx + 6, 6)], tension=0.6)
        cr.clip()
        cr.rectangle(0, y0, 30, y1 - y0)
        set_col(cr, '#f0c828')
        cr.fill()
        cr.restore()
    # fin edge-on and the nose fuse
    poly(cr, [(cx - 1, 38), (cx + 1, 38), (cx + 1.2, 54), (cx - 1.2, 54)])
    set_col(cr, shade(base, -0.4))
    cr.fill()
    cr.arc(cx, 4, 2.2, 0, 2 * math.pi)
    set_col(cr, '#c8c2a0')
    cr.fill()
    ellipse(cr, cx - 3.5, 18, 1.5, 6)
    cr.set_source_rgba(1, 1, 1, 0.45)
    cr.fill()
    return s
