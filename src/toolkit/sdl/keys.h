// The keys the player uses around the game (the rules themselves take the mouse only).
//
//   Enter, Space      press the window's button (the title's Start); Enter on a window
//                     without one asks the program (the game-over window: play again)
//   P, Esc, Pause     pause and resume play
//   F11, Alt+Enter    full screen on and off (the play field)
//   M                 sound off and on
#pragma once

#include <SDL.h>

namespace tk::sdl {

enum class KeyAction { Nothing, Activate, Enter, Pause, Fullscreen, Mute };

// What a key press means; a held key's repeats mean nothing. `Activate` is Space;
// `Enter` is Enter or keypad Enter, both of which also press a window's button.
KeyAction key_action(const SDL_KeyboardEvent& key);

}  // namespace tk::sdl
