#include "toolkit/sdl/keys.h"

#include "toolkit/sdl/backend.h"

#include <cmath>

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

namespace {
// The window's button the keyboard presses: the first visible one, in tab order.
CommandButton* first_button(const std::vector<std::unique_ptr<Control>>& list)
{
    for (const auto& c : list) {
        if (!c->visible()) continue;
        if (c->kind() == Control::Kind::CommandButton) return static_cast<CommandButton*>(c.get());
        if (CommandButton* inner = first_button(c->children())) return inner;
    }
    return nullptr;
}
}  // namespace

bool SdlBackend::press_button(Form& f)
{
    CommandButton* b = first_button(f.controls());
    if (!b) return false;
    if (app_->ended()) return true;
    // A window's button is pressed by the keyboard as by a click in its middle: the model
    // takes it as the input it is (and a recording of the run writes it down).
    const RectF r = b->client_bounds();
    const auto x = std::floor(r.left + r.width / 2), y = std::floor(r.top + r.height / 2);
    app_->mouse_down(f, x, y, LeftButton);
    app_->mouse_up(f, x, y, LeftButton);
    return true;
}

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
