#include "toolkit/sdl/session.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <string>
#ifdef TARVIK_HAVE_X11
#include <X11/Xlib.h>  // last: its macros must not meet the headers above
#endif

namespace tk::sdl {

#ifdef TARVIK_HAVE_X11
namespace {
// Xlib's own handler ends the program on any error. One error can come by no fault of
// ours: SDL wakes its event wait by sending an event to one of our windows over a second
// connection, and when that wake-up is the window's close the window may be destroyed
// before the server gets to it (BadWindow, reported as SDL closes that connection). Such a
// request about a window that no longer exists is harmless; every other error still goes
// to the handler that was there before. It is set before SDL starts, so that SDL, which
// keeps the handler it found and puts it back when it quits, keeps this one.
XErrorHandler previous_x_handler = nullptr;
int x_error(Display* display, XErrorEvent* e)
{
    if (e->error_code == BadWindow) return 0;
    return previous_x_handler ? previous_x_handler(display, e) : 0;
}
}  // namespace
#endif

namespace {
std::function<int()>& display_lost()
{
    static std::function<int()> then;
    return then;
}

#ifdef TARVIK_HAVE_X11
// Xlib calls this when the connection to the X server breaks, and ends the program if it
// returns. It must not return, nor make another X call: the program's own closing is done here
// (files only), then the process ends at once, no destructor running (they would close windows
// on the dead connection).
int x_io_error(Display*)
{
    static std::atomic<bool> ending{false};
    if (ending.exchange(true)) {
        for (;;) pause();  // another thread found it too: the first one ends the program
    }
    int status = 1;
    if (display_lost()) {
        try {
            status = display_lost()();
        } catch (...) {
            status = 1;
        }
    }
    _exit(status);
}
#endif
}  // namespace

void SdlSession::when_display_lost(std::function<int()> then)
{
    display_lost() = std::move(then);
#ifdef TARVIK_HAVE_X11
    XSetIOErrorHandler(x_io_error);
#endif
}

SdlSession::SdlSession()
{
    // Several windows: a close is handled per window, never as "quit".
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Only a real desktop display will do; without one SDL would fall back to an
    // invisible off-screen driver. SDL_VIDEODRIVER set by the user still wins.
    const char* x_display = std::getenv("DISPLAY");
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, wayland_display && *wayland_display ? "x11,wayland" : "x11",
                            SDL_HINT_DEFAULT);
    // We draw into the window surface ourselves, a few rectangles at a time: keep SDL from
    // putting an OpenGL renderer behind it (on machines without a GPU that loads a
    // software rasteriser costing ~100 MB and more time per update than the drawing).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
#ifdef TARVIK_HAVE_X11
    previous_x_handler = XSetErrorHandler(x_error);
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::string why = SDL_GetError();
        if (!std::getenv("SDL_VIDEODRIVER")) {
            if (x_display && *x_display)
                why = std::string("no X server answers on DISPLAY=") + x_display + " (" + why + ")";
            else if (!(wayland_display && *wayland_display))
                why = "neither DISPLAY nor WAYLAND_DISPLAY is set (" + why + ")";
        }
        SDL_Quit();
        throw DisplayError(why);
    }
    // The audio subsystem belongs to the sound device, which runs silent without one.
    if (TTF_Init() != 0) {
        std::string why = TTF_GetError();
        SDL_Quit();
        throw DisplayError("cannot start the font renderer: " + why);
    }
}

SdlSession::~SdlSession()
{
    TTF_Quit();
    SDL_Quit();
}

}  // namespace tk::sdl
