/*
 * Paints an overlay picture into a window's logical surface, limited to one clip rectangle: first
 * an optional halving of brightness, then translucent coloured bands, then each text line with an
 * optional translucent box behind it. Each distinct text, font and colour is rendered once and
 * kept in `texts_` until forget(), so repaints of the same line reuse the surface. text_box places
 * a line by its alignment and the rendered size. Pixels are written directly only on 4-byte
 * surfaces, with the surface locked when SDL requires it.
 */
#include "toolkit/sdl/overlay.h"

#include <algorithm>

namespace tk::sdl {

namespace {

// `pitch` is the row length in bytes and may exceed w*4, so the offset is taken in bytes before
// the cast.
std::uint32_t* row_of(SDL_Surface& s, int y)
{
    return reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s.pixels) +
                                            static_cast<std::ptrdiff_t>(y) * s.pitch);
}

// Mixes colour `c` over the pixels of `r` with opacity a/255.
void blend(SDL_Surface& s, const host::IRect& r, Rgb c, int a)
{
    if (r.empty()) return;
    // Full opacity goes through SDL_FillRect, which works in any pixel format; the per-pixel mix
    // below needs 32-bit pixels. Callers clip `r` to the surface first.
    if (a >= 255) {
        const SDL_Rect sr{r.x, r.y, r.w, r.h};
        SDL_FillRect(&s, &sr, SDL_MapRGB(s.format, c.r, c.g, c.b));
        return;
    }
    if (s.format->BytesPerPixel != 4) return;
    const auto keep = static_cast<std::uint32_t>(255 - a);
    const auto add = static_cast<std::uint32_t>(a);
    if (SDL_MUSTLOCK(&s)) SDL_LockSurface(&s);
    for (int y = r.y; y < r.bottom(); ++y) {
        std::uint32_t* row = row_of(s, y);
        for (int x = r.x; x < r.right(); ++x) {
            Uint8 pr = 0, pg = 0, pb = 0;
            SDL_GetRGB(row[x], s.format, &pr, &pg, &pb);
            const auto mix = [&](Uint8 p, std::uint8_t q) {
                // Rounded to nearest: at a=128, p=0, q=255 this gives (32640+127)/255 = 128.
                return static_cast<Uint8>((p * keep + q * add + 127) / 255);
            };
            row[x] = SDL_MapRGB(s.format, mix(pr, c.r), mix(pg, c.g), mix(pb, c.b));
        }
    }
    if (SDL_MUSTLOCK(&s)) SDL_UnlockSurface(&s);
}

}  // namespace

void dim(SDL_Surface& s, const host::IRect& r)
{
    const host::IRect in = host::intersect(r, {0, 0, s.w, s.h});
    if (in.empty() || s.format->BytesPerPixel != 4) return;
    // Halving every channel: the alpha and padding bits stay as they are.
    const std::uint32_t colour = s.format->Rmask | s.format->Gmask | s.format->Bmask;
    // The lowest bit of each channel, e.g. 0x00010000 for Rmask 0x00FF0000. Clearing these before
    // the shift stops a channel's low bit from falling into the top of the channel below, so 0x81
    // halves to 0x40.
    const std::uint32_t low = (s.format->Rmask & ~(s.format->Rmask << 1)) |
                              (s.format->Gmask & ~(s.format->Gmask << 1)) | (s.format->Bmask & ~(s.format->Bmask << 1));
    if (SDL_MUSTLOCK(&s)) SDL_LockSurface(&s);
    for (int y = in.y; y < in.bottom(); ++y) {
        std::uint32_t* row = row_of(s, y);
        for (int x = in.x; x < in.right(); ++x) {
            const std::uint32_t p = row[x];
            row[x] = (p & ~colour) | (((p & colour) & ~low) >> 1);
        }
    }
    if (SDL_MUSTLOCK(&s)) SDL_UnlockSurface(&s);
}

SDL_Surface* Overlay::text(const host::OverlayLine& line)
{
    if (line.text.empty()) return nullptr;
    // Colour packed as 0xRRGGBB for the cache key; the font's fields are in the key too, so the
    // same text at another size gets its own surface.
    const std::uint32_t rgb =
        (std::uint32_t{line.colour.r} << 16) | (std::uint32_t{line.colour.g} << 8) | line.colour.b;
    const auto key = std::make_tuple(line.text, line.font.family, line.font.points, line.font.bold, rgb);
    // A render that returned null is cached as null as well, so it is not retried until forget().
    if (auto it = texts_.find(key); it != texts_.end()) return it->second.get();
    TTF_Font* f = fonts_.font(line.font);
    SurfacePtr s(
        TTF_RenderUTF8_Blended(f, line.text.c_str(), SDL_Color{line.colour.r, line.colour.g, line.colour.b, 255}));
    SDL_Surface* raw = s.get();
    texts_.emplace(key, std::move(s));
    // The surface stays owned by the cache.
    return raw;
}

host::IRect Overlay::text_box(const host::OverlayLine& line, int width)
{
    SDL_Surface* s = text(line);
    // A line with no surface gets a 0x0 box at its anchor.
    const int w = s ? s->w : 0, h = s ? s->h : 0;
    switch (line.align) {
    case host::OverlayLine::Align::Left: return {line.margin, line.top, w, h};
    case host::OverlayLine::Align::Right: return {width - line.margin - w, line.top, w, h};
    case host::OverlayLine::Align::Centre: break;
    }
    // Centred: width 800 and text 101 wide give x = 349.
    return {(width - w) / 2, line.top, w, h};
}

// A 100x20 text at (50,10) gets the box (44,8,112,24).
host::IRect backing_box(const host::IRect& text)
{
    constexpr int pad_x = 6, pad_y = 2;
    return {text.x - pad_x, text.y - pad_y, text.w + 2 * pad_x, text.h + 2 * pad_y};
}

void Overlay::paint(SDL_Surface& target, const host::IRect& clip, const host::OverlayPicture& picture)
{
    const host::IRect area = host::intersect(clip, {0, 0, target.w, target.h});
    if (area.empty()) return;
    if (picture.dim) dim(target, area);
    for (const host::OverlayBand& b : picture.bands) {
        const host::IRect strip =
            b.width > 0 ? host::IRect{b.left, b.top, b.width, b.height} : host::IRect{0, b.top, target.w, b.height};
        blend(target, host::intersect(strip, area), b.colour, std::clamp(b.alpha, 0, 255));
    }
    for (const host::OverlayLine& line : picture.lines) {
        // text_box renders through the cache, so the next call hits it.
        const host::IRect box = text_box(line, target.w);
        SDL_Surface* s = text(line);
        if (!s) continue;
        // The box is blended before the text's own emptiness check: its padding can reach into
        // `area` while the text does not.
        if (line.box_alpha > 0)
            blend(target, host::intersect(backing_box(box), area), line.box, std::clamp(line.box_alpha, 0, 255));
        if (host::intersect(box, area).empty()) continue;
        // The blit is held to the dirty rectangle, then the old clip is put back.
        const SDL_Rect old = target.clip_rect;
        const SDL_Rect cr{area.x, area.y, area.w, area.h};
        SDL_SetClipRect(&target, &cr);
        SDL_Rect at{box.x, box.y, 0, 0};
        SDL_BlitSurface(s, nullptr, &target, &at);
        SDL_SetClipRect(&target, &old);
    }
}

}  // namespace tk::sdl
