/*
 * Implements a window's life and its damage list. show loads first, marks the whole window for
 * drawing and tells the back end. damage collects client rectangles while the window is tracked,
 * and take_damage hands them over and clears them. Hit testing searches controls topmost first.
 */
#include "toolkit/forms.h"

#include "toolkit/application.h"

namespace tk {

// The window registers itself with the application as it is built.
Form::Form(Application& app, FormDesign design) : app_(app), design_(std::move(design)) { app_.add_form(*this); }

void Form::load()
{
    if (loaded_) return;
    loaded_ = true;
    if (on_load) on_load();
}

void Form::show()
{
    load();
    // Loading happens even after the end, so on_load can still run then; only the showing is
    // refused.
    if (visible_ || app_.ended()) return;
    visible_ = true;
    damage_all();
    if (app_.backend()) app_.backend()->form_shown(*this);
}

void Form::hide()
{
    if (!visible_) return;
    visible_ = false;
    if (app_.backend()) app_.backend()->form_hidden(*this);
}

namespace {
Control* hit_in(const std::vector<std::unique_ptr<Control>>& list, float x, float y)
{
    for (auto it = list.rbegin(); it != list.rend(); ++it) {
        Control& c = **it;
        if (!c.visible() || !c.bounds().contains(x, y)) continue;
        // Children are searched in the box's own coordinates. A point inside the box but over no
        // child hits the box itself.
        if (Control* inner = hit_in(c.children(), x - c.left(), y - c.top())) return inner;
        return &c;
    }
    return nullptr;
}
}  // namespace

Control* Form::hit(float x, float y) const { return hit_in(controls_, x, y); }

bool Form::tracking() const { return visible_ && app_.backend() != nullptr; }

void Form::damage(const RectF& r)
{
    if (all_damaged_ || !tracking()) return;
    if (r.width <= 0 || r.height <= 0) return;
    // With 32 pieces held, the next one turns into a redraw of the whole window.
    if (damage_.size() >= 32) {  // too many pieces: draw it all
        damage_all();
        return;
    }
    damage_.push_back(r);
}

void Form::damage_all()
{
    all_damaged_ = true;
    damage_.clear();
}

bool Form::take_damage(std::vector<RectF>& out, bool& all)
{
    // all_damaged_ starts true, so the first take after construction reports the whole window.
    all = all_damaged_;
    out = std::move(damage_);
    damage_.clear();
    const bool any = all_damaged_ || !out.empty();
    all_damaged_ = false;
    return any;
}

}  // namespace tk
