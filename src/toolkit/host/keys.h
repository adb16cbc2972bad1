// A key press as a host tells it to the program around the game. Keys are named as SDL names
// them ("Return", "Keypad Enter", "Space", "P", "Pause", "Escape", "F11", "M"), whatever the
// host: the desktop takes SDL's own names, a browser host maps its key values to these. What a
// key means is the program's alone (its table of key bindings); the host only tells the press.
#pragma once

#include <string>

namespace tk::host {

struct KeyPress {
    std::string name;       // SDL's name of the key
    bool alt = false;       // an Alt key held
    bool shortcut = false;  // a Ctrl or the desktop's own key held: the desktop's shortcuts
};

}  // namespace tk::host
