// tarvik in the browser: the game's own rules, windows and picture banks on the browser back
// end (toolkit/web), played from a folder of static files.
//
// The page (page.js) fetches the pictures into the module's file system under pictures/, and
// the sounds into Web Audio, then calls tarvik_boot. From then on it hands every event on to
// the functions below, and each of them leaves the model up to date, drawn, and the page's one
// time-out set for the next moment anything is due.
//
// - The best score is the desktop's tarvik.ini text, kept in the page's storage under
//   "tarvik/tarvik.ini": read and raised by the very code that keeps the desktop's file, on a
//   copy of the text; each write reads the stored text again first, so two tabs on one page
//   never lower it. The settings (sound off) are the desktop's settings.conf text, under
//   "tarvik/settings.conf". A page whose storage is refused plays and keeps nothing.
// - Every game is recorded as a tarvik-sim script, as the desktop records it; the page offers it
//   as a download. A recording the player picks is watched in the page, to its end.
// - A new game is a new run in the same page: a fresh model, windows, game state and back end
//   from the same design tables, its clock starting at 0.
#include "app/assembly.h"
#include "app/dump.h"
#include "app/recording.h"
#include "app/replay.h"
#include "app/text_names.h"
#include "services/media.h"
#include "services/recording_file.h"
#include "services/report.h"
#include "services/settings.h"
#include "toolkit/web/backend.h"
#include "toolkit/web/page.h"
#include "toolkit/web/sound_device.h"

#include <emscripten/emscripten.h>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <system_error>

namespace {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- storage

constexpr const char* best_score_key = "tarvik/tarvik.ini";
constexpr const char* settings_key = "tarvik/settings.conf";

std::optional<std::string> stored(const char* key)
{
    char* text = tarvik_page_load(key);
    if (!text) return std::nullopt;
    std::string s(text);
    std::free(text);
    return s;
}

std::optional<std::string> read_text(const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

// The best score in the page's storage, as the desktop keeps it in its data folder: the stored
// text is put in a file of the module's own file system and read and raised there by
// app::BestScoreFile, byte for byte as on the desktop.
class StoredBestScore final : public play::BestScore {
public:
    StoredBestScore() : file_(folder_) {}

    std::int32_t load() override
    {
        stage();
        return file_.load();
    }

    void save(std::int32_t best) override
    {
        // The text as stored now: another tab may have kept a higher score since.
        const auto before = stage();
        file_.save(best);
        const auto after = read_text(file_.file());
        if (after && after != before && !tarvik_page_store(best_score_key, after->c_str()))
            tarvik_page_notice("The best score cannot be kept: the browser refuses to store it.");
    }

private:
    // The stored text into the file; nullopt (and no file) when none is stored.
    std::optional<std::string> stage()
    {
        std::error_code ec;
        fs::create_directories(folder_, ec);
        const auto text = stored(best_score_key);
        if (!text) {
            fs::remove(file_.file(), ec);
        } else {
            std::ofstream out(file_.file(), std::ios::binary | std::ios::trunc);
            out << *text;
        }
        return text;
    }
    inline static const fs::path folder_ = "/data";
    app::BestScoreFile file_;
};

// Storage refused: the best score reads as 0 and is kept nowhere.
class NoBestScore final : public play::BestScore {
public:
    std::int32_t load() override { return 0; }
    void save(std::int32_t) override {}
};

// ---------------------------------------------------------------- what surrounds the game

class PageMedia final : public app::MediaCommands {
public:
    int send(std::string_view command, char* reply, std::size_t reply_length) override
    {
        return svc::send_media_command(device, command, reply, reply_length);
    }
    tk::web::PageSoundDevice device;
};

const tk::FontSpec hud_font{screens::gothic, 36, true};
const tk::FontSpec hint_font{screens::gothic, 24, true};
constexpr tk::Rgb white{255, 255, 255};

class PageShell final : public tk::web::Shell {
public:
    PageShell(PageMedia& media, app::Assembly& game) : media_(media), game_(game) {}
    void pause_changed(bool paused) override { media_.device.pause_output(paused); }
    tk::web::OverlayPicture overlay(const tk::Form& window, bool paused) override
    {
        if (paused) return {true, {}, {{"PAUSED — P to resume", hud_font, white, 356}}};
        if (&window != &game_.screens.game_over.form) return {};
        // The scores on the game-over window, drawn like the play field's HUD.
        constexpr int translucent = 215;
        const auto& v = game_.game.vars;
        return {false,
                {{240, 134, screens::sea, translucent}, {660, 46, screens::sea, translucent}},
                {{"SCORE:" + play::number_text(v.score), hud_font, screens::hud_blue, 248},
                 {"Hi-SCORE:" + play::number_text(v.best_score), hud_font, screens::hud_blue, 312},
                 {"Enter: play again", hint_font, screens::hud_blue, 666}}};
    }

private:
    PageMedia& media_;
    app::Assembly& game_;
};

// ---------------------------------------------------------------- one run: one game, or a replay

// A recording's input given to the model at its times, the recorded pointer shown; at its end
// (its end line's time, or its last line's) the run ends.
class ReplayFeed final : public tk::web::InputFeed {
public:
    ReplayFeed(const app::Recording& r, tk::Application& app, app::Assembly& game, tk::web::WebBackend& backend)
        : recording_(r), app_(app), game_(game), backend_(backend)
    {
        end_at_ = r.end ? *r.end : r.lines.empty() ? 0 : r.lines.back().t;
    }
    std::optional<std::int64_t> next_at() const override
    {
        if (next_ < recording_.lines.size()) return recording_.lines[next_].t;
        if (next_ == recording_.lines.size()) return end_at_;
        return std::nullopt;
    }
    void give_next() override
    {
        if (next_ >= recording_.lines.size()) {
            next_ = recording_.lines.size() + 1;
            app_.end();  // the recording is over
            return;
        }
        const app::ScriptLine& l = recording_.lines[next_++];
        if (l.verb == app::Verb::Dump) return;
        if (l.verb != app::Verb::Close) backend_.show_pointer(app::window_form(game_.screens, l.window), l.x, l.y);
        app::give_input(app_, game_.screens, l);
    }

private:
    const app::Recording& recording_;
    tk::Application& app_;
    app::Assembly& game_;
    tk::web::WebBackend& backend_;
    std::size_t next_ = 0;
    std::int64_t end_at_ = 0;
};

const fs::path recording_file = "/runs/last-run.script";

struct Run {
    // A game (no recording given), or the replay of one.
    Run(PageMedia& page_media, bool keep_scores, std::optional<app::Recording> replay_of, int speed_times)
        : replay(std::move(replay_of)),
          speed(speed_times),
          store(replay
                    ? std::unique_ptr<play::BestScore>(std::make_unique<app::RecordedBestScore>(replay->best_at_load))
                : keep_scores ? std::unique_ptr<play::BestScore>(std::make_unique<StoredBestScore>())
                              : std::unique_ptr<play::BestScore>(std::make_unique<NoBestScore>())),
          best(*store),
          backend(app),
          media(page_media, app),
          game(app, app::AssetDirs{"pictures", "sounds", "icons"}, media, best),
          shell(page_media, game),
          recorder(app, game, best, media)
    {
        backend.set_shell(&shell);
        backend.set_game_window(game.screens.play_field.form);
        if (replay) {
            feed = std::make_unique<ReplayFeed>(*replay, app, game, backend);
        } else {
            std::error_code ec;
            fs::create_directories(recording_file.parent_path(), ec);
            std::string why;
            if (auto file = svc::GrowingFile::create(recording_file, why)) {
                recording = file.get();
                recorder.add_file(std::move(file));
            } else {
                svc::note("this game is not recorded: " + why);
            }
        }
    }

    void start()
    {
        game.start();  // checks every picture file, then puts up the title window
        recorder.start();
        if (feed) backend.set_input_feed(feed.get(), speed);
    }

    std::optional<app::Recording> replay;
    int speed = 1;
    std::unique_ptr<play::BestScore> store;
    app::NotedBestScore best;
    tk::Application app;
    tk::web::WebBackend backend;
    app::NotedMedia media;
    app::Assembly game;
    PageShell shell;
    app::RunRecorder recorder;
    svc::GrowingFile* recording = nullptr;  // owned by the recorder until it finishes
    std::unique_ptr<ReplayFeed> feed;
    bool finished = false;
    std::string stopped_because;  // the game cannot go on
    std::string replay_outcome;   // at the end of a replay: whether it reached the recording's end
};

// ---------------------------------------------------------------- the page's game

struct Page {
    PageMedia media;
    bool keep_scores = false;
    svc::Settings settings;
    std::unique_ptr<Run> run;
    std::string recording_text;  // the last finished game's recording
    std::string end_line;        // of the recording being watched
    std::string answer;          // text handed to the page by the last call asking for one
};
Page* page = nullptr;

void keep_settings()
{
    if (page->keep_scores) tarvik_page_store(settings_key, svc::settings_text(page->settings).c_str());
}

std::string without_sounds(std::string dump)
{
    // The sounds are the real device's timing: a replay need not reach them.
    const auto from = dump.find("\"sounds\":[");
    const auto to = dump.find("],\"hiscore_writes\"");
    if (from != std::string::npos && to != std::string::npos && to > from) dump.erase(from, to + 1 - from);
    while (!dump.empty() && (dump.back() == '\n' || dump.back() == '\r')) dump.pop_back();
    return dump;
}

std::string state_now(Run& r, bool with_sounds)
{
    std::string line;
    {
        app::OutputBuffer out(line);
        app::write_dump(out, r.app.now(), r.game, with_sounds ? r.media.sent_at(r.app.now()) : app::CommandLog{},
                        r.best.writes, r.app.ended());
    }
    return line;
}

// At the end of a run: its recording put in place and kept for the page; a replay's end state
// held against the recording's end line.
void finish(Run& r)
{
    if (r.finished) return;
    r.finished = true;
    if (r.recording) {
        r.recording = nullptr;
        const auto done = r.recorder.finish();
        if (!done.empty())
            if (auto text = read_text(recording_file)) page->recording_text = std::move(*text);
    }
    if (r.replay && r.stopped_because.empty() && !page->end_line.empty()) {
        const bool same = without_sounds(state_now(r, false)) == without_sounds(page->end_line);
        r.replay_outcome = same ? "same" : "different";
        tarvik_page_notice(same ? "The replay reached the recording's end, in the same state."
                                : "The replay ended in a state other than the recording's end line.");
    }
}

const char* state_name(Run& r)
{
    if (!r.stopped_because.empty()) return "stopped";
    if (r.app.ended()) return r.replay ? "replay-ended" : "ended";
    const tk::Form* scene = r.backend.scene();
    const screens::Screens& s = r.game.screens;
    if (r.replay) return r.backend.paused() ? "replay-paused" : "replay";
    if (scene == &s.title.form) return "title";
    if (scene == &s.play_field.form) return r.backend.paused() ? "paused" : "play";
    if (scene == &s.game_over.form) return "gameover";
    return "none";
}

// Runs one step of the page's game: whatever goes wrong stops the game with a message that
// names the cause, the best score kept first.
template <class Step>
void guarded(Step&& step)
{
    if (!page || !page->run) return;
    Run& r = *page->run;
    if (!r.stopped_because.empty()) return;
    try {
        step(r);
        r.backend.settle();
    } catch (const std::exception& e) {
        r.stopped_because = e.what();
        try {
            if (r.game.screens.play_field.form.visible()) r.game.game.save_best_score();
        } catch (const std::exception&) {}
        r.app.end();
        tarvik_page_stopped(e.what());
        tarvik_page_wake_in(-1);
    }
    if (r.app.ended()) finish(r);
    tarvik_page_state(state_name(r));
}

void new_run(std::optional<app::Recording> replay, int speed)
{
    page->run.reset();  // the old run's back end gives its pictures back first
    page->run = std::make_unique<Run>(page->media, page->keep_scores, std::move(replay), speed);
    guarded([](Run& r) { r.start(); });
}

// A window's button the keyboard presses: the first visible one.
tk::CommandButton* first_button(const std::vector<std::unique_ptr<tk::Control>>& list)
{
    for (const auto& c : list) {
        if (!c->visible()) continue;
        if (c->kind() == tk::Control::Kind::CommandButton) return static_cast<tk::CommandButton*>(c.get());
        if (auto* inner = first_button(c->children())) return inner;
    }
    return nullptr;
}

void toggle_mute()
{
    page->settings.muted = !page->settings.muted;
    page->media.device.set_muted(page->settings.muted);
    keep_settings();
}

// A new game: on the game-over window, as closing it ends this one (a recording writes the
// close down); after the end, at once.
void play_again()
{
    if (!page->run) return;
    Run& r = *page->run;
    if (!r.app.ended() && r.backend.scene() == &r.game.screens.game_over.form && !r.replay)
        guarded([](Run& run) { run.app.close(run.game.screens.game_over.form); });
    if (r.app.ended() || !r.stopped_because.empty()) new_run(std::nullopt, 1);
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
    if (page->keep_scores)
        if (const auto text = stored(settings_key)) page->settings = svc::parse_settings(*text);
    page->media.device.set_muted(page->settings.muted);
    new_run(std::nullopt, 1);
}

// kind 0 press, 1 release, 2 move; `button` as the page numbers it (0 left, 1 middle, 2
// right); `held` the page's mask of the buttons held; x, y page pixels from the canvas's corner.
EMSCRIPTEN_KEEPALIVE void tarvik_mouse(int kind, int button, int held, double x, double y, double stamp)
{
    using M = tk::web::WebBackend::Mouse;
    guarded([&](Run& r) {
        r.backend.mouse(kind == 0 ? M::Down : kind == 1 ? M::Up : M::Move, button, held, x, y, stamp);
    });
}

// A key pressed (not a repeat), by the page's key name.
EMSCRIPTEN_KEEPALIVE void tarvik_key(const char* key, double stamp)
{
    if (!page || !page->run) return;
    const std::string k = key;
    if (k == "m" || k == "M") {
        toggle_mute();
        return;
    }
    Run& r = *page->run;
    if (r.app.ended() || !r.stopped_because.empty()) {
        if (k == "Enter" && !r.replay) play_again();
        return;
    }
    if (k == "Enter" && r.backend.scene() == &r.game.screens.game_over.form && !r.replay) {
        play_again();
        return;
    }
    guarded([&](Run& run) {
        if (!run.backend.key_time(stamp)) return;
        tk::Form* scene = run.backend.scene();
        if (run.replay) {
            if (k == "Escape") run.app.end();  // the player stops watching
            if (k == "p" || k == "P" || k == "Pause") run.backend.set_paused(!run.backend.paused());
            return;
        }
        if (k == "p" || k == "P" || k == "Escape" || k == "Pause") {
            run.backend.set_paused(!run.backend.paused());
        } else if ((k == "Enter" || k == " ") && scene) {
            // A window's button is pressed by the keyboard as by a click in its middle.
            if (auto* b = first_button(scene->controls())) run.backend.press_button(*scene, *b);
        }
    });
}

EMSCRIPTEN_KEEPALIVE void tarvik_wake()
{
    guarded([](Run& r) { r.backend.wake(); });
}

EMSCRIPTEN_KEEPALIVE void tarvik_hidden(int hidden)
{
    guarded([&](Run& r) { r.backend.hidden(hidden != 0); });
}

EMSCRIPTEN_KEEPALIVE void tarvik_resize(double box_w, double box_h, int canvas_w, int canvas_h)
{
    guarded([&](Run& r) { r.backend.resize(box_w, box_h, canvas_w, canvas_h); });
}

// The page's own controls: "quit" (closes the window on show, as its close button does on the
// desktop), "pause", "mute", "again".
EMSCRIPTEN_KEEPALIVE void tarvik_command(const char* what)
{
    if (!page || !page->run) return;
    const std::string w = what;
    if (w == "mute") {
        toggle_mute();
    } else if (w == "again") {
        play_again();
    } else if (w == "pause") {
        guarded([](Run& r) { r.backend.set_paused(!r.backend.paused()); });
    } else if (w == "quit") {
        guarded([](Run& r) {
            if (r.replay) {
                r.app.end();
            } else if (tk::Form* scene = r.backend.scene()) {
                r.app.close(*scene);
            }
        });
    }
}

// Watches a recording the player chose (its text and its file's name): a message with the line
// number, as the driver gives it, when it is no recording it can play.
EMSCRIPTEN_KEEPALIVE int tarvik_watch(const char* bytes, int length, const char* name, int speed)
{
    if (!page) return 0;
    std::string why;
    const std::string_view text(bytes, static_cast<std::size_t>(std::max(0, length)));
    auto recording = app::parse_recording(text, why);
    if (!recording) {
        tarvik_page_notice(("The recording " + std::string(name) + " cannot be played: " + why).c_str());
        return 0;
    }
    page->end_line.clear();
    const std::string_view all = text;
    const std::string label(app::end_label);
    if (const auto at = all.rfind("\n" + label); at != std::string_view::npos) {
        const auto from = at + 1 + label.size();
        page->end_line = std::string(all.substr(from, all.find('\n', from) - from));
    }
    new_run(std::move(recording), speed == 2 || speed == 4 ? speed : 1);
    return 1;
}

// The recording of the last game: the finished one, or the one under way (game over) with its
// end line the state now. Empty when there is none.
EMSCRIPTEN_KEEPALIVE const char* tarvik_recording()
{
    if (!page) return "";
    page->answer = page->recording_text;
    if (page->run && page->run->recording && !page->run->finished) {
        Run& r = *page->run;
        if (const auto so_far = read_text(r.recording->temporary())) {
            std::string end(app::end_label);
            end += state_now(r, true);
            page->answer = *so_far + end;
        }
    }
    return page->answer.c_str();
}

// The state now, as the driver's dump prints it (for the page's tests).
EMSCRIPTEN_KEEPALIVE const char* tarvik_state()
{
    if (!page || !page->run) return "";
    page->answer = state_now(*page->run, false);
    return page->answer.c_str();
}

// Whether the last replay reached its recording's end: "same", "different" or "".
EMSCRIPTEN_KEEPALIVE const char* tarvik_replay_outcome()
{
    if (!page || !page->run) return "";
    return page->run->replay_outcome.c_str();
}
}

int main()
{
    svc::set_program_name("tarvik");
    return 0;
}
