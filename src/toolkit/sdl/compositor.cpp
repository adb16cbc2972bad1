/*
 * Draws a form into a surface, one rectangle at a time, and keeps the SDL surfaces it makes so
 * they are built only once. paint() sets the surface's clip rectangle, fills the form's background
 * and walks the controls in list order, so later controls draw over earlier ones. Images and
 * picture boxes take their pixels from sprite(), which stretches and colour-keys a bitmap once for
 * each size and pixel format. Labels and buttons take theirs from text(), which keeps one rendered
 * caption for each control. Surfaces returned by both stay owned by the caches until
 * forget_texts() or forget_all() clears them.
 */
#include "toolkit/sdl/compositor.h"

#include <algorithm>
#include <array>

namespace tk::sdl {

namespace {

SDL_Rect to_sdl(const host::IRect& r) { return {r.x, r.y, r.w, r.h}; }

// The control's client bounds, as the whole-pixel rectangle that host::covering gives for them.
host::IRect bounds_of(const Control& c)
{
    const RectF b = c.client_bounds();
    return host::covering(b.left, b.top, b.width, b.height);
}

void fill(SDL_Surface& s, const host::IRect& r, Rgb c)
{
    const SDL_Rect sr = to_sdl(r);
    SDL_FillRect(&s, &sr, SDL_MapRGB(s.format, c.r, c.g, c.b));
}

// A colour for the see-through pixels that no visible pixel of the picture has.
std::optional<std::uint32_t> free_key(const Bitmap& bm)
{
    // Candidates are tried in order. Only the low 24 bits are compared, and only against pixels
    // whose alpha byte is non-zero.
    static constexpr std::array<std::uint32_t, 6> candidates{0xFF00FF, 0x00FF01, 0x010203,
                                                             0xFE01FD, 0x7F017E, 0x01FE02};
    for (std::uint32_t k : candidates) {
        const bool used = std::any_of(bm.argb.begin(), bm.argb.end(),
                                      [k](std::uint32_t p) { return (p >> 24) != 0 && (p & 0xFFFFFFu) == k; });
        if (!used) return k;
    }
    // A picture using all of them: look for any free colour.
    std::vector<bool> used(1u << 24, false);
    // Marks every colour a visible pixel uses in a 2^24-entry table, then returns the lowest
    // unmarked one. Nullopt is only possible with at least 16,777,216 visible pixels.
    for (std::uint32_t p : bm.argb)
        if ((p >> 24) != 0) used[p & 0xFFFFFFu] = true;
    for (std::uint32_t k = 0; k < (1u << 24); ++k)
        if (!used[k]) return k;
    return std::nullopt;
}

}  // namespace

SDL_Surface* Compositor::sprite(const Picture& p, int w, int h, const SDL_PixelFormat& format)
{
    // Returns null for a missing or empty bitmap or a non-positive size, without caching anything.
    if (!p.bitmap || p.bitmap->width <= 0 || p.bitmap->height <= 0 || w <= 0 || h <= 0) return nullptr;
    // The bitmap's address is part of the key. SpriteEntry keeps the bitmap alive, so no other
    // bitmap can take that address while the entry exists.
    const auto key = std::make_tuple(p.bitmap.get(), w, h, format.format);
    if (auto it = sprites_.find(key); it != sprites_.end()) return it->second.surface.get();

    const Bitmap& bm = *p.bitmap;
    // A picture is see-through when any pixel has alpha 0. Pixels with any other alpha are drawn
    // fully opaque below.
    const bool see_through =
        std::any_of(bm.argb.begin(), bm.argb.end(), [](std::uint32_t px) { return (px >> 24) == 0; });
    const std::uint32_t key_rgb = see_through ? free_key(bm).value_or(0xFF00FF) : 0;

    // Nearest-neighbour stretch to the shown size, see-through pixels painted in the key.
    SurfacePtr argb(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_ARGB8888));
    if (!argb) return nullptr;
    for (int y = 0; y < h; ++y) {
        // Nearest-neighbour source row. For a 10-pixel-high bitmap shown 20 high, y = 5 gives 5 *
        // 10 / 20 = 2. The long long keeps y * height from overflowing int.
        const int sy = static_cast<int>(static_cast<long long>(y) * bm.height / h);
        auto* row = reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(argb->pixels) +
                                                     static_cast<std::ptrdiff_t>(y) * argb->pitch);
        const std::uint32_t* src = bm.argb.data() + static_cast<std::ptrdiff_t>(sy) * bm.width;
        for (int x = 0; x < w; ++x) {
            const std::uint32_t px = src[static_cast<long long>(x) * bm.width / w];
            // Forcing alpha to FF leaves the colour key as the only transparency once the surface
            // is converted.
            row[x] = (px >> 24) == 0 ? (0xFF000000u | key_rgb) : (0xFF000000u | px);
        }
    }
    SurfacePtr conv(SDL_ConvertSurfaceFormat(argb.get(), format.format, 0));
    if (!conv) return nullptr;
    // With no blending, a blit copies pixels, and the colour key alone drops the see-through ones.
    // RLE encoding speeds up blits of the keyed surface.
    SDL_SetSurfaceBlendMode(conv.get(), SDL_BLENDMODE_NONE);
    if (see_through) {
        SDL_SetColorKey(conv.get(), SDL_TRUE,
                        SDL_MapRGB(conv->format, static_cast<Uint8>(key_rgb >> 16), static_cast<Uint8>(key_rgb >> 8),
                                   static_cast<Uint8>(key_rgb)));
        SDL_SetSurfaceRLE(conv.get(), 1);
    }
    // Taken before the move into the map, which owns the surface from here on.
    SDL_Surface* raw = conv.get();
    sprites_.emplace(key, SpriteEntry{p.bitmap, std::move(conv)});
    return raw;
}

SDL_Surface* Compositor::text(const Control& owner, const FontSpec& font, const std::string& caption, Rgb colour)
{
    // An empty caption draws nothing and leaves the cache alone.
    if (caption.empty()) return nullptr;
    auto it = texts_.find(&owner);
    // One entry per control. It is reused only while both caption and colour match, and is
    // otherwise re-rendered and replaced.
    if (it != texts_.end() && it->second.caption == caption && it->second.colour == colour)
        return it->second.surface.get();
    TTF_Font* f = fonts_.font(font);
    SurfacePtr s(TTF_RenderUTF8_Blended(f, caption.c_str(), SDL_Color{colour.r, colour.g, colour.b, 255}));
    SDL_Surface* raw = s.get();
    texts_[&owner] = TextEntry{caption, colour, std::move(s)};
    return raw;
}

void Compositor::paint(const Form& form, SDL_Surface& target, const host::IRect& r)
{
    // Limits the rectangle to the surface. The clip rectangle then keeps every fill and blit
    // inside it until it is reset to the whole surface at the end.
    const host::IRect clip = host::intersect(r, {0, 0, target.w, target.h});
    if (clip.empty()) return;
    const SDL_Rect sr = to_sdl(clip);
    SDL_SetClipRect(&target, &sr);
    fill(target, clip, form.design().back);
    paint_list(form.controls(), target, clip);
    SDL_SetClipRect(&target, nullptr);
}

void Compositor::paint_list(const std::vector<std::unique_ptr<Control>>& list, SDL_Surface& target,
                            const host::IRect& clip)
{
    for (const auto& c : list)
        if (c->visible()) paint_control(*c, target, clip);
}

void Compositor::paint_control(const Control& c, SDL_Surface& target, const host::IRect& clip)
{
    const host::IRect box = bounds_of(c);
    const host::IRect here = host::intersect(box, clip);
    // Controls that do not meet the clip are skipped entirely.
    if (here.empty()) return;
    // Only x and y matter to SDL_BlitSurface's destination rectangle, so blits start at the box's
    // top-left corner.
    SDL_Rect at{box.x, box.y, 0, 0};

    switch (c.kind()) {
    case Control::Kind::Image: {
        const auto& img = static_cast<const Image&>(c);
        const Picture& p = img.picture();
        // A stretched sprite shows at its own size, a natural-size one at the picture's.
        const int w = img.sizing() == Image::Sizing::Stretch ? box.w : p.width;
        const int h = img.sizing() == Image::Sizing::Stretch ? box.h : p.height;
        if (SDL_Surface* s = sprite(p, w, h, *target.format)) SDL_BlitSurface(s, nullptr, &target, &at);
        break;
    }
    case Control::Kind::Label: {
        const auto& label = static_cast<const Label&>(c);
        if (SDL_Surface* s = text(c, label.font(), label.caption(), label.colour()))
            SDL_BlitSurface(s, nullptr, &target, &at);
        break;
    }
    case Control::Kind::PictureBox: {
        const auto& pb = static_cast<const PictureBox&>(c);
        // Narrows the clip to the box's visible part, so its fill, picture and children stay
        // inside both the box and the outer clip. The outer clip is restored after the children.
        const SDL_Rect inner = to_sdl(here);
        SDL_SetClipRect(&target, &inner);
        fill(target, here, pb.back_colour());
        const Picture& p = pb.picture();
        if (SDL_Surface* s = sprite(p, p.width, p.height, *target.format)) SDL_BlitSurface(s, nullptr, &target, &at);
        paint_list(c.children(), target, here);
        const SDL_Rect outer = to_sdl(clip);
        SDL_SetClipRect(&target, &outer);
        break;
    }
    // The button gets its whole box. The clip rectangle already set trims what falls outside.
    case Control::Kind::CommandButton: paint_button(static_cast<const CommandButton&>(c), target, box); break;
    }
}

void Compositor::paint_button(const CommandButton& b, SDL_Surface& target, const host::IRect& box)
{
    // A classic raised button: light face, a white and grey bevel; sunken while pressed.
    static constexpr Rgb face{212, 208, 200}, light{255, 255, 255}, shadow{128, 128, 128}, dark{64, 64, 64};
    const bool down = b.pressed();
    fill(target, box, face);
    // The two one-pixel bevels need at least 4 × 4 pixels; smaller buttons are a flat face.
    if (box.w >= 4 && box.h >= 4) {
        const host::IRect outer = box;
        const host::IRect inner{box.x + 1, box.y + 1, box.w - 2, box.h - 2};
        // Top and left edges are drawn first in `tl`, then bottom and right in `br`, so the
        // bottom-left and top-right corner pixels take `br`.
        auto frame = [&](const host::IRect& r, Rgb tl, Rgb br) {
            fill(target, {r.x, r.y, r.w, 1}, tl);
            fill(target, {r.x, r.y, 1, r.h}, tl);
            fill(target, {r.x, r.bottom() - 1, r.w, 1}, br);
            fill(target, {r.right() - 1, r.y, 1, r.h}, br);
        };
        if (down) {
            frame(outer, dark, light);
            frame(inner, shadow, face);
        } else {
            frame(outer, light, dark);
            frame(inner, face, shadow);
        }
    }
    if (SDL_Surface* s = text(b, b.font(), b.caption(), {0, 0, 0})) {
        // Centred and shifted 1 pixel right and down while pressed. A 75-wide box with 41-wide
        // text starts at box.x + 17, or box.x + 18 when pressed.
        SDL_Rect at{box.x + (box.w - s->w) / 2 + (down ? 1 : 0), box.y + (box.h - s->h) / 2 + (down ? 1 : 0), 0, 0};
        const SDL_Rect old = target.clip_rect;
        // Inset 2 pixels from each side and kept within the current clip, so the caption never
        // draws over the bevel. It is skipped when nothing is left.
        const host::IRect face_area =
            host::intersect({box.x + 2, box.y + 2, box.w - 4, box.h - 4}, {old.x, old.y, old.w, old.h});
        const SDL_Rect fa = to_sdl(face_area);
        if (!face_area.empty()) {
            SDL_SetClipRect(&target, &fa);
            SDL_BlitSurface(s, nullptr, &target, &at);
            SDL_SetClipRect(&target, &old);
        }
    }
}

}  // namespace tk::sdl
