// What the back end draws over a window beside the game's own controls: lines of text on
// light bands (the scores on the game-over window), or the dimmed field with its line while
// play is paused. They are drawn into the window's logical picture after its controls, one
// dirty rectangle at a time like everything else, and scale with the window. None of it is
// a control: the game never sees it.
#pragma once

#include "toolkit/model.h"
#include "toolkit/sdl/fonts.h"
#include "toolkit/sdl/geometry.h"
#include "toolkit/sdl/handles.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tk::sdl {

// A strip the whole width of the window, `alpha` of 255 opaque, behind lines of text.
struct OverlayBand {
    int top = 0, height = 0;  // client pixels
    Rgb colour;
    int alpha = 255;
};

// One line of text, centred across the window, its top at `top` (client pixels).
struct OverlayLine {
    std::string text;
    FontSpec font;
    Rgb colour;
    int top = 0;
};

// Everything drawn over one window: first the dimming, then the bands, then the lines.
struct OverlayPicture {
    bool dim = false;
    std::vector<OverlayBand> bands;
    std::vector<OverlayLine> lines;
    bool empty() const { return !dim && bands.empty() && lines.empty(); }
};

class Overlay {
public:
    explicit Overlay(FontLibrary& fonts) : fonts_(fonts) {}

    // Draws the part `clip` of the overlay into `target`, a window's logical picture.
    void paint(SDL_Surface& target, const IRect& clip, const OverlayPicture& picture);

    // Where a line's text lands in a window `width` wide (for tests).
    IRect text_box(const OverlayLine& line, int width);

private:
    SDL_Surface* text(const OverlayLine& line);

    FontLibrary& fonts_;
    std::map<std::tuple<std::string, std::string, int, bool, std::uint32_t>, SurfacePtr> texts_;
};

// Darkens the pixels of `r` in a 32-bit surface to half their brightness.
void dim(SDL_Surface& s, const IRect& r);

}  // namespace tk::sdl
