// Games entering the hall of fame in the data folder: the game-over window shows the table with
// the game's place marked (and "NEW BEST!" when it set the stored best), and the game enters the
// table with its recording once its run is over. On SDL's dummy video driver, with the wall clock
// in the test's hands.
#include "app/windowed_game.h"
#include "services/fame_file.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

struct Quiet : app::MediaCommands, app::SoundOutput {
    int send(std::string_view, char* reply, std::size_t length) override
    {
        if (reply && length > 0) reply[0] = '\0';
        return 0;
    }
    void pause_output(bool) override {}
    void set_muted(bool) override {}
    void stop_sounds() override {}
};

app::AssetDirs dirs() { return app::asset_dirs(std::filesystem::path(TARVIK_PICTURES_DIR).parent_path()); }

bool has_line(const tk::host::OverlayPicture& over, std::string_view text)
{
    for (const auto& l : over.lines)
        if (l.text == text) return true;
    return false;
}

// The rank of the row on the mark's band, 0 for none.
int marked_rank(const tk::host::OverlayPicture& over)
{
    for (const auto& b : over.bands) {
        if (b.width == 0) continue;
        for (const auto& l : over.lines)
            if (l.align == tk::host::OverlayLine::Align::Right && l.text.back() == '.' && l.top > b.top &&
                l.top < b.top + b.height)
                return std::stoi(l.text);
    }
    return 0;
}

class FameGame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    FameGame()
        : stored(data.path()), backend(fonts, dirs().icons), settings(std::nullopt), desktop{backend,  sound,  sound,
                                                                                             settings, stored, dirs()}
    {
        backend.set_wall_clock([this] { return wall; });
    }

    // A game recorded in the data folder as the last run's, left alone from Start to its game over.
    std::unique_ptr<app::WindowedGame> game_to_its_end()
    {
        auto g = std::make_unique<app::WindowedGame>(desktop, app::later_game_sinks(2, data.path(), std::nullopt, {}),
                                                     data.path());
        g->game.start();
        g->recorder.start();
        backend.pump();
        wall += 700;
        backend.pump();
        g->app.mouse_down(g->game.screens.title.form, 516, 668, tk::LeftButton);
        g->app.mouse_up(g->game.screens.title.form, 516, 668, tk::LeftButton);
        for (int step = 0; step < 20'000 && !g->game.screens.game_over.form.visible(); ++step) {
            wall += 200;
            backend.pump();
        }
        return g;
    }

    svc_test::TempDir data;
    app::BestScoreFile stored;
    tk::sdl::SdlSession session;
    tk::sdl::FontLibrary fonts;
    tk::sdl::SdlBackend backend;
    Quiet sound;
    app::PlayerSettings settings;
    app::Desktop desktop;
    std::uint64_t wall = 9'000'000;
};

TEST_F(FameGame, EachGameShowsItsPlaceAndEntersWithItsRecording)
{
    std::vector<std::int32_t> scores;
    for (int n = 1; n <= 2; ++n) {
        SCOPED_TRACE("game " + std::to_string(n));
        auto g = game_to_its_end();
        tk::Form& over = g->game.screens.game_over.form;
        ASSERT_TRUE(over.visible()) << "no game over";
        scores.push_back(g->game.game.vars.score);
        const tk::host::OverlayPicture shown = g->shell.overlay(over, false);
        EXPECT_TRUE(has_line(shown, "HALL OF FAME"));
        // Left alone, both games score the same: the second goes below the first, and sets no
        // new best (it did not score more than the best it read).
        EXPECT_EQ(has_line(shown, "NEW BEST!"), n == 1);
        EXPECT_EQ(marked_rank(shown), n);
        EXPECT_TRUE(svc::read_fame(data.path())->entries.size() == static_cast<std::size_t>(n - 1))
            << "the game entered before its run ended";

        g->app.close(over);
        g->recorder.finish();
        const auto table = svc::read_fame(data.path());
        ASSERT_TRUE(table.ok()) << table.error();
        ASSERT_EQ(table->entries.size(), static_cast<std::size_t>(n));
        const svc::FameEntry& mine = table->entries[static_cast<std::size_t>(n - 1)];
        EXPECT_EQ(mine.score, scores.back());
        ASSERT_FALSE(mine.recording.empty());
        EXPECT_EQ(svc_test::read_file(data / mine.recording), svc_test::read_file(data / "last-run.script"));
    }
    EXPECT_EQ(scores[0], scores[1]);
    EXPECT_GT(scores[0], 0);
    const auto table = svc::read_fame(data.path());
    EXPECT_NE(table->entries[0].recording, table->entries[1].recording);
}

// The play field closed during play ends the run: its score is kept as the best score is, and it
// enters the table; a run that never pressed Start does not.
TEST_F(FameGame, ARunClosedDuringPlayEntersAndOneClosedAtItsTitleDoesNot)
{
    {
        app::WindowedGame g(desktop, app::later_game_sinks(2, data.path(), std::nullopt, {}), data.path());
        g.game.start();
        g.recorder.start();
        backend.pump();
        g.app.close(g.game.screens.title.form);
        g.recorder.finish();
    }
    EXPECT_FALSE(std::filesystem::exists(data / "halloffame.txt"));

    app::WindowedGame g(desktop, app::later_game_sinks(2, data.path(), std::nullopt, {}), data.path());
    g.game.start();
    g.recorder.start();
    backend.pump();
    g.app.mouse_down(g.game.screens.title.form, 516, 668, tk::LeftButton);
    g.app.mouse_up(g.game.screens.title.form, 516, 668, tk::LeftButton);
    for (int i = 0; i < 20; ++i) {
        wall += 80;
        backend.pump();
    }
    g.app.close(g.game.screens.play_field.form);
    g.recorder.finish();
    const auto table = svc::read_fame(data.path());
    ASSERT_TRUE(table.ok()) << table.error();
    ASSERT_EQ(table->entries.size(), 1u);
    EXPECT_EQ(table->entries[0].score, g.game.game.vars.score);
    EXPECT_GT(table->entries[0].score, 0);
}

}  // namespace
