// Drawing a window by dirty rectangles: what changed of its form is composed into the form's
// logical picture (the controls, the replay's pointer, the overlay), then only those rectangles
// are scaled to the window and updated on screen. A window's first picture, and one after a
// resize, is copied whole.
#pragma once

#include "toolkit/host/overlay_picture.h"
#include "toolkit/host/replay_pointer.h"
#include "toolkit/model.h"
#include "toolkit/sdl/compositor.h"
#include "toolkit/sdl/fonts.h"
#include "toolkit/sdl/overlay.h"
#include "toolkit/sdl/window.h"

#include <cstdint>
#include <vector>

namespace tk::sdl {

class Painter {
public:
    explicit Painter(FontLibrary& fonts) : compositor_(fonts), overlay_(fonts) {}

    // Draws the damaged field rectangles of `w` (all of it with `all`): the form's controls,
    // then the replay's pointer if it is over this window, then `over`.
    void draw(FormWindow& w, bool all, const std::vector<RectF>& damage, const host::OverlayPicture& over,
              const host::ReplayPointer& pointer);
    // Copies the whole logical picture to the window (a resize, an exposure).
    void present_all(FormWindow& w);
    // The window's size changed: its picture is scaled anew.
    void refresh_viewport(FormWindow& w);
    // Lets go of the pictures and texts of a game that is over.
    void forget()
    {
        compositor_.forget_all();
        overlay_.forget();
    }

    // How much has been drawn so far (for tests and benchmarks).
    struct Stats {
        std::uint64_t frames = 0;  // window updates
        std::uint64_t rects = 0;   // rectangles composed
        std::uint64_t pixels = 0;  // field pixels composed
    };
    const Stats& stats() const { return stats_; }

private:
    Compositor compositor_;
    Overlay overlay_;
    Stats stats_;
};

// Paints the part `clip` of a replay's pointer into a window's logical picture.
void paint_pointer(SDL_Surface& target, const host::IRect& clip, const host::ReplayPointer& pointer);

}  // namespace tk::sdl
