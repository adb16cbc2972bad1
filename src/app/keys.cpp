/*
 * Holds the one table of key bindings and filters it for a single press. key_commands walks the
 * table in order. It keeps every row whose name matches the press, whose Alt rule accepts the
 * press's Alt state and whose During fits game or replay. One key can therefore give several
 * commands, in table order.
 */
#include "app/keys.h"

namespace app {

// Built once, on the first call, as a function-local static, and shared by every later call. Some
// keys have several rows: Return without Alt in a game gives Start and then PlayAgain, and Space
// gives Bomb and then Start.
const std::vector<KeyBinding>& key_bindings()
{
    // key             alt               command                  during
    static const std::vector<KeyBinding> table{
        {"Left", WithAlt::No, KeyCommand::SteerLeft, During::Game},
        {"A", WithAlt::No, KeyCommand::SteerLeft, During::Game},
        {"Right", WithAlt::No, KeyCommand::SteerRight, During::Game},
        {"D", WithAlt::No, KeyCommand::SteerRight, During::Game},
        {"Up", WithAlt::No, KeyCommand::Bomb, During::Game},
        {"Space", WithAlt::No, KeyCommand::Bomb, During::Game},
        {"Return", WithAlt::No, KeyCommand::Start, During::Game},
        {"Keypad Enter", WithAlt::No, KeyCommand::Start, During::Game},
        {"Space", WithAlt::No, KeyCommand::Start, During::Game},
        {"Return", WithAlt::No, KeyCommand::PlayAgain, During::Game},
        {"Keypad Enter", WithAlt::No, KeyCommand::PlayAgain, During::Game},
        {"P", WithAlt::No, KeyCommand::Pause, During::Both},
        {"Pause", WithAlt::No, KeyCommand::Pause, During::Both},
        {"Escape", WithAlt::No, KeyCommand::Pause, During::Game},
        {"Escape", WithAlt::No, KeyCommand::EndReplay, During::Replay},
        {"F11", WithAlt::Either, KeyCommand::FullScreen, During::Both},
        {"Return", WithAlt::Yes, KeyCommand::FullScreen, During::Both},
        {"Keypad Enter", WithAlt::Yes, KeyCommand::FullScreen, During::Both},
        {"M", WithAlt::No, KeyCommand::Mute, During::Both},
        // A game pad, as the keys: the d-pad and the stick steer, A bombs (and presses Start),
        // Start pauses (and presses Start, and plays again), Back ends a replay.
        {"Pad Left", WithAlt::No, KeyCommand::SteerLeft, During::Game},
        {"Stick Left", WithAlt::No, KeyCommand::SteerLeft, During::Game},
        {"Pad Right", WithAlt::No, KeyCommand::SteerRight, During::Game},
        {"Stick Right", WithAlt::No, KeyCommand::SteerRight, During::Game},
        {"Pad A", WithAlt::No, KeyCommand::Bomb, During::Game},
        {"Pad Up", WithAlt::No, KeyCommand::Bomb, During::Game},
        {"Pad A", WithAlt::No, KeyCommand::Start, During::Game},
        {"Pad Start", WithAlt::No, KeyCommand::Start, During::Game},
        {"Pad Start", WithAlt::No, KeyCommand::PlayAgain, During::Game},
        {"Pad Start", WithAlt::No, KeyCommand::Pause, During::Both},
        {"Pad Back", WithAlt::No, KeyCommand::EndReplay, During::Replay},
    };
    return table;
}

std::vector<KeyCommand> key_commands(const tk::host::KeyPress& key, bool replay)
{
    std::vector<KeyCommand> out;
    // A press that counts as a desktop shortcut matches no row, even when its name is in the
    // table.
    if (key.shortcut) return out;
    for (const KeyBinding& b : key_bindings()) {
        // Names are compared exactly, so the press must carry the same spelling and case as the
        // row.
        if (b.key != key.name) continue;
        // WithAlt::Either rows pass whatever the Alt state, so F11 and Alt+F11 both give
        // FullScreen. Alt+Return gives FullScreen only, because the Start and PlayAgain rows for
        // Return need Alt up.
        if ((b.alt == WithAlt::No && key.alt) || (b.alt == WithAlt::Yes && !key.alt)) continue;
        // Both rows pass in either mode. Escape gives only Pause in a game and only EndReplay in a
        // replay.
        if ((b.during == During::Game && replay) || (b.during == During::Replay && !replay)) continue;
        out.push_back(b.command);
    }
    // A key with no row, or a shortcut, gives an empty list.
    return out;
}

}  // namespace app
