// A key press as a host tells it to the program around the game. Keys are named as SDL names
// them ("Return", "Keypad Enter", "Space", "P", "Pause", "Escape", "F11", "M"), whatever the
// host: the desktop takes SDL's own names, a browser host maps its key values to these. What a
// key means is the program's alone (its table of key bindings); the host only tells the press.
#pragma once

#include <optional>
#include <set>
#include <string>

namespace tk::host {

struct KeyPress {
    std::string name;       // SDL's name of the key
    bool alt = false;       // an Alt key held
    bool shortcut = false;  // a Ctrl or the desktop's own key held: the desktop's shortcuts
};

// Which key presses act: a press, not the repeats of a held key, and not a key that was already
// down when the window it would act on appeared (Enter held on the game-over window, or sent there
// with no release seen, must not press Start of the next game's title). A window system that
// reports its keys as they go down and come up (X's key events, by keycode) tells the gate each,
// just before the press or release the toolkit makes of it; without such reports only repeats
// are told apart.
class KeyGate {
public:
    // The window system reports a key going down (a press, or a repeat while it is held), or
    // coming up. Anything else it reports in between: other().
    void went_down(int code);
    void came_up(int code);
    void other() { last_.reset(); }
    // A window appeared: the keys down now do nothing until they have come up.
    void window_appeared() { stale_ = down_; }
    // A key press as the toolkit tells it, `repeat` when it says the key is held. True when it is
    // to act.
    bool acts(bool repeat);

private:
    std::set<int> down_;       // keys down, as the window system reported them
    std::set<int> stale_;      // keys that were down when the last window appeared, not up since
    std::optional<int> last_;  // the key the window system reported going down just now
};

}  // namespace tk::host
