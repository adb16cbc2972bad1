// What a host draws over a window beside the game's own controls: lines of text on light
// bands (the scores on the game-over window), or the dimmed field with its line while play is
// paused. It is drawn into the window's logical picture after its controls and scales with
// the window. None of it is a control: the game never sees it. This is the picture as data;
// each host paints it its own way (toolkit/sdl/overlay.h for the desktop).
#pragma once

#include "toolkit/appearance.h"

#include <string>
#include <vector>

namespace tk::host {

// A strip the whole width of the window (or `width` pixels of it from `left`), `alpha` of 255
// opaque, behind lines of text.
struct OverlayBand {
    int top = 0, height = 0;  // client pixels
    Rgb colour;
    int alpha = 255;
    int left = 0, width = 0;  // width 0: the whole width
};

// One line of text, centred across the window, its top at `top` (client pixels); or, for a small
// mark, against the window's left or right side, `margin` pixels in.
struct OverlayLine {
    enum class Align { Centre, Left, Right };
    std::string text;
    FontSpec font;
    Rgb colour;
    int top = 0;
    Align align = Align::Centre;
    int margin = 0;
    // With `box_alpha` above 0, a box of `box` colour behind the text (a few pixels round it), so
    // that it reads over whatever lies under it.
    Rgb box{};
    int box_alpha = 0;
};

// Everything drawn over one window: first the dimming, then the bands, then the lines.
struct OverlayPicture {
    bool dim = false;
    std::vector<OverlayBand> bands;
    std::vector<OverlayLine> lines;
    bool empty() const { return !dim && bands.empty() && lines.empty(); }
};

}  // namespace tk::host
