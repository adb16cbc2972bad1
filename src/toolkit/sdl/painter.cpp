/*
 * Draws a form window through a back surface at the form's design size: draw composes the dirty
 * field rectangles into it, then scales either the whole picture or only those rectangles onto the
 * window surface. The viewport is computed again whenever the window surface's size differs from
 * the output size it was made for. Stats count window updates, composed rectangles and pixels.
 */
#include "toolkit/sdl/painter.h"

namespace tk::sdl {

void Painter::refresh_viewport(FormWindow& w)
{
    SDL_Surface* surf = SDL_GetWindowSurface(w.window.get());
    if (!surf) return;
    const FormDesign& d = w.form->design();
    w.scaler.set(host::fit_viewport(d.client_width, d.client_height, surf->w, surf->h));
}

void Painter::present_all(FormWindow& w)
{
    SDL_Surface* surf = SDL_GetWindowSurface(w.window.get());
    if (!surf || !w.back) return;
    const host::Viewport& v = w.scaler.viewport();
    // The window was resized since the viewport was made.
    if (v.out_w != surf->w || v.out_h != surf->h) {
        refresh_viewport(w);
    }
    const host::Viewport& vp = w.scaler.viewport();
    if (vp.letterboxed()) {
        // The border takes the window's colour, dimmed as the field is while paused.
        const Rgb c = w.form->design().back;
        // Dimmed halves each channel: a back of (200,100,50) gives a border of (100,50,25).
        const int d = w.dimmed ? 2 : 1;
        SDL_FillRect(surf, nullptr,
                     SDL_MapRGB(surf->format, static_cast<Uint8>(c.r / d), static_cast<Uint8>(c.g / d),
                                static_cast<Uint8>(c.b / d)));
    }
    w.scaler.draw(*w.back, *surf, vp.dest);
    SDL_UpdateWindowSurface(w.window.get());
    // `drawn` lets draw send partial updates only after one whole picture.
    w.drawn = true;
    ++stats_.frames;
}

void Painter::draw(FormWindow& w, bool all, const std::vector<RectF>& damage, const host::OverlayPicture& over,
                   const host::ReplayPointer& pointer)
{
    SDL_Surface* surf = SDL_GetWindowSurface(w.window.get());
    if (!surf) return;
    const FormDesign& d = w.form->design();
    // A new or reformatted back surface holds nothing yet, so everything is composed. With no
    // blend mode, blits from it copy pixels instead of alpha-blending.
    if (!w.back || w.back->format->format != surf->format->format) {
        w.back.reset(SDL_CreateRGBSurfaceWithFormat(0, d.client_width, d.client_height, 32, surf->format->format));
        if (!w.back) return;
        SDL_SetSurfaceBlendMode(w.back.get(), SDL_BLENDMODE_NONE);
        all = true;
    }
    const host::Viewport& v = w.scaler.viewport();
    const bool resized = v.out_w != surf->w || v.out_h != surf->h;
    if (resized) refresh_viewport(w);

    // The border's colour follows `dimmed`, so a change needs the whole window again.
    if (w.dimmed != over.dim) {
        w.dimmed = over.dim;
        all = true;  // the border too
    }
    const host::IRect field{0, 0, d.client_width, d.client_height};
    std::vector<host::IRect> rects;
    if (all) {
        rects.push_back(field);
    } else {
        // Float damage is widened to whole pixels and clipped to the field.
        for (const RectF& r : damage)
            host::add_dirty(rects, host::intersect(host::covering(r.left, r.top, r.width, r.height), field));
    }
    for (const host::IRect& r : rects) {
        compositor_.paint(*w.form, *w.back, r);
        // Order matters: the pointer over the controls, the overlay over both.
        if (pointer.form() == w.form) paint_pointer(*w.back, r, pointer);
        if (!over.empty()) overlay_.paint(*w.back, r, over);
        ++stats_.rects;
        stats_.pixels += static_cast<std::uint64_t>(r.area());
    }

    if (all || resized || !w.drawn) {
        present_all(w);
        return;
    }
    std::vector<SDL_Rect> out;
    for (const host::IRect& r : rects) {
        // Each logical rectangle is mapped to window pixels and scaled alone.
        const host::IRect o = host::to_output(w.scaler.viewport(), r);
        if (o.empty()) continue;
        w.scaler.draw(*w.back, *surf, o);
        out.push_back({o.x, o.y, o.w, o.h});
    }
    if (!out.empty()) {
        // A frame is counted only when some rectangle reached the screen.
        SDL_UpdateWindowSurfaceRects(w.window.get(), out.data(), static_cast<int>(out.size()));
        ++stats_.frames;
    }
}

void paint_pointer(SDL_Surface& target, const host::IRect& clip, const host::ReplayPointer& pointer)
{
    const Uint32 white = SDL_MapRGB(target.format, 255, 255, 255);
    const Uint32 black = SDL_MapRGB(target.format, 0, 0, 0);
    // The pointer is drawn as one-pixel-high runs, each clipped to `clip`.
    for (const host::ReplayPointer::Span& s : host::ReplayPointer::spans()) {
        const host::IRect r = host::intersect({pointer.x() + s.from, pointer.y() + s.row, s.to - s.from, 1}, clip);
        if (r.empty()) continue;
        SDL_Rect sr{r.x, r.y, r.w, r.h};
        SDL_FillRect(&target, &sr, s.white ? white : black);
    }
}

}  // namespace tk::sdl
