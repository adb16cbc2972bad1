// X's own key events, for telling a key held since before a window appeared from a new press
// (host::KeyGate). A file of its own: X's headers define macros (KeyPress) that the rest of the
// back end's names must not meet.
#include "toolkit/sdl/backend.h"

#include <cstring>
#include <set>
#ifdef TARVIK_HAVE_X11
#include <SDL_syswm.h>  // last
#endif

namespace tk::sdl {

void SdlBackend::watch_raw_keys()
{
#ifdef TARVIK_HAVE_X11
    // X's own key events tell a key held since before a window appeared from a new press, where
    // SDL cannot: when the focus moves between our windows SDL forgets every key held, and a held
    // key's next repeat comes as a new press.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "x11") == 0) SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#endif
}

void SdlBackend::handle_raw(const SDL_SysWMEvent& e)
{
#ifdef TARVIK_HAVE_X11
    if (!e.msg || e.msg->subsystem != SDL_SYSWM_X11) return;
    const XEvent& x = e.msg->msg.x11.event;
    // A key event another program sent to a window (XSendEvent) says nothing of the keyboard: a
    // press it makes acts, and it is not taken for a key held (its release may never come).
    if ((x.type == KeyPress || x.type == KeyRelease) && x.xkey.send_event)
        keys_.other();
    else if (x.type == KeyPress)
        keys_.went_down(static_cast<int>(x.xkey.keycode), x.xkey.time);
    else if (x.type == KeyRelease)
        keys_.came_up(static_cast<int>(x.xkey.keycode), x.xkey.time);
    else
        keys_.other();
#else
    (void)e;
#endif
}

void SdlBackend::sync_held_keys(SDL_Window* window)
{
#ifdef TARVIK_HAVE_X11
    if (SDL_EventState(SDL_SYSWMEVENT, SDL_QUERY) != SDL_ENABLE || !window) return;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return;
    char keys[32] = {};
    XQueryKeymap(info.info.x11.display, keys);
    std::set<int> held;
    for (int i = 0; i < 256; ++i)
        if ((keys[i / 8] >> (i % 8)) & 1) held.insert(i);
    keys_.held_now(std::move(held));
#else
    (void)window;
#endif
}

}  // namespace tk::sdl
