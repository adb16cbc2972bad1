// The keys around the game, one table: which key presses Start, plays again, pauses, puts the
// play field on the whole screen and turns the sound off, in a game and in a replay (the rules
// themselves take the mouse only). A new key is one more row of the table in keys.cpp.
//
//   Enter, Space      Start, on the title window (the window's button, pressed as a click in
//                     its middle would press it)
//   Enter             play again, on the game-over window
//   P, Pause          pause and resume
//   Esc               pause and resume; in a replay, end it
//   F11, Alt+Enter    the play field on the whole screen and back
//   M                 sound off and on
#pragma once

#include "toolkit/host/keys.h"

#include <string_view>
#include <vector>

namespace app {

// What a key asks for.
enum class KeyCommand {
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
