// How a control is placed and how it looks: its rectangle, its colours, its font. Text in a
// font is measured by toolkit/text_measurer.h.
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

}  // namespace tk
