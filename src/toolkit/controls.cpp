#include "toolkit/controls.h"

#include <algorithm>
#include <limits>

namespace tk {

// ---------------------------------------------------------------- Control

Control::Control(Kind kind, std::string name, RectF bounds) : kind_(kind), name_(std::move(name)), bounds_(bounds) {}

void Control::attach(Form* f)
{
    form_ = f;
    for (auto& c : children_) c->attach(f);
}

void Control::adopt(std::unique_ptr<Control> c)
{
    c->parent_ = this;
    c->attach(form_);
    children_.push_back(std::move(c));
}

RectF Control::client_bounds() const
{
    RectF r = bounds();
    for (const Control* p = parent_; p; p = p->parent_) {
        r.left += p->Left();
        r.top += p->Top();
    }
    return r;
}

void Control::damage(const RectF& r) const
{
    if (form_) form_->damage(r);
}

void Control::damage_self() const
{
    if (visible_ && form_ && form_->tracking()) damage(client_bounds());
}

void Control::SetLeft(float v)
{
    if (v == bounds_.left) return;
    damage_self();
    bounds_.left = v;
    damage_self();
}

void Control::SetTop(float v)
{
    if (v == bounds_.top) return;
    damage_self();
    bounds_.top = v;
    damage_self();
}

void Control::SetVisible(bool v)
{
    if (v == visible_) return;
    if (visible_) damage_self();
    visible_ = v;
    damage_self();
}

void Control::set_size(float w, float h)
{
    if (w == bounds_.width && h == bounds_.height) return;
    damage_self();
    bounds_.width = w;
    bounds_.height = h;
    damage_self();
}

// ---------------------------------------------------------------- Image

Image::Image(std::string name, RectF bounds, Sizing sizing, bool visible)
    : Control(Kind::Image, std::move(name), bounds), sizing_(sizing)
{
    SetVisible(visible);
}

void Image::SetPicture(const Picture& p)
{
    const bool same = p.bitmap == picture_.bitmap && p.name == picture_.name;
    picture_ = p;
    if (sizing_ == Sizing::Natural) set_size(static_cast<float>(p.width), static_cast<float>(p.height));
    if (!same) damage_self();
}

// ---------------------------------------------------------------- Label

Label::Label(std::string name, RectF bounds, FontSpec font, Rgb colour)
    : Control(Kind::Label, std::move(name), bounds), font_(std::move(font)), colour_(colour)
{}

void Label::SetCaption(std::string text)
{
    if (text == caption_) return;
    // The old text's area is cleared; the new size is worked out when it is asked for.
    damage_self();
    caption_ = std::move(text);
    fitted_ = false;
    damage_self();
}

void Label::fit() const
{
    if (fitted_) return;
    fitted_ = true;
    TextMeasurer* m = form() ? form()->app().text_measurer() : nullptr;
    if (!m) return;  // no font here: the size stays as it was
    const auto s = m->measure(font_, caption_);
    auto& self = const_cast<Label&>(*this);
    self.Control::set_size(static_cast<float>(s.width), static_cast<float>(s.height));
}

float Label::Width() const
{
    fit();
    return Control::Width();
}

float Label::Height() const
{
    fit();
    return Control::Height();
}

// ---------------------------------------------------------------- PictureBox, CommandButton

PictureBox::PictureBox(std::string name, RectF bounds, Rgb back)
    : Control(Kind::PictureBox, std::move(name), bounds), back_(back)
{}

void PictureBox::SetPicture(const Picture& p)
{
    picture_ = p;
    damage_self();
}

CommandButton::CommandButton(std::string name, RectF bounds, std::string caption, FontSpec font)
    : Control(Kind::CommandButton, std::move(name), bounds), caption_(std::move(caption)), font_(std::move(font))
{}

void CommandButton::set_pressed(bool p)
{
    if (p == pressed_) return;
    pressed_ = p;
    damage_self();
}

// ---------------------------------------------------------------- Timer

Timer::Timer(Application& app, std::string name, int order, int interval_ms, bool enabled)
    : app_(app), name_(std::move(name)), order_(order), interval_(interval_ms), enabled_(enabled)
{
    app_.add_timer(*this);
    due_ = app_.now() + interval_;
}

void Timer::SetEnabled(bool on)
{
    if (on == enabled_) return;  // switching on a running timer changes nothing
    enabled_ = on;
    if (on) due_ = app_.now() + interval_;
    app_.timer_switched(*this);
}

void Timer::SetInterval(int ms)
{
    if (ms < 0) ms = 0;
    interval_ = ms;
    // A new interval restarts the count, whether or not the timer is on.
    due_ = app_.now() + interval_;
    app_.timer_switched(*this);
}

// ---------------------------------------------------------------- Form

Form::Form(Application& app, FormDesign design) : app_(app), design_(std::move(design)) { app_.add_form(*this); }

void Form::Load()
{
    if (loaded_) return;
    loaded_ = true;
    if (LoadEvent) LoadEvent();
}

void Form::Show()
{
    Load();
    if (visible_ || app_.ended()) return;
    visible_ = true;
    damage_all();
    if (app_.backend()) app_.backend()->form_shown(*this);
}

void Form::Hide()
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
        if (!c.Visible() || !c.bounds().contains(x, y)) continue;
        if (Control* inner = hit_in(c.children(), x - c.Left(), y - c.Top())) return inner;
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
    all = all_damaged_;
    out = std::move(damage_);
    damage_.clear();
    const bool any = all_damaged_ || !out.empty();
    all_damaged_ = false;
    return any;
}

// ---------------------------------------------------------------- Application

void Application::run(const Handler& h)
{
    if (h && !ended_) h();
}

void Application::run(const MouseHandler& h, const MouseArgs& a)
{
    if (h && !ended_) h(a);
}

void Application::timer_switched(Timer&) {}

std::optional<std::int64_t> Application::next_due() const
{
    std::optional<std::int64_t> best;
    for (const Timer* t : timers_)
        if (t->armed() && (!best || t->due_ < *best)) best = t->due_;
    return best;
}

void Application::advance_to(std::int64_t t, bool coalesce)
{
    if (coalesce) {
        // A stall (a dragged window, a suspend): one tick now, the phase kept.
        for (Timer* tm : timers_) {
            if (!tm->armed() || t - tm->due_ < tm->interval_) continue;
            const std::int64_t behind = (t - tm->due_) / tm->interval_;
            tm->due_ += behind * tm->interval_;
        }
    }
    while (!ended_) {
        Timer* next = nullptr;
        for (Timer* tm : timers_) {
            if (!tm->armed() || tm->due_ > t) continue;
            if (!next || tm->due_ < next->due_ || (tm->due_ == next->due_ && tm->order_ < next->order_)) next = tm;
        }
        if (!next) break;
        now_ = std::max(now_, next->due_);
        next->due_ += next->interval_;
        run(next->Tick);
    }
    if (!ended_) now_ = std::max(now_, t);
}

namespace {
MouseArgs local_args(const Control& c, float x, float y, int button)
{
    const RectF b = c.client_bounds();
    return {button, 0, x - b.left, y - b.top};
}
}  // namespace

void Application::mouse_down(Form& f, float x, float y, int button, bool double_click)
{
    if (ended_ || !f.Visible()) return;
    Control* c = f.hit(x, y);
    if (button == LeftButton && double_click) {
        // The second press of a double click raises DblClick instead of MouseDown.
        left_pressed_ = nullptr;
        left_pressed_form_ = nullptr;
        if (c) run(c->DblClick);
        return;
    }
    if (button == LeftButton) {
        left_pressed_ = c;
        left_pressed_form_ = &f;
        if (c && c->kind() == Control::Kind::CommandButton) static_cast<CommandButton*>(c)->set_pressed(true);
    }
    if (c)
        run(c->MouseDown, local_args(*c, x, y, button));
    else
        run(f.MouseDown, MouseArgs{button, 0, x, y});
}

void Application::mouse_up(Form& f, float x, float y, int button)
{
    if (ended_ || !f.Visible()) return;
    Control* c = f.hit(x, y);
    Control* pressed = nullptr;
    if (button == LeftButton) {
        pressed = left_pressed_form_ == &f ? left_pressed_ : nullptr;
        if (pressed && pressed->kind() == Control::Kind::CommandButton)
            static_cast<CommandButton*>(pressed)->set_pressed(false);
        left_pressed_ = nullptr;
        left_pressed_form_ = nullptr;
    }
    if (c) run(c->MouseUp, local_args(*c, x, y, button));
    if (ended_ || !f.Visible()) return;
    if (c && pressed == c && c->Visible() && f.hit(x, y) == c) run(c->Click);
}

void Application::mouse_move(Form& f, float x, float y, int buttons)
{
    if (ended_ || !f.Visible()) return;
    if (Control* c = f.hit(x, y)) run(c->MouseMove, local_args(*c, x, y, buttons));
}

void Application::close(Form& f)
{
    if (ended_ || !f.Visible()) return;
    run(f.UnloadEvent);
    if (!ended_) f.Hide();
}

}  // namespace tk
