// The hall of fame as the player sees it: the table over the game-over window, laid out between
// the scores and the way on with nothing covering anything else, this game's row marked; and
// what `tarvik --scores` prints. Drawn with the game's own fonts on SDL's dummy driver, on the
// game-over window's own picture.
#include "app/fame_view.h"
#include "app/game_shell.h"
#include "toolkit/picture.h"
#include "toolkit/sdl/overlay.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using tk::host::IRect;
using tk::host::OverlayPicture;

constexpr int kWidth = 1031, kHeight = 726;  // the game-over window
constexpr int kScoresBottom = 374;           // the scores' band ends here
constexpr int kWayOnTop = 660;               // "Enter: play again" starts here
constexpr std::int64_t kThen = 1797170571;   // 2026-12-13T14:02:51Z

// Sets the dummy video driver and starts SDL_ttf if it is not already running.
struct Fonts {
    Fonts()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        if (TTF_WasInit() == 0) TTF_Init();
    }
    tk::sdl::FontLibrary fonts;
};

// A function-local static, built at the first call and shared by every test in this file.
Fonts& fonts()
{
    static Fonts f;
    return f;
}

// A table of `n` games with the widest texts a game can have.
svc::FameTable widest(std::size_t n)
{
    svc::FameTable t;
    // Each entry gets the largest int32 score and a distinct recording name, so score texts and
    // file names are as wide as they can be.
    for (std::size_t i = 0; i < n; ++i)
        t.entries.push_back({2147483647, kThen, "fame-x" + std::to_string(i) + ".script"});
    return t;
}

// Builds the plain game-over overlay, then lets add_fame append the table's lines and bands. The
// tests tell the added items apart by comparing against the plain overlay's counts.
OverlayPicture game_over_with(const app::FameView& view, std::int32_t score = 2147483647)
{
    OverlayPicture over = app::game_over_overlay(score, 2147483647);
    app::add_fame(over, view);
    return over;
}

bool overlap(const IRect& a, const IRect& b) { return !tk::host::intersect(a, b).empty(); }

struct LayoutCase {
    const char* name;
    std::size_t games;                  // in the table before this game
    std::optional<std::size_t> marked;  // where this game went
    bool new_best;
};

// When a row is marked, the table is built with one more entry than games, holding this game's row
// as it will be entered. The case names place ranks 1 to 5 in the left column and 6 to 10 in the
// right.
const LayoutCase kLayouts[] = {
    {"first_game_new_best", 0, 1, true},
    {"top_of_a_full_table", 9, 1, true},
    {"fifth_last_of_the_left_column", 9, 5, false},
    {"sixth_first_of_the_right_column", 9, 6, false},
    {"tenth", 9, 10, false},
    {"no_place", 10, std::nullopt, false},
};

TEST(FameOverlay, EveryTextLiesBetweenTheScoresAndTheWayOnAndNothingCoversAnother)
{
    tk::sdl::Overlay painter(fonts().fonts);
    for (const LayoutCase& c : kLayouts) {
        SCOPED_TRACE(c.name);
        app::FameView view;
        svc::FameTable t = widest(c.games + (c.marked ? 1 : 0));
        // The zone function returns 0, so the times are shown without any offset.
        view.rows = app::fame_rows(t, [](std::int64_t) { return 0; });
        view.marked = c.marked;
        view.new_best = c.new_best;
        const OverlayPicture over = game_over_with(view);
        const OverlayPicture plain = app::game_over_overlay(2147483647, 2147483647);

        std::vector<IRect> boxes;
        // Measures each line as it would be painted in a window kWidth wide.
        for (const auto& line : over.lines) boxes.push_back(painter.text_box(line, kWidth));
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const std::string& text = over.lines[i].text;
            // Keeps an 8-pixel margin on both sides.
            EXPECT_GE(boxes[i].x, 8) << text;
            EXPECT_LE(boxes[i].right(), kWidth - 8) << text;
            EXPECT_GT(boxes[i].w, 0) << text;
            // The check starts one line before the first added line, so the plain overlay's last
            // line is included unless it begins with "Enter:". Every other line checked must sit
            // between the scores' band and the way on.
            if (i >= plain.lines.size() - 1 && text.rfind("Enter:", 0) != 0) {
                EXPECT_GE(boxes[i].y, kScoresBottom) << text;
                EXPECT_LE(boxes[i].bottom(), kWayOnTop) << text;
            }
            // Compares each line with every earlier line.
            for (std::size_t j = 0; j < i; ++j)
                EXPECT_FALSE(overlap(boxes[i], boxes[j])) << "'" << text << "' covers '" << over.lines[j].text << "'";
        }
        // The new bands lie between the scores and the way on too.
        for (std::size_t b = plain.bands.size(); b < over.bands.size(); ++b) {
            EXPECT_GE(over.bands[b].top, kScoresBottom);
            EXPECT_LE(over.bands[b].top + over.bands[b].height, kWayOnTop);
        }

        int new_best = 0;
        for (const auto& line : over.lines) new_best += line.text == "NEW BEST!";
        EXPECT_EQ(new_best, c.new_best ? 1 : 0);

        // This game's row, and only it, on a band of its own the width of its column.
        std::vector<IRect> marks;
        // Only bands with non-zero width count as the mark. Exactly one is expected when a row is
        // marked and none otherwise.
        for (const auto& b : over.bands)
            if (b.width > 0) marks.push_back({b.left, b.top, b.width, b.height});
        ASSERT_EQ(marks.size(), c.marked ? 1u : 0u);
        if (!c.marked) continue;
        const std::string rank = std::to_string(*c.marked) + ".";
        int inside = 0;
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            // Every text the mark touches must lie wholly inside it. Exactly three must, and the
            // one ending in '.' must be the rank, such as "5." for row 5.
            if (!overlap(boxes[i], marks[0])) continue;
            EXPECT_EQ(tk::host::intersect(boxes[i], marks[0]).area(), boxes[i].area())
                << "'" << over.lines[i].text << "' is cut by the mark";
            ++inside;
            if (over.lines[i].text.back() == '.') {
                EXPECT_EQ(over.lines[i].text, rank);
            }
        }
        EXPECT_EQ(inside, 3) << "the marked row: its rank, its score and its date";
    }
}

// The table drawn on the game-over window's own picture: the art's big letters stay as they
// are, and the marked row shows light. TARVIK_FAME_SHOT=FILE.bmp keeps the picture to look at.
TEST(FameOverlay, DrawnOnTheGameOverPictureItLeavesTheBigLettersAlone)
{
    const tk::Bitmap art = tk::decode_picture_file(std::filesystem::path(TARVIK_PICTURES_DIR) / "gameover.gif");
    tk::sdl::SurfacePtr s(SDL_CreateRGBSurfaceWithFormat(0, kWidth, kHeight, 32, SDL_PIXELFORMAT_RGB888));
    ASSERT_TRUE(s);
    // Copies the decoded art into the surface row by row, dropping alpha by keeping the low 24
    // bits. pitch / 4 is the surface's row length in pixels.
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x)
            static_cast<std::uint32_t*>(s->pixels)[y * s->pitch / 4 + x] =
                art.argb[static_cast<std::size_t>(y * art.width + x)] & 0xFFFFFFu;
    const std::vector<std::uint32_t> before(static_cast<std::uint32_t*>(s->pixels),
                                            static_cast<std::uint32_t*>(s->pixels) + kHeight * s->pitch / 4);

    // Seven entries a day apart: scores 9000, 7900, 6800, 5700, 4600, 3500 and 2400, with entry 4
    // having no recording. A score of 6000 falls between 6800 and 5700, which gives rank 4.
    svc::FameTable t = widest(0);
    for (int i = 0; i < 7; ++i)
        t.entries.push_back(
            {9000 - 1100 * i, kThen - 86400 * i, i == 4 ? "" : "fame-" + std::to_string(i) + ".script"});
    app::FameView view = app::fame_view_with(t, 6000, kThen, true, [](std::int64_t) { return 3600; });
    ASSERT_EQ(view.marked, 4u);
    tk::sdl::Overlay painter(fonts().fonts);
    painter.paint(*s, {0, 0, kWidth, kHeight}, game_over_with(view, 6000));
    if (const char* shot = std::getenv("TARVIK_FAME_SHOT")) SDL_SaveBMP(s.get(), shot);

    const auto* px = static_cast<const std::uint32_t*>(s->pixels);
    // Every pixel in the top 232 rows must be unchanged from the copy taken before painting.
    for (int y = 0; y < 232; ++y)
        for (int x = 0; x < kWidth; ++x)
            ASSERT_EQ(px[y * s->pitch / 4 + x], before[static_cast<std::size_t>(y * s->pitch / 4 + x)])
                << "the big letters are covered at " << x << "," << y;
    int light = 0;  // the fourth row, the left column's
    for (int y = 560; y < 590; ++y)
        for (int x = 40; x < 480; ++x) light += (px[y * s->pitch / 4 + x] & 0xFF) > 200;
    EXPECT_GT(light, 5000);
}

TEST(FameText, TheScoresListingIsOneLinePerGameOrOneSayingThereIsNone)
{
    EXPECT_EQ(app::fame_listing({}), "The hall of fame is empty: no game has ended yet.\n");
    svc::FameTable t;
    for (int i = 0; i < 10; ++i)
        t.entries.push_back(
            {i == 0 ? 123456 : 900 - i, kThen + 60 * i, i == 2 ? "" : "fame-a" + std::to_string(i) + ".script"});
    // Scores 123456, then 899 down to 891, one minute apart. Entry 2 has no recording. The zone
    // function shifts each time back by five hours, as the expected text shows.
    const std::string listing = app::fame_listing(app::fame_rows(t, [](std::int64_t) { return -5 * 3600; }));
    EXPECT_EQ(listing,
              " 1.  123456  2026-12-13 09:02\n"
              " 2.     899  2026-12-13 09:03\n"
              " 3.     898  2026-12-13 09:04  (no recording)\n"
              " 4.     897  2026-12-13 09:05\n"
              " 5.     896  2026-12-13 09:06\n"
              " 6.     895  2026-12-13 09:07\n"
              " 7.     894  2026-12-13 09:08\n"
              " 8.     893  2026-12-13 09:09\n"
              " 9.     892  2026-12-13 09:10\n"
              "10.     891  2026-12-13 09:11\n");
}

// Each case lists the scores already in the table and the new score, then gives the expected rank
// and row count. A score equal to existing ones goes below them: 300 after 500 and 300 takes rank
// 3. In a full table, 100 equals the last entry and gets no place, while 150 takes rank 10, and 10
// rows remain either way.
TEST(FameText, TheGameOverViewPlacesThisGameAsItWillBeEntered)
{
    struct Case {
        std::vector<std::int32_t> before;
        std::int32_t score;
        std::optional<std::size_t> marked;
        std::size_t rows;
    } cases[] = {
        {{}, 10, 1, 1},
        {{500, 300}, 300, 3, 3},
        {{500, 300}, 400, 2, 3},
        {{1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}, 100, std::nullopt, 10},
        {{1000, 900, 800, 700, 600, 500, 400, 300, 200, 100}, 150, 10, 10},
    };
    for (const Case& c : cases) {
        svc::FameTable t;
        for (std::int32_t s : c.before) t.entries.push_back({s, kThen, ""});
        // With no zone function the time is shown unshifted. The extra second falls within the
        // same minute as kThen.
        const app::FameView v = app::fame_view_with(t, c.score, kThen + 1, true, nullptr);
        EXPECT_EQ(v.marked, c.marked) << c.score;
        ASSERT_EQ(v.rows.size(), c.rows) << c.score;
        if (c.marked) {
            EXPECT_EQ(v.rows[*c.marked - 1].score, c.score);
            EXPECT_EQ(v.rows[*c.marked - 1].ended, "2026-12-13 14:02");
        }
        EXPECT_TRUE(v.new_best);
    }
}

}  // namespace
