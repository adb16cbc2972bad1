// What the mouse tells a handler, and the handlers' types.
#pragma once

#include <functional>

namespace tk {

// Mouse button codes as the game sees them: with a press (on_mouse_down) the one button
// pressed, with a move (on_mouse_move) the sum of the buttons held.
enum : int { LeftButton = 1, RightButton = 2, MiddleButton = 4 };

struct MouseArgs {
    int button = 0;  // button code
    int shift = 0;   // shift-key state; the game does not use it
    float x = 0;     // pointer, in the control's own coordinates
    float y = 0;
};

using MouseHandler = std::function<void(const MouseArgs&)>;
using Handler = std::function<void()>;

}  // namespace tk
