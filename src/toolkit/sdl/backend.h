// The SDL back end of the forms layer: a real window for each shown form, real mouse and
// keyboard input, the wall clock, and drawing by dirty rectangles.
//
//   SdlSession session;                 // SDL, SDL_ttf; throws DisplayError (session.h)
//   FontLibrary fonts;                  // draws text; labels are sized by the metrics table
//   SdlBackend backend(fonts, icons_dir);
//   backend.attach(app);                // ... build the forms, load the start-up window ...
//   backend.run();                      // until the application ends
//   backend.attach(next_app);           // a new game on the same windows, and so on
//
// It is made of one part per job:
//   session.h         SDL for the life of the program, and the display lost
//   window.h          the windows: where they open, the game window's place and full screen
//   painter.h         drawing by dirty rectangles, the overlays and a replay's pointer
//   input.cpp         SDL's mouse and window events to the model
//   keys.h            keys to the program around the game (raw_keys.cpp: X's own key events)
//   pads.h            game pads, as keys
//   backend.cpp       the loop: the model driven on the game clock (host/driver.h), sleeping
//                     until the next tick or input; the windows shown and hidden
// and what every host shares, knowing no SDL, is in toolkit/host/.
//
// Timing: the model is driven on the game clock as host/driver.h says. The loop sleeps in
// SDL_WaitEventTimeout until the next timer is due or input comes. Nothing is drawn unless a
// window's model reports damage, and then only the damaged rectangles.
//
// A replay (set_input_feed): the model's input comes from the feed, at its times; the player's
// mouse reaches nothing, closing a window ends the program at once; keys go to the program
// around the game as ever (host/shell.h), which knows it is a replay; a click on the paused
// field resumes.
//
// Around the game (host/shell.h): a key over a shown window goes to the program around the game,
// which asks the back end to press a window's button, pause or go full screen. The game window
// (set_game_window) pauses by itself when it is minimised or loses the focus: the game clock
// stands still, no timer fires and no input reaches the model, the loop sleeps until an event
// comes, and the field shows dimmed under the shell's line; a click (which goes no further)
// resumes. Its place and size are told back by game_window_place() for the next run.
//
// Keys: a press acts when its key was up (host::KeyGate); on X, by X's own key and keymap events.
// A key that stands for the mouse (host/key_mouse.h) gives the model its press when it goes down,
// after the ticks due by then, and the release when it comes up (a release while paused is lost,
// as a mouse button's is).
#pragma once

#include "toolkit/host/driver.h"
#include "toolkit/host/geometry.h"
#include "toolkit/host/key_mouse.h"
#include "toolkit/host/replay_pointer.h"
#include "toolkit/host/shell.h"
#include "toolkit/model.h"
#include "toolkit/sdl/fonts.h"
#include "toolkit/sdl/pads.h"
#include "toolkit/sdl/painter.h"
#include "toolkit/sdl/session.h"
#include "toolkit/sdl/window.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace tk::sdl {

class SdlBackend : public Backend, public host::Host {
public:
    // A back end with no model yet: attach() gives it one.
    SdlBackend(FontLibrary& fonts, std::filesystem::path icons_dir);
    SdlBackend(Application& app, FontLibrary& fonts, std::filesystem::path icons_dir);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // From here on the model is `app`, a new game built from the same window designs: its game
    // clock starts at 0 now, as at the program's start (host/driver.h). The windows live on: each
    // becomes the window of the new game's form of the same design, hidden until the game shows
    // it (a window whose design the new game has not is closed). No replay, no pause; set the
    // game window and the shell again.
    void attach(Application& app);
    // The model is going (its game is over): the back end lets go of its forms and what it drew of
    // them, keeping its windows, and drives nothing until attach().
    void detach();

    // Opens every font the application's windows use, so a missing font shows at start.
    // Throws FontError.
    void open_fonts();

    // Runs until the application ends.
    void run();

    // One turn of the loop without waiting: input already queued, due ticks, drawing.
    void pump();

    void form_shown(Form& f) override;
    void form_hidden(Form& f) override;

    // Milliseconds on the game clock (host/driver.h). Everything the model sees happens at a
    // time on this clock.
    std::int64_t clock() const { return driver_.clock(); }

    // From here on the model's input comes from `feed` (not owned), at `speed` times real time.
    void set_input_feed(host::InputFeed* feed, int speed = 1) { driver_.set_input_feed(feed, speed); }
    // Draws a small arrow at field point x, y of window `f` (a replay's pointer).
    void show_pointer(Form& f, int x, int y) { pointer_.show(f, x, y); }
    host::ReplayPointer& replay_pointer() { return pointer_; }

    // The wall clock in milliseconds (SDL's by default).
    std::uint64_t wall() const { return driver_.wall(); }
    // For tests: the wall clock in milliseconds (SDL's by default).
    void set_wall_clock(std::function<std::uint64_t()> wall) { driver_.set_wall_clock(std::move(wall)); }

    // The program around the game (may be null): told of pauses and keys, asked for overlays.
    void set_shell(host::Shell* shell) { shell_ = shell; }
    // The window of the game itself: it pauses and goes full screen. When `place` is given
    // it opens there (a place no display shows any more is not used; the size is kept within
    // the screen).
    void set_game_window(Form& f, std::optional<host::WindowPlace> place = std::nullopt)
    {
        placement_.set_game_window(f, place);
    }
    // Where the game window last stood while it was up; nullopt if it never came up.
    std::optional<host::WindowPlace> game_window_place() const { return placement_.place(); }

    // What the program around the game may ask (host/shell.h).
    bool paused() const override { return driver_.paused(); }
    void set_paused(bool on) override;
    void toggle_fullscreen(Form& window) override;
    bool press_button(Form& window) override;
    bool replaying() const override { return driver_.feed() != nullptr; }
    bool press_on_background(Form& window, int button, const std::string& key) override;
    bool click(Control& target) override;

    // For tests and benchmarks: the window of a form (null before its first show), and
    // how many rectangles and pixels have been drawn so far.
    SDL_Window* window_of(const Form& f) const;
    using Stats = Painter::Stats;
    const Stats& stats() const { return painter_.stats(); }

private:
    FormWindow* find(const Form& f) const;
    FormWindow* find(Uint32 window_id) const;
    bool is_game(const FormWindow& w) const { return placement_.is_game(w); }
    // input.cpp
    void handle(const SDL_Event& e);
    void handle_window_event(const SDL_WindowEvent& e);
    void handle_during_replay(const SDL_Event& e);
    // keys.cpp
    void watch_raw_keys();
    void handle_raw(const SDL_SysWMEvent& e);
    void handle_key(const SDL_KeyboardEvent& e);
    // A key that holds a mouse button (by its name) came up at wall time `wall`.
    void let_go(const std::string& name, std::uint64_t wall);
    // The pads' watcher woke the loop: their keys to the program around the game.
    void handle_pads();
    FormWindow* key_window(Uint32 window_id) const;
    // the loop
    void redraw();
    // Wall milliseconds until something is due: a tick, input held back, a replay's input, the
    // overlay changing; nullopt while nothing is.
    std::optional<std::int64_t> wait_ms() const;
    void when_no_window_left();

    Application* app_ = nullptr;
    FontLibrary& fonts_;
    host::Driver driver_;
    WindowPlacement placement_;
    Painter painter_;
    host::ReplayPointer pointer_;
    host::KeyGate keys_;
    host::KeyMouse key_mouse_;  // mouse buttons held by keys
    Pads pads_;
    std::vector<std::unique_ptr<FormWindow>> windows_;
    host::Shell* shell_ = nullptr;
    Uint32 swallowed_buttons_ = 0;                 // SDL button masks of presses that resumed play
    int click_offset_ = 0;                         // presses of a click series that resumed play
    std::optional<std::uint64_t> overlay_change_;  // when the shell's overlay changes by itself (wall)
};

}  // namespace tk::sdl
