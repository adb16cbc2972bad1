// A window's button pressed from the keyboard (Enter or Space on the title presses Start), as
// every host presses it: the window's first visible button, in the order of its controls, gets a
// left click in its middle, which the model takes as the input it is (and a recording of the run
// writes down).
#pragma once

#include "toolkit/model.h"

namespace tk::host {

// The button the keyboard presses on window `f`: null when it has none shown.
CommandButton* keyboard_button(Form& f);

// Clicks that button in its middle; false when the window has none. Nothing reaches an ended model.
bool press_keyboard_button(Application& app, Form& f);

}  // namespace tk::host
