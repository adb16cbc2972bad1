// The keys, one table: which key steers or drops a bomb, presses Start, plays again, pauses, puts
// the play field on the whole screen and turns the sound off, in a game and in a replay. A new
// key is one more row of the table in keys.cpp. The rules take the mouse only: a key that steers
// or bombs reaches them as the mouse input it stands for (toolkit/host/key_mouse.h).
//
//   Left, A           steer left: the left button pressed over open sea, held while the key is
//   Right, D          steer right: the same with the right button
//   Space, Up         a bomb: a click on the plane
//
//   Enter, Space      Start, on the title window (the window's button, pressed as a click in
//                     its middle would press it)
//   Enter             play again, on the game-over window
//   P, Pause          pause and resume
//   Esc               pause and resume; in a replay, end it
//   F11, Alt+Enter    the play field on the whole screen and back
//   M                 sound off and on
//
// A game pad's controls are keys too (toolkit/host/pad_keys.h), bound as the keyboard's: the
// d-pad and the left stick steer, A (or d-pad up) bombs and presses Start, Start pauses, presses
// Start and plays again, Back ends a replay.
#pragma once

#include "toolkit/host/keys.h"

#include <string_view>
#include <vector>

namespace app {

// What a key asks for.
enum class KeyCommand {
    SteerLeft,   // the left button pressed over the play field's open sea, while the key is down
    SteerRight,  // the same with the right button
    Bomb,        // a click on the plane
    Start,       // press the shown window's button (the title's Start)
    PlayAgain,   // a new game, from the game-over window
    Pause,       // pause play, or go on with it
    FullScreen,  // the play field on the whole screen, or back in its window
    Mute,        // sound off, or on again
    EndReplay,   // stop watching a replay
};

// Whether a binding holds with an Alt key held.
enum class WithAlt { No, Yes, Either };
// When it holds: while the player plays, while a recording plays, or both.
enum class During { Game, Replay, Both };

struct KeyBinding {
    std::string_view key;  // the key's name as hosts tell it (toolkit/host/keys.h)
    WithAlt alt;
    KeyCommand command;
    During during;
};

// Every binding, in the order the commands of one key are carried out.
const std::vector<KeyBinding>& key_bindings();

// What a press asks for, in a game or in a replay; nothing for a desktop's shortcut (a Ctrl
// or the desktop's own key held).
std::vector<KeyCommand> key_commands(const tk::host::KeyPress& key, bool replay);

}  // namespace app
