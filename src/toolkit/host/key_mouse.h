// Keys and pad buttons that stand for the mouse. The rules take the mouse only, so a key that
// steers or drops a bomb reaches the model as the very mouse input a player's hand would give
// (a press, its release), at a point where the model's mouse routing finds what that hand
// would hit: the bare background of the window (no control there, visible or see-through),
// or a control that nothing above it covers. The model takes it as any other input (a
// recording of the run writes it down), so a run played with keys plays again exactly.
//
// The points are picked at the moment of the press, from the window's controls as they stand:
// their places, sizes, visibility and painting order. Where no such point exists then, the key
// does nothing. A host calls these right after the model has caught up to the key's time (the
// ticks due by then have run and a pointer move held back has passed on, host/driver.h).
#pragma once

#include "toolkit/model.h"

#include <optional>
#include <string>
#include <vector>

namespace tk::host {

struct FieldPoint {
    int x = 0, y = 0;  // whole client pixels
    bool operator==(const FieldPoint&) const = default;
};

// A point of the window's client area where the mouse hits no control; nullopt when controls
// cover all of it.
std::optional<FieldPoint> bare_point(const Form& window);

// A point of `target` where the mouse hits it: inside the window's client area, with no control
// above it (nor a child of it) there. Its middle when that will do. Nullopt when `target` is
// hidden, outside the window or covered all over.
std::optional<FieldPoint> uncovered_point(const Control& target);

// Mouse buttons that keys hold down: each press is held by its key (its name, as hosts tell
// keys) until that key comes up.
class KeyMouse {
public:
    // Presses `button` over the bare background of `window` and holds it for `holder`. False
    // (and nothing reaches the model) when there is no bare point. A key that holds a press
    // already lets go of it first.
    bool press_on_background(Form& window, int button, const std::string& holder);
    bool holds(const std::string& holder) const;
    // The release of what `holder` holds, where it was pressed (the model ignores it when the
    // window is hidden since); false when it held nothing.
    bool release(const std::string& holder);
    // Lets go of what `holder` holds without telling the model (a release that comes while play
    // is paused is lost, as a mouse button's is).
    void forget(const std::string& holder);
    // Lets go of every press, telling the model nothing (the model is going).
    void forget_all() { held_.clear(); }

    // A click on `target` (the left button pressed and released there at once). False (and
    // nothing reaches the model) when no point of it is uncovered.
    static bool click(Control& target);

private:
    struct Held {
        std::string holder;
        Form* form;
        FieldPoint at;
        int button;
    };
    std::vector<Held> held_;
};

}  // namespace tk::host
