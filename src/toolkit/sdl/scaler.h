// Copies a window's logical picture to its drawable, 1:1 or scaled (bilinear; by a whole
// factor each pixel becomes a block), one rectangle at a time. Every drawable pixel is computed from the same source pixels
// whichever rectangle it is drawn with, so partial redraws leave no seams.
#pragma once

#include "toolkit/host/geometry.h"

#include <SDL.h>

#include <cstdint>
#include <vector>

namespace tk::sdl {

class Scaler {
public:
    void set(const host::Viewport& v);
    const host::Viewport& viewport() const { return v_; }

    // Draws drawable rectangle `out` (clipped to the viewport) of `dst` from `src`,
    // which holds the whole logical picture. Both surfaces are 32 bits per pixel in the
    // same format; otherwise SDL's own blitters are used.
    void draw(SDL_Surface& src, SDL_Surface& dst, host::IRect out) const;

private:
    struct Tap {
        int i0 = 0, i1 = 0;
        std::uint32_t f = 0;  // weight of i1, 0..256
    };
    static std::vector<Tap> taps(int logical, int out);

    host::Viewport v_;
    std::vector<Tap> cols_, rows_;
};

}  // namespace tk::sdl
