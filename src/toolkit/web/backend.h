// The browser back end of the forms layer: the shown window as the page's one canvas, the
// mouse over it, the page's clock, and drawing by dirty rectangles.
//
//   tk::Application app;
//   tk::web::WebBackend backend(app);     // app.set_backend(&backend)
//   ... build the forms, load the start-up window ...
//   the page calls mouse(), key_time(), wake(), hidden() as things happen; after each, settle()
//
// Scenes: the window shown last is the scene; the page sizes its canvas to the scene's aspect
// (the letterbox is the page around it) and the scene is drawn at the canvas's own pixels, so
// text and edges stay sharp at any size. The pointer reaches the model in whole field pixels:
// a press or a move over the canvas at the field pixel under it, a release of a button pressed
// there wherever it comes, its place clamped to the field.
//
// Timing, as on the desktop: everything the model sees happens at a time on the game clock
// (wall time less the time paused), in whole milliseconds; an input event comes after every
// tick due by its time stamp; no tick is skipped, and after a stall the clock counts at most
// max_stall_ms of what the timers fell behind; pointer moves are merged (MoveGate). Between
// events the page sleeps: one time-out for the next moment something is due, none while
// paused. Nothing is drawn unless the model reports damage, and then only those rectangles.
//
// Pause (set_paused): only while the game window is the scene; a hidden page holds the clock
// in every scene. The clock stands, the sound
// stops where it is, no input reaches the model; a press on the canvas resumes and goes no
// further, nor does its release.
//
// A replay (set_input_feed): the model's input comes from the feed at its times, the recorded
// pointer shown as an arrow; the player's mouse reaches nothing but a press that resumes.
#pragma once

#include "toolkit/model.h"
#include "toolkit/sdl/game_clock.h"
#include "toolkit/sdl/geometry.h"
#include "toolkit/sdl/move_gate.h"

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace tk::web {

// A stall counts up to this much of game time; the rest is not counted (as on the desktop).
inline constexpr std::int64_t max_stall_ms = 250;
// Pointer moves reach the model at most this often (as on the desktop).
inline constexpr std::int64_t move_interval_ms = 50;
// A second left press within this time and distance (page pixels) of the first is a double click.
inline constexpr double double_click_ms = 500;
inline constexpr double double_click_px = 32;

// Input from elsewhere than the player: a recorded run played again.
class InputFeed {
public:
    virtual ~InputFeed() = default;
    // Game time of the next input; nullopt when none is left.
    virtual std::optional<std::int64_t> next_at() const = 0;
    // Gives the model that input: the clock stands at its time, every tick due by then has run.
    virtual void give_next() = 0;
};

// What is drawn over a window besides its controls (none of it is a control).
struct OverlayBand {
    int top = 0, height = 0;  // field pixels, the whole width
    Rgb colour;
    int alpha = 255;
};
struct OverlayLine {
    std::string text;
    FontSpec font;
    Rgb colour;
    int top = 0;  // centred across the window
};
struct OverlayPicture {
    bool dim = false;  // the field darkened to half
    std::vector<OverlayBand> bands;
    std::vector<OverlayLine> lines;
    bool empty() const { return !dim && bands.empty() && lines.empty(); }
};

// The program around the game.
class Shell {
public:
    virtual ~Shell() = default;
    virtual void pause_changed(bool /*paused*/) {}
    virtual OverlayPicture overlay(const Form& /*window*/, bool /*paused*/) { return {}; }
};

// The pixel size of a font on the page: its points at 96 dpi.
int font_px(const FontSpec& font);

class WebBackend : public Backend {
public:
    explicit WebBackend(Application& app);
    ~WebBackend() override;
    WebBackend(const WebBackend&) = delete;
    WebBackend& operator=(const WebBackend&) = delete;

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
    // A key event at `stamp`: the model brought up to its time first. False when the program
    // has ended meanwhile.
    bool key_time(double stamp);
    // The time-out the page was asked for came.
    void wake();
    // The page is hidden (another tab, a minimised browser) or shown again. While it is hidden
    // the game clock stands; the game window pauses, and stays paused until the player resumes.
    void hidden(bool on);
    // The canvas's box in page pixels and its backing store in canvas pixels.
    void resize(double box_w, double box_h, int canvas_w, int canvas_h);

    // Brings the model up to the clock, draws what changed and asks for the next wake-up.
    void settle();

    // Milliseconds on the game clock (see above), times a replay's speed.
    std::int64_t clock() const;

    bool paused() const { return paused_; }
    // Pauses or resumes play; pausing does nothing unless the game window is the scene.
    void set_paused(bool on);

    void set_shell(Shell* s) { shell_ = s; }
    // The window of the game itself: the one that pauses.
    void set_game_window(Form& f) { game_form_ = &f; }

    // A window's button pressed from the keyboard, as a click in its middle.
    void press_button(Form& f, CommandButton& b);

    // From here on the model's input comes from `feed` (not owned), at `speed` times real time.
    void set_input_feed(InputFeed* feed, int speed = 1);
    bool replaying() const { return feed_ != nullptr; }
    // Draws a small arrow at field point x, y of window `f` (a replay's pointer).
    void show_pointer(Form& f, int x, int y);

    // For benchmarks and tests: what has been drawn so far.
    struct Stats {
        std::uint64_t frames = 0;  // drawing passes that drew anything
        std::uint64_t rects = 0;   // rectangles drawn
        std::uint64_t pixels = 0;  // field pixels drawn
    };
    const Stats& stats() const { return stats_; }

private:
    std::uint64_t wall() const;
    std::int64_t game_time(std::uint64_t wall) const;
    void drop_stall(std::uint64_t wall);
    bool catch_up_to_event(double stamp, bool is_move);
    void catch_up();
    void pass_held_move_due_by(std::int64_t t);
    void pass_move(const sdl::MoveGate::Move& m);
    std::optional<sdl::PointF> field_point(double x, double y, bool clamp) const;
    void show_scene(Form& f);
    void when_no_window_left();
    void schedule();
    void hold_clock();

    // Drawing.
    struct Scale {
        double x = 1, y = 1;
    };
    void redraw();
    void draw(const sdl::IRect& r, bool paused_here, const OverlayPicture& over);
    void draw_list(const std::vector<std::unique_ptr<Control>>& list, const sdl::IRect& near);
    void draw_control(const Control& c, const sdl::IRect& near);
    void draw_button(const CommandButton& b, const sdl::IRect& box);
    void draw_overlay(const OverlayPicture& over, const sdl::IRect& near);
    void draw_pointer();
    sdl::IRect to_canvas(const RectF& r) const;  // where a field rectangle is drawn
    void clip_to(const sdl::IRect& canvas_rect);
    int picture_id(const Picture& p);

    Application& app_;
    Form* scene_ = nullptr;
    Form* game_form_ = nullptr;
    Shell* shell_ = nullptr;
    sdl::GameClock clock_;
    bool paused_ = false;  // by the player, or by hiding the page during play
    bool hidden_ = false;  // the page is hidden
    int speed_ = 1;
    sdl::MoveGate moves_{move_interval_ms};
    InputFeed* feed_ = nullptr;

    // The canvas.
    double box_w_ = 0, box_h_ = 0;
    int canvas_w_ = 0, canvas_h_ = 0;
    Scale scale_;
    bool whole_ = true;  // the next drawing is of the whole scene

    // Buttons pressed over the canvas (page mask), and those whose press resumed play.
    int pressed_ = 0;
    int swallowed_ = 0;
    // The last left press, for telling a double click.
    double last_left_at_ = -1e9, last_left_x_ = 0, last_left_y_ = 0;
    int clicks_ = 0;

    struct Pointer {
        Form* form = nullptr;
        int x = 0, y = 0;
    } pointer_;

    // Pictures given to the page, by the pixels they came from (kept alive so the key stays unique).
    struct PageImage {
        std::shared_ptr<const Bitmap> keep;
        int id = 0;
    };
    std::map<const Bitmap*, PageImage> images_;
    Stats stats_;
};

}  // namespace tk::web
