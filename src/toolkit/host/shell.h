// The program around the game, as a host sees it: what the player does to the program rather
// than to the game (pause, full screen, sound off, play again), and what the host draws over a
// window besides the game's controls. The rules never see any of it.
#pragma once

#include "toolkit/host/keys.h"
#include "toolkit/host/overlay_picture.h"
#include "toolkit/model.h"

#include <cstdint>
#include <optional>
#include <string>

namespace tk::host {

// Where a window stands: its frame's top-left corner on the desktop (the window system's
// frame included, so that putting it back there puts it back where it was), the size of its
// client area, and whether it fills the screen (the place and size are then those it had
// before, and will have again, in a window).
struct WindowPlace {
    int x = 0, y = 0;
    int w = 0, h = 0;
    bool fullscreen = false;
    bool operator==(const WindowPlace&) const = default;
};

// What the program around the game may ask of the host it runs in.
class Host {
public:
    virtual ~Host() = default;
    // Whether play is paused: the game clock stands, no timer fires, no input reaches the model.
    virtual bool paused() const = 0;
    // Pauses or resumes play; pausing does nothing unless the game window is shown.
    virtual void set_paused(bool on) = 0;
    // The game window on the whole screen, or back in its own window; nothing for another window.
    virtual void toggle_fullscreen(Form& window) = 0;
    // Presses the window's button (the first visible one, in tab order) as a click in its middle
    // would: the model takes it as that click. False when the window has none.
    virtual bool press_button(Form& window) = 0;
    // Whether the model's input comes from a recording rather than from the player.
    virtual bool replaying() const = 0;
    // A key (or a pad's button) that stands for the mouse (host/key_mouse.h), while it is down:
    // presses mouse button `button` over the bare background of `window` as the player's mouse
    // would, held until the key named `key` comes up. False (nothing reaches the model) when no
    // point of the window is bare, or the host has no such keys.
    virtual bool press_on_background(Form& /*window*/, int /*button*/, const std::string& /*key*/) { return false; }
    // Clicks `target` (a left press and release) where nothing covers it, as the player's mouse
    // would. False (nothing reaches the model) when no point of it is uncovered.
    virtual bool click(Control& /*target*/) { return false; }
};

class Shell {
public:
    virtual ~Shell() = default;
    // Play was paused (true) or goes on again (false): the game clock has stopped or runs on.
    virtual void pause_changed(bool /*paused*/) {}
    // A key went down over a shown window (repeats of a held key, and a key that was already
    // held when the window appeared, are not told).
    virtual void key_pressed(Host& /*host*/, Form& /*window*/, const KeyPress& /*key*/) {}
    // What to draw over a shown window; `paused` for the game window while it is paused.
    virtual OverlayPicture overlay(const Form& /*window*/, bool /*paused*/) { return {}; }
    // When what overlay() draws next changes by itself (a notice going), on the wall clock of
    // the host, later than `wall`; nullopt when nothing is to change. The host draws the shown
    // windows again then.
    virtual std::optional<std::uint64_t> overlay_changes_at(std::uint64_t /*wall*/) const { return std::nullopt; }
};

}  // namespace tk::host
