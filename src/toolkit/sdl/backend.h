// The SDL back end of the forms layer: a real window for each shown form, real mouse
// input, the wall clock, and drawing by dirty rectangles.
//
//   SdlSession session;                 // SDL, SDL_ttf; throws DisplayError
//   FontLibrary fonts;                  // draws text; labels are sized by the metrics table
//   SdlBackend backend(app, fonts, icons_dir);
//   ... build the forms, load the start-up window ...
//   backend.run();                      // until the application ends
//
// Timing: everything the model sees happens at a time on the game clock (game_clock.h), in
// whole milliseconds. The loop sleeps in SDL_WaitEventTimeout until the next timer is due or
// input comes; input events are latched one by one, each after every tick due by its time.
// No tick is ever skipped: after a stall (a suspend, a loop held up) the game clock does not
// count what the timers fell behind beyond max_stall_ms, so they catch up at most that much.
// The pointer reaches the model in whole field pixels, its moves merged (move_gate.h). So
// the model's input and its ticks come in an order the headless driver can play again.
// Nothing is drawn unless a window's model reports damage, and then only the damaged
// rectangles.
//
// A replay (set_input_feed): the model's input comes from the feed, at its times; the
// player's mouse and the keys that press buttons reach nothing, closing a window or Esc ends
// the program at once; P pauses and resumes it (a click resumes too), F11 and M work as ever.
//
// Windows: created on first show, centred; the play field is sizable, the others fixed.
// A window whose design does not fit the screen's usable area opens scaled down, aspect
// kept; a fixed one on a screen with room for twice its size or more opens grown by a whole
// factor (see geometry.h for scaling and the pointer rules over the letterbox border).
//
// Around the game (see shell.h and keys.h): Enter or Space presses a window's button, as a
// click in its middle would (the model takes it as that click). The game window (set_game_window) pauses on P or Esc, and by
// itself when it is minimised or loses the focus: the game clock (game_clock.h) stands
// still, no timer fires and no input reaches the model, the loop sleeps until an event
// comes, and the field shows dimmed under the shell's line; P, Esc or a click (which goes no
// further) resumes. F11 or Alt+Enter puts the game window on the whole screen and back; its
// place and size are told back by game_window_place() for the next run.
#pragma once

#include "toolkit/model.h"
#include "toolkit/sdl/compositor.h"
#include "toolkit/sdl/fonts.h"
#include "toolkit/sdl/game_clock.h"
#include "toolkit/sdl/geometry.h"
#include "toolkit/sdl/handles.h"
#include "toolkit/sdl/move_gate.h"
#include "toolkit/sdl/overlay.h"
#include "toolkit/sdl/scaler.h"
#include "toolkit/sdl/shell.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <vector>

namespace tk::sdl {

// The display cannot be opened; what() says why.
class DisplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// SDL (video, timer) and SDL_ttf for the life of the program; the sound device opens
// the audio subsystem itself.
class SdlSession {
public:
    SdlSession();  // throws DisplayError
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

// Input from elsewhere than the player: a recorded run played again.
class InputFeed {
public:
    virtual ~InputFeed() = default;
    // Game time of the next input; nullopt when none is left.
    virtual std::optional<std::int64_t> next_at() const = 0;
    // Gives the model that input: the clock stands at its time, every tick due by then has run.
    virtual void give_next() = 0;
};

// A stall counts up to this much of game time; the rest is not counted.
inline constexpr std::int64_t max_stall_ms = 250;
// Pointer moves reach the model at most this often (move_gate.h).
inline constexpr std::int64_t move_interval_ms = 50;

class SdlBackend : public Backend {
public:
    SdlBackend(Application& app, FontLibrary& fonts, std::filesystem::path icons_dir);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Opens every font the application's windows use, so a missing font shows at start.
    // Throws FontError.
    void open_fonts();

    // Runs until the application ends.
    void run();

    // One turn of the loop without waiting: input already queued, due ticks, drawing.
    void pump();

    void form_shown(Form& f) override;
    void form_hidden(Form& f) override;

    // Milliseconds on the game clock: wall time since the back end began, less the time
    // spent paused and what a stall does not count, times a replay's speed. Everything the
    // model sees happens at a time on this clock.
    std::int64_t clock() const;

    // From here on the model's input comes from `feed` (not owned), at `speed` times real time.
    void set_input_feed(InputFeed* feed, int speed = 1);
    // Draws a small arrow at field point x, y of window `f` (a replay's pointer).
    void show_pointer(Form& f, int x, int y);

    // For tests: the wall clock in milliseconds (SDL's by default).
    void set_wall_clock(std::function<std::uint64_t()> wall);

    // The program around the game (may be null): told of pauses, asked for overlays.
    void set_shell(Shell* shell) { shell_ = shell; }
    // The window of the game itself: it pauses and goes full screen. When `place` is given
    // it opens there (a place no display shows any more is not used; the size is kept within
    // the screen).
    void set_game_window(Form& f, std::optional<WindowPlace> place = std::nullopt);
    // Where the game window last stood while it was up; nullopt if it never came up.
    std::optional<WindowPlace> game_window_place() const { return place_; }

    bool paused() const { return clock_.paused(); }
    // Pauses or resumes play; pausing does nothing unless the game window is shown.
    void set_paused(bool on);

    // For tests and benchmarks: the window of a form (null before its first show), and
    // how many rectangles and pixels have been drawn so far.
    SDL_Window* window_of(const Form& f) const;
    struct Stats {
        std::uint64_t frames = 0;  // window updates
        std::uint64_t rects = 0;   // rectangles composed
        std::uint64_t pixels = 0;  // field pixels composed
    };
    const Stats& stats() const { return stats_; }

private:
    struct FormWindow;
    FormWindow* find(const Form& f) const;
    FormWindow* find(Uint32 window_id) const;
    void create_window(FormWindow& w);
    void handle(const SDL_Event& e);
    void handle_window_event(const SDL_WindowEvent& e);
    void handle_during_replay(const SDL_Event& e);
    void press_button(Form& f, CommandButton& b);
    std::int64_t game_time(std::uint64_t wall) const;
    void drop_stall(std::uint64_t wall);
    void catch_up();
    void pass_held_move_due_by(std::int64_t t);
    void pass_move(const MoveGate::Move& m);
    void paint_pointer(SDL_Surface& target, const IRect& clip) const;
    void handle_key(const SDL_KeyboardEvent& e);
    FormWindow* key_window(Uint32 window_id) const;
    bool is_game(const FormWindow& w) const;
    void toggle_fullscreen(FormWindow& w);
    void note_place(FormWindow& w);
    void redraw();
    void draw(FormWindow& w, bool all, const std::vector<RectF>& damage);
    void present_all(FormWindow& w);
    void refresh_viewport(FormWindow& w);
    void when_no_window_left();

    Application& app_;
    FontLibrary& fonts_;
    std::filesystem::path icons_dir_;
    Compositor compositor_;
    Overlay overlay_;
    std::vector<std::unique_ptr<FormWindow>> windows_;
    std::function<std::uint64_t()> wall_;
    GameClock clock_;
    int speed_ = 1;
    MoveGate moves_{move_interval_ms};
    InputFeed* feed_ = nullptr;
    struct Pointer {
        Form* form = nullptr;
        int x = 0, y = 0;
    } pointer_;
    Shell* shell_ = nullptr;
    Form* game_form_ = nullptr;
    std::optional<WindowPlace> wanted_place_;  // where the game window is to open
    std::optional<WindowPlace> place_;         // where it last stood
    Uint32 swallowed_buttons_ = 0;             // SDL button masks of presses that resumed play
    int click_offset_ = 0;                     // presses of a click series that resumed play
    Stats stats_;
};

}  // namespace tk::sdl
