// SDL for the life of the program: the video and timer subsystems and SDL_ttf, set up as this
// game needs them (several windows, a real desktop display only, no OpenGL behind the window
// surfaces). The sound device opens the audio subsystem itself.
#pragma once

#include <functional>
#include <stdexcept>

namespace tk::sdl {

// The display cannot be opened; what() says why.
class DisplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

class SdlSession {
public:
    SdlSession();  // throws DisplayError
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;

    // What to do when the display is lost (the X server ended, as it does when the session logs
    // out), before the program ends with the status `then` returns. The display must not be
    // touched in it, nor anything that draws or shows a window (SDL would ask the dead
    // connection): keep what must be kept (files) and return. It runs once, on the thread that
    // found the connection dead, in the middle of whatever that thread was doing; no destructor
    // runs after it. Without it, a lost display ends the program with status 1.
    static void when_display_lost(std::function<int()> then);
};

}  // namespace tk::sdl
