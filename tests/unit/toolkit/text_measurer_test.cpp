// Text measured from a font's metrics table: the layout rules on a small table made for them,
// what cannot be measured, and the game's own table.
#include "toolkit/model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

namespace {

using Size = tk::TextMeasurer::Size;

// A font made up for the rules: advances in 1/64 px, ink boxes in px (left, top, width, rows);
// ascent 32 px, line height 40 px.
constexpr tk::GlyphMetrics small_glyphs[] = {
    {U' ', 640, 0, 0, 4, 0},       // 10 px, ink only from the synthesised bold
    {U'A', 1280, 0, 30, 22, 30},   // 20 px, ink 2 px past its advance
    {U'^', 640, 1, 34, 8, 6},      // 10 px, ink 2 px above the line's top
    {U'j', 608, -3, 28, 9, 44},    // 9.5 px, ink from 3 px left of the pen, 8 px below the line
    {U'~', 672, 0, 20, 10, 4},     // 10.5 px
    {U'開', 2304, 1, 31, 34, 33},  // 36 px
};
constexpr tk::FontMetrics small{"Made Up", 20, true, 32, 40, small_glyphs, "made up for the test"};
const tk::FontMetrics* const small_fonts[] = {&small};
const tk::FontSpec small_spec{"Made Up", 20, true};

TEST(TextMeasurer, SumsAdvancesAndInkAsTheGameDrawsText)
{
    const tk::TextMeasurer m(small_fonts);
    struct Case {
        const char* text;
        Size size;
        const char* why;
    };
    const Case cases[] = {
        {"", {0, 40}, "nothing: no width, a line high"},
        {" ", {10, 40}, "the pen's end reaches past the ink"},
        {"A", {22, 40}, "ink reaches past the pen's end"},
        {"AA", {42, 40}, "the second A at 20, its ink to 42"},
        {"A ", {30, 40}, "the blank's advance after the A"},
        {"j", {12, 48}, "ink left of the pen widens the box to the left; ink below the line deepens it"},
        {"Aj", {29, 48}, "the j at 20, its ink from 17 to 26; the pen ends at 29.5, floored"},
        {"^", {10, 42}, "ink above the line's top heightens the box"},
        {"~~", {21, 40}, "pens at 0 and 10.5: the second glyph's ink starts at 10, the pen ends at 21"},
        {"~~~~", {42, 40}, "pens at 0, 10.5, 21, 31.5: the last ink from 31 to 41, the pen ends at 42"},
        {"開A", {58, 40}, "a character of more than one byte; the A at 36, its ink to 58"},
        {"j^j", {32, 50}, "leftmost ink, pen end, topmost and lowest ink together"},
    };
    for (const Case& c : cases) EXPECT_EQ(m.measure(small_spec, c.text), c.size) << c.text << ": " << c.why;
}

TEST(TextMeasurer, RefusesWhatItCannotMeasureSayingWhat)
{
    const tk::TextMeasurer m(small_fonts);
    struct Case {
        tk::FontSpec font;
        std::string text;
        const char* says;
    };
    const Case cases[] = {
        {small_spec, "AB", "U+0042 is not in its metrics table (made from made up for the test)"},
        {small_spec, "A\xE9", "not UTF-8 at byte 1"},         // Latin-1, not UTF-8
        {small_spec, "A\xE9\x96", "not UTF-8 at byte 1"},     // a character cut short
        {small_spec, "\xC1\x81", "not UTF-8 at byte 0"},      // an overlong 'A'
        {small_spec, "\xED\xA0\x80", "not UTF-8 at byte 0"},  // a surrogate
        {small_spec, std::string("A\0", 2),
         "\"A\\x00\" in \"Made Up\" 20 pt bold: U+0000 is not"},  // a NUL is a character like any
        {{"Made Up", 21, true}, "A", "no metrics table for the font \"Made Up\" 21 pt bold"},
        {{"Made Up", 20, false}, "A", "no metrics table for the font \"Made Up\" 20 pt:"},
        {{"Other", 20, true}, "", "no metrics table for the font \"Other\" 20 pt bold"},
    };
    for (const Case& c : cases) {
        try {
            m.measure(c.font, c.text);
            ADD_FAILURE() << "measured \"" << c.text << "\"";
        } catch (const tk::TextMeasureError& e) {
            EXPECT_NE(std::string(e.what()).find(c.says), std::string::npos) << e.what();
        }
    }
}

// A label measures its text when its size is asked for; one that cannot be measured keeps
// failing rather than settling on a size.
TEST(TextMeasurer, ALabelWhoseTextCannotBeMeasuredFailsEveryTime)
{
    tk::Application app;
    const tk::TextMeasurer m(small_fonts);
    app.set_text_measurer(&m);
    tk::Form form{app, {"field", "Form1", 320, 200, true, {0, 192, 192}, ""}};
    auto& label = form.add<tk::Label>("score", tk::RectF{16, 16, 15, 55}, small_spec, tk::Rgb{});
    label.set_caption("AA");
    EXPECT_EQ(label.width(), 42);
    label.set_caption("AB");
    EXPECT_THROW(label.width(), tk::TextMeasureError);
    EXPECT_THROW(label.height(), tk::TextMeasureError);
    label.set_caption("A");
    EXPECT_EQ(label.width(), 22);
}

const tk::FontSpec hud_font{"ＭＳ Ｐゴシック", 36, true};

// Every host sizes labels by the game's table unless told otherwise.
TEST(GameFonts, LabelsAreSizedByTheGamesTableInEveryHost)
{
    tk::Application app;
    ASSERT_EQ(app.text_measurer(), &tk::game_text_measurer());
    tk::Form form{app, {"play field", "Form1", 1280, 768, true, {0, 192, 192}, ""}};
    auto& label = form.add<tk::Label>("score", tk::RectF{16, 16, 15, 55}, hud_font, tk::Rgb{0, 0, 255});
    label.set_caption("SCORE: 120");
    const Size s = tk::game_text_measurer().measure(hud_font, "SCORE: 120");
    EXPECT_EQ(label.width(), s.width);
    EXPECT_EQ(label.height(), s.height);
    EXPECT_EQ(label.left(), 16);
}

TEST(GameFonts, TheHudTableIsSortedAndCoversPrintableAscii)
{
    const tk::FontMetrics* table = tk::game_text_measurer().table(hud_font);
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->glyphs.size(), 0x7Fu - 0x20u);
    for (std::size_t i = 0; i < table->glyphs.size(); ++i)
        EXPECT_EQ(table->glyphs[i].code, static_cast<char32_t>(0x20 + i));  // sorted, no gaps
    EXPECT_EQ(table->line_height, 48);                                      // 36 points at 96 dpi
    EXPECT_EQ(tk::game_text_measurer().measure(hud_font, "").height, 48);
    // The game's fonts are the HUD's alone: the Start button's caption is never measured.
    EXPECT_EQ(tk::game_text_measurer().table({"ＭＳ Ｐゴシック", 18, false}), nullptr);
}

TEST(GameFonts, ALongerNumberMakesTheLabelWiderToTheRight)
{
    const tk::TextMeasurer& m = tk::game_text_measurer();
    int last = 0;
    for (const char* text : {"SCORE: 1", "SCORE: 12", "SCORE: 123", "SCORE: 1234", "SCORE: 12345"}) {
        const int w = m.measure(hud_font, text).width;
        EXPECT_GT(w, last) << text;
        last = w;
    }
}

}  // namespace
