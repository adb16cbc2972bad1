#include "toolkit/sdl/keys.h"

#include "toolkit/host/button.h"
#include "toolkit/sdl/backend.h"

namespace tk::sdl {

host::KeyPress key_press(const SDL_KeyboardEvent& key)
{
    const Uint16 mod = key.keysym.mod;
    return {SDL_GetKeyName(key.keysym.sym), (mod & KMOD_ALT) != 0, (mod & (KMOD_CTRL | KMOD_GUI)) != 0};
}

// ---------------------------------------------------------------- the back end's keys

FormWindow* SdlBackend::key_window(Uint32 window_id) const
{
    if (FormWindow* w = find(window_id); w && w->form->visible()) return w;
    // Without a window manager X may give no window the keyboard focus, and keys come with
    // no window: they are for the one window up (there is never more than one).
    FormWindow* only = nullptr;
    for (const auto& w : windows_) {
        if (!w->form->visible()) continue;
        if (only) return nullptr;
        only = w.get();
    }
    return only;
}

void SdlBackend::handle_key(const SDL_KeyboardEvent& e)
{
    // A held key's repeats mean nothing, nor does a key held since before its window appeared.
    if (e.type != SDL_KEYDOWN || !keys_.acts(e.repeat != 0) || !shell_) return;
    FormWindow* w = key_window(e.windowID);
    if (!w) return;
    shell_->key_pressed(*this, *w->form, key_press(e));
}

bool SdlBackend::press_button(Form& f) { return host::press_keyboard_button(*app_, f); }

bool SdlBackend::press_on_background(Form& window, int button, const std::string& key)
{
    // The model stands at the key's time (handle() brought it there): the point is picked from
    // the controls as the press finds them.
    if (replaying() || paused() || app_->ended() || !window.visible()) return false;
    return key_mouse_.press_on_background(window, button, key);
}

bool SdlBackend::click(Control& target)
{
    if (replaying() || paused() || app_->ended()) return false;
    return host::KeyMouse::click(target);
}

}  // namespace tk::sdl
