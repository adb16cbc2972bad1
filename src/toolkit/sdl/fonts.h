// Fonts for labels and buttons: the design's family names are found through fontconfig
// (with our own stand-in for the Japanese gothic face the windows are designed with),
// opened with SDL_ttf at 96 dpi, and shared by everything that draws text. A label's size
// does not come from here but from the font's metrics table (toolkit/text_measurer.h), the
// same in every host; tools/font_metrics.cpp makes that table from this very font.
#pragma once

#include "toolkit/model.h"
#include "toolkit/sdl/handles.h"

#include <map>
#include <stdexcept>
#include <string>
#include <tuple>

namespace tk::sdl {

// No usable font: the message says which family and character were looked for.
class FontError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// A font file as fontconfig found it.
struct FontFile {
    std::string path;
    int index = 0;
    std::string family;  // the family actually found
};

// Finds a font file for `family` that can draw every character in `must_draw` (UTF-8).
// "ＭＳ Ｐゴシック" and "MS PGothic" are tied to IPAPGothic, the Japanese proportional
// gothic Debian ships. Throws FontError naming the family and the characters.
FontFile find_font(const std::string& family, const std::string& must_draw);

// Open fonts by family, size and weight. Needs TTF_Init.
class FontLibrary {
public:
    // Every family is resolved on first use; it must draw `must_draw`.
    explicit FontLibrary(std::string must_draw = "開始") : must_draw_(std::move(must_draw)) {}

    // The font for a spec: 96 dpi, bold synthesised when the face has no bold.
    // Throws FontError when the family has no usable file or it cannot be opened.
    TTF_Font* font(const FontSpec& spec);

private:
    std::string must_draw_;
    std::map<std::string, FontFile> files_;
    std::map<std::tuple<std::string, int, bool>, FontPtr> fonts_;
};

}  // namespace tk::sdl
