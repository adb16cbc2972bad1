/*
 * Delivers the mouse, close and timer events of forms to handlers on a millisecond clock now_. run
 * skips empty handlers and does nothing once ended_ is set, so a handler that ends the application
 * stops the rest of the event. A left press remembers its control and form until the release,
 * which raises on_click only on that same, still-visible control.
 */
#include "toolkit/application.h"

#include <algorithm>

namespace tk {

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

void Application::advance_to(std::int64_t t)
{
    while (!ended_) {
        Timer* next = nullptr;
        // Each pass rescans every timer, since a tick may change them, and takes the earliest one
        // due at or before t, breaking ties by order_.
        for (Timer* tm : timers_) {
            if (!tm->armed() || tm->due_ > t) continue;
            if (!next || tm->due_ < next->due_ || (tm->due_ == next->due_ && tm->order_ < next->order_)) next = tm;
        }
        if (!next) break;
        now_ = std::max(now_, next->due_);
        // A timer due at 100 with interval 40, advanced to 200, fires at 100, 140 and 180, then
        // waits, due at 220.
        next->due_ += next->interval_;
        run(next->on_tick);
    }
    // If a tick ended the application, now_ stays at that tick's time.
    if (!ended_) now_ = std::max(now_, t);
}

void Application::tell(Input::Kind kind, Form& f, float x, float y, int button)
{
    // The watcher hears each input before any handler runs.
    if (watcher_) watcher_->input_taken(Input{kind, &f, x, y, button}, now_);
}

namespace {
MouseArgs local_args(const Control& c, float x, float y, int button)
{
    const RectF b = c.client_bounds();
    // Coordinates become relative to the client area: a press at (15, 30) on a control whose area
    // starts at (10, 20) gives (5, 10).
    return {button, 0, x - b.left, y - b.top};
}
}  // namespace

void Application::mouse_down(Form& f, float x, float y, int button, bool double_click)
{
    if (ended_ || !f.visible()) return;
    // A double click of any other button is an ordinary press.
    const bool second_press = button == LeftButton && double_click;
    tell(second_press ? Input::Kind::DoubleDown : Input::Kind::Down, f, x, y, button);
    Control* c = f.hit(x, y);
    if (second_press) {
        // The second press of a double click raises on_double_click instead of on_mouse_down.
        left_pressed_ = nullptr;
        // Clearing the pending press means the following release raises no on_click.
        left_pressed_form_ = nullptr;
        if (c) run(c->on_double_click);
        return;
    }
    if (button == LeftButton) {
        left_pressed_ = c;
        left_pressed_form_ = &f;
        if (c && c->kind() == Control::Kind::CommandButton) static_cast<CommandButton*>(c)->set_pressed(true);
    }
    if (c)
        run(c->on_mouse_down, local_args(*c, x, y, button));
    else
        run(f.on_mouse_down, MouseArgs{button, 0, x, y});
}

void Application::mouse_up(Form& f, float x, float y, int button)
{
    if (ended_ || !f.visible()) return;
    tell(Input::Kind::Up, f, x, y, button);
    Control* c = f.hit(x, y);
    Control* pressed = nullptr;
    if (button == LeftButton) {
        // A release on a form other than the one pressed raises no click.
        pressed = left_pressed_form_ == &f ? left_pressed_ : nullptr;
        if (pressed && pressed->kind() == Control::Kind::CommandButton)
            static_cast<CommandButton*>(pressed)->set_pressed(false);
        left_pressed_ = nullptr;
        left_pressed_form_ = nullptr;
    }
    if (c) run(c->on_mouse_up, local_args(*c, x, y, button));
    if (ended_ || !f.visible()) return;
    // on_mouse_up may have moved or hidden controls, so the hit test is repeated.
    if (c && pressed == c && c->visible() && f.hit(x, y) == c) run(c->on_click);
}

void Application::mouse_move(Form& f, float x, float y, int buttons)
{
    if (ended_ || !f.visible()) return;
    Control* c = f.hit(x, y);
    // Moves over no control, or over one without a handler, are not reported to the watcher.
    if (!c || !c->on_mouse_move) return;
    tell(Input::Kind::Move, f, x, y, buttons);
    run(c->on_mouse_move, local_args(*c, x, y, buttons));
}

void Application::close(Form& f)
{
    if (ended_ || !f.visible()) return;
    tell(Input::Kind::Close, f, 0, 0, 0);
    run(f.on_unload);
    // If on_unload ends the application, the form stays shown.
    if (!ended_) f.hide();
}

}  // namespace tk
