// A run written down and read back: the script lines, the header and the end line, a whole
// run on the model played again to the same state, recordings of any size played and kept, the
// kept best run, a replay's bad files and the files --record may name.
#include "app/recording.h"
#include "app/replay.h"
#include "app/run_plan.h"
#include "app/text_names.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace {

using svc_test::read_file;
using svc_test::TempDir;
using svc_test::write_file;

// Every line a recording plays, read as a replay reads them.
std::vector<app::ScriptLine> lines_of(app::Recording& r)
{
    std::vector<app::ScriptLine> out;
    // peek gives the current line or nothing, and pop moves past it; the loop ends when peek is
    // empty.
    for (; r.peek(); r.pop()) out.push_back(*r.peek());
    // A read error also ends peeking, so failure is checked once the lines run out.
    EXPECT_FALSE(r.failure()) << *r.failure();
    return out;
}

// ---------------------------------------------------------------- lines

TEST(RecordingLines, EachInputIsOneScriptLine)
{
    using K = tk::Input::Kind;
    // Each input with its time and the exact line input_line must write for it.
    struct Case {
        tk::Input input;
        std::int64_t at;
        const char* line;
    } cases[] = {
        {{K::Down, nullptr, 10, 700, 2}, 1500, "1500 down W 10 700 2\n"},
        {{K::DoubleDown, nullptr, 613, 650, 1}, 0, "0 dbldown W 613 650\n"},
        {{K::Up, nullptr, 1279, 767, 4}, 99, "99 up W 1279 767 4\n"},
        {{K::Move, nullptr, 0, 0, 7}, 10000000000, "10000000000 move W 0 0 7\n"},
        {{K::Close, nullptr, 0, 0, 0}, 61950, "61950 close W\n"},
    };
    // The input's window pointer is null, and the window's name is passed separately as "W". Down,
    // up and move carry the button after the position, dbldown drops it, close has no position,
    // and a time of 10^10 needs the 64-bit field.
    for (const Case& c : cases) EXPECT_EQ(app::input_line(c.input, c.at, "W"), c.line);
}

TEST(RecordingLines, TheHeaderSaysWhatWroteItWhenAndTheBestScoreReadAtLoad)
{
    // 86400 * 365 seconds is one non-leap year after 1970-01-01, so the date line reads
    // 1971-01-01T00:00:00Z.
    const std::string h = app::recording_header("tarvik 9.9", 86400 * 365, -5);
    EXPECT_EQ(h,
              "# TARVIK: one run of the game, recorded as a tarvik-sim script\n"
              "# written by: tarvik 9.9\n"
              "# date: 1971-01-01T00:00:00Z\n"
              "# best score at load: -5\n");
    // The header alone followed by one input reads back: the best score comes from its line, and
    // with no end line, end stays empty.
    const auto r = app::Recording::from_text(h + "5 close Form11\n");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->best_at_load, -5);
    EXPECT_FALSE(r->end);
}

// ---------------------------------------------------------------- reading back

TEST(ReadingRecordings, AValidScriptWithItsHeaderAndEnd)
{
    auto r = app::Recording::from_text(
        "# best score at load: 120\n"
        "10 down Form11 516 668 1\n"
        "20 up Form11 516 668 1\n"
        "30 dbldown Form1 600 600\n"
        "# end {\"t\":4000,\"vars\":{}}\n");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->best_at_load, 120);
    // end is the "t" field of the end line's state.
    EXPECT_EQ(r->end, 4000);
    EXPECT_EQ(r->end_at(), 4000);
    const auto lines = lines_of(*r);
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[2].verb, app::Verb::DblDown);
    // line is the source line number counting from 1, comment lines included, so the dbldown
    // written fourth reports 4.
    EXPECT_EQ(lines[2].line, 4);

    // No header, no end line and no newline after the last line: a script written by hand.
    auto plain = app::Recording::from_text("0 click Form11 516 668\n7 dump");
    ASSERT_TRUE(plain) << "a script written by hand plays too: " << plain.error();
    // Without a "best score at load" line, best_at_load is 0.
    EXPECT_EQ(plain->best_at_load, 0);
    EXPECT_EQ(plain->end_at(), 7) << "without an end line, the last line's time";
    // dump counts as a line played, so there are two.
    EXPECT_EQ(lines_of(*plain).size(), 2u);
}

TEST(ReadingRecordings, DamagedOnesAreRefusedWithTheLineThatSaysWhy)
{
    struct Case {
        const char* text;
        const char* why;
    } cases[] = {
        {"", "it is empty"},
        {"# just a comment\n\n", "it holds no input and no end"},
        {"5 dump\n", "it holds no input and no end"},
        {"10 click Form11 516 668\n5 click Form11 516 668\n", "line 2: the time goes back from 10 to 5"},
        {"# h\n10 dbldown Form1 600 600 1\n", "line 2: 'dbldown' takes 3 fields after it, not 4"},
        {"10 down Form1 600 600 1\n20 down Form1 60", "line 2: 'down' takes 4 fields after it, not 2"},
        {"10 warp Form1\n", "line 1: unknown verb 'warp'"},
        {"# best score at load: lots\n10 close Form1\n", "line 1: the best score at load is not a number"},
        {"10 close Form1\n# end {\"vars\":{}}\n", "line 2: the end line holds no state with a time"},
        {"10 close Form1\n# end garbage\n", "line 2: the end line holds no state with a time"},
        {"10 close Form1\n# end {\"t\":9,\"vars\":{}}\n", "the end line's time 9 comes before its last input"},
        {"\x7f"
         "ELF\x01\x01\x01\0\0\0",
         "line 1: "},
    };
    TempDir dir;
    for (const Case& c : cases) {
        const auto r = app::Recording::from_text(c.text);
        ASSERT_FALSE(r) << c.text;
        EXPECT_EQ(r.error().rfind(c.why, 0), 0u) << c.text << " -> " << r.error();
        // The same from a file, the file named first.
        write_file(dir / "r.script", c.text);
        const auto f = app::Recording::open(dir / "r.script");
        ASSERT_FALSE(f) << c.text;
        // open refuses the same text with the same message, prefixed by the file's path and ": ".
        EXPECT_EQ(f.error(), (dir / "r.script").string() + ": " + r.error());
    }
    // 5000 spaces put the line past the 4096-byte limit, which is reported as its own refusal.
    const std::string long_line = "10 close Form1 " + std::string(5000, ' ') + "\n";
    EXPECT_EQ(app::Recording::from_text(long_line).error(), "line 1: the line is longer than 4096 bytes");
    write_file(dir / "r.script", "# h\n" + long_line);
    EXPECT_EQ(app::Recording::open(dir / "r.script").error(),
              (dir / "r.script").string() + ": line 2: the line is longer than 4096 bytes");
}

// ---------------------------------------------------------------- a whole run, played again

struct NoMedia : app::MediaCommands {
    // Plays no sound and answers 0 without touching the buffer.
    int send(std::string_view, char*, std::size_t) override { return 0; }
};

struct StoredBest : play::BestScore {
    std::int32_t value = 0;
    std::int32_t load() override { return value; }
    // save keeps the larger of the stored and new score, so the store never goes down.
    void save(std::int32_t best) override { value = std::max(value, best); }
};

// The game on the model alone, on virtual time, as the driver runs it.
struct Headless {
    // game is declared after app and media and takes them by reference, so they are built first;
    // the declaration order below must keep that.
    explicit Headless(play::BestScore& best) : game(app, dirs(), media, best) {}
    static app::AssetDirs dirs()
    {
        app::AssetDirs d = app::asset_dirs(std::filesystem::path(TARVIK_PICTURES_DIR).parent_path());
        // Pictures go through the full decoder check.
        d.decode = tk::check_gif_file;
        return d;
    }
    // The dump's text up to its sounds (what a replay must reach).
    std::string state()
    {
        std::string s;
        app::OutputBuffer out(s);
        // An empty command log and no sounds; the end flag comes from the application.
        app::write_dump(out, app.now(), game, app::CommandLog{}, {}, app.ended());
        out.flush();
        // Everything from ",\"sounds\":" on is dropped; if that key is missing, find gives npos
        // and substr keeps the whole text.
        return s.substr(0, s.find(",\"sounds\":"));
    }
    tk::Application app;
    NoMedia media;
    app::Assembly game;
};

TEST(RecordedRun, PlaysAgainToTheEndLinesState)
{
    TempDir dir;
    StoredBest stored;
    // The store starts at 35, which the recording must write into its header as the best score at
    // load.
    stored.value = 35;
    std::string recorded_state;
    {
        // best wraps the store and notes each write in best.writes.
        app::NotedBestScore best(stored);
        NoMedia quiet;
        Headless run(best);
        app::NotedMedia media(quiet, run.app);
        app::RunRecorder recorder(run.app, run.game, best, media);
        // This create overload reports through the returned result's error() instead of an out
        // string.
        auto file = svc::GrowingFile::create(dir / "run.script");
        ASSERT_TRUE(file) << file.error();
        // The recorder takes ownership of the writer and finishes it in finish().
        recorder.add_file(std::move(*file));
        run.game.start();
        recorder.start();
        screens::Screens& s = run.game.screens;
        tk::Form& field = s.play_field.form;
        const std::vector<std::pair<std::int64_t, std::function<void()>>> steps = {
            {1234, [&] { run.app.mouse_down(s.title.form, 516, 668, tk::LeftButton); }},
            {1290, [&] { run.app.mouse_up(s.title.form, 516, 668, tk::LeftButton); }},
            {1900, [&] { run.app.mouse_down(field, 10, 700, tk::RightButton); }},  // steer right
            {1950, [&] { run.app.mouse_up(field, 10, 700, tk::RightButton); }},
            {2600, [&] { run.app.mouse_down(field, 10, 700, tk::LeftButton); }},  // and back
            {2600, [&] { run.app.mouse_up(field, 10, 700, tk::LeftButton); }},
            {3001, [&] { run.app.mouse_down(field, 600, 600, tk::LeftButton); }},  // a double click on the plane
            {3002, [&] { run.app.mouse_up(field, 600, 600, tk::LeftButton); }},
            {3090, [&] { run.app.mouse_down(field, 600, 600, tk::LeftButton, true); }},
            {3100, [&] { run.app.mouse_up(field, 600, 600, tk::LeftButton); }},
            {3300, [&] { run.app.mouse_down(field, 300, 400, tk::RightButton); }},  // a right drag over the ship
            {3340, [&] { run.app.mouse_move(field, 320, 420, tk::RightButton); }},
            {3380, [&] { run.app.mouse_move(field, 360, 430, tk::RightButton); }},
            {3390, [&] { run.app.mouse_up(field, 360, 430, tk::RightButton); }},
            {5000, [&] { run.app.close(field); }},
        };
        // Virtual time moves to each step's time before its input, so the recorded times are
        // exactly those listed; both 2600 steps share one time.
        for (const auto& [t, input] : steps) {
            run.app.advance_to(t);
            input();
        }
        ASSERT_TRUE(run.app.ended());
        recorded_state = run.state();
        // finish returns the paths of the files it put in place.
        EXPECT_EQ(recorder.finish(), std::vector<std::string>{(dir / "run.script").string()});
        // The run ends with a single best-score write, which the end line records.
        EXPECT_EQ(best.writes.size(), 1u);
    }

    auto rec = app::Recording::open(dir / "run.script");
    ASSERT_TRUE(rec) << rec.error();
    EXPECT_EQ(rec->best_at_load, 35);
    EXPECT_EQ(rec->end, 5000);
    const std::string text = *read_file(dir / "run.script");
    // The press at 3090 with the double flag is written as dbldown, without a button.
    EXPECT_NE(text.find("\n3090 dbldown Form1 600 600\n"), std::string::npos) << text;
    // A move during a right drag carries button 2.
    EXPECT_NE(text.find("\n3340 move Form1 320 420 2\n"), std::string::npos) << text;
    const std::string end_line = text.substr(text.rfind("# end "));
    // "# end " is six characters, so the state's JSON starts at offset 6, and its prefix must
    // equal the dump taken at the end.
    EXPECT_EQ(end_line.substr(6, recorded_state.size()), recorded_state) << "the end line is the state at the end";
    EXPECT_NE(end_line.find("\"hiscore_writes\":[\" 46\"],\"ended\":true}\n"), std::string::npos) << end_line;

    // The replay serves the recorded best at load instead of a real store, so it sees the same
    // starting best.
    app::RecordedBestScore replay_best(rec->best_at_load);
    Headless again(replay_best);
    again.game.start();
    for (const app::ScriptLine& l : lines_of(*rec)) {
        // As in the recording, time moves to each line's time before its input is given.
        again.app.advance_to(l.t);
        app::give_input(again.app, again.game.screens, l);
    }
    // Playing the lines on a fresh game must reach the same dump as the recorded run.
    EXPECT_EQ(again.state(), recorded_state);
    EXPECT_NE(recorded_state.find("\"PlaneDx\":30"), std::string::npos) << "the drag steered right: " << recorded_state;
}

// ---------------------------------------------------------------- the kept best run

TEST(KeptRecordings, TheLastRunBecomesTheBestRunOnlyWhenItSetTheStoredBest)
{
    // Per case: the best read at load, the run's best, what the store holds now, and whether
    // last-run becomes best-run.
    struct Case {
        std::int32_t loaded, run_best, stored_now;
        bool kept;
    } cases[] = {
        {100, 150, 150, true},   // a new best, stored
        {100, 100, 100, false},  // no better than what it read
        {100, 150, 170, false},  // another game stored more meanwhile
        {100, 150, 100, false},  // the store failed
        {0, 1, 1, true},
    };
    for (const Case& c : cases) {
        TempDir dir;
        write_file(dir / "last-run.script", "10 close Form11\n");
        write_file(dir / "best-run.script", "old best\n");
        // The cases keep the last run only when the run beat its loaded best and the store holds
        // exactly that score; a store that ended higher or lower leaves the old best run.
        const auto kept = app::keep_if_best(dir.path(), c.loaded, c.run_best, c.stored_now);
        ASSERT_TRUE(kept) << kept.error();
        EXPECT_EQ(*kept, c.kept);
        // When kept, best-run takes last-run's content; otherwise the old file is left.
        EXPECT_EQ(read_file(dir / "best-run.script"), c.kept ? "10 close Form11\n" : "old best\n");
        // Both files remain and nothing else does, so keeping leaves no temporary behind.
        EXPECT_EQ(dir.names(), (std::vector<std::string>{"best-run.script", "last-run.script"}));
    }
}

// ---------------------------------------------------------------- a replay's bad files

// Each damaged or missing recording: status 2, the message, and nothing made or written.
TEST(RunPlan, AReplayOfAMissingOrDamagedRecordingEndsWith2AndWritesNothing)
{
    TempDir home;
    const auto folder = home / "data" / "tarvik";
    struct Case {
        const char* replay;
        std::function<void()> make;  // what lies in the data folder
        const char* said;
    } cases[] = {
        {"last", [] {}, "tarvik: cannot replay " /* .../last-run.script: No such file */},
        {"best", [&] { std::filesystem::create_directories(folder / "best-run.script"); }, "a folder, not a file"},
        {"last", [&] { write_file(folder / "last-run.script", ""); }, "it is empty"},
        {"last", [&] { write_file(folder / "last-run.script", "# x\n10 down Form1 1 1 3\n"); },
         "line 2: the button must be 1, 2 or 4"},
        {"best", [&] { write_file(folder / "best-run.script", "5 close Form9\n"); }, "line 1: unknown window 'Form9'"},
    };
    // With XDG_DATA_HOME at home/data, the game's data folder is home/data/tarvik.
    setenv("XDG_DATA_HOME", (home / "data").c_str(), 1);
    for (const Case& c : cases) {
        // Each case starts from a fresh, empty data folder and then adds only its own file.
        std::filesystem::remove_all(home / "data");
        std::filesystem::create_directories(folder);
        c.make();
        // A listing of everything under home before the call, compared after it to show nothing
        // was made or written.
        const auto before = svc_test::TempDir::names_under(home.path());
        app::RunPlan plan;
        testing::internal::CaptureStderr();
        const auto status = app::plan_run(std::nullopt, std::string(c.replay), 1, plan);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2) << c.said;
        EXPECT_NE(said.find(c.said), std::string::npos) << said;
        // The only newline is the last character, so the message is a single line.
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
        EXPECT_EQ(svc_test::TempDir::names_under(home.path()), before) << "something was written for " << c.said;
        EXPECT_TRUE(plan.record_to.empty());
    }
    // No data folder made to look for the last run in.
    std::filesystem::remove_all(home / "data");
    app::RunPlan plan;
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::plan_run(std::nullopt, std::string("last"), 1, plan), 2);
    testing::internal::GetCapturedStderr();
    // A replay of the last run that finds no data folder must not create it.
    EXPECT_FALSE(std::filesystem::exists(home / "data"));

    // A file to record to that cannot be made: 2 as well, and the last run's file not left begun.
    app::RunPlan plan2;
    testing::internal::CaptureStderr();
    EXPECT_EQ(app::plan_run((home / "no such folder" / "x.script").string(), std::nullopt, 1, plan2), 2);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("tarvik: cannot record to"), std::string::npos);
    // Clearing record_to destroys any writer the plan still held, so the check below sees what
    // they leave on disk.
    plan2.record_to.clear();
    EXPECT_EQ(svc_test::TempDir::names_under(folder), std::vector<std::string>{}) << "a begun last run left behind";
    unsetenv("XDG_DATA_HOME");
}

// ---------------------------------------------------------------- recordings of any size

// A recording larger than any limit a whole-file read would set is played from the file and kept
// as the best run's all the same, line for line. (Long comment lines make up most of it here, so
// that the test stays quick; bench/storm_recording.py plays one made of a storm's presses.)
TEST(LargeRecordings, AreReplayedAndKeptWhole)
{
    TempDir dir;
    std::string text = "# TARVIK: one run of the game, recorded as a tarvik-sim script\n# best score at load: 3\n";
    // 66 MiB reserved up front, so growing the text to 65 MiB does not reallocate repeatedly.
    text.reserve(std::size_t{66} << 20);
    const std::string comment = "# " + std::string(4000, '-') + "\n";
    std::size_t presses = 0;
    // Right-button presses on the title, which change nothing there, between the comments.
    for (std::int64_t t = 1000; text.size() < (std::size_t{65} << 20); ++t, presses += 2)
        text += comment + std::to_string(t) + " down Form11 20 20 2\n" + std::to_string(t) + " up Form11 20 20 2\n";
    // A close at 99999999 and an end line with that time end the script.
    text += "99999999 close Form11\n# end {\"t\":99999999,\"vars\":{}}\n";
    write_file(dir / "last-run.script", text);

    auto r = app::Recording::open(dir / "last-run.script");
    ASSERT_TRUE(r) << r.error();
    EXPECT_EQ(r->best_at_load, 3);
    EXPECT_EQ(r->end_at(), 99999999);
    std::size_t played = 0;
    std::int64_t last = 0;
    for (; r->peek(); r->pop()) {
        ++played;
        last = r->peek()->t;
    }
    EXPECT_FALSE(r->failure());
    // Every press is played, plus the final close.
    EXPECT_EQ(played, presses + 1);
    EXPECT_EQ(last, 99999999);

    // Loaded 3, run best 10, store now 10: a new stored best, so the large file must be kept.
    const auto kept = app::keep_if_best(dir.path(), 3, 10, 10);
    ASSERT_TRUE(kept) << kept.error();
    EXPECT_TRUE(*kept);
    EXPECT_TRUE(read_file(dir / "best-run.script") == text) << "the best run's copy differs";
}

// ---------------------------------------------------------------- files --record may name

// Sets XDG_DATA_HOME and XDG_CONFIG_HOME to folders in `dir` for one scope.
struct GameFolders {
    explicit GameFolders(const TempDir& dir) : data(dir / "data"), config(dir / "config")
    {
        // The variables point into members that are already built, since members are initialized
        // before the body runs.
        setenv("XDG_DATA_HOME", data.c_str(), 1);
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    ~GameFolders()
    {
        // The variables are unset, not restored, when the scope ends.
        unsetenv("XDG_DATA_HOME");
        unsetenv("XDG_CONFIG_HOME");
    }
    std::filesystem::path data, config;
};

TEST(RunPlan, ARecordFileThatIsTheGamesOwnOrNoRegularFileEndsWith2AndMakesNothing)
{
    TempDir dir;
    const GameFolders folders(dir);
    std::filesystem::create_directories(folders.data / "tarvik");
    std::filesystem::create_directories(folders.config / "tarvik");
    write_file(folders.data / "tarvik/tarvik.ini", "[SECTION]\nKEY= 500\n");
    write_file(folders.config / "tarvik/settings.conf", "muted=1\n");
    write_file(folders.data / "tarvik/fame-20261213-140251-42.script", "a game of the hall of fame\n");
    std::filesystem::create_directory(dir / "a folder");
    // A link to the settings file must be refused as that file, so the check follows links.
    std::filesystem::create_symlink(folders.config / "tarvik/settings.conf", dir / "link");
    const struct {
        std::filesystem::path file;
        const char* said;
    } cases[] = {
        {folders.data / "tarvik/tarvik.ini", "that is the game's best-score file"},
        {folders.data / "tarvik/../tarvik/last-run.script", "that is the game's recording of the last game"},
        {folders.data / "tarvik/best-run.script", "that is the game's recording of the best game"},
        {dir / "link", "that is the game's settings file"},
        {folders.data / "tarvik/halloffame.txt", "that is the game's hall of fame"},
        {folders.data / "tarvik/fame-20261213-140251-42.script",
         "that is the game's recording of a game in the hall of fame"},
        {dir / "a folder", "a folder, not a file"},
        {"/dev/null", "a device, not a regular file"},
    };
    for (const auto& c : cases) {
        const auto before = TempDir::names_under(dir.path());
        app::RunPlan plan;
        testing::internal::CaptureStderr();
        const auto status = app::plan_run(c.file.string(), std::nullopt, 1, plan);
        const std::string said = testing::internal::GetCapturedStderr();
        EXPECT_EQ(status, 2) << c.file;
        // The message must start with "tarvik: cannot record to", the path as given, and the
        // reason.
        EXPECT_EQ(said.rfind("tarvik: cannot record to " + c.file.string() + ": " + c.said, 0), 0u) << said;
        EXPECT_EQ(said.find('\n'), said.size() - 1) << "one line: " << said;
        EXPECT_TRUE(plan.record_to.empty());
        // A refused target must leave the scratch tree exactly as it was.
        EXPECT_EQ(TempDir::names_under(dir.path()), before) << "something was made for " << c.file;
    }
    // The best-score file keeps its content after being named as a target.
    EXPECT_EQ(read_file(folders.data / "tarvik/tarvik.ini"), "[SECTION]\nKEY= 500\n");

    // A regular file of the player's is taken, and the game's own files are there for a later
    // game's file to be checked against.
    write_file(dir / "mine.script", "old\n");
    app::RunPlan plan;
    // An accepted plan returns no status, and the run goes on.
    EXPECT_EQ(app::plan_run((dir / "mine.script").string(), std::nullopt, 1, plan), std::nullopt);
    // Two writers are planned, and the second one writes the player's file.
    ASSERT_EQ(plan.record_to.size(), 2u);
    EXPECT_EQ(plan.record_to[1]->target(), dir / "mine.script");
    EXPECT_EQ(plan.own_files.size(), 6u);
    // The game's own files come back in own_files, against which a later target is checked; the
    // best-score file is refused.
    EXPECT_FALSE(svc::check_player_file_target(folders.data / "tarvik/tarvik.ini", plan.own_files));
}

}  // namespace
