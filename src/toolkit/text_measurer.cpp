#include "toolkit/text_measurer.h"

#include <algorithm>
#include <cstdio>
#include <string>

namespace tk {

// The generated table of the HUD's font (gothic_36_bold_metrics.cpp).
extern const FontMetrics gothic_36_bold_metrics;

namespace {

// Floor of a 1/64 px position, in whole pixels (also for negative positions).
constexpr std::int64_t floor_px(std::int64_t x64) { return (x64 & ~std::int64_t{63}) / 64; }

std::string font_name(const FontSpec& f)
{
    return "\"" + f.family + "\" " + std::to_string(f.points) + " pt" + (f.bold ? " bold" : "");
}

// The text as a message shows it: printable ASCII as it is, every other byte as \xNN.
std::string shown(std::string_view text)
{
    std::string out = "\"";
    for (const char ch : text) {
        const auto b = static_cast<unsigned char>(ch);
        if (b >= 0x20 && b < 0x7F && b != '\\' && b != '"') {
            out += ch;
        } else {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02X", static_cast<unsigned>(b));
            out += buf;
        }
    }
    return out + "\"";
}

std::string code_name(char32_t c)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "U+%04X", static_cast<unsigned>(c));
    return buf;
}

// The next code point of `s` from `at`, moving `at` past it; false for bytes that are not
// well-formed UTF-8 (overlong forms, surrogates and values past U+10FFFF included).
bool next_code_point(std::string_view s, std::size_t& at, char32_t& out)
{
    const auto byte = [&](std::size_t i) { return static_cast<unsigned char>(s[i]); };
    const unsigned char b0 = byte(at);
    int extra = 0;
    char32_t c = 0;
    char32_t least = 0;
    if (b0 < 0x80) {
        out = b0;
        ++at;
        return true;
    } else if ((b0 & 0xE0) == 0xC0) {
        extra = 1, c = b0 & 0x1F, least = 0x80;
    } else if ((b0 & 0xF0) == 0xE0) {
        extra = 2, c = b0 & 0x0F, least = 0x800;
    } else if ((b0 & 0xF8) == 0xF0) {
        extra = 3, c = b0 & 0x07, least = 0x10000;
    } else {
        return false;
    }
    if (s.size() - at <= static_cast<std::size_t>(extra)) return false;
    for (int i = 1; i <= extra; ++i) {
        const unsigned char b = byte(at + static_cast<std::size_t>(i));
        if ((b & 0xC0) != 0x80) return false;
        c = (c << 6) | (b & 0x3F);
    }
    if (c < least || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    out = c;
    at += static_cast<std::size_t>(extra) + 1;
    return true;
}

}  // namespace

std::span<const FontMetrics* const> game_fonts()
{
    static const FontMetrics* const fonts[] = {&gothic_36_bold_metrics};
    return fonts;
}

const TextMeasurer& game_text_measurer()
{
    static const TextMeasurer measurer;
    return measurer;
}

TextMeasurer::TextMeasurer() : fonts_(game_fonts()) {}

TextMeasurer::TextMeasurer(std::span<const FontMetrics* const> fonts) : fonts_(fonts) {}

const FontMetrics* TextMeasurer::table(const FontSpec& font) const
{
    for (const FontMetrics* m : fonts_)
        if (m->family == font.family && m->points == font.points && m->bold == font.bold) return m;
    return nullptr;
}

// The line is laid out as the desktop game's text drawing lays it out: each character's pen
// position is the sum of the advances before it (in 1/64 px); its ink starts at the whole pixel
// below that position plus its left bearing. The box runs from the leftmost ink (or the line's
// start) to the rightmost ink (or the pen's last position), and from the top of the line (or
// any ink above it) to the line's height (or any ink below it).
TextMeasurer::Size TextMeasurer::measure(const FontSpec& font, std::string_view text) const
{
    const FontMetrics* m = table(font);
    if (!m)
        throw TextMeasureError("no metrics table for the font " + font_name(font) + ": no text can be measured in it");

    std::int64_t x = 0;
    std::int64_t min_x = 0, max_x = 0, min_y = 0, max_y = m->line_height;
    for (std::size_t at = 0; at < text.size();) {
        char32_t c = 0;
        if (!next_code_point(text, at, c))
            throw TextMeasureError("cannot measure " + shown(text) + " in " + font_name(font) +
                                   ": it is not UTF-8 at byte " + std::to_string(at));
        const auto g = std::lower_bound(m->glyphs.begin(), m->glyphs.end(), c,
                                        [](const GlyphMetrics& a, char32_t b) { return a.code < b; });
        if (g == m->glyphs.end() || g->code != c)
            throw TextMeasureError("cannot measure " + shown(text) + " in " + font_name(font) + ": " + code_name(c) +
                                   " is not in its metrics table (made from " + std::string(m->source) + ")");
        const std::int64_t ink_left = floor_px(x) + g->left;
        const std::int64_t ink_top = m->ascent - g->top;
        min_x = std::min(min_x, ink_left);
        max_x = std::max(max_x, ink_left + g->width);
        min_y = std::min(min_y, ink_top);
        max_y = std::max(max_y, ink_top + g->rows);
        x += g->advance;
    }
    max_x = std::max(max_x, floor_px(x));
    return {static_cast<int>(max_x - min_x), static_cast<int>(max_y - min_y)};
}

}  // namespace tk
