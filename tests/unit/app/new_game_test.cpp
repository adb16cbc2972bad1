// Playing again: each game of a run is built afresh in the same process, on the same back end
// (its windows and its game clock) and the same sound device, and starts exactly as the first
// did; its recording is its own, and plays again to its end line as the first game's does. On
// SDL's dummy video driver, with the wall clock in the test's hands.
#include "app/dump.h"
#include "app/replay.h"
#include "app/windowed_game.h"
#include "test_files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// The sound device as the games see it: every command they send, and how often it was silenced.
struct Sound : app::MediaCommands, app::SoundOutput {
    std::vector<std::string> sent;
    int send(std::string_view command, char* reply, std::size_t length) override
    {
        sent.emplace_back(command);
        if (reply && length > 0) reply[0] = '\0';
        return 0;
    }
    void pause_output(bool) override {}
    void set_muted(bool) override {}
    void stop_sounds() override {}
};

struct StoredBest : play::BestScore {
    std::int32_t value = 0;
    std::int32_t load() override { return value; }
    void save(std::int32_t best) override { value = std::max(value, best); }
};

app::AssetDirs dirs() { return app::asset_dirs(std::filesystem::path(TARVIK_PICTURES_DIR).parent_path()); }

// The state of a game as the driver's dump prints it, up to its sounds.
std::string state(app::WindowedGame& g)
{
    std::string s;
    app::OutputBuffer out(s);
    app::write_dump(out, g.app.now(), g.game, app::CommandLog{}, g.best.writes, g.app.ended());
    out.flush();
    return s.substr(0, s.find(",\"sounds\":"));
}

class NewGame : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
    NewGame()
        : backend(fonts, dirs().icons), settings(std::nullopt), desktop{backend, sound, sound, settings, stored, dirs()}
    {
        stored.value = 1000;
        backend.set_wall_clock([this] { return wall; });
    }

    // A game whose recording comes back to `recording` when it is finished.
    std::unique_ptr<app::WindowedGame> game(std::string& recording)
    {
        std::vector<std::unique_ptr<app::RecordingSink>> sinks;
        sinks.push_back(std::make_unique<app::TextSink>("game", [&recording](std::string&& text) {
            recording = std::move(text);
            return true;
        }));
        return std::make_unique<app::WindowedGame>(desktop, std::move(sinks), std::nullopt);
    }
    // The title put up, then `after` ms on, Start pressed as a click; the state right after.
    std::string start_after(app::WindowedGame& g, std::uint64_t after)
    {
        g.game.start();
        g.recorder.start();
        backend.pump();
        wall += after;
        backend.pump();
        screens::TitleWindow& title = g.game.screens.title;
        g.app.mouse_down(title.form, 516, 668, tk::LeftButton);
        g.app.mouse_up(title.form, 516, 668, tk::LeftButton);
        backend.pump();
        return state(g);
    }
    // Some play: steering right, a bomb, and on for `ms` of game time, then the play field closed.
    void play_and_close(app::WindowedGame& g, std::uint64_t ms)
    {
        tk::Form& field = g.game.screens.play_field.form;
        g.app.mouse_down(field, 10, 700, tk::RightButton);
        g.app.mouse_up(field, 10, 700, tk::RightButton);
        for (std::uint64_t t = 0; t < ms; t += 40) {
            wall += 40;
            backend.pump();
            if (t == 400) {
                g.app.mouse_down(field, 620, 600, tk::LeftButton);
                g.app.mouse_up(field, 620, 600, tk::LeftButton);
            }
        }
        g.app.close(field);
    }

    tk::sdl::SdlSession session;
    tk::sdl::FontLibrary fonts;
    tk::sdl::SdlBackend backend;
    Sound sound;
    StoredBest stored;
    app::PlayerSettings settings;
    app::Desktop desktop;
    std::uint64_t wall = 7'000'000;
};

TEST_F(NewGame, TheSecondGameStartsAsTheFirstOnTheSameWindowsAndSoundDevice)
{
    std::string first_recording, second_recording;
    std::string first_at_start, second_at_start;
    SDL_Window* title_window = nullptr;
    std::size_t first_sounds = 0;
    {
        auto first = game(first_recording);
        first_at_start = start_after(*first, 1234);
        title_window = backend.window_of(first->game.screens.title.form);
        first_sounds = sound.sent.size();
        play_and_close(*first, 3000);
        ASSERT_TRUE(first->app.ended());
        first->recorder.finish();
    }
    ASSERT_EQ(stored.value, 1000) << "the first game kept no higher best: the second reads the same";
    wall += 5'000;  // the player looks at the end a while
    auto second = game(second_recording);
    EXPECT_EQ(second->app.now(), 0) << "the new game's clock starts at 0";
    const std::vector<std::string> first_sent(sound.sent.begin(), sound.sent.begin() + static_cast<long>(first_sounds));
    sound.sent.clear();
    second_at_start = start_after(*second, 1234);
    EXPECT_EQ(second_at_start, first_at_start) << "the second game at Start is not the first";
    EXPECT_NE(first_at_start.find("\"Timer2\":{\"Enabled\":true,\"Interval\":1500}"), std::string::npos);
    EXPECT_EQ(backend.window_of(second->game.screens.title.form), title_window) << "the title's window is not reused";
    EXPECT_EQ(sound.sent, first_sent) << "the second game's sounds up to Start are not the first's";
    EXPECT_FALSE(first_sent.empty());

    // The second game's recording is its own, and plays again to its end line.
    play_and_close(*second, 2000);
    second->recorder.finish();
    auto rec = app::Recording::from_text(second_recording);
    ASSERT_TRUE(rec) << rec.error();
    ASSERT_TRUE(rec->end);
    EXPECT_NE(first_recording, second_recording);
    ASSERT_TRUE(rec->peek());
    EXPECT_EQ(rec->peek()->t, 1234) << "the second game's times count from its own start";

    app::RecordedBestScore replay_best(rec->best_at_load);
    tk::Application app;
    Sound quiet;
    app::NotedBestScore noted(replay_best);
    app::Assembly again(
        app,
        [] {
            app::AssetDirs d = dirs();
            d.decode = tk::check_gif_file;
            return d;
        }(),
        quiet, noted);
    again.start();
    for (; rec->peek(); rec->pop()) {
        app.advance_to(rec->peek()->t);
        app::give_input(app, again.screens, *rec->peek());
    }
    std::string replayed;
    app::OutputBuffer out(replayed);
    app::write_dump(out, app.now(), again, app::CommandLog{}, noted.writes, app.ended());
    out.flush();
    const std::string end_line = second_recording.substr(second_recording.rfind("# end ") + 6);
    EXPECT_EQ(replayed.substr(0, replayed.find(",\"sounds\":")), end_line.substr(0, end_line.find(",\"sounds\":")));
}

TEST_F(NewGame, AGameThatEndsAtItsTitleRecordsNothing)
{
    bool kept = false;
    std::vector<std::unique_ptr<app::RecordingSink>> sinks;
    sinks.push_back(std::make_unique<app::TextSink>("game", [&kept](std::string&&) { return kept = true; }));
    app::WindowedGame g(desktop, std::move(sinks), std::nullopt);
    g.game.start();
    g.recorder.start();
    wall += 500;
    backend.pump();
    g.app.mouse_move(g.game.screens.title.form, 10, 10, 0);
    g.app.close(g.game.screens.title.form);
    EXPECT_TRUE(g.app.ended());
    EXPECT_TRUE(g.recorder.finish().empty());
    EXPECT_FALSE(kept) << "a run that never pressed Start put a recording in place";
}

// ---------------------------------------------------------------- where later games are recorded

TEST(LaterGames, EachIsRecordedInItsNumberedFileAndOneThatCannotBeMadeCostsALineNotTheGame)
{
    EXPECT_EQ(app::numbered_record_file("run.script", 1), "run.script");
    EXPECT_EQ(app::numbered_record_file("run.script", 2), "run.script.2");
    EXPECT_EQ(app::numbered_record_file("/a/b.c", 12), "/a/b.c.12");

    svc_test::TempDir dir;
    std::filesystem::create_directory(dir / "data");
    std::filesystem::create_directory(dir / "mine.script.3");           // a folder where the third game goes
    std::filesystem::create_symlink(dir / "x", dir / "mine.script.4");  // a link where the fourth goes
    const std::string mine = (dir / "mine.script").string();
    const std::vector<svc::OwnFile> own{{dir / "mine.script.5", "the best-score file"}};
    struct Case {
        int game;
        std::string record;
        std::vector<std::string> sinks;
        const char* said;  // in the one line on stderr; nullptr for none
    } cases[] = {
        {2, mine, {(dir / "data" / "last-run.script").string(), mine + ".2"}, nullptr},
        {3, mine, {(dir / "data" / "last-run.script").string()}, "mine.script.3"},
        {4, mine, {(dir / "data" / "last-run.script").string()}, "mine.script.4"},
        {5, mine, {(dir / "data" / "last-run.script").string()}, "the best-score file"},
        {2, (dir / "gone" / "mine.script").string(), {(dir / "data" / "last-run.script").string()}, "gone"},
    };
    for (const Case& c : cases) {
        testing::internal::CaptureStderr();
        {
            const auto sinks = app::later_game_sinks(c.game, dir / "data", c.record, own);
            std::vector<std::string> names;
            for (const auto& s : sinks) names.push_back(s->name());
            EXPECT_EQ(names, c.sinks) << c.game << " " << c.record;
        }
        const std::string said = testing::internal::GetCapturedStderr();
        if (c.said) {
            EXPECT_NE(said.find(c.said), std::string::npos) << said;
            EXPECT_NE(said.find("this game goes on unrecorded there"), std::string::npos) << said;
            EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        } else {
            EXPECT_EQ(said, "");
        }
    }
    // Sinks dropped unwritten (a game that ended at its title) leave nothing behind.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"data", "mine.script.3", "mine.script.4"}));
    EXPECT_TRUE(std::filesystem::is_empty(dir / "data"));
}

}  // namespace

namespace {

bool shows(const tk::host::OverlayPicture& over, const std::string& text)
{
    for (const auto& line : over.lines)
        if (line.text == text) return true;
    return false;
}

TEST_F(NewGame, TheMarksOverTheWindowsComeAndGoAndTheGameNeverSeesThem)
{
    std::string recording;
    auto g = game(recording);
    g->game.start();
    backend.pump();
    tk::Form& title = g->game.screens.title.form;
    const std::string keys = "←/→ steer · Space bomb · P pause · F11 full screen · M sound";
    EXPECT_TRUE(shows(g->shell.overlay(title, false), keys));
    start_after(*g, 50);
    tk::Form& field = g->game.screens.play_field.form;
    EXPECT_FALSE(shows(g->shell.overlay(field, false), keys)) << "the keys are the title's";

    // M: a notice for a moment, and a mark while the sound is off; the game is as it was.
    const std::string before = state(*g);
    g->shell.key_pressed(backend, field, {"M"});
    auto over = g->shell.overlay(field, false);
    EXPECT_EQ(std::count_if(over.lines.begin(), over.lines.end(), [](const auto& l) { return l.text == "SOUND OFF"; }),
              2);
    EXPECT_EQ(g->shell.overlay_changes_at(wall), wall + tk::host::sound_notice_ms);
    EXPECT_EQ(state(*g), before);
    wall += tk::host::sound_notice_ms;
    EXPECT_EQ(g->shell.overlay_changes_at(wall), std::nullopt);
    over = g->shell.overlay(field, true);
    EXPECT_TRUE(over.dim);
    EXPECT_TRUE(shows(over, "SOUND OFF")) << "the mark stays while the sound is off";
    EXPECT_TRUE(shows(over, "PAUSED — P to resume"));
    g->shell.key_pressed(backend, field, {"M"});
    EXPECT_TRUE(shows(g->shell.overlay(field, false), "SOUND ON"));
    wall += tk::host::sound_notice_ms;
    EXPECT_TRUE(g->shell.overlay(field, false).lines.empty());
    g->app.close(field);
}

TEST_F(NewGame, AReplayIsMarkedWithItsSpeed)
{
    auto replay = app::Recording::from_text("# best score at load: 0\n100000 close Form1\n");
    ASSERT_TRUE(replay);
    app::WindowedGame g(desktop, *replay, 4);
    g.game.start();
    const auto over = g.shell.overlay(g.game.screens.title.form, false);
    EXPECT_TRUE(shows(over, "REPLAY ×4 · Esc to stop"));
    EXPECT_EQ(over.lines.size(), 1u) << "no keys on a replay's title";
}

}  // namespace
