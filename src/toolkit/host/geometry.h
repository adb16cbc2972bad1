// Where a window's logical picture (its design's client size) lands on the real window,
// and how pointer positions map back; dirty rectangles; window sizes and places. Pure
// arithmetic, shared by every host.
//
// A window may be shown larger or smaller than its design: the picture is scaled to the
// largest size that fits with its aspect kept and centred; the border around it
// (letterbox) takes the window's background colour. Pointer rules:
// - presses and moves over the border are outside the game's field and are ignored;
// - a release is always delivered, with the position clamped to the field, so that a
//   button pressed in the field always comes back up.
#pragma once

#include <optional>
#include <vector>

namespace tk::host {

struct IRect {
    int x = 0, y = 0, w = 0, h = 0;
    int right() const { return x + w; }
    int bottom() const { return y + h; }
    bool empty() const { return w <= 0 || h <= 0; }
    long long area() const { return empty() ? 0 : static_cast<long long>(w) * h; }
    bool operator==(const IRect&) const = default;
};

IRect intersect(const IRect& a, const IRect& b);
IRect unite(const IRect& a, const IRect& b);
// The whole pixels a fractional rectangle touches.
IRect covering(float left, float top, float width, float height);

// Adds `r` to a list of dirty rectangles, merging it with any it overlaps when the union
// wastes no area (the old and the new place of a sprite that moved a little become one).
void add_dirty(std::vector<IRect>& list, IRect r);

struct Viewport {
    int logical_w = 0, logical_h = 0;  // the design's client size
    int out_w = 0, out_h = 0;          // the window's drawable size in pixels
    IRect dest;                        // where the picture lands, in drawable pixels

    bool identity() const { return dest.x == 0 && dest.y == 0 && dest.w == logical_w && dest.h == logical_h; }
    bool letterboxed() const { return dest.x > 0 || dest.y > 0 || dest.w < out_w || dest.h < out_h; }
};

Viewport fit_viewport(int logical_w, int logical_h, int out_w, int out_h);

struct PointF {
    float x = 0, y = 0;
};

// A pointer position in window points to drawable pixels (they differ on high-density
// displays): a window `window_w` × `window_h` points large shows `v.out_w` × `v.out_h` pixels.
PointF to_drawable(const Viewport& v, float x, float y, int window_w, int window_h);

// A point in drawable pixels to the field's pixels; nullopt over the border.
std::optional<PointF> to_logical(const Viewport& v, float px, float py);
// The same, clamped into the field (for releases).
PointF to_logical_clamped(const Viewport& v, float px, float py);

// The drawable pixels whose (bilinear) colour depends on field rectangle `r`: its image,
// grown by one field pixel on every side, clipped to the picture.
IRect to_output(const Viewport& v, const IRect& r);

// Window size for a design client size on a screen whose usable area is usable_w ×
// usable_h, given the frame the window system adds: the design size when it fits,
// otherwise scaled down, aspect kept, to fit.
struct ISize {
    int w = 0, h = 0;
    bool operator==(const ISize&) const = default;
};
ISize fit_window(int client_w, int client_h, int usable_w, int usable_h, int frame_w, int frame_h);

// Window size for a window of fixed size: on a screen whose usable area has room for twice the
// design or more, the design grown by the largest whole factor that fits in 80 % of that area
// (so that it is not tiny on a high-density screen); otherwise as fit_window.
ISize fit_fixed_window(int client_w, int client_h, int usable_w, int usable_h, int frame_w, int frame_h);

// Whether a window whose frame covers `frame` can still be reached on one of `displays`: at
// least `grip` × `grip` pixels of its top edge (where the title bar is) lie on one display.
bool reachable(const IRect& frame, const std::vector<IRect>& displays, int grip = 48);

}  // namespace tk::host
