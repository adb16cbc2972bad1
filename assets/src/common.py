"""Shared drawing helpers for the game's pictures.

Everything is drawn with cairo into ARGB surfaces and saved through
save_gif(), which flattens soft edges onto the colour the picture will be
shown on (the sea, or the title window's white) and keeps one transparent
palette entry for the background.
"""
import math
import random

import cairo
import numpy as np
from PIL import Image

SEA = (0, 192, 192)
WHITE = (255, 255, 255)


def surface(w, h):
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    return s, cairo.Context(s)


def rgb(hexstr, a=None):
    hexstr = hexstr.lstrip('#')
    c = tuple(int(hexstr[i:i + 2], 16) / 255.0 for i in (0, 2, 4))
    return c if a is None else c + (a,)


def set_col(cr, col, a=1.0):
    if isinstance(col, str):
        col = rgb(col)
    if len(col) == 4:
        cr.set_source_rgba(*col)
    else:
        cr.set_source_rgba(col[0], col[1], col[2], a)


def mix(c1, c2, t):
    c1 = rgb(c1) if isinstance(c1, str) else c1
    c2 = rgb(c2) if isinstance(c2, str) else c2
    return tuple(a + (b - a) * t for a, b in zip(c1, c2))


def shade(col, f):
    """f < 0 darkens towards black, f > 0 lightens towards white."""
    col = rgb(col) if isinstance(col, str) else col
    if f < 0:
        return tuple(c * (1 + f) for c in col)
    return tuple(c + (1 - c) * f for c in col)


def _with_stops(g, stops):
    """Adds colour stops, (offset, "#rrggbb" or an RGB or RGBA tuple), to a gradient."""
    for off, col in stops:
        col = rgb(col) if isinstance(col, str) else col
        if len(col) == 4:
            g.add_color_stop_rgba(off, *col)
        else:
            g.add_color_stop_rgb(off, *col)
    return g


def linear(x0, y0, x1, y1, stops):
    return _with_stops(cairo.LinearGradient(x0, y0, x1, y1), stops)


def radial(cx, cy, r0, r1, stops, fx=None, fy=None):
    return _with_stops(cairo.RadialGradient(cx if fx is None else fx, cy if fy is None else fy, r0, cx, cy, r1), stops)


def poly(cr, pts, close=True):
    cr.move_to(*pts[0])
    for p in pts[1:]:
        cr.line_to(*p)
    if close:
        cr.close_path()


def smooth_path(cr, pts, close=True, tension=0.5):
    """Catmull-Rom spline through the points, as cairo curves."""
    n = len(pts)
    if close:
        P = [pts[-1]] + list(pts) + [pts[0], pts[1]]
    else:
        P = [pts[0]] + list(pts) + [pts[-1]]
    cr.move_to(*pts[0])
    segs = n if close else n - 1
    for i in range(segs):
        p0, p1, p2, p3 = P[i], P[i + 1], P[i + 2], P[i + 3]
        c1 = (p1[0] + (p2[0] - p0[0]) * tension / 3, p1[1] + (p2[1] - p0[1]) * tension / 3)
        c2 = (p2[0] - (p3[0] - p1[0]) * tension / 3, p2[1] - (p3[1] - p1[1]) * tension / 3)
        cr.curve_to(c1[0], c1[1], c2[0], c2[1], p2[0], p2[1])
    if close:
        cr.close_path()


def mirror_x(pts, cx):
    """Points of a left half, mirrored into a full closed outline around x = cx."""
    right = [(2 * cx - x, y) for (x, y) in reversed(pts)]
    return list(pts) + right


def ellipse(cr, cx, cy, rx, ry, angle=0.0):
    cr.save()
    cr.translate(cx, cy)
    cr.rotate(angle)
    cr.scale(rx, ry)
    cr.arc(0, 0, 1, 0, 2 * math.pi)
    cr.restore()


def rounded_rect(cr, x, y, w, h, r):
    r = min(r, w / 2, h / 2)
    cr.new_sub_path()
    cr.arc(x + w - r, y + r, r, -math.pi / 2, 0)
    cr.arc(x + w - r, y + h - r, r, 0, math.pi / 2)
    cr.arc(x + r, y + h - r, r, math.pi / 2, math.pi)
    cr.arc(x + r, y + r, r, math.pi, 3 * math.pi / 2)
    cr.close_path()


def fill_stroke(cr, fill, stroke=None, width=1.0):
    if isinstance(fill, (cairo.Pattern,)):
        cr.set_source(fill)
    else:
        set_col(cr, fill)
    if stroke is None:
        cr.fill()
        return
    cr.fill_preserve()
    set_col(cr, stroke)
    cr.set_line_width(width)
    cr.stroke()


# ---------------------------------------------------------------- arrays

def to_array(s):
    """Cairo surface -> float RGBA array (straight alpha), shape h x w x 4."""
    s.flush()
    w, h = s.get_width(), s.get_height()
    stride = s.get_stride()
    buf = np.frombuffer(s.get_data(), dtype=np.uint8).reshape(h, stride // 4, 4)[:, :w, :]
    b, g, r, a = [buf[..., i].astype(np.float64) / 255.0 for i in range(4)]
    out = np.zeros((h, w, 4))
    safe = np.where(a > 0, a, 1.0)
    out[..., 0] = np.where(a > 0, r / safe, 0)
    out[..., 1] = np.where(a > 0, g / safe, 0)
    out[..., 2] = np.where(a > 0, b / safe, 0)
    out[..., 3] = a
    return np.clip(out, 0, 1)


def from_array(arr):
    """Float RGBA (straight alpha) -> new cairo surface."""
    h, w = arr.shape[:2]
    s = cairo.ImageSurface(cairo.FORMAT_ARGB32, w, h)
    stride = s.get_stride()
    a = np.clip(arr[..., 3], 0, 1)
    pre = np.clip(arr[..., :3], 0, 1) * a[..., None]
    buf = np.zeros((h, stride // 4, 4), dtype=np.uint8)
    buf[:, :w, 0] = np.round(pre[..., 2] * 255)
    buf[:, :w, 1] = np.round(pre[..., 1] * 255)
    buf[:, :w, 2] = np.round(pre[..., 0] * 255)
    buf[:, :w, 3] = np.round(a * 255)
    s.get_data()[:] = buf.tobytes()
    s.mark_dirty()
    return s


def save_png(s, path):
    arr = to_array(s)
    img = Image.fromarray(np.round(arr * 255).astype(np.uint8), 'RGBA')
    img.save(path, optimize=False)


def save_gif(s, path, bg=SEA, threshold=0.16, transparent=True, colors=255):
    """Flatten onto bg, cut the faint fringe to transparency, quantise, write GIF89a.

    Pixels with alpha below `threshold` become the transparent index (whose
    palette colour is bg); the rest are blended onto bg so that anti-aliased
    edges meet the background without a dark halo.
    """
    arr = to_array(s)
    a = arr[..., 3:4]
    bgc = np.array(bg, dtype=np.float64) / 255.0
    flat = arr[..., :3] * a + bgc * (1 - a)
    rgb8 = np.round(flat * 255).astype(np.uint8)
    if transparent:
        mask = arr[..., 3] < threshold
        rgb8[mask] = np.array(bg, dtype=np.uint8)
    img = Image.fromarray(rgb8, 'RGB')
    q = img.quantize(colors=colors, method=Image.Quantize.LIBIMAGEQUANT, dither=Image.Dither.FLOYDSTEINBERG)
    idx = np.array(q, dtype=np.uint8)
    pal = q.getpalette()[:3 * colors]
    used = len(q.getpalette()) // 3
    used = min(used, colors)
    pal = pal[:3 * used]
    if transparent:
        t = used
        pal = pal + list(bg)
        idx = idx.copy()
        idx[mask] = t
    out = Image.fromarray(idx, 'P')
    out.putpalette(pal)
    if transparent:
        out.save(path, format='GIF', transparency=t, optimize=False)
    else:
        out.save(path, format='GIF', optimize=False)
        with open(path, 'r+b') as f:   # an image without extensions is written as 87a
            if f.read(6) == b'GIF87a':
                f.seek(0)
                f.write(b'GIF89a')


# ---------------------------------------------------------------- noise

def value_noise(w, h, cell, seed, octaves=4):
    """Smooth fractal noise in 0..1, deterministic for a seed."""
    rng = np.random.RandomState(seed)
    total = np.zeros((h, w))
    amp, norm = 1.0, 0.0
    c = float(cell)
    for _ in range(octaves):
        gw, gh = int(w / c) + 3, int(h / c) + 3
        grid = rng.rand(gh, gw).astype(np.float32)
        img = Image.fromarray(grid, 'F').resize((int(gw * c), int(gh * c)), Image.BICUBIC)
        total += amp * np.asarray(img)[:h, :w]
        norm += amp
        amp *= 0.5
        c = max(c / 2, 1.0)
    return np.clip(total / norm, 0, 1)


# ---------------------------------------------------------------- effects

FIRE_STOPS = [(0.0, (1.0, 1.0, 0.85, 1.0)), (0.25, (1.0, 0.93, 0.35, 1.0)),
              (0.55, (1.0, 0.55, 0.08, 1.0)), (0.85, (0.85, 0.18, 0.03, 0.95)),
              (1.0, (0.55, 0.08, 0.02, 0.0))]


def _ragged(cr, x, y, rx, ry, ang, rng, n=11, jag=0.28):
    pts = []
    for k in range(n):
        a = k * 2 * math.pi / n
        r = 1 + rng.uniform(-jag, jag)
        px, py = math.cos(a) * rx * r, math.sin(a) * ry * r
        pts.append((x + px * math.cos(ang) - py * math.sin(ang), y + px * math.sin(ang) + py * math.cos(ang)))
    smooth_path(cr, pts, tension=0.7)


def flame(cr, x, y, size, rng, lean=(0.0, -1.0), tongues=5):
    """A burning patch seen from above: a scorched ring, ragged layers of flame
    from dark red to a white-hot core, tongues blown along `lean`."""
    lx, ly = lean
    ang = math.atan2(ly, lx)
    cr.set_source(radial(x, y, 0, size * 1.4, [(0, (0.1, 0.05, 0.02, 0.9)), (0.7, (0.15, 0.08, 0.05, 0.6)), (1, (0.1, 0.1, 0.1, 0.0))]))
    ellipse(cr, x, y, size * 1.4, size * 1.2)
    cr.fill()
    layers = [((0.75, 0.1, 0.03), 1.0, 1.5), ((0.98, 0.35, 0.04), 0.78, 1.3), ((1.0, 0.62, 0.1), 0.58, 1.15),
              ((1.0, 0.86, 0.3), 0.38, 1.0), ((1.0, 0.98, 0.8), 0.2, 0.9)]
    for col, k, stretch in layers:
        # the flame body leans downwind, each hotter layer sitting further upwind
        off = size * (1 - k) * 0.35
        cx_, cy_ = x - lx * off, y - ly * off
        _ragged(cr, cx_ + lx * size * k * 0.25, cy_ + ly * size * k * 0.25, size * k * stretch, size * k * 0.85, ang, rng)
        cr.set_source(radial(cx_, cy_, 0, size * k * stretch * 1.1, [(0, shade(col, 0.25) + (1,)), (0.7, col + (1,)), (1, shade(col, -0.2) + (0.9,))]))
        cr.fill()
    for i in range(tongues):
        a = ang + rng.uniform(-0.7, 0.7)
        d = size * rng.uniform(0.8, 1.4)
        tx, ty = x + math.cos(a) * d, y + math.sin(a) * d
        r = size * rng.uniform(0.18, 0.32)
        _ragged(cr, tx, ty, r * 1.6, r, a, rng, n=7, jag=0.2)
        cr.set_source(radial(tx, ty, 0, r * 1.6, [(0, (1.0, 0.75, 0.2, 1)), (0.6, (0.95, 0.35, 0.05, 1)), (1, (0.7, 0.1, 0.02, 0.85))]))
        cr.fill()
    for i in range(max(3, tongues)):
        a = rng.uniform(0, 2 * math.pi)
        d = size * rng.uniform(1.1, 1.8)
        cr.arc(x + math.cos(a) * d + lx * size * 0.5, y + math.sin(a) * d + ly * size * 0.5, max(1.0, size * 0.05), 0, 2 * math.pi)
        cr.set_source_rgba(1.0, 0.8, 0.3, 1)
        cr.fill()


def smoke_puff(cr, x, y, r, rng, tone=0.3, alpha=0.9, light=(-0.6, -0.7)):
    """One billow of smoke: a cluster of shaded round lobes, lit from the top left."""
    lobes = []
    for i in range(7):
        a = rng.uniform(0, 2 * math.pi)
        d = r * rng.uniform(0.15, 0.55)
        lobes.append((x + math.cos(a) * d, y + math.sin(a) * d, r * rng.uniform(0.45, 0.7)))
    lobes.append((x, y, r * 0.7))
    lx, ly = light
    for (px, py, pr) in lobes:
        dark = (tone * 0.55, tone * 0.55, tone * 0.6)
        mid = (tone, tone, tone * 1.04)
        hi = tuple(min(1.0, c + 0.28) for c in mid)
        g = radial(px, py, 0, pr, [(0, mid + (alpha,)), (0.55, mid + (alpha,)), (0.85, dark + (alpha * 0.9,)), (1, dark + (0.0,))],
                   fx=px + lx * pr * 0.35, fy=py + ly * pr * 0.35)
        cr.set_source(g)
        cr.arc(px, py, pr, 0, 2 * math.pi)
        cr.fill()
        g2 = radial(px + lx * pr * 0.35, py + ly * pr * 0.35, 0, pr * 0.55, [(0, hi + (alpha * 0.55,)), (1, hi + (0.0,))])
        cr.set_source(g2)
        cr.arc(px, py, pr, 0, 2 * math.pi)
        cr.fill()


def smoke_trail(cr, x, y, length, width, rng, direction=(1.0, 0.2), tone=0.3, alpha=0.85, count=None, clamp=None):
    """A column of smoke blown from (x, y) along `direction`, widening as it goes."""
    dx, dy = direction
    n = math.hypot(dx, dy)
    dx, dy = dx / n, dy / n
    count = count or max(4, int(length / (width * 0.45)))
    for i in range(count):
        t = i / max(1, count - 1)
        px = x + dx * length * t + rng.uniform(-0.15, 0.15) * width * (1 + t)
        py = y + dy * length * t + rng.uniform(-0.15, 0.15) * width * (1 + t)
        r = width * (0.45 + 0.75 * t) * rng.uniform(0.85, 1.15)
        if clamp:
            px, py, r = clamp(px, py, r)
        smoke_puff(cr, px, py, r, rng, tone=tone + 0.12 * t, alpha=alpha * (1 - 0.35 * t))


def clip_alpha_inside(s, margin):
    """Zero alpha within `margin` px of the picture's border (keeps soft
    smoke off the frame's edges)."""
    arr = to_array(s)
    h, w = arr.shape[:2]
    yy, xx = np.mgrid[0:h, 0:w]
    d = np.minimum(np.minimum(xx, w - 1 - xx), np.minimum(yy, h - 1 - yy)).astype(np.float64)
    fall = np.clip((d - margin) / max(1.0, margin), 0, 1)
    arr[..., 3] *= fall
    return from_array(arr)
