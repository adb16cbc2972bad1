#include "toolkit/host/key_mouse.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace tk::host {

namespace {

// Where each visible control lies in the window (a picture box's children within it).
void visible_rects(const std::vector<std::unique_ptr<Control>>& list, std::vector<RectF>& out)
{
    for (const auto& c : list) {
        if (!c->visible()) continue;
        out.push_back(c->client_bounds());
        visible_rects(c->children(), out);
    }
}

// Whole pixels from `from` (inclusive) to `to` (exclusive) where a free point may be: if any
// point of a region is free of the controls, so is one whose x is the region's left edge or a
// control's right edge, and whose y is its top edge or a control's bottom edge (move a free
// point left, then up, until something stops it).
std::set<int> edges(float from, float to, const std::vector<RectF>& rects, bool across)
{
    std::set<int> out;
    const auto add = [&](float v) {
        const float p = std::ceil(v);
        if (p >= from && p < to) out.insert(static_cast<int>(p));
    };
    add(from);
    for (const RectF& r : rects) add(across ? r.left + r.width : r.top + r.height);
    return out;
}

// The first point of the region (left, top, right, bottom) where `hits` holds, top rows first.
template <class Hits>
std::optional<FieldPoint> first_point(float left, float top, float right, float bottom, const Form& window, Hits hits)
{
    std::vector<RectF> rects;
    visible_rects(window.controls(), rects);
    for (const int y : edges(top, bottom, rects, false))
        for (const int x : edges(left, right, rects, true))
            if (hits(window.hit(static_cast<float>(x), static_cast<float>(y)))) return FieldPoint{x, y};
    return std::nullopt;
}

}  // namespace

std::optional<FieldPoint> bare_point(const Form& window)
{
    const FormDesign& d = window.design();
    return first_point(0, 0, static_cast<float>(d.client_width), static_cast<float>(d.client_height), window,
                       [](const Control* c) { return c == nullptr; });
}

std::optional<FieldPoint> uncovered_point(const Control& target)
{
    const Form* window = target.form();
    if (!window) return std::nullopt;
    for (const Control* c = &target; c; c = c->parent())
        if (!c->visible()) return std::nullopt;
    const FormDesign& d = window->design();
    const RectF r = target.client_bounds();
    const float left = std::max(r.left, 0.0f), top = std::max(r.top, 0.0f);
    const float right = std::min(r.left + r.width, static_cast<float>(d.client_width));
    const float bottom = std::min(r.top + r.height, static_cast<float>(d.client_height));
    if (left >= right || top >= bottom) return std::nullopt;
    // Its middle, as a hand aims, when nothing covers it there.
    const float mx = std::floor(r.left + r.width / 2), my = std::floor(r.top + r.height / 2);
    if (mx >= left && mx < right && my >= top && my < bottom && window->hit(mx, my) == &target)
        return FieldPoint{static_cast<int>(mx), static_cast<int>(my)};
    return first_point(left, top, right, bottom, *window, [&target](const Control* c) { return c == &target; });
}

bool KeyMouse::holds(const std::string& holder) const
{
    return std::any_of(held_.begin(), held_.end(), [&holder](const Held& h) { return h.holder == holder; });
}

bool KeyMouse::press_on_background(Form& window, int button, const std::string& holder)
{
    release(holder);
    const auto at = bare_point(window);
    if (!at) return false;
    held_.push_back({holder, &window, *at, button});
    window.app().mouse_down(window, static_cast<float>(at->x), static_cast<float>(at->y), button);
    return true;
}

bool KeyMouse::release(const std::string& holder)
{
    const auto it = std::find_if(held_.begin(), held_.end(), [&holder](const Held& h) { return h.holder == holder; });
    if (it == held_.end()) return false;
    const Held h = *it;
    held_.erase(it);
    h.form->app().mouse_up(*h.form, static_cast<float>(h.at.x), static_cast<float>(h.at.y), h.button);
    return true;
}

void KeyMouse::forget(const std::string& holder)
{
    std::erase_if(held_, [&holder](const Held& h) { return h.holder == holder; });
}

bool KeyMouse::click(Control& target)
{
    const auto at = uncovered_point(target);
    if (!at) return false;
    Form& window = *target.form();
    const auto x = static_cast<float>(at->x), y = static_cast<float>(at->y);
    window.app().mouse_down(window, x, y, LeftButton);
    window.app().mouse_up(window, x, y, LeftButton);
    return true;
}

}  // namespace tk::host
