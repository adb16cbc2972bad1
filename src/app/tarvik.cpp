// tarvik: the game in real windows, with sound, on the wall clock.
//
// The pictures, icons and sounds are looked for beside the program (../share/tarvik), then, for
// a program run from its build folder, in the source tree, then in the install prefix (see
// assembly.h); the best score is kept in the player's data folder
// ($XDG_DATA_HOME/tarvik/tarvik.ini, see services/data_dir.h), and each game is written down
// there as a script for the headless driver (recording.h); the player's settings in their
// configuration folder ($XDG_CONFIG_HOME/tarvik/settings.conf). See options.h for the command
// line, windowed_game.h for a game and playing again, game_shell.h for what surrounds the game,
// run_plan.h for recordings and replays.
#include "app/assembly.h"
#include "app/game_shell.h"
#include "app/hall_of_fame.h"
#include "app/options.h"
#include "app/recording.h"
#include "app/run_plan.h"
#include "app/windowed_game.h"
#include "services/data_dir.h"
#include "services/media.h"
#include "services/mixer_device.h"
#include "services/report.h"
#include "toolkit/sdl/backend.h"

#include <SDL.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <exception>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

// The message box is shown by a child process SDL forks for it. Should the program be ended
// while it is up (a terminate at the session's end), the box goes with it.
pid_t box_parent = 0;
void box_goes_with_its_parent()
{
    prctl(PR_SET_PDEATHSIG, SIGTERM);
    if (getppid() != box_parent) _exit(1);  // the parent ended before the line above
}

// A failure the player must see: one line on stderr, and a message box when the display is up.
void report(const std::string& text, bool with_box)
{
    svc::note(text);
    if (!with_box) return;
    // The game is over: while the message shows, an interrupt or a terminate ends the
    // program as usual (SDL's handlers would only queue a quit nobody reads any more).
    std::signal(SIGINT, SIG_DFL);
    std::signal(SIGTERM, SIG_DFL);
    std::signal(SIGHUP, SIG_DFL);
    box_parent = getpid();
    pthread_atfork(nullptr, nullptr, box_goes_with_its_parent);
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
        constexpr std::string_view play = "play ";
        if (command.starts_with(play)) played_.insert(std::string(command.substr(play.size())));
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
    void stop_sounds() override
    {
        for (const std::string& quoted : played_)
            (void)svc::send_media_command(device(), "close " + quoted, nullptr, 0);
        played_.clear();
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
    std::set<std::string> played_;  // the quoted names of the sounds played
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

// How far the program got, for the one place that tells a failure.
struct Reached {
    bool display = false;  // the display is open: a message box can show
};

// The program's games, one after another while the player asks for another.
int run(const app::CommandLine& options, Reached& reached)
{
    // Before any window: a recording to replay must be readable, a file to record to writable.
    app::RunPlan plan;
    if (const auto status = app::plan_run(options.record, options.replay, options.speed, plan)) return *status;

    tk::sdl::SdlSession session;
    reached.display = true;
    treat_hangup_as_terminate();  // once SDL has its handler for a terminate

    std::vector<std::string> looked_in;
    const auto root = app::find_assets(app::program_dir(), looked_in);
    if (root.empty()) {
        std::string where;
        for (const auto& l : looked_in) where += "\n  " + l;
        throw std::runtime_error("cannot find the game's pictures and sounds (a folder holding pictures/); looked in:" +
                                 where);
    }
    const app::AssetDirs dirs = app::asset_dirs(root);

    // A replay reads the recorded game's best score and keeps none.
    std::unique_ptr<play::BestScore> best;
    if (plan.replay)
        best = std::make_unique<app::RecordedBestScore>(plan.replay->best_at_load);
    else if (plan.data_dir)
        best = std::make_unique<app::BestScoreFile>(*plan.data_dir);
    else
        best = std::make_unique<NoBestScore>();

    std::optional<std::filesystem::path> settings_file;
    if (const auto config = svc::config_home(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")))
        settings_file = svc::settings_file(*config);
    app::PlayerSettings settings(settings_file, !plan.replay);  // a replay writes nothing

    tk::sdl::FontLibrary fonts;
    tk::sdl::SdlBackend backend(fonts, dirs.icons);
    MixerMedia mixer(dirs.sounds);
    mixer.set_muted(settings.muted());
    app::Desktop desktop{backend, mixer, mixer, settings, *best, dirs};

    // The display lost (the session logging out) counts as the player's close of the game under
    // way: what it keeps is kept, and the program ends with status 0.
    app::WindowedGame* current = nullptr;
    tk::sdl::SdlSession::when_display_lost([&current] {
        svc::note("the display is gone: the game is closed as if the player had closed it");
        if (current) current->end_without_display();
        return 0;
    });
    struct Forget {  // however run() ends
        ~Forget() { tk::sdl::SdlSession::when_display_lost(nullptr); }
    } forget;
    struct Current {  // the game under way, for as long as it is
        app::WindowedGame*& at;
        Current(app::WindowedGame*& a, app::WindowedGame& g) : at(a) { at = &g; }
        ~Current() { at = nullptr; }
    };

    if (plan.replay) {
        app::WindowedGame replay(desktop, *plan.replay, plan.speed);
        const Current under_way(current, replay);
        replay.play();
        return 0;
    }
    // The first game is recorded where the plan says; each game after it where
    // later_game_sinks() says.
    std::vector<std::unique_ptr<app::RecordingSink>> sinks;
    for (auto& file : plan.record_to) sinks.push_back(std::make_unique<app::FileSink>(std::move(file)));
    for (int number = 1;; ++number) {
        if (number > 1) sinks = app::later_game_sinks(number, plan.data_dir, options.record, plan.own_files);
        app::WindowedGame game(desktop, std::move(sinks), plan.data_dir);
        const Current under_way(current, game);
        game.play();
        if (!game.play_again()) return 0;
        mixer.stop_sounds();  // the next title is as quiet as the first
    }
}

}  // namespace

int main(int argc, char** argv)
{
    svc::set_program_name("tarvik");
    // The one place a failure is told: whatever goes wrong ends the program with a message (in
    // a box too once the display is up), never with an uncaught exception. A game under way
    // keeps its best score and its recording as it goes (windowed_game.h).
    Reached reached;
    try {
        const auto parsed = app::parse_command_line({argv + (argc > 0 ? 1 : 0), argv + (argc > 0 ? argc : 0)});
        if (const auto status = app::answer_command_line(parsed, std::cout, std::cerr)) return *status;
        if (parsed.options.scores) return app::print_scores(std::cout);
        return run(parsed.options, reached);
    } catch (const tk::sdl::DisplayError& e) {
        report(reached.display ? std::string(e.what()) : std::string("cannot open the display: ") + e.what(),
               reached.display);
    } catch (const std::exception& e) {
        report(e.what(), reached.display);
    } catch (...) {
        report("stopped by an unknown error", reached.display);
    }
    return 1;
}
