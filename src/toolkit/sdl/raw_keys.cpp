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

#ifdef TARVIK_HAVE_X11
namespace {
// The keys a keymap event says are down, by keycode.
std::set<int> held_keys(const XKeymapEvent& e)
{
    std::set<int> held;
    for (int code = 8; code < 256; ++code)
        if ((static_cast<unsigned char>(e.key_vector[code / 8]) >> (code % 8)) & 1u) held.insert(code);
    return held;
}
}  // namespace
#endif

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
    else if (x.type == KeymapNotify)
        keys_.held_now(held_keys(x.xkeymap));  // comes after each FocusIn: releases missed meanwhile
    else
        keys_.other();
#else
    (void)e;
#endif
}

}  // namespace tk::sdl
