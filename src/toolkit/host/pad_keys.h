// A game pad as keys. A host reads its pads' state (the desktop through SDL's game-controller
// API, a browser through its Gamepad API) and this turns each change into the press or release
// of a key named for the pad's control, which the program's table of key bindings maps as it
// maps the keyboard's ("Pad Left" steers as Left does). The d-pad and the buttons are keys as
// they are; the left stick is two keys, "Stick Left" and "Stick Right", with a dead zone round
// the middle and hysteresis, so that a stick pushed over gives one press and, once back, one
// release, however it trembles on the way.
#pragma once

#include <string>
#include <vector>

namespace tk::host {

// What a host reads of its pads (all of them together: a control held on any pad is held).
struct PadState {
    bool left = false, right = false, up = false, down = false;  // the d-pad
    bool a = false;                                              // A, the south button
    bool b = false;                                              // B, the east button
    bool start = false, back = false;
    float stick_x = 0;  // the left stick across, -1 (left) to 1 (right)
    bool operator==(const PadState&) const = default;
};

// A key going down or coming up.
struct KeyChange {
    std::string name;
    bool down = false;
    bool operator==(const KeyChange&) const = default;
};

// Every key name a pad has, as update() tells them.
const std::vector<std::string>& pad_key_names();

// The stick holds a side once pushed past this far, and lets go once back inside that far.
inline constexpr float stick_press = 0.5f;
inline constexpr float stick_release = 0.25f;

class PadKeys {
public:
    // The keys that went down or came up since the last state read (releases first).
    std::vector<KeyChange> update(const PadState& now);
    // Every key held comes up (the pads are gone).
    std::vector<KeyChange> release_all() { return update(PadState{}); }

private:
    PadState last_;
    int stick_ = 0;  // the side the stick holds: -1, 0 or 1
};

}  // namespace tk::host
