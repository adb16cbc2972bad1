// Keys as the SDL back end tells them to the program around the game (host/keys.h): a press
// named as SDL names the key, with the modifiers that change its meaning. What each key does
// is the program's table of key bindings.
#pragma once

#include "toolkit/host/keys.h"

#include <SDL.h>

namespace tk::sdl {

// The press a key event tells (a press or a repeat: the caller looks at `repeat`).
host::KeyPress key_press(const SDL_KeyboardEvent& key);

}  // namespace tk::sdl
