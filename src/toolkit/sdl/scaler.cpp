/*
 * Copies a logical picture onto a window surface, 1:1 or stretched over the viewport's destination
 * rectangle. set() stores the viewport and builds, for each destination column and row, two source
 * indices and a weight. draw() fills any requested rectangle from those tables, so a pixel's value
 * never depends on which rectangle drew it. Surfaces that are not matching 32-bit ones go through
 * SDL's blitters instead.
 */
#include "toolkit/sdl/scaler.h"

#include <algorithm>
#include <cmath>
#include <cstring>

namespace tk::sdl {

std::vector<Scaler::Tap> Scaler::taps(int logical, int out)
{
    std::vector<Tap> t(static_cast<std::size_t>(std::max(out, 0)));
    if (logical > 0 && out % logical == 0) {
        // A whole factor: every field pixel becomes a k × k block, sharp as designed.
        const int k = out / logical;
        for (int d = 0; d < out; ++d) t[static_cast<std::size_t>(d)] = {d / k, d / k, 0};
        return t;
    }
    const double step = static_cast<double>(logical) / out;
    for (int d = 0; d < out; ++d) {
        // Pixel centres are aligned: with logical 3 and out 4, step is 0.75, and d 1 gives u
        // 0.625, so i0 0, i1 1, f 160.
        const double u = std::max(0.0, (d + 0.5) * step - 0.5);
        const int i0 = std::min(static_cast<int>(u), logical - 1);
        Tap& tap = t[static_cast<std::size_t>(d)];
        tap.i0 = i0;
        // At the last source pixel i1 repeats i0, so no read passes the edge: d 3 gives u 2.125,
        // both indices 2, f 32.
        tap.i1 = std::min(i0 + 1, logical - 1);
        tap.f = static_cast<std::uint32_t>(std::lround((u - i0) * 256.0));
        if (tap.f > 256) tap.f = 256;
    }
    return t;
}

void Scaler::set(const host::Viewport& v)
{
    v_ = v;
    cols_.clear();
    rows_.clear();
    // Both tables are left empty here, and draw never indexes them then: it takes the 1:1 path or
    // clips to nothing.
    if (v.identity() || v.dest.empty()) return;
    cols_ = taps(v.logical_w, v.dest.w);
    rows_ = taps(v.logical_h, v.dest.h);
}

namespace {

// Mixes two pixels channel by channel; f is the weight of b, 0..256.
inline std::uint32_t mix(std::uint32_t a, std::uint32_t b, std::uint32_t f)
{
    const std::uint32_t g = 256 - f;
    // Two channels at a time: bytes 0 and 2 here, 1 and 3 below. Since g + f is 256, no product
    // overflows into its neighbour.
    const std::uint32_t lo = (((a & 0x00FF00FFu) * g + (b & 0x00FF00FFu) * f) >> 8) & 0x00FF00FFu;
    const std::uint32_t hi = ((((a >> 8) & 0x00FF00FFu) * g + ((b >> 8) & 0x00FF00FFu) * f)) & 0xFF00FF00u;
    return lo | hi;
}

inline const std::uint32_t* row_of(const SDL_Surface& s, int y)
{
    return reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(s.pixels) +
                                                  static_cast<std::ptrdiff_t>(y) * s.pitch);
}

inline std::uint32_t* row_of(SDL_Surface& s, int y)
{
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s.pixels) +
                                            static_cast<std::ptrdiff_t>(y) * s.pitch);
}

}  // namespace

void Scaler::draw(SDL_Surface& src, SDL_Surface& dst, host::IRect out) const
{
    out = host::intersect(out, v_.dest);
    out = host::intersect(out, {0, 0, dst.w, dst.h});
    if (out.empty()) return;

    // The direct paths index the source by logical coordinates, so its size must match exactly.
    const bool same32 = src.format->format == dst.format->format && src.format->BytesPerPixel == 4 &&
                        src.w == v_.logical_w && src.h == v_.logical_h;
    if (v_.identity()) {
        SDL_Rect r{out.x, out.y, out.w, out.h};
        if (!same32) {
            SDL_BlitSurface(&src, &r, &dst, &r);
            return;
        }
        if (SDL_MUSTLOCK(&dst)) SDL_LockSurface(&dst);
        for (int y = out.y; y < out.bottom(); ++y)
            std::memcpy(row_of(dst, y) + out.x, row_of(src, y) + out.x, static_cast<std::size_t>(out.w) * 4);
        if (SDL_MUSTLOCK(&dst)) SDL_UnlockSurface(&dst);
        return;
    }
    if (!same32) {
        // An unusual window format: SDL's nearest-neighbour stretch of the whole picture.
        SDL_Rect d{v_.dest.x, v_.dest.y, v_.dest.w, v_.dest.h};
        SDL_Rect clip{out.x, out.y, out.w, out.h};
        // The whole picture is stretched, but the clip limits writes to out.
        SDL_SetClipRect(&dst, &clip);
        SDL_BlitScaled(&src, nullptr, &dst, &d);
        SDL_SetClipRect(&dst, nullptr);
        return;
    }

    if (SDL_MUSTLOCK(&dst)) SDL_LockSurface(&dst);
    for (int y = out.y; y < out.bottom(); ++y) {
        // out lies inside dest, so y - dest.y stays below rows_.size(); columns likewise.
        const Tap& ty = rows_[static_cast<std::size_t>(y - v_.dest.y)];
        const std::uint32_t* r0 = row_of(src, ty.i0);
        const std::uint32_t* r1 = row_of(src, ty.i1);
        std::uint32_t* o = row_of(dst, y);
        for (int x = out.x; x < out.right(); ++x) {
            const Tap& tx = cols_[static_cast<std::size_t>(x - v_.dest.x)];
            const std::uint32_t top = mix(r0[tx.i0], r0[tx.i1], tx.f);
            const std::uint32_t bottom = mix(r1[tx.i0], r1[tx.i1], tx.f);
            o[x] = mix(top, bottom, ty.f);
        }
    }
    if (SDL_MUSTLOCK(&dst)) SDL_UnlockSurface(&dst);
}

}  // namespace tk::sdl
