/*
 * Puts one desktop game together over the desktop's back end, sound, settings and best score, and
 * runs it. The constructors build the model, game, shell and run recorder and attach them to the
 * back end, and play runs the back end's loop between starting the game and finishing its
 * recording. end_without_display ends the model with the back end cut off, closing the shown
 * windows as a player would. The destructor detaches from the back end. The free functions pick
 * the recording files for a game after the first.
 */
#include "app/windowed_game.h"

#include "services/report.h"

#include <exception>

namespace app {

WindowedGame::WindowedGame(Desktop& d, std::vector<std::unique_ptr<RecordingSink>> sinks,
                           std::optional<std::filesystem::path> data_dir)
    : WindowedGame(d, std::move(sinks), std::move(data_dir), nullptr, 1)
{}

// A replay passes no sinks and no data directory, so it writes no recording and enters no hall of
// fame.
WindowedGame::WindowedGame(Desktop& d, Recording& replay, int speed) : WindowedGame(d, {}, std::nullopt, &replay, speed)
{}

WindowedGame::WindowedGame(Desktop& d, std::vector<std::unique_ptr<RecordingSink>> sinks,
                           std::optional<std::filesystem::path> data_dir, Recording* replay, int speed)
    : desktop(d),
      best(d.best),
      media(d.sound_commands, app),
      game(app, d.dirs, media, best),
      shell(game, d.sound, d.settings, replay != nullptr),
      recorder(app, game, best, media),
      speed_(speed),
      failures_at_start_(std::uncaught_exceptions())
{
    for (auto& s : sinks) recorder.add_sink(std::move(s));
    if (data_dir) {
        enter_hall_of_fame(*data_dir);
        recorder.keep_best_in(std::move(*data_dir));
    }
    if (replay) replay_.emplace(*replay, app, game, d.backend.replay_pointer());
    shell.set_wall_clock([&b = d.backend] { return b.wall(); });
    shell.set_replay_speed(speed);
    d.backend.attach(app);
    d.backend.set_shell(&shell);
    d.backend.set_game_window(game.screens.play_field.form, d.settings.window_place());
}

WindowedGame::~WindowedGame()
{
    // Comparing the uncaught exceptions now with the count at construction tells a game torn down
    // by a failure from one ending normally. Only in the failure case, and only with the play
    // field shown, is the best score saved. A failure to save is only noted, since the destructor
    // must not throw.
    if (std::uncaught_exceptions() > failures_at_start_ && game.screens.play_field.form.visible()) {
        try {
            game.game.save_best_score();
        } catch (const std::exception& e) {
            svc::note(std::string("the best score is not kept: ") + e.what());
        }
    }
    // The shell is cleared before detaching, so the back end holds no pointer into this game once
    // its members are destroyed.
    desktop.backend.set_shell(nullptr);
    desktop.backend.detach();
}

void WindowedGame::enter_hall_of_fame(const std::filesystem::path& data_dir)
{
    fame.emplace(data_dir);
    // The game-over window's table: this game is new best when it scored more than the best it
    // read at load and the stored best is now its score.
    shell.show_fame([this] {
        const std::int32_t score = game.game.vars.score;
        const bool new_best = score > best.loaded.value_or(0) && desktop.best.load() == score;
        return fame->at_game_over(score, new_best);
    });
    recorder.when_finished(
        [this](const std::optional<std::filesystem::path>& last_run) { fame->enter(game.game.vars.score, last_run); });
}

void WindowedGame::play()
{
    desktop.backend.open_fonts();
    game.start();  // checks every picture file, then puts up the title window
    recorder.start();
    if (replay_) desktop.backend.set_input_feed(&*replay_, speed_);
    desktop.backend.run();
    if (!replay_) desktop.settings.keep_window(desktop.backend.game_window_place());  // a replay leaves them
    recorder.finish();
}

void WindowedGame::end_without_display()
{
    app.set_backend(nullptr);  // nothing the model does now may reach the back end, which would ask the display
    if (!replay_) {
        // As a terminate does (SDL's quit): the shown windows closed as the player closes them.
        for (tk::Form* f : app.forms()) {
            // Closing one window can end the model; the remaining windows are then left as they
            // are.
            if (app.ended()) break;
            if (f->visible()) app.close(*f);
        }
        desktop.settings.keep_window(desktop.backend.game_window_place());
    }
    app.end();
    recorder.finish();
}

std::filesystem::path numbered_record_file(const std::string& file, int game)
{
    // Game 1 records to the file as given, and game 3 of "run.script" records to "run.script.3".
    if (game <= 1) return file;
    return file + "." + std::to_string(game);
}

std::vector<std::unique_ptr<RecordingSink>> later_game_sinks(int game,
                                                             const std::optional<std::filesystem::path>& data_dir,
                                                             const std::optional<std::string>& record,
                                                             std::span<const svc::OwnFile> own)
{
    std::vector<std::unique_ptr<RecordingSink>> sinks;
    if (data_dir) {
        // A file that cannot be created is noted, and the game plays on without that sink.
        if (auto f = svc::GrowingFile::create(*data_dir / last_run_name))
            sinks.push_back(std::make_unique<FileSink>(std::move(*f)));
        else
            svc::note(f.error() + "; this game is not recorded there");
    }
    if (record) {
        // Checked as --record's own file is before any window opens.
        const auto file = numbered_record_file(*record, game);
        if (const svc::Status may = svc::check_player_file_target(file, own); !may)
            svc::note("cannot record to " + may.error() + "; this game goes on unrecorded there");
        else if (auto f = svc::GrowingFile::create(file))
            sinks.push_back(std::make_unique<FileSink>(std::move(*f)));
        else
            svc::note(f.error() + "; this game goes on unrecorded there");
    }
    return sinks;
}

}  // namespace app
