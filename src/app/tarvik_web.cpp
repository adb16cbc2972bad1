// tarvik in the browser: the game's own rules, windows and picture banks on the browser back
// end (toolkit/web), played from a folder of static files.
//
// The page (page.js) fetches the pictures into the module's file system under pictures/, and
// the sounds into Web Audio, then calls tarvik_boot. From then on it hands every event on to
// the functions below, and each of them leaves the model up to date, drawn, and the page's one
// time-out set for the next moment anything is due.
//
// - A game is put together as the desktop puts one together (windowed_game.h): a forms model,
//   windows, game state, the program around the game (game_shell.h: keys, overlays, pause
//   sound, playing again) and the run recorder, built afresh for each game from the same design
//   tables; the back end, the sound and the settings live on from one game to the next.
// - The best score is the desktop's tarvik.ini text, kept in the page's storage under
//   "tarvik/tarvik.ini", read and raised by the hi-score file's own rules on its text
//   (services/profile_text.h); each write reads the stored text again first, so two tabs on one
//   page never lower it. The settings (sound off) are the desktop's settings.conf text, under
//   "tarvik/settings.conf". A page whose storage is refused plays and keeps nothing.
// - The hall of fame is the desktop's halloffame.txt text, under "tarvik/halloffame.txt", read
//   and entered by the same rules (services/fame_text.h) and shown on the game-over scene as the
//   desktop shows it (app/fame_view.h); the page keeps no recordings beside it (each entry's
//   recording is "-"). Each write reads the stored text again first; a damaged text is left as
//   it is, and the page says so once.
// - Every game is recorded as a tarvik-sim script, as the desktop records it, into text the page
//   offers as a download. A recording the player picks is watched in the page, to its end.
#include "app/assembly.h"
#include "app/dump.h"
#include "app/fame_view.h"
#include "app/game_shell.h"
#include "app/recording.h"
#include "app/replay.h"
#include "app/replay_feed.h"
#include "services/fame_text.h"
#include "services/media.h"
#include "services/profile_text.h"
#include "services/report.h"
#include "services/settings.h"
#include "toolkit/web/backend.h"
#include "toolkit/web/page.h"
#include "toolkit/web/sound_device.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <ctime>
#include <exception>
#include <memory>
#include <optional>
#include <set>
#include <string>

namespace {

// ---------------------------------------------------------------- storage

constexpr const char* best_score_store = "tarvik/tarvik.ini";
constexpr const char* settings_store = "tarvik/settings.conf";
constexpr const char* fame_store = "tarvik/halloffame.txt";

std::optional<std::string> stored(const char* key)
{
    char* text = tarvik_page_load(key);
    if (!text) return std::nullopt;
    std::string s(text);
    std::free(text);
    return s;
}

// The best score in the page's storage, as the desktop keeps it in its hi-score file: the same
// text, read and raised by the same rules.
class StoredBestScore final : public play::BestScore {
public:
    std::int32_t load() override
    {
        const auto text = stored(best_score_store);
        if (!text) return 0;
        return svc::profile_number(*text, app::best_score_section, app::best_score_key).value_or(0);
    }

    void save(std::int32_t best) override
    {
        // The text as stored now: another tab may have kept a higher score since.
        const std::string before = stored(best_score_store).value_or("");
        const auto after = svc::profile_with_higher_value(before, app::best_score_section, app::best_score_key,
                                                          play::number_text(best));
        if (!after) {
            svc::note("the best score is not kept: " + after.error());
        } else if (*after && !tarvik_page_store(best_score_store, (*after)->c_str())) {
            tarvik_page_notice("The best score cannot be kept: the browser refuses to store it.");
        }
    }
};

// Storage refused: the best score reads as 0 and is kept nowhere.
class NoBestScore final : public play::BestScore {
public:
    std::int32_t load() override { return 0; }
    void save(std::int32_t) override {}
};

// ---------------------------------------------------------------- the hall of fame

std::int64_t seconds_now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// Seconds ahead of UTC of the browser's local time at a moment.
std::int32_t local_utc_offset(std::int64_t at)
{
    const auto t = static_cast<std::time_t>(at);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

// The hall of fame in the page's storage, for one game: read for the game-over scene, entered
// once the game's run is over (at its game over, or closed in play).
class StoredFame {
public:
    // What the game-over scene shows: the table as stored now with this game placed in it.
    app::FameView at_game_over(std::int32_t score, bool new_best)
    {
        ended_ = seconds_now();
        const auto table = svc::parse_fame(stored(fame_store).value_or(""));
        if (!table) {
            damaged(table.error());
            app::FameView view;
            view.new_best = new_best;
            view.trouble = "Its stored table cannot be read: it is left as it is.";
            return view;
        }
        return app::fame_view_with(*table, score, *ended_, new_best, local_utc_offset);
    }

    // The game enters the table (once), as it stands in the storage now.
    void enter(std::int32_t score)
    {
        if (entered_) return;
        entered_ = true;
        const auto table = svc::parse_fame(stored(fame_store).value_or(""));
        if (!table) {
            damaged(table.error());
            return;
        }
        const svc::FameInsert in = svc::fame_with(*table, {score, ended_.value_or(seconds_now()), ""});
        if (in.place && !tarvik_page_store(fame_store, svc::fame_text(in.table).c_str()))
            tarvik_page_notice("The hall of fame cannot be kept: the browser refuses to store it.");
    }

private:
    void damaged(const std::string& why)
    {
        tarvik_page_notice(("The hall of fame this browser keeps cannot be read (" + why +
                            "): it is left as it is, and this game is not entered.")
                               .c_str());
    }
    std::optional<std::int64_t> ended_;
    bool entered_ = false;
};

// ---------------------------------------------------------------- the sound

class PageSound final : public app::MediaCommands, public app::SoundOutput {
public:
    int send(std::string_view command, char* reply, std::size_t reply_length) override
    {
        constexpr std::string_view play = "play ";
        if (command.starts_with(play)) played_.insert(std::string(command.substr(play.size())));
        return svc::send_media_command(device_, command, reply, reply_length);
    }
    void pause_output(bool paused) override { device_.pause_output(paused); }
    // Sound off or on, and kept so (the settings as stored now, read again first).
    void set_muted(bool muted) override
    {
        device_.set_muted(muted);
        if (!keep_settings) return;
        svc::Settings s = svc::parse_settings(stored(settings_store).value_or(""));
        if (s.muted == muted) return;
        s.muted = muted;
        tarvik_page_store(settings_store, svc::settings_text(s).c_str());
    }
    void stop_sounds() override
    {
        for (const std::string& quoted : played_) (void)svc::send_media_command(device_, "close " + quoted, nullptr, 0);
        played_.clear();
    }
    void apply_muted(bool muted) { device_.set_muted(muted); }

    bool keep_settings = false;

private:
    tk::web::PageSoundDevice device_;
    std::set<std::string> played_;  // the quoted names of the sounds played
};

// ---------------------------------------------------------------- the page, and one game in it

struct PageGame;

// What lives on from one game to the next.
struct Page {
    tk::web::WebBackend backend;
    PageSound sound;
    app::PlayerSettings settings{std::nullopt};  // kept in the page's storage by PageSound
    bool keep_scores = false;
    std::string recording_text;      // the last finished game's recording
    std::string answer;              // text handed to the page by the last call asking for one
    std::unique_ptr<PageGame> game;  // the game under way (gone before the back end)
};
Page* page = nullptr;

const app::AssetDirs page_assets{"pictures", "sounds", "icons"};

// One game, or a recording watched.
struct PageGame {
    PageGame(std::optional<app::Recording> replay_of, std::string end_line_of, int speed_times)
        : replay(std::move(replay_of)),
          end_line(std::move(end_line_of)),
          speed(speed_times),
          store(replay
                    ? std::unique_ptr<play::BestScore>(std::make_unique<app::RecordedBestScore>(replay->best_at_load))
                : page->keep_scores ? std::unique_ptr<play::BestScore>(std::make_unique<StoredBestScore>())
                                    : std::unique_ptr<play::BestScore>(std::make_unique<NoBestScore>())),
          best(*store),
          media(page->sound, app),
          game(app, page_assets, media, best),
          shell(game, page->sound, page->settings, replay.has_value()),
          recorder(app, game, best, media)
    {
        if (replay) {
            feed.emplace(*replay, app, game, page->backend.replay_pointer());
        } else if (page->keep_scores) {
            // The table on the game-over scene, and the game in it once its run is over.
            shell.show_fame([this] {
                const std::int32_t score = game.game.vars.score;
                const bool new_best = score > best.loaded.value_or(0) && store->load() == score;
                const app::FameView view = fame.at_game_over(score, new_best);
                fame.enter(score);
                return view;
            });
            recorder.when_finished([this](const auto&) { fame.enter(game.game.vars.score); });
        }
        if (!replay) {
            auto text = std::make_unique<app::TextSink>("last-run.script", [](std::string&& whole) {
                page->recording_text = std::move(whole);
                return true;
            });
            sink = text.get();
            recorder.add_sink(std::move(text));
        }
        page->backend.attach(app);
        page->backend.set_shell(&shell);
        shell.set_wall_clock([] { return page->backend.wall(); });
        shell.set_replay_speed(speed);
        page->backend.set_game_window(game.screens.play_field.form);
    }
    ~PageGame() { page->backend.detach(); }
    PageGame(const PageGame&) = delete;
    PageGame& operator=(const PageGame&) = delete;

    void start()
    {
        game.start();  // checks every picture file, then puts up the title window
        recorder.start();
        if (feed) page->backend.set_input_feed(&*feed, speed);
    }

    std::optional<app::Recording> replay;
    std::string end_line;  // of the recording watched
    int speed = 1;
    std::unique_ptr<play::BestScore> store;
    tk::Application app;
    app::NotedBestScore best;
    app::NotedMedia media;
    app::Assembly game;
    app::GameShell shell;
    StoredFame fame;  // before the recorder, which enters the game in it at the end
    app::RunRecorder recorder;
    app::TextSink* sink = nullptr;  // owned by the recorder
    std::optional<app::ReplayFeed> feed;
    bool finished = false;
    bool again = false;           // the page's "Play again" asked for the next game
    std::string stopped_because;  // the game cannot go on
    std::string replay_outcome;   // at the end of a replay: whether it reached the recording's end
};

std::string without_sounds(std::string dump)
{
    // The sounds are the real device's timing: a replay need not reach them.
    const auto from = dump.find("\"sounds\":[");
    const auto to = dump.find("],\"hiscore_writes\"");
    if (from != std::string::npos && to != std::string::npos && to > from) dump.erase(from, to + 1 - from);
    while (!dump.empty() && (dump.back() == '\n' || dump.back() == '\r')) dump.pop_back();
    return dump;
}

std::string state_now(PageGame& g, bool with_sounds)
{
    std::string line;
    {
        app::OutputBuffer out(line);
        app::write_dump(out, g.app.now(), g.game, with_sounds ? g.media.sent_at(g.app.now()) : app::CommandLog{},
                        g.best.writes, g.app.ended());
    }
    return line;
}

// At the end of a game: its recording finished and kept for the page; a replay's end state held
// against the recording's end line.
void finish(PageGame& g)
{
    if (g.finished) return;
    g.finished = true;
    g.sink = nullptr;
    g.recorder.finish();
    if (g.replay && g.stopped_because.empty() && !g.end_line.empty()) {
        const bool same = without_sounds(state_now(g, false)) == without_sounds(g.end_line);
        g.replay_outcome = same ? "same" : "different";
        tarvik_page_notice(same ? "The replay reached the recording's end, in the same state."
                                : "The replay ended in a state other than the recording's end line.");
    }
}

const char* state_name(PageGame& g)
{
    const tk::web::WebBackend& b = page->backend;
    if (!g.stopped_because.empty()) return "stopped";
    if (g.app.ended()) return g.replay ? "replay-ended" : "ended";
    if (g.replay) return b.paused() ? "replay-paused" : "replay";
    const tk::Form* scene = b.scene();
    const screens::Screens& s = g.game.screens;
    if (scene == &s.title.form) return "title";
    if (scene == &s.play_field.form) return b.paused() ? "paused" : "play";
    if (scene == &s.game_over.form) return "gameover";
    return "none";
}

void new_game(std::optional<app::Recording> replay = std::nullopt, std::string end_line = {}, int speed = 1);

// Runs one step of the page's game: whatever goes wrong stops the game with a message that
// names the cause, the best score kept first. A game over that asked for another starts it.
template <class Step>
void guarded(Step&& step)
{
    if (!page || !page->game) return;
    PageGame& g = *page->game;
    if (!g.stopped_because.empty()) return;
    try {
        step(g);
        page->backend.settle();
    } catch (const std::exception& e) {
        g.stopped_because = e.what();
        try {
            if (g.game.screens.play_field.form.visible()) g.game.game.save_best_score();
        } catch (const std::exception&) {}
        g.app.end();
        tarvik_page_stopped(e.what());
        tarvik_page_wake_in(-1);
    }
    if (g.app.ended()) finish(g);
    tarvik_page_state(state_name(g));
    if (g.finished && g.stopped_because.empty() && !g.replay && (g.shell.play_again() || g.again)) new_game();
}

void new_game(std::optional<app::Recording> replay, std::string end_line, int speed)
{
    page->game.reset();         // the old game lets go of the back end first
    page->sound.stop_sounds();  // the next title is as quiet as the first
    page->game = std::make_unique<PageGame>(std::move(replay), std::move(end_line), speed);
    guarded([](PageGame& g) { g.start(); });
}

void toggle_mute()
{
    page->settings.set_muted(!page->settings.muted());
    page->sound.set_muted(page->settings.muted());
}

// The page's "Play again": on the game-over window, as Enter there asks (closing it ends this
// game, and a recording writes the close down); after the end, at once.
void play_again()
{
    if (!page->game) return;
    PageGame& g = *page->game;
    if (g.replay || !g.stopped_because.empty() || g.app.ended()) {
        new_game();
        return;
    }
    if (page->backend.scene() != &g.game.screens.game_over.form) return;
    g.again = true;
    guarded([](PageGame& game) { game.app.close(game.game.screens.game_over.form); });
}

}  // namespace

// ---------------------------------------------------------------- what the page calls

extern "C" {

// The pictures are in place: starts the first game. `storage_ok` 0: the page keeps nothing.
EMSCRIPTEN_KEEPALIVE void tarvik_boot(int storage_ok)
{
    static Page the_page;
    page = &the_page;
    page->keep_scores = storage_ok != 0;
    page->sound.keep_settings = page->keep_scores;
    if (page->keep_scores)
        if (const auto text = stored(settings_store)) page->settings.set_muted(svc::parse_settings(*text).muted);
    page->sound.apply_muted(page->settings.muted());
    new_game();
}

// kind 0 press, 1 release, 2 move; `button` as the page numbers it (0 left, 1 middle, 2
// right); `held` the page's mask of the buttons held; x, y page pixels from the canvas's corner.
EMSCRIPTEN_KEEPALIVE void tarvik_mouse(int kind, int button, int held, double x, double y, double stamp)
{
    using M = tk::web::WebBackend::Mouse;
    guarded([&](PageGame&) {
        page->backend.mouse(kind == 0 ? M::Down : kind == 1 ? M::Up : M::Move, button, held, x, y, stamp);
    });
}

// A key went down (not a repeat), named as SDL names it; `alt` an Alt key held, `shortcut` a
// Ctrl or the system's key.
EMSCRIPTEN_KEEPALIVE void tarvik_key(const char* name, int alt, int shortcut, double stamp)
{
    if (!page || !page->game) return;
    const tk::host::KeyPress key{name, alt != 0, shortcut != 0};
    PageGame& g = *page->game;
    if (g.app.ended() || !g.stopped_because.empty()) {
        // The game is over: the page still takes sound off and on, and Enter plays again.
        if (key.shortcut || key.alt) return;
        if (key.name == "M") toggle_mute();
        if ((key.name == "Return" || key.name == "Keypad Enter") && !g.replay) new_game();
        return;
    }
    guarded([&](PageGame&) { page->backend.key(key, stamp); });
}

// A key came up (named as tarvik_key names it): a press it holds over the play field ends.
EMSCRIPTEN_KEEPALIVE void tarvik_key_up(const char* name, double stamp)
{
    const std::string key = name;
    guarded([&](PageGame&) { page->backend.key_up(key, stamp); });
}

// What the page's pads read now, all of them together (the Gamepad API's standard layout):
// `held` the buttons held (1 d-pad left, 2 right, 4 up, 8 down, 16 A, 32 B, 64 Start, 128
// Back), `stick_x` the left stick across, -1 to 1. They act as keys; after the end of a game,
// Start plays again as Enter does.
EMSCRIPTEN_KEEPALIVE void tarvik_pads(int held, double stick_x, double stamp)
{
    if (!page || !page->game) return;
    const tk::host::PadState now{
        (held & 1) != 0,  (held & 2) != 0,   (held & 4) != 0,
        (held & 8) != 0,  (held & 16) != 0,  (held & 32) != 0,
        (held & 64) != 0, (held & 128) != 0, static_cast<float>(std::clamp(stick_x, -1.0, 1.0))};
    PageGame& g = *page->game;
    if (g.app.ended() || !g.stopped_because.empty()) {
        const auto changes = page->backend.pads(now, stamp);
        const bool start = std::any_of(changes.begin(), changes.end(),
                                       [](const tk::host::KeyChange& k) { return k.down && k.name == "Pad Start"; });
        if (start && !g.replay) new_game();
        return;
    }
    guarded([&](PageGame&) { page->backend.pads(now, stamp); });
}

EMSCRIPTEN_KEEPALIVE void tarvik_wake()
{
    guarded([](PageGame&) {});
}

EMSCRIPTEN_KEEPALIVE void tarvik_hidden(int hidden)
{
    guarded([&](PageGame&) { page->backend.hidden(hidden != 0); });
}

EMSCRIPTEN_KEEPALIVE void tarvik_blurred()
{
    guarded([](PageGame&) { page->backend.blurred(); });
}

EMSCRIPTEN_KEEPALIVE void tarvik_resize(double box_w, double box_h, int canvas_w, int canvas_h)
{
    guarded([&](PageGame&) { page->backend.resize(box_w, box_h, canvas_w, canvas_h); });
}

// The page's own controls: "quit" (closes the window on show, as its close button does on the
// desktop; ends a replay), "pause", "mute", "again".
EMSCRIPTEN_KEEPALIVE void tarvik_command(const char* what)
{
    if (!page || !page->game) return;
    const std::string w = what;
    if (w == "mute") {
        PageGame& g = *page->game;
        if (g.app.ended() || !g.stopped_because.empty())
            toggle_mute();
        else  // as M does: the notice and the mark drawn
            guarded([](PageGame&) { page->backend.key(tk::host::KeyPress{"M"}, tarvik_page_now()); });
    } else if (w == "again") {
        play_again();
    } else if (w == "pause") {
        guarded([](PageGame&) { page->backend.set_paused(!page->backend.paused()); });
    } else if (w == "quit") {
        guarded([](PageGame& g) {
            if (g.replay)
                g.app.end();
            else if (tk::Form* scene = page->backend.scene())
                g.app.close(*scene);
        });
    }
}

// Watches a recording the player chose (its bytes and its file's name): a message with the line
// number, as the driver gives it, when it is no recording it can play.
EMSCRIPTEN_KEEPALIVE int tarvik_watch(const char* bytes, int length, const char* name, int speed)
{
    if (!page) return 0;
    std::string text(bytes, static_cast<std::size_t>(std::max(0, length)));
    // The end line, to hold the replay's end against.
    std::string end_line;
    const std::string label = "\n" + std::string(app::end_label);
    if (const auto at = text.rfind(label); at != std::string::npos) {
        const auto from = at + label.size();
        end_line = text.substr(from, text.find('\n', from) - from);
    }
    auto recording = app::Recording::from_text(std::move(text));
    if (!recording) {
        tarvik_page_notice(("The recording " + std::string(name) + " cannot be played: " + recording.error()).c_str());
        return 0;
    }
    new_game(std::move(*recording), std::move(end_line), speed == 2 || speed == 4 ? speed : 1);
    return 1;
}

// The recording of the last game: the finished one, or the one under way (game over) with its
// end line the state now. Empty when there is none.
EMSCRIPTEN_KEEPALIVE const char* tarvik_recording()
{
    if (!page) return "";
    page->answer = page->recording_text;
    if (page->game && page->game->sink && !page->game->finished && page->game->recorder.game_started()) {
        page->answer = page->game->sink->text();
        page->answer += app::end_label;
        page->answer += state_now(*page->game, true);
    }
    return page->answer.c_str();
}

// The state now, as the driver's dump prints it (for the page's tests).
EMSCRIPTEN_KEEPALIVE const char* tarvik_state()
{
    if (!page || !page->game) return "";
    page->answer = state_now(*page->game, false);
    return page->answer.c_str();
}

// Whether the last replay reached its recording's end: "same", "different" or "".
EMSCRIPTEN_KEEPALIVE const char* tarvik_replay_outcome()
{
    if (!page || !page->game) return "";
    return page->game->replay_outcome.c_str();
}
}

int main()
{
    svc::set_program_name("tarvik");
    return 0;
}
