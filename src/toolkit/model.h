// The forms layer the game is built on: windows, sprites, labels, picture boxes,
// buttons and timers, with the mouse events and timer rules the game relies on.
//
// One model, two back ends. The model holds every property and runs every handler; a
// back end (SDL windows, or the headless driver's virtual screen) feeds it input and time
// through `Application`, and reads what to draw. The model needs no SDL.
//
//   appearance.h   rectangles, colours, fonts, text measuring
//   events.h       mouse buttons and arguments, handler types
//   controls.h     Control and its kinds: Image, Label, PictureBox, CommandButton
//   timers.h       Timer
//   forms.h        Form: a window, its controls, and what must be drawn again
//   application.h  Application: the windows, the clock and the timers' ticks, mouse routing
//   picture.h      pictures as controls hold them
#pragma once

#include "toolkit/appearance.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/events.h"
#include "toolkit/forms.h"
#include "toolkit/picture.h"
#include "toolkit/timers.h"
