// A key press as a host tells it to the program around the game. Keys are named as SDL names
// them ("Return", "Keypad Enter", "Space", "P", "Pause", "Escape", "F11", "M"), whatever the
// host: the desktop takes SDL's own names, a browser host maps its key values to these. What a
// key means is the program's alone (its table of key bindings); the host only tells the press.
#pragma once

#include <map>
#include <optional>
#include <set>
#include <string>

namespace tk::host {

struct KeyPress {
    std::string name;       // SDL's name of the key
    bool alt = false;       // an Alt key held
    bool shortcut = false;  // a Ctrl or the desktop's own key held: the desktop's shortcuts
};

// Which key presses act: a press of a key that was up, not the repeats of a held key. A toolkit
// tells a repeat by its own idea of which keys are down, which can go wrong across windows (SDL
// forgets every held key when the focus moves between two of our windows, and then takes the
// held key's next repeat for a press: Enter held on the game-over window would press Start of the
// next game's title). So a window system that reports its keys as they go down and come up (X's
// key events, by keycode and time) tells the gate each, just before the press or release the
// toolkit makes of it, and, in the same stream of reports, which keys it holds down when one of
// our windows takes the focus (so that a release another program got is not missed); the gate
// then goes by those. Without such reports, only the toolkit's repeats are told apart.
class KeyGate {
public:
    // The window system reports a key going down or coming up, at `time` on its own clock (a
    // repeat that comes as a release and a press at one time is a repeat), or something else.
    void went_down(int code, unsigned long time);
    void came_up(int code, unsigned long time);
    void other() { last_.reset(); }
    // The keys the keyboard holds down, as the window system reports them in its stream of events.
    void held_now(std::set<int> codes) { down_ = std::move(codes); }
    // A key press as the toolkit tells it, `repeat` when it takes the key for one held. True when
    // it is to act.
    bool acts(bool repeat);

private:
    struct Report {
        int code;
        bool fresh;  // the key was up before
    };
    std::set<int> down_;                     // keys down, as the window system reports them
    std::map<int, unsigned long> released_;  // when each key last came up
    std::optional<Report> last_;             // the key the window system reported going down just now
};

}  // namespace tk::host
