#include "toolkit/sdl/keys.h"

namespace tk::sdl {

KeyAction key_action(const SDL_KeyboardEvent& key)
{
    if (key.type != SDL_KEYDOWN || key.repeat != 0) return KeyAction::Nothing;
    const SDL_Keycode sym = key.keysym.sym;
    const Uint16 mod = key.keysym.mod;
    const bool alt = (mod & KMOD_ALT) != 0;
    const bool other = (mod & (KMOD_CTRL | KMOD_GUI)) != 0;
    if (other) return KeyAction::Nothing;  // a desktop's own shortcuts
    switch (sym) {
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
    case SDLK_RETURN2: return alt ? KeyAction::Fullscreen : KeyAction::Enter;
    case SDLK_F11: return KeyAction::Fullscreen;
    default: break;
    }
    if (alt) return KeyAction::Nothing;
    switch (sym) {
    case SDLK_SPACE: return KeyAction::Activate;
    case SDLK_p:
    case SDLK_PAUSE:
    case SDLK_ESCAPE: return KeyAction::Pause;
    case SDLK_m: return KeyAction::Mute;
    default: return KeyAction::Nothing;
    }
}

}  // namespace tk::sdl
