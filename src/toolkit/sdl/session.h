// SDL for the life of the program: the video and timer subsystems and SDL_ttf, set up as this
// game needs them (several windows, a real desktop display only, no OpenGL behind the window
// surfaces). The sound device opens the audio subsystem itself.
#pragma once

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
};

}  // namespace tk::sdl
