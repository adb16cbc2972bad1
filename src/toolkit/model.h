// The forms layer the game is built on: windows, sprites, labels, picture boxes,
// buttons and timers, with the mouse events and timer rules the game relies on.
//
// One model, two back ends. The model holds every property and runs every handler; a
// back end (SDL windows, or the headless driver's virtual screen) feeds it input and time
// through `Application`, and reads what to draw. The model needs no SDL.
//
//   appearance.h   rectangles, colours, fonts
//   text_measurer.h  a line of text measured from its font's metrics table
//   events.h       mouse buttons and arguments, handler types
//   controls.h     Control and its kinds: Image, Label, PictureBox, CommandButton
//   timers.h       Timer
//   forms.h        Form: a window, its controls, and what must be drawn again
//   application.h  Application: the windows, the clock and the timers' ticks, mouse routing
//   picture.h      pictures as controls hold them
//
// Naming, throughout the model: types and enumerators are in PascalCase (Form, Image,
// Sizing::Stretch, LeftButton); everything else is in snake_case. A property is read by a
// function of its name and written by set_ and its name: left(), set_left(v); visible(),
// set_visible(v); caption(), set_caption(text); enabled(), set_enabled(on). An event is a
// handler member named on_ and the event: on_mouse_down, on_mouse_up, on_mouse_move,
// on_click, on_double_click (controls), on_mouse_down, on_load, on_unload (windows), on_tick
// (timers). An empty handler takes the event and does nothing.
#pragma once

#include "toolkit/appearance.h"
#include "toolkit/application.h"
#include "toolkit/controls.h"
#include "toolkit/events.h"
#include "toolkit/forms.h"
#include "toolkit/picture.h"
#include "toolkit/text_measurer.h"
#include "toolkit/timers.h"
