// X's own key events, for telling a key held since before a window appeared from a new press
// (host::KeyGate). A file of its own: X's headers define macros (KeyPress) that the rest of the
// back end's names must not meet.
#include "toolkit/sdl/backend.h"

#include <cstring>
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
    if (x.type == KeyPress)
        keys_.went_down(static_cast<int>(x.xkey.keycode));
    else if (x.type == KeyRelease)
        keys_.came_up(static_cast<int>(x.xkey.keycode));
    else
        keys_.other();
#else
    (void)e;
#endif
}

}  // namespace tk::sdl
