// Draws a window's controls into its logical back buffer, one dirty rectangle at a time:
// the window's background, then every visible control that meets the rectangle in
// painting order (a picture box's children after the box, clipped to it).
//
// Pictures are converted once into the back buffer's pixel format, colour-keyed (RLE)
// for their see-through colour, and stretched sprites are pre-scaled once to the size
// they show at. Label and button texts are rendered once per text.
#pragma once

#include "toolkit/host/geometry.h"
#include "toolkit/model.h"
#include "toolkit/sdl/fonts.h"
#include "toolkit/sdl/handles.h"

#include <map>
#include <memory>
#include <string>
#include <tuple>

namespace tk::sdl {

class Compositor {
public:
    explicit Compositor(FontLibrary& fonts) : fonts_(fonts) {}

    // Draws the part `r` (client pixels) of `form` into `target`, a surface of the form's
    // client size.
    void paint(const Form& form, SDL_Surface& target, const host::IRect& r);

    // Forgets the texts cached for the controls of a window (not its pictures).
    void forget_texts() { texts_.clear(); }
    // Forgets every picture and text it holds (the game they belong to is over).
    void forget_all()
    {
        texts_.clear();
        sprites_.clear();
    }

    // The picture as drawn at w × h; null for an empty picture. Exposed for tests.
    SDL_Surface* sprite(const Picture& p, int w, int h, const SDL_PixelFormat& format);

private:
    void paint_list(const std::vector<std::unique_ptr<Control>>& list, SDL_Surface& target, const host::IRect& clip);
    void paint_control(const Control& c, SDL_Surface& target, const host::IRect& clip);
    void paint_button(const CommandButton& b, SDL_Surface& target, const host::IRect& box);
    SDL_Surface* text(const Control& owner, const FontSpec& font, const std::string& caption, Rgb colour);

    FontLibrary& fonts_;

    struct SpriteEntry {
        std::shared_ptr<const Bitmap> keep;  // holds the pixels so the key stays unique
        SurfacePtr surface;
    };
    std::map<std::tuple<const Bitmap*, int, int, Uint32>, SpriteEntry> sprites_;

    struct TextEntry {
        std::string caption;
        Rgb colour;
        SurfacePtr surface;
    };
    std::map<const Control*, TextEntry> texts_;
};

}  // namespace tk::sdl
