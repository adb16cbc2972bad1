// The forms layer the game is built on: windows, sprites, labels, picture boxes,
// buttons and timers, with the mouse events and timer rules the game relies on.
//
// One model, two back ends. The model below holds every property and runs every
// handler; a back end (SDL windows, or the headless driver's virtual screen) feeds it
// input and time through `Application`, and reads what to draw.
//
// Rules this layer keeps:
// - Timers: the first tick comes one interval after switch-on; an interval of 0 never
//   ticks; switching on a timer that is on changes nothing; setting the interval of a
//   timer that is on restarts its count. Ticks run in the order of their due times; ticks
//   due at the same time run in timer order (Timer1 first). A tick whose timer an
//   earlier handler switched off does not run.
// - Mouse: an event goes to the topmost visible control under the pointer (Left <= X <
//   Left + Width, Top <= Y < Top + Height, see-through pixels included); only a press
//   over bare background reaches the window's MouseDown. A left release raises Click
//   when it hits the same control as the left press. A double click is MouseDown,
//   MouseUp, Click, DblClick, MouseUp: the second press raises DblClick instead of a
//   MouseDown. No capture; nothing raises a MouseMove by itself; input to a hidden
//   window is ignored.
// - Label: its size follows its text (one line), its corner stays.
// - Image: a stretched image keeps its size; a natural-size image takes the size of
//   every picture it is given.
#pragma once

#include "toolkit/picture.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tk {

class Form;
class Application;

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

// Mouse button codes as the game sees them: with MouseDown the one button pressed,
// with MouseMove the sum of the buttons held.
enum : int { LeftButton = 1, RightButton = 2, MiddleButton = 4 };

struct MouseArgs {
    int button = 0;  // button code
    int shift = 0;   // shift-key state; the game does not use it
    float x = 0;     // pointer, in the control's own coordinates
    float y = 0;
};

struct RectF {
    float left = 0, top = 0, width = 0, height = 0;
    bool contains(float x, float y) const { return left <= x && x < left + width && top <= y && y < top + height; }
};

struct FontSpec {
    std::string family;  // as the design names it; the font layer finds a stand-in
    int points = 9;
    bool bold = false;
};

// Measures one line of text; the SDL back end uses the real font, tests a fake.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    struct Size {
        int width;
        int height;
    };
    virtual Size measure(const FontSpec& font, std::string_view text) = 0;
};

using MouseHandler = std::function<void(const MouseArgs&)>;
using Handler = std::function<void()>;

class Control {
public:
    enum class Kind { Image, Label, PictureBox, CommandButton };

    Control(Kind kind, std::string name, RectF bounds);
    virtual ~Control() = default;
    Control(const Control&) = delete;
    Control& operator=(const Control&) = delete;

    Kind kind() const { return kind_; }
    const std::string& name() const { return name_; }

    float Left() const { return bounds_.left; }
    float Top() const { return bounds_.top; }
    virtual float Width() const { return bounds_.width; }
    virtual float Height() const { return bounds_.height; }
    void SetLeft(float v);
    void SetTop(float v);
    bool Visible() const { return visible_; }
    void SetVisible(bool v);

    RectF bounds() const { return {Left(), Top(), Width(), Height()}; }
    // Bounds in the window's client coordinates (children of a picture box are offset).
    RectF client_bounds() const;

    Control* parent() const { return parent_; }
    Form* form() const { return form_; }
    const std::vector<std::unique_ptr<Control>>& children() const { return children_; }
    template <class T, class... A>
    T& add_child(A&&... a)
    {
        auto c = std::make_unique<T>(std::forward<A>(a)...);
        T& ref = *c;
        adopt(std::move(c));
        return ref;
    }

    // Events; an empty handler means the control takes the event and does nothing.
    MouseHandler MouseDown, MouseUp, MouseMove;
    Handler Click, DblClick;

protected:
    // Tells the window that what lies in `r` (client coordinates) must be drawn again.
    void damage(const RectF& r) const;
    void damage_self() const;
    void set_size(float w, float h);

private:
    friend class Form;
    void adopt(std::unique_ptr<Control> c);
    void attach(Form* f);

    Kind kind_;
    std::string name_;
    RectF bounds_;
    bool visible_ = true;
    Control* parent_ = nullptr;
    Form* form_ = nullptr;
    std::vector<std::unique_ptr<Control>> children_;
};

// A sprite: shows one picture, stretched to its own size or at the picture's size.
class Image : public Control {
public:
    enum class Sizing { Stretch, Natural };
    Image(std::string name, RectF bounds, Sizing sizing, bool visible = true);
    Sizing sizing() const { return sizing_; }
    const Picture& picture() const { return picture_; }
    void SetPicture(const Picture& p);

private:
    Sizing sizing_;
    Picture picture_;
};

// One line of text whose size follows the text.
class Label : public Control {
public:
    Label(std::string name, RectF bounds, FontSpec font, Rgb colour);
    const std::string& Caption() const { return caption_; }
    void SetCaption(std::string text);
    const FontSpec& font() const { return font_; }
    Rgb colour() const { return colour_; }
    float Width() const override;
    float Height() const override;

private:
    void fit() const;
    std::string caption_;
    FontSpec font_;
    Rgb colour_;
    mutable bool fitted_ = true;  // the design size holds until the first text
};

// A box that shows a picture at its own size from its corner, over a background colour.
class PictureBox : public Control {
public:
    PictureBox(std::string name, RectF bounds, Rgb back);
    const Picture& picture() const { return picture_; }
    void SetPicture(const Picture& p);
    Rgb back_colour() const { return back_; }

private:
    Picture picture_;
    Rgb back_;
};

class CommandButton : public Control {
public:
    CommandButton(std::string name, RectF bounds, std::string caption, FontSpec font);
    const std::string& Caption() const { return caption_; }
    const FontSpec& font() const { return font_; }
    bool pressed() const { return pressed_; }
    void set_pressed(bool p);

private:
    std::string caption_;
    FontSpec font_;
    bool pressed_ = false;
};

class Timer {
public:
    Timer(Application& app, std::string name, int order, int interval_ms, bool enabled);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    const std::string& name() const { return name_; }
    bool Enabled() const { return enabled_; }
    int Interval() const { return interval_; }
    void SetEnabled(bool on);
    void SetInterval(int ms);

    Handler Tick;  // the Timer event

    // For the scheduler: when the next tick is due, if it is armed.
    bool armed() const { return enabled_ && interval_ > 0; }
    std::int64_t due() const { return due_; }
    int order() const { return order_; }

private:
    friend class Application;
    Application& app_;
    std::string name_;
    int order_;
    int interval_;
    bool enabled_;
    std::int64_t due_ = 0;
};

struct FormDesign {
    std::string name;     // "Form1"
    std::string caption;  // title bar text
    int client_width = 0;
    int client_height = 0;
    bool sizable = false;
    Rgb back{};
    std::string icon;  // icon file name in the assets folder ("" for none)
};

class Form {
public:
    Form(Application& app, FormDesign design);
    Form(const Form&) = delete;
    Form& operator=(const Form&) = delete;

    const FormDesign& design() const { return design_; }
    const std::string& name() const { return design_.name; }
    Application& app() const { return app_; }

    bool loaded() const { return loaded_; }
    bool Visible() const { return visible_; }
    void Load();  // loads it hidden, running Load once
    void Show();  // not modal; loads first
    void Hide();

    // Controls of the window, bottom of the painting order first.
    template <class T, class... A>
    T& add(A&&... a)
    {
        auto c = std::make_unique<T>(std::forward<A>(a)...);
        T& ref = *c;
        c->attach(this);
        controls_.push_back(std::move(c));
        return ref;
    }
    const std::vector<std::unique_ptr<Control>>& controls() const { return controls_; }

    // Topmost visible control under a client point (searching into picture boxes), or null.
    Control* hit(float x, float y) const;

    Handler LoadEvent;    // Form_Load
    Handler UnloadEvent;  // the user closed the window
    MouseHandler MouseDown;

    // Drawing bookkeeping for the back end: what must be drawn again.
    void damage(const RectF& r);
    void damage_all();
    bool take_damage(std::vector<RectF>& out, bool& all);  // false when nothing to draw
    bool has_damage() const { return all_damaged_ || !damage_.empty(); }
    // Only a shown window with a back end to draw it keeps track of what changed.
    bool tracking() const;

private:
    Application& app_;
    FormDesign design_;
    bool loaded_ = false;
    bool visible_ = false;
    std::vector<std::unique_ptr<Control>> controls_;
    std::vector<RectF> damage_;
    bool all_damaged_ = true;
};

// What a back end learns from the model.
class Backend {
public:
    virtual ~Backend() = default;
    virtual void form_shown(Form&) {}
    virtual void form_hidden(Form&) {}
};

// The program: its windows, its clock and timers, its input, its end.
class Application {
public:
    Application() = default;
    Application(const Application&) = delete;
    Application& operator=(const Application&) = delete;

    void set_backend(Backend* b) { backend_ = b; }
    Backend* backend() const { return backend_; }
    void set_text_measurer(TextMeasurer* m) { measurer_ = m; }
    TextMeasurer* text_measurer() const { return measurer_; }

    void add_form(Form& f) { forms_.push_back(&f); }
    const std::vector<Form*>& forms() const { return forms_; }

    // Time in milliseconds on the clock the back end feeds.
    std::int64_t now() const { return now_; }

    // Runs, in order, every timer tick due at or before `t`, then leaves the clock at `t`.
    // With `coalesce` (the real clock), a timer that has fallen more than one interval
    // behind ticks once and keeps its phase instead of catching up in a burst.
    void advance_to(std::int64_t t, bool coalesce = false);
    // When the next tick is due, if any timer is armed.
    std::optional<std::int64_t> next_due() const;

    // Input, in client coordinates of the window. Ignored for a hidden window or after the end.
    void mouse_down(Form& f, float x, float y, int button, bool double_click = false);
    void mouse_up(Form& f, float x, float y, int button);
    void mouse_move(Form& f, float x, float y, int buttons);
    // The user closes a window: its Unload handler runs, then it is gone.
    void close(Form& f);

    // Ends the program at once: no further handler of any window runs.
    void End() { ended_ = true; }
    bool ended() const { return ended_; }

    // Called by timers.
    void timer_switched(Timer& t);
    void add_timer(Timer& t) { timers_.push_back(&t); }

private:
    void run(const Handler& h);
    void run(const MouseHandler& h, const MouseArgs& a);

    Backend* backend_ = nullptr;
    TextMeasurer* measurer_ = nullptr;
    std::vector<Form*> forms_;
    std::vector<Timer*> timers_;
    std::int64_t now_ = 0;
    bool ended_ = false;
    // The control a left press went down on, and its window, for pairing a Click.
    Control* left_pressed_ = nullptr;
    Form* left_pressed_form_ = nullptr;
};

}  // namespace tk
