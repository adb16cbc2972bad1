/*
 * Turns successive pad snapshots into named key changes, so pad buttons and the stick's two sides
 * act as keys. update compares each snapshot with the previous one, which it keeps.
 */
#include "toolkit/host/pad_keys.h"

namespace tk::host {

const std::vector<std::string>& pad_key_names()
{
    // The same ten names update reports.
    static const std::vector<std::string> names{"Pad Left", "Pad Right", "Pad Up",   "Pad Down",   "Pad A",
                                                "Pad B",    "Pad Start", "Pad Back", "Stick Left", "Stick Right"};
    return names;
}

std::vector<KeyChange> PadKeys::update(const PadState& now)
{
    // The stick's side: past stick_press one way it holds that side; it keeps it until back
    // inside stick_release (or pushed right over to the other side).
    int stick = stick_;
    // Hysteresis: a reading between the release and press thresholds keeps the previous side, so
    // jitter near one threshold toggles nothing.
    if (now.stick_x <= -stick_press)
        stick = -1;
    else if (now.stick_x >= stick_press)
        stick = 1;
    else if (now.stick_x > -stick_release && now.stick_x < stick_release)
        stick = 0;

    struct Key {
        const char* name;
        bool before, after;
    };
    const Key keys[] = {
        {"Pad Left", last_.left, now.left},
        {"Pad Right", last_.right, now.right},
        {"Pad Up", last_.up, now.up},
        {"Pad Down", last_.down, now.down},
        {"Pad A", last_.a, now.a},
        {"Pad B", last_.b, now.b},
        {"Pad Start", last_.start, now.start},
        {"Pad Back", last_.back, now.back},
        {"Stick Left", stick_ < 0, stick < 0},
        {"Stick Right", stick_ > 0, stick > 0},
    };
    std::vector<KeyChange> out;
    // Every release is listed before any press, so a stick flipping sides gives Stick Left up
    // before Stick Right down.
    for (const Key& k : keys)
        if (k.before && !k.after) out.push_back({k.name, false});
    for (const Key& k : keys)
        if (!k.before && k.after) out.push_back({k.name, true});
    last_ = now;
    stick_ = stick;
    return out;
}

}  // namespace tk::host
