// tarvik: the game in real windows, with sound, on the wall clock.
//
// The pictures, icons and sounds are looked for beside the program (../share/tarvik),
// then in the install prefix, then in the source tree; the best score is kept in the
// player's data folder ($XDG_DATA_HOME/tarvik/tarvik.ini, see services/data_dir.h), and
// each run is written down there as a script for the headless driver (recording.h); the
// player's settings in their configuration folder ($XDG_CONFIG_HOME/tarvik/settings.conf). See
// options.h for the command line, game_shell.h for what surrounds the game, run_plan.h for
// recordings and replays.
#include "app/assembly.h"
#include "app/game_shell.h"
#include "app/options.h"
#include "app/play_again.h"
#include "app/recording.h"
#include "app/replay_feed.h"
#include "app/run_plan.h"
#include "services/data_dir.h"
#include "services/media.h"
#include "services/mixer_device.h"
#include "services/report.h"
#include "toolkit/sdl/backend.h"

#include <SDL.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// A failure the player must see: one line on stderr, and a message box when one can be shown.
void report(const std::string& text)
{
    std::cerr << "tarvik: " << text << std::endl;
    // The game is over: while the message shows, an interrupt or a terminate ends the
    // program as usual (SDL's handlers would only queue a quit nobody reads any more).
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, "TARVIK: error", text.c_str(), nullptr);
}

// The sound commands, played through SDL_mixer. The device is opened on the first command
// (at Start): the title window neither waits for the audio output nor keeps its mixing
// thread busy while the player looks at it.
class MixerMedia : public app::MediaCommands, public app::SoundOutput {
public:
    explicit MixerMedia(std::filesystem::path folder) : folder_(std::move(folder)) {}
    int send(std::string_view command, char* reply, std::size_t reply_length) override
    {
        return svc::send_media_command(device(), command, reply, reply_length);
    }
    void pause_output(bool paused) override
    {
        if (device_) device_->pause_output(paused);
    }
    void set_muted(bool muted) override
    {
        muted_ = muted;
        if (device_) device_->set_muted(muted);
    }

private:
    svc::MixerDevice& device()
    {
        if (!device_) {
            device_ = std::make_unique<svc::MixerDevice>(folder_, svc::note);
            device_->set_muted(muted_);
        }
        return *device_;
    }
    std::filesystem::path folder_;
    bool muted_ = false;
    std::unique_ptr<svc::MixerDevice> device_;
};

// Without a data folder the best score cannot be kept: it reads as 0 and is not written.
class NoBestScore : public play::BestScore {
public:
    std::int32_t load() override { return 0; }
    void save(std::int32_t) override {}
};

// A hang-up (the terminal the game was started from closes) ends the game as a terminate
// does: SDL turns that into a quit, which closes the windows as the player would, so the
// best score is kept. Forwarding the signal is safe inside a handler.
void on_hangup(int) { std::raise(SIGTERM); }

void treat_hangup_as_terminate()
{
    // With the terminal gone, whatever read our stderr through a pipe (a tee, a logger) may
    // be gone too: a message written then must fail, not end the game.
    std::signal(SIGPIPE, SIG_IGN);
    struct sigaction old {};
    if (sigaction(SIGHUP, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) return;  // started by nohup
    struct sigaction sa {};
    sa.sa_handler = on_hangup;
    sigemptyset(&sa.sa_mask);
    sa.sa_flags = SA_RESTART;
    sigaction(SIGHUP, &sa, nullptr);
}

// One run of the game; `play_again` tells whether the player asked for another.
int run(const app::CommandLine& options, bool& play_again)
{
    // Before any window: a recording to replay must be readable, a file to record to writable.
    app::RunPlan plan;
    if (const auto status = app::plan_run(options.record, options.replay, options.speed, plan)) return *status;

    std::optional<tk::sdl::SdlSession> session;
    try {
        session.emplace();
    } catch (const tk::sdl::DisplayError& e) {
        std::cerr << "tarvik: cannot open the display: " << e.what() << std::endl;
        return 1;
    }
    treat_hangup_as_terminate();  // once SDL has its handler for a terminate

    std::vector<std::string> looked_in;
    const auto root = app::find_assets(app::program_dir(), looked_in);
    if (root.empty()) {
        std::string where;
        for (const auto& l : looked_in) where += "\n  " + l;
        report("cannot find the game's pictures and sounds (a folder holding pictures/); looked in:" + where);
        return 1;
    }
    const app::AssetDirs dirs = app::asset_dirs(root);

    // A replay reads the recorded run's best score and keeps none.
    std::unique_ptr<play::BestScore> best;
    if (plan.replay)
        best = std::make_unique<app::RecordedBestScore>(plan.replay->best_at_load);
    else if (plan.data_dir)
        best = std::make_unique<app::BestScoreFile>(*plan.data_dir);
    else
        best = std::make_unique<NoBestScore>();
    app::NotedBestScore noted_best(*best);

    std::optional<std::filesystem::path> settings_file;
    if (const auto config = svc::config_home(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")))
        settings_file = svc::settings_file(*config);
    app::PlayerSettings settings(settings_file);

    tk::Application application;
    tk::sdl::FontLibrary fonts;
    tk::sdl::SdlBackend backend(application, fonts, dirs.icons);
    MixerMedia mixer(dirs.sounds);
    mixer.set_muted(settings.muted());
    app::NotedMedia media(mixer, application);
    app::Assembly game(application, dirs, media, noted_best);
    app::GameShell shell(game, mixer, settings);
    backend.set_shell(&shell);
    backend.set_game_window(game.screens.play_field.form, settings.window_place());

    // The run written down as it goes, finished however it ends (a signal closes the windows).
    app::RunRecorder recorder(application, game, noted_best, media);
    for (auto& file : plan.record_to) recorder.add_file(std::move(file));
    if (plan.data_dir) recorder.keep_best_in(*plan.data_dir);
    std::optional<app::ReplayFeed> replay;
    if (plan.replay) replay.emplace(*plan.replay, application, game, backend);

    try {
        backend.open_fonts();
        game.start();  // checks every picture file, then puts up the title window
        recorder.start();
        if (replay) backend.set_input_feed(&*replay, plan.speed);
        backend.run();
        if (!replay) settings.keep_window(backend.game_window_place());  // a replay leaves them as they were
        play_again = shell.play_again();
    } catch (const tk::PictureError& e) {
        // Keep the best score of a game under way, then say which file failed.
        if (game.screens.play_field.form.visible()) game.game.save_best_score();
        report(e.what());
        return 1;
    } catch (const tk::sdl::FontError& e) {
        report(e.what());
        return 1;
    } catch (const tk::sdl::DisplayError& e) {
        if (game.screens.play_field.form.visible()) game.game.save_best_score();
        report(e.what());
        return 1;
    } catch (const std::exception& e) {
        if (game.screens.play_field.form.visible()) game.game.save_best_score();
        report(e.what());
        return 1;
    }
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    // Whatever goes wrong ends the program with a message, never with an uncaught exception.
    try {
        const auto parsed = app::parse_command_line({argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)});
        if (const auto status = app::answer_command_line(parsed, std::cout, std::cerr)) return *status;
        bool again = false;
        const int status = run(parsed.options, again);
        // Everything of this run is closed by now, SDL included.
        if (status == 0 && again) return app::play_again(argv);
        return status;
    } catch (const std::exception& e) {
        std::cerr << "tarvik: " << e.what() << std::endl;
    } catch (...) {
        std::cerr << "tarvik: stopped by an unknown error" << std::endl;
    }
    return 1;
}
