// How a control is placed and how it looks: its rectangle, its colours, its font, and the
// measuring of a line of text in a font.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tk {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb&) const = default;
};

struct RectF {
    float left = 0, top = 0, width = 0, height = 0;
    bool contains(float x, float y) const { return left <= x && x < left + width && top <= y && y < top + height; }
};

struct FontSpec {
    std::string family;  // as the design names it; the font layer finds a stand-in
    int points = 9;
    bool bold = false;
};

// Measures one line of text; the SDL back end uses the real font, tests a fake.
class TextMeasurer {
public:
    virtual ~TextMeasurer() = default;
    struct Size {
        int width;
        int height;
    };
    virtual Size measure(const FontSpec& font, std::string_view text) = 0;
};

}  // namespace tk
