// Paints what the back end draws over a window beside the game's own controls (the picture
// itself is in host/overlay_picture.h): into the window's logical picture after its controls,
// one dirty rectangle at a time like everything else, so that it scales with the window.
#pragma once

#include "toolkit/host/geometry.h"
#include "toolkit/host/overlay_picture.h"
#include "toolkit/model.h"
#include "toolkit/sdl/fonts.h"
#include "toolkit/sdl/handles.h"

#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

namespace tk::sdl {

class Overlay {
public:
    explicit Overlay(FontLibrary& fonts) : fonts_(fonts) {}

    // Draws the part `clip` of the overlay into `target`, a window's logical picture.
    void paint(SDL_Surface& target, const host::IRect& clip, const host::OverlayPicture& picture);

    // Forgets the texts it has drawn (a game's scores: the next game has its own).
    void forget() { texts_.clear(); }

    // Where a line's text lands in a window `width` wide (for tests).
    host::IRect text_box(const host::OverlayLine& line, int width);

private:
    SDL_Surface* text(const host::OverlayLine& line);

    FontLibrary& fonts_;
    std::map<std::tuple<std::string, std::string, int, bool, std::uint32_t>, SurfacePtr> texts_;
};

// The box drawn behind a line's text (`text`: where the text lands) when it asks for one.
host::IRect backing_box(const host::IRect& text);

// Darkens the pixels of `r` in a 32-bit surface to half their brightness.
void dim(SDL_Surface& s, const host::IRect& r);

}  // namespace tk::sdl
