// The program around the game, as the SDL back end sees it: what the player does to the
// program rather than to the game (pause, full screen, sound off, play again), and what
// the back end draws over a window besides the game's controls. The rules never see any
// of it. See keys.h for the keys.
#pragma once

#include "toolkit/model.h"
#include "toolkit/sdl/overlay.h"

namespace tk::sdl {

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

class Shell {
public:
    virtual ~Shell() = default;
    // Play was paused (true) or goes on again (false): the game clock has stopped or runs on.
    virtual void pause_changed(bool /*paused*/) {}
    // The player asked for the sound to go off, or on again.
    virtual void mute_pressed() {}
    // Enter on a shown window that has no button; true when that means something.
    virtual bool enter_pressed(Form& /*window*/) { return false; }
    // What to draw over a shown window; `paused` for the game window while it is paused.
    virtual OverlayPicture overlay(const Form& /*window*/, bool /*paused*/) { return {}; }
};

}  // namespace tk::sdl
