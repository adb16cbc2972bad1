// The browser back end of the forms layer: the shown window as the page's one canvas, the
// mouse and keys over it, the page's clock, and drawing by dirty rectangles.
//
//   tk::web::WebBackend backend;        // for the life of the page
//   backend.attach(app);                // ... build the forms, load the start-up window ...
//   the page calls mouse(), key(), hidden(), blurred(), resize() as things happen, and wake()
//   when the time-out it was asked for comes; after each, settle()
//   backend.detach(); backend.attach(next_app);   // a new game in the same page
//
// Scenes: the window shown last is the scene; the page sizes its canvas to the scene's aspect
// (the letterbox is the page around it) and the scene is drawn at the canvas's own pixels, so
// text and edges stay sharp at any size. The pointer reaches the model in whole field pixels:
// a press or a move over the canvas at the field pixel under it, a release of a button pressed
// there wherever it comes, its place clamped to the field.
//
// Timing: the model is driven on the game clock as every host drives it (toolkit/host/driver.h):
// ticks, stalls, merged pointer moves and a replay's input. Between events the page sleeps: one
// time-out for the next moment something is due, none while paused. Nothing is drawn unless the
// model reports damage, and then only those rectangles.
//
// Around the game (toolkit/host/shell.h): a key goes to the program around the game, which asks
// the back end to press a window's button, pause or go full screen, and says what to draw over
// a window. The game window (set_game_window) pauses as the desktop's does when it is minimised
// or loses the focus: when the page is hidden or the browser window loses the focus while it is
// the scene. The clock stands, the sound stops where it is, no input reaches the model; a press
// on the canvas resumes and goes no further, nor does its release. A hidden page holds the clock
// in every scene, until it shows again.
//
// A replay (set_input_feed): the model's input comes from the feed at its times, the recorded
// pointer shown as an arrow; the player's mouse reaches nothing but a press that resumes.
//
// Keys and pads that stand for the mouse (host/key_mouse.h): a key that steers gives the model
// its press when it goes down, after the ticks due by then, and the release when it comes up (a
// release while paused is lost, as a mouse button's is); a bomb is a click on the plane. A pad's
// state, read by the page through the browser's Gamepad API, becomes keys (host/pad_keys.h) that
// the program around the game takes as it takes the keyboard's.
#pragma once

#include "toolkit/host/driver.h"
#include "toolkit/host/geometry.h"
#include "toolkit/host/key_mouse.h"
#include "toolkit/host/pad_keys.h"
#include "toolkit/host/replay_pointer.h"
#include "toolkit/host/shell.h"
#include "toolkit/model.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tk::web {

// A second left press within this time and distance (page pixels) of the first is a double
// click, as SDL tells one on the desktop.
inline constexpr double double_click_ms = 500;
inline constexpr double double_click_px = 32;

// The pixel size of a font on the page: its points at 96 dpi.
int font_px(const FontSpec& font);

class WebBackend : public Backend, public host::Host {
public:
    WebBackend();
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

    // From here on the model is `app`, a new game: its game clock starts at 0 now. No replay, no
    // pause; set the game window and the shell again.
    void attach(Application& app);
    // The model is going: the back end lets go of its forms and drives nothing until attach().
    void detach();
    bool attached() const { return app_ != nullptr; }

    void form_shown(Form& f) override;
    void form_hidden(Form& f) override;

    // The window shown as the page's scene (null when none is).
    Form* scene() const { return scene_; }

    // ---- from the page. Coordinates in page pixels from the canvas's top-left corner;
    // `stamp` on the page's clock (tarvik_page_now).
    enum class Mouse { Down, Up, Move };
    // `button`: 0 left, 1 middle, 2 right (the page's numbering); `held`: the page's mask of
    // the buttons held (1 left, 2 right, 4 middle).
    void mouse(Mouse kind, int button, int held, double x, double y, double stamp);
    // A key went down (not a repeat), named as SDL names it (toolkit/host/keys.h): the model is
    // brought up to its time, then the program around the game hears of it.
    void key(const host::KeyPress& key, double stamp);
    // A key came up: a mouse button it holds down (host/key_mouse.h) is let go.
    void key_up(const std::string& name, double stamp);
    // What the pads read now (all of them together): the keys that went down or came up, each
    // handled as the keyboard's. The changes are told back.
    std::vector<host::KeyChange> pads(const host::PadState& now, double stamp);
    // The page is hidden (another tab, a minimised browser) or shown again.
    void hidden(bool on);
    // The browser window lost the focus.
    void blurred();
    // The canvas's box in page pixels and its backing store in canvas pixels.
    void resize(double box_w, double box_h, int canvas_w, int canvas_h);

    // Brings the model up to the clock, draws what changed and asks for the next wake-up.
    void settle();

    // Milliseconds on the page's clock, for what the shell shows for a while.
    std::uint64_t wall() const { return driver_.wall(); }
    // Milliseconds on the game clock, times a replay's speed.
    std::int64_t clock() const { return driver_.clock(); }

    void set_shell(host::Shell* s) { shell_ = s; }
    // The window of the game itself: the one that pauses.
    void set_game_window(Form& f) { game_form_ = &f; }

    // From here on the model's input comes from `feed` (not owned), at `speed` times real time.
    void set_input_feed(host::InputFeed* feed, int speed = 1) { driver_.set_input_feed(feed, speed); }
    // Where a replay's pointer is drawn.
    host::ReplayPointer& replay_pointer() { return pointer_; }

    // What the program around the game may ask (toolkit/host/shell.h).
    bool paused() const override { return paused_; }
    void set_paused(bool on) override;
    void toggle_fullscreen(Form& window) override;
    bool press_button(Form& window) override;
    bool replaying() const override { return driver_.feed() != nullptr; }
    bool press_on_background(Form& window, int button, const std::string& key) override;
    bool click(Control& target) override;

    // For benchmarks and tests: what has been drawn so far.
    struct Stats {
        std::uint64_t frames = 0;  // drawing passes that drew anything
        std::uint64_t rects = 0;   // rectangles drawn
        std::uint64_t pixels = 0;  // field pixels drawn
    };
    const Stats& stats() const { return stats_; }

private:
    std::optional<host::PointF> field_point(double x, double y, bool clamp) const;
    void before_input(double stamp, bool is_move);
    void show_scene(Form& f);
    void when_no_window_left();
    void schedule();
    void hold_clock();

    // Drawing.
    void redraw();
    void draw(const host::IRect& r, const host::OverlayPicture& over);
    void draw_list(const std::vector<std::unique_ptr<Control>>& list, const host::IRect& near);
    void draw_control(const Control& c, const host::IRect& near);
    void draw_button(const CommandButton& b, const host::IRect& box);
    void draw_overlay(const host::OverlayPicture& over);
    void draw_pointer();
    host::IRect to_canvas(const RectF& r) const;  // where a field rectangle is drawn
    int picture_id(const Picture& p);

    Application* app_ = nullptr;
    host::Driver driver_;
    Form* scene_ = nullptr;
    Form* game_form_ = nullptr;
    host::Shell* shell_ = nullptr;
    host::ReplayPointer pointer_;
    host::KeyMouse key_mouse_;  // mouse buttons held by keys
    host::PadKeys pad_keys_;    // the pads' controls as keys (the pads outlive a game)
    // When what the shell draws over the scene changes by itself, on the page's clock.
    std::optional<std::uint64_t> overlay_change_;
    bool paused_ = false;  // by the player, or by the page losing the player during play
    bool hidden_ = false;  // the page is hidden

    // The canvas.
    double box_w_ = 0, box_h_ = 0;
    int canvas_w_ = 0, canvas_h_ = 0;
    double scale_x_ = 1, scale_y_ = 1;
    bool whole_ = true;  // the next drawing is of the whole scene

    // Buttons pressed over the canvas (page mask), and those whose press resumed play.
    int pressed_ = 0;
    int swallowed_ = 0;
    // The last left press, for telling a double click.
    double last_left_at_ = -1e9, last_left_x_ = 0, last_left_y_ = 0;
    int clicks_ = 0;

    // Pictures given to the page, by the pixels they came from (kept alive so the key stays
    // unique): the same picture files serve every game of the page.
    struct PageImage {
        std::shared_ptr<const Bitmap> keep;
        int id = 0;
    };
    std::map<const Bitmap*, PageImage> images_;
    // Buffers drawing reuses from one pass to the next.
    std::vector<RectF> damage_;
    std::vector<host::IRect> rects_;
    Stats stats_;
};

}  // namespace tk::web
