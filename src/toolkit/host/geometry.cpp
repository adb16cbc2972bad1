/*
 * Rectangle arithmetic, the scaled and centred mapping between a window's logical picture and its
 * drawable pixels, and window sizing and reachability. fit_viewport builds the Viewport that
 * to_logical, to_logical_clamped and to_output then read. intersect and unite underlie add_dirty,
 * to_output and reachable.
 */
#include "toolkit/host/geometry.h"

#include <algorithm>
#include <cmath>

namespace tk::host {

IRect intersect(const IRect& a, const IRect& b)
{
    const int x0 = std::max(a.x, b.x), y0 = std::max(a.y, b.y);
    const int x1 = std::min(a.right(), b.right()), y1 = std::min(a.bottom(), b.bottom());
    // Touching or disjoint rectangles give an empty result, so callers test empty() rather than
    // positions.
    if (x1 <= x0 || y1 <= y0) return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

IRect unite(const IRect& a, const IRect& b)
{
    // An empty operand is skipped so that a zero-sized rectangle lying elsewhere does not stretch
    // the union toward it.
    if (a.empty()) return b;
    if (b.empty()) return a;
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.right(), b.right()), y1 = std::max(a.bottom(), b.bottom());
    return {x0, y0, x1 - x0, y1 - y0};
}

IRect covering(float left, float top, float width, float height)
{
    const auto x0 = std::floor(left), y0 = std::floor(top);
    // Rounding outward: left 2.5 with width 3 gives x0 2 and x1 ceil(5.5) = 6, four pixels wide.
    const auto x1 = std::ceil(left + width), y1 = std::ceil(top + height);
    // Positions far outside any window are clamped before the conversion to int.
    auto clampi = [](float v) { return static_cast<int>(std::clamp(v, -1.0e8f, 1.0e8f)); };
    // NaN or infinite input gives an empty rectangle.
    if (!std::isfinite(x0) || !std::isfinite(y0) || !std::isfinite(x1) || !std::isfinite(y1)) return {};
    const int ix0 = clampi(x0), iy0 = clampi(y0);
    return {ix0, iy0, clampi(x1) - ix0, clampi(y1) - iy0};
}

void add_dirty(std::vector<IRect>& list, IRect r)
{
    if (r.empty()) return;
    // Merging can make the union overlap others: keep merging until nothing changes.
    bool merged = true;
    while (merged) {
        merged = false;
        for (auto it = list.begin(); it != list.end(); ++it) {
            const IRect u = unite(*it, r);
            // Merge only overlapping pairs whose union is no larger than the two areas added:
            // {0,0,10,10} and {2,0,10,10} give 120 ≤ 200 and merge; {0,0,10,1} and {0,0,1,10} give
            // 100 > 20 and stay apart.
            if (!intersect(*it, r).empty() && u.area() <= it->area() + r.area()) {
                r = u;
                // erase invalidates the iterator, so the scan restarts; the grown r is pushed
                // once, after no entry merges.
                list.erase(it);
                merged = true;
                break;
            }
        }
    }
    list.push_back(r);
}

Viewport fit_viewport(int logical_w, int logical_h, int out_w, int out_h)
{
    Viewport v{logical_w, logical_h, out_w, out_h, {}};
    // Non-positive sizes leave dest empty, which makes to_logical give nullopt and to_output an
    // empty rectangle.
    if (logical_w <= 0 || logical_h <= 0 || out_w <= 0 || out_h <= 0) return v;
    if (out_w == logical_w && out_h == logical_h) {
        v.dest = {0, 0, logical_w, logical_h};
        return v;
    }
    // Example: logical 640×480 in 1920×1200 gives s = min(3, 2.5) = 2.5, a 1600×1200 picture at x
    // 160.
    const double s = std::min(static_cast<double>(out_w) / logical_w, static_cast<double>(out_h) / logical_h);
    const int w = std::clamp(static_cast<int>(std::lround(logical_w * s)), 1, out_w);
    const int h = std::clamp(static_cast<int>(std::lround(logical_h * s)), 1, out_h);
    v.dest = {(out_w - w) / 2, (out_h - h) / 2, w, h};
    return v;
}

PointF to_drawable(const Viewport& v, float x, float y, int window_w, int window_h)
{
    // A zero window or drawable size leaves the coordinate unscaled.
    const float px = window_w > 0 && v.out_w > 0 ? x * static_cast<float>(v.out_w) / static_cast<float>(window_w) : x;
    const float py = window_h > 0 && v.out_h > 0 ? y * static_cast<float>(v.out_h) / static_cast<float>(window_h) : y;
    return {px, py};
}

std::optional<PointF> to_logical(const Viewport& v, float px, float py)
{
    if (v.dest.empty()) return std::nullopt;
    // floor picks the field pixel holding the point: in the example above, px 161 gives 1 × 640 /
    // 1600 = 0.4, pixel 0.
    const double lx = std::floor((static_cast<double>(px) - v.dest.x) * static_cast<double>(v.logical_w) / v.dest.w);
    const double ly = std::floor((static_cast<double>(py) - v.dest.y) * static_cast<double>(v.logical_h) / v.dest.h);
    if (lx < 0 || ly < 0 || lx >= v.logical_w || ly >= v.logical_h) return std::nullopt;
    return PointF{static_cast<float>(lx), static_cast<float>(ly)};
}

PointF to_logical_clamped(const Viewport& v, float px, float py)
{
    if (v.dest.empty()) return {};
    const double lx = std::floor((static_cast<double>(px) - v.dest.x) * static_cast<double>(v.logical_w) / v.dest.w);
    const double ly = std::floor((static_cast<double>(py) - v.dest.y) * static_cast<double>(v.logical_h) / v.dest.h);
    // Clamped to 0 … size − 1, so a release over the border lands on the nearest edge pixel of the
    // field.
    return {static_cast<float>(std::clamp(lx, 0.0, v.logical_w - 1.0)),
            static_cast<float>(std::clamp(ly, 0.0, v.logical_h - 1.0))};
}

IRect to_output(const Viewport& v, const IRect& r)
{
    if (v.dest.empty()) return {};
    // At identity scale, only clipping to the field is needed.
    if (v.identity()) return intersect(r, {0, 0, v.logical_w, v.logical_h});
    const double sx = static_cast<double>(v.dest.w) / v.logical_w;
    const double sy = static_cast<double>(v.dest.h) / v.logical_h;
    // The rectangle grows by one field pixel per side, then rounds outward: with sx 2.5 and dest.x
    // 160, r.x 10 and width 4 give x0 = floor(9 × 2.5) + 160 = 182 and x1 = ceil(15 × 2.5) + 160 =
    // 198.
    const int x0 = static_cast<int>(std::floor((r.x - 1) * sx)) + v.dest.x;
    const int y0 = static_cast<int>(std::floor((r.y - 1) * sy)) + v.dest.y;
    const int x1 = static_cast<int>(std::ceil((r.right() + 1) * sx)) + v.dest.x;
    const int y1 = static_cast<int>(std::ceil((r.bottom() + 1) * sy)) + v.dest.y;
    return intersect({x0, y0, x1 - x0, y1 - y0}, v.dest);
}

ISize fit_window(int client_w, int client_h, int usable_w, int usable_h, int frame_w, int frame_h)
{
    const int room_w = usable_w - frame_w, room_h = usable_h - frame_h;
    // The design size is kept when it fits, and also when the frame leaves no room.
    if (room_w <= 0 || room_h <= 0 || (client_w <= room_w && client_h <= room_h)) return {client_w, client_h};
    const double s = std::min(static_cast<double>(room_w) / client_w, static_cast<double>(room_h) / client_h);
    return {std::max(1, static_cast<int>(std::floor(client_w * s))),
            std::max(1, static_cast<int>(std::floor(client_h * s)))};
}

ISize fit_fixed_window(int client_w, int client_h, int usable_w, int usable_h, int frame_w, int frame_h)
{
    if (client_w > 0 && client_h > 0) {
        // Integer division gives the whole factor for 80 %: usable 3840×2160 with design 640×480
        // gives min(4, 3) = 3, a 1920×1440 window. The frame counts only in the fallback.
        const long long k = std::min(static_cast<long long>(usable_w) * 4 / (5LL * client_w),
                                     static_cast<long long>(usable_h) * 4 / (5LL * client_h));
        if (k >= 2) return {static_cast<int>(k * client_w), static_cast<int>(k * client_h)};
    }
    return fit_window(client_w, client_h, usable_w, usable_h, frame_w, frame_h);
}

bool reachable(const IRect& frame, const std::vector<IRect>& displays, int grip)
{
    // The strip is grip pixels high, or the whole frame when shorter.
    const IRect top_edge{frame.x, frame.y, frame.w, std::min(frame.h, grip)};
    for (const IRect& d : displays) {
        const IRect on = intersect(top_edge, d);
        // One display alone must hold the grip-sized piece; pieces lying on different displays are
        // not added together.
        if (on.w >= std::min(grip, frame.w) && on.h >= std::min(grip, top_edge.h)) return true;
    }
    return false;
}

}  // namespace tk::host
