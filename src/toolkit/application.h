// The program: its windows, its clock and timers, its mouse routing, its end.
//
// Mouse: an event goes to the topmost visible control under the pointer (left <= x <
// left + width, top <= y < top + height, see-through pixels included); only a press
// over bare background reaches the window's on_mouse_down. A left release raises
// on_click when it hits the same control as the left press. A double click is
// on_mouse_down, on_mouse_up, on_click, on_double_click, on_mouse_up: the second press
// raises on_double_click instead of an on_mouse_down. No capture; nothing raises an
// on_mouse_move by itself; input to a hidden window is ignored.
//
// An input watcher (set_input_watcher) is told every input the model takes, at the time it
// takes it, before any handler runs: enough to play the run again to the same state. Input
// that cannot reach a handler is not told: any input to a hidden window or after the end,
// and a move over no control with an on_mouse_move.
#pragma once

#include "toolkit/controls.h"
#include "toolkit/events.h"
#include "toolkit/forms.h"
#include "toolkit/text_measurer.h"
#include "toolkit/timers.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace tk {

// What a back end learns from the model.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void form_shown(Form&) {}
    virtual void form_hidden(Form&) {}
};

// One input as the model takes it, in client coordinates of its window.
struct Input {
    enum class Kind {
        Down,        // a press
        DoubleDown,  // the second press of a double click (left button)
        Up,
        Move,
        Close,
    };
    Kind kind = Kind::Down;
    Form* form = nullptr;
    float x = 0, y = 0;  // not for a close
    int button = 0;      // the button (press, release) or the sum of the buttons held (move)
};

class InputWatcher {
public:
    virtual ~InputWatcher() = default;
    // `at`: the clock when the model takes it; every tick due by then has run.
    virtual void input_taken(const Input& input, std::int64_t at) = 0;
};

class Application {
public:
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void set_backend(Backend* b) { backend_ = b; }
    Backend* backend() const { return backend_; }
    // Labels are sized by the game's font metrics in every host; a test may give its own
    // measurer, or none (labels then keep their size).
    void set_text_measurer(const TextMeasurer* m) { measurer_ = m; }
    const TextMeasurer* text_measurer() const { return measurer_; }

    void add_form(Form& f) { forms_.push_back(&f); }
    const std::vector<Form*>& forms() const { return forms_; }

    // Time in milliseconds on the clock the back end feeds.
    std::int64_t now() const { return now_; }

    // Runs, in order, every timer tick due at or before `t`, then leaves the clock at `t`.
    // Every tick runs, however far behind: a back end that would rather not catch up after
    // a stall keeps its own clock from counting the stall.
    void advance_to(std::int64_t t);
    // When the next tick is due, if any timer is armed.
    std::optional<std::int64_t> next_due() const;

    // Input, in client coordinates of the window. Ignored for a hidden window or after the end.
    void mouse_down(Form& f, float x, float y, int button, bool double_click = false);
    void mouse_up(Form& f, float x, float y, int button);
    void mouse_move(Form& f, float x, float y, int buttons);
    // The user closes a window: its on_unload runs, then it is gone.
    void close(Form& f);

    // Told of every input taken from here on (null: no one).
    void set_input_watcher(InputWatcher* w) { watcher_ = w; }

    // Ends the program at once: no further handler of any window runs.
    void end() { ended_ = true; }
    bool ended() const { return ended_; }

    // Called by timers.
    void timer_switched(Timer& t);
    void add_timer(Timer& t) { timers_.push_back(&t); }

private:
    void run(const Handler& h);
    void run(const MouseHandler& h, const MouseArgs& a);
    void tell(Input::Kind kind, Form& f, float x, float y, int button);

    Backend* backend_ = nullptr;
    const TextMeasurer* measurer_ = &game_text_measurer();
    InputWatcher* watcher_ = nullptr;
    std::vector<Form*> forms_;
    std::vector<Timer*> timers_;
    std::int64_t now_ = 0;
    bool ended_ = false;
    // The control a left press went down on, and its window, for pairing a click.
    Control* left_pressed_ = nullptr;
    Form* left_pressed_form_ = nullptr;
};

}  // namespace tk
