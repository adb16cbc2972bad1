// The HUD's texts drawn with the real font, as the desktop game draws them, fill exactly the box
// the metrics table gives: the label a press over the HUD finds is where the text is seen.
//
// Which texts: a HUD text is a caption ("SCORE:", "PLANE:", "Hi-SCORE:") followed by the number
// text of a score, a plane count or a best score (play::number_text: a blank or a minus sign,
// then 1 to 10 digits for 32-bit values). The table measures any text as a sum over its
// characters, and that sum is SDL_ttf's own for every such text when
//   (a) each character's advance and ink box are SDL_ttf's: every caption character, the blank,
//       the minus and every digit appear below;
//   (b) no neighbour moves a character (kerning, contextual forms): every pair that can stand
//       side by side in a HUD text appears below: within the captions, a caption's colon before
//       a blank or a minus, a blank or a minus before every digit, every digit before every digit
//       (the numbers -99 to 99 after each caption);
//   (c) nothing longer than a pair changes the shaping: tools/font_metrics proves that no
//       substitution of the font takes any of these characters and that it has no positioning
//       tables, and stops otherwise;
//   (d) a character's ink lands the same at every pen position: the advances are whole pixels
//       (checked below), and every digit is drawn at every place a number can put it anyway
//       (runs of one digit, 1 to 10 long, with either sign, and the 32-bit extremes).
// So these texts stand for all of them.
#include "play/game.h"
#include "toolkit/sdl/fonts.h"
#include "toolkit/text_measurer.h"

#include <SDL.h>
#include <SDL_ttf.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <limits>
#include <set>
#include <string>
#include <vector>

namespace {

const tk::FontSpec hud_font{"ＭＳ Ｐゴシック", 36, true};  // screens/windows.cpp
const char* const captions[] = {"SCORE:", "PLANE:", "Hi-SCORE:"};

std::vector<std::string> hud_texts()
{
    std::vector<std::int64_t> numbers;
    for (std::int64_t n = -99; n <= 99; ++n) numbers.push_back(n);
    for (int digit = 0; digit <= 9; ++digit) {
        std::int64_t run = 0;
        for (int length = 1; length <= 10; ++length) {
            run = run * 10 + digit;
            numbers.push_back(run);
            numbers.push_back(-run);
        }
    }
    for (const std::int64_t n : {std::int64_t{std::numeric_limits<std::int32_t>::min()},
                                 std::int64_t{std::numeric_limits<std::int32_t>::max()}, std::int64_t{1234567890}})
        numbers.push_back(n);
    std::set<std::string> texts;  // in order, each once
    for (const char* caption : captions)
        for (const std::int64_t n : numbers) texts.insert(caption + play::number_text(n));
    return {texts.begin(), texts.end()};
}

class HudText : public ::testing::Test {
protected:
    static void SetUpTestSuite() { ASSERT_EQ(TTF_Init(), 0) << TTF_GetError(); }
    static void TearDownTestSuite() { TTF_Quit(); }
};

TEST_F(HudText, DrawnTextFillsTheBoxTheTableGives)
{
    tk::sdl::FontLibrary fonts;
    TTF_Font* font = fonts.font(hud_font);  // the font the game draws the HUD with
    const tk::TextMeasurer& table = tk::game_text_measurer();
    const std::string found = TTF_FontFaceFamilyName(font) ? TTF_FontFaceFamilyName(font) : "?";
    const std::string made_from(table.table(hud_font)->source);

    const std::vector<std::string> texts = hud_texts();
    int differ = 0;
    for (const std::string& text : texts) {
        const tk::sdl::SurfacePtr drawn(TTF_RenderUTF8_Blended(font, text.c_str(), SDL_Color{0, 0, 255, 255}));
        ASSERT_TRUE(drawn) << text << ": " << TTF_GetError();
        const tk::TextMeasurer::Size measured = table.measure(hud_font, text);
        if (drawn->w != measured.width || drawn->h != measured.height) {
            if (++differ <= 10)
                ADD_FAILURE() << "\"" << text << "\" is drawn " << drawn->w << " x " << drawn->h << " with " << found
                              << ", the table (made from " << made_from << ") gives " << measured.width << " x "
                              << measured.height;
        }
    }
    EXPECT_EQ(differ, 0) << "of " << texts.size() << " texts";
    EXPECT_GT(texts.size(), 3u * 199u);
}

// What (d) above rests on: the pen moves by whole pixels through every HUD character.
TEST(HudTable, AdvancesOfTheHudCharactersAreWholePixels)
{
    const tk::FontMetrics* table = tk::game_text_measurer().table(hud_font);
    ASSERT_NE(table, nullptr);
    for (const tk::GlyphMetrics& g : table->glyphs)
        EXPECT_EQ(g.advance % 64, 0) << "U+" << std::hex << static_cast<unsigned>(g.code);
}

}  // namespace
