// The metrics of the HUD's font, "ＭＳ Ｐゴシック" 36 pt bold at 96 dpi, as the desktop game draws it:
// SDL_ttf on IPAPGothic Regular (ipagp.ttf, revision 3.030, checksum adjustment 0x6476EF52),
// bold synthesised. Made by tools/font_metrics.cpp (SDL_ttf 2.20.1, HarfBuzz 6.0.0, FreeType 2.12.1).
// Do not edit: make it again, with the font of the fonts-ipafont-gothic package installed, by
//   cmake --build build --target font_metrics
//   build/tools/font_metrics --output src/toolkit/gothic_36_bold_metrics.cpp
// The test tools.font_metrics_table fails when this is not the table the installed font gives.
// clang-format off
#include "toolkit/text_measurer.h"

namespace tk {

namespace {

// Per character: the pen advance in 1/64 px; the ink box's left edge from the pen, its
// top above the baseline, its width (4 px of synthesised bold included) and height, in px.
constexpr GlyphMetrics glyphs[] = {
    {U' ', 832, 0, 0, 4, 0},
    {U'!', 896, 4, 35, 10, 35},
    {U'"', 1024, 2, 36, 16, 13},
    {U'#', 1920, 2, 36, 31, 37},
    {U'$', 1920, 3, 38, 28, 41},
    {U'%', 2624, 2, 37, 41, 39},
    {U'&', 2112, 2, 35, 36, 35},
    {U'\'', 576, 2, 36, 9, 13},
    {U'(', 1024, 3, 37, 16, 46},
    {U')', 1024, 1, 37, 16, 46},
    {U'*', 1152, 1, 34, 19, 14},
    {U'+', 1920, 2, 28, 30, 26},
    {U',', 832, 1, 5, 12, 14},
    {U'-', 1088, 2, 17, 17, 4},
    {U'.', 832, 3, 5, 10, 5},
    {U'/', 1536, 2, 36, 23, 43},
    {U'0', 1920, 2, 35, 30, 35},
    {U'1', 1920, 5, 35, 18, 35},
    {U'2', 1920, 3, 35, 29, 35},
    {U'3', 1920, 2, 35, 29, 35},
    {U'4', 1920, 1, 35, 32, 35},
    {U'5', 1920, 3, 35, 29, 35},
    {U'6', 1920, 3, 35, 29, 35},
    {U'7', 1920, 3, 35, 28, 35},
    {U'8', 1920, 2, 36, 30, 36},
    {U'9', 1920, 2, 35, 29, 35},
    {U':', 960, 5, 24, 10, 24},
    {U';', 960, 2, 24, 13, 32},
    {U'<', 1920, 2, 27, 30, 24},
    {U'=', 1920, 2, 21, 30, 11},
    {U'>', 1920, 2, 27, 31, 24},
    {U'?', 1664, 1, 35, 27, 35},
    {U'@', 2752, 3, 35, 41, 35},
    {U'A', 1984, -1, 35, 36, 35},
    {U'B', 2048, 4, 35, 29, 35},
    {U'C', 2240, 2, 35, 35, 35},
    {U'D', 2304, 4, 35, 34, 35},
    {U'E', 1856, 4, 35, 27, 35},
    {U'F', 1728, 4, 35, 27, 35},
    {U'G', 2304, 2, 35, 36, 35},
    {U'H', 2304, 4, 35, 32, 35},
    {U'I', 896, 4, 35, 10, 35},
    {U'J', 1152, -1, 35, 19, 35},
    {U'K', 1984, 4, 35, 32, 35},
    {U'L', 1600, 4, 35, 26, 35},
    {U'M', 2752, 4, 35, 39, 35},
    {U'N', 2304, 4, 35, 32, 35},
    {U'O', 2432, 2, 35, 38, 35},
    {U'P', 1920, 4, 35, 28, 35},
    {U'Q', 2432, 2, 35, 38, 38},
    {U'R', 1984, 4, 35, 31, 35},
    {U'S', 1792, 2, 35, 28, 35},
    {U'T', 1856, -1, 35, 34, 35},
    {U'U', 2304, 4, 35, 32, 35},
    {U'V', 1984, -1, 35, 36, 35},
    {U'W', 2880, 0, 35, 49, 35},
    {U'X', 2112, 1, 35, 35, 35},
    {U'Y', 1920, -1, 35, 35, 35},
    {U'Z', 1984, 1, 35, 33, 35},
    {U'[', 896, 4, 36, 13, 43},
    {U'\\', 1920, 0, 35, 34, 35},
    {U']', 896, 1, 36, 13, 43},
    {U'^', 1536, 1, 31, 26, 16},
    {U'_', 1536, 0, -3, 28, 3},
    {U'`', 1536, 6, 35, 13, 7},
    {U'a', 1664, 2, 24, 26, 24},
    {U'b', 1920, 4, 36, 28, 36},
    {U'c', 1664, 2, 24, 27, 24},
    {U'd', 1920, 2, 36, 28, 36},
    {U'e', 1728, 2, 25, 27, 25},
    {U'f', 960, 0, 36, 23, 36},
    {U'g', 1728, 2, 26, 27, 35},
    {U'h', 1856, 4, 36, 26, 36},
    {U'i', 832, 4, 34, 9, 34},
    {U'j', 832, -2, 34, 15, 44},
    {U'k', 1600, 4, 36, 25, 36},
    {U'l', 832, 4, 36, 9, 36},
    {U'm', 2688, 4, 24, 38, 24},
    {U'n', 1856, 4, 24, 25, 24},
    {U'o', 1856, 2, 24, 29, 24},
    {U'p', 1920, 4, 24, 28, 33},
    {U'q', 1920, 2, 25, 28, 34},
    {U'r', 1152, 4, 25, 18, 25},
    {U's', 1408, 1, 24, 23, 24},
    {U't', 1088, 1, 32, 19, 32},
    {U'u', 1856, 3, 24, 26, 24},
    {U'v', 1472, 0, 24, 28, 24},
    {U'w', 2304, 0, 24, 40, 24},
    {U'x', 1472, 0, 24, 27, 24},
    {U'y', 1536, 0, 24, 28, 34},
    {U'z', 1472, 1, 24, 24, 24},
    {U'{', 1024, 2, 36, 17, 43},
    {U'|', 640, 3, 36, 8, 43},
    {U'}', 1024, 1, 36, 16, 43},
    {U'~', 1536, 4, 35, 21, 6},
};

}  // namespace

extern const FontMetrics gothic_36_bold_metrics;
constexpr FontMetrics gothic_36_bold_metrics{
    "ＭＳ Ｐゴシック", 36, true,
    43,  // ascent, px
    48,  // line height, px
    glyphs,
    "IPAPGothic Regular (ipagp.ttf, revision 3.030, checksum adjustment 0x6476EF52)",
};

}  // namespace tk
