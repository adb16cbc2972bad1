// Measuring a line of text the way the desktop game draws it, from a table of the font's metrics
// alone: no font file, no font library, the same answer in every host (the desktop game, the
// headless driver, a browser). A label takes the size this gives, so which control a press over
// the score lands on depends on it.
//
// A table holds, for one font at one size and weight, the line height, the ascent and, for
// each character it covers, the pen advance and the box its ink fills (the synthesised bold's
// extra width included). tools/font_metrics.cpp makes it from the font file with the same
// libraries the game draws with, and checks it against them; the table's header says how to
// make it again.
#pragma once

#include "toolkit/appearance.h"

#include <cstdint>
#include <span>
#include <stdexcept>
#include <string_view>

namespace tk {

// One character of a font at one size: where the pen goes next, and the box of its ink.
struct GlyphMetrics {
    char32_t code;
    std::int32_t advance;  // in 1/64 px, as the shaper positions it
    std::int16_t left;     // ink box: from the pen position, px
    std::int16_t top;      // from the baseline up, px
    std::int16_t width;    // px
    std::int16_t rows;     // px
};

// A font at one size and weight: everything a line of its text is measured with.
struct FontMetrics {
    std::string_view family;  // as the design names it
    int points;
    bool bold;
    int ascent;                            // px, from the top of the line to the baseline
    int line_height;                       // px: the height of a line with nothing taller than the font's own box
    std::span<const GlyphMetrics> glyphs;  // sorted by code
    std::string_view source;               // the font file and version the table was made from
};

// A text that cannot be measured: a font the tables lack, a character its table lacks, or
// bytes that are not UTF-8. The message names the font and the character.
class TextMeasureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Measures one line of text in a font from its table.
class TextMeasurer {
public:
    struct Size {
        int width;
        int height;
        bool operator==(const Size&) const = default;
    };

    // The game's fonts (see game_fonts()).
    TextMeasurer();
    // The fonts of these tables only; they must outlive the measurer.
    explicit TextMeasurer(std::span<const FontMetrics* const> fonts);
    virtual ~TextMeasurer() = default;

    // The width and height of `text` (UTF-8, one line) in `font`: the box that the drawn text
    // fills, from the leftmost ink or pen position to the rightmost, and from the top of the
    // line to its lowest ink. An empty text is 0 wide and a line high.
    // Throws TextMeasureError for a font without a table, a character its table lacks, or bytes
    // that are not UTF-8: never a silent 0. The game's own texts cannot meet it (the HUD's font
    // table holds all of printable ASCII); a new text with other characters needs them in the
    // table first (tools/font_metrics.cpp). Virtual only so that a test can watch the calls.
    virtual Size measure(const FontSpec& font, std::string_view text) const;

    // The table for a font, or null.
    const FontMetrics* table(const FontSpec& font) const;

private:
    std::span<const FontMetrics* const> fonts_;
};

// The tables of the fonts the game measures: the HUD's gothic at 36 points, bold.
std::span<const FontMetrics* const> game_fonts();

// The game's measurer, shared: tables never change.
const TextMeasurer& game_text_measurer();

}  // namespace tk
