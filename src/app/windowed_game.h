// One game in the real windows, from its title window to its end. Playing again builds the next
// game afresh in this same process: a new forms model, new forms of the windows and new game
// state, from the same design tables, so that it starts exactly as the program's first game does
// (its game clock at 0, the collision check's beat from that moment, the stored best score read
// again at load). What lives on from one game to the next (a Desktop) is the back end with its
// windows, the sound device, the player's settings and the stored best score.
//
// Each game is recorded on its own (recording.h): the data folder's last run's recording is the
// last game's that pressed Start; with --record FILE the first game goes to FILE, the second to
// FILE.2, the third to FILE.3, and so on (later_game_sinks()).
#pragma once

#include "app/assembly.h"
#include "app/game_shell.h"
#include "app/hall_of_fame.h"
#include "app/recording.h"
#include "app/replay.h"
#include "app/replay_feed.h"
#include "services/files.h"
#include "services/result.h"
#include "toolkit/sdl/backend.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace app {

// What lives on from one game to the next.
struct Desktop {
    tk::sdl::SdlBackend& backend;
    MediaCommands& sound_commands;  // the sound device, through its command texts
    SoundOutput& sound;             // and its output
    PlayerSettings& settings;
    play::BestScore& best;  // the stored best score (a replay's: what the recorded game read)
    AssetDirs dirs;
};

class WindowedGame {
public:
    // A game, recorded into `sinks`; `data_dir`: the folder whose last run's recording is among
    // them, where the best run's is kept too.
    WindowedGame(Desktop& desktop, std::vector<std::unique_ptr<RecordingSink>> sinks,
                 std::optional<std::filesystem::path> data_dir);
    // A recording played again, `speed` times as fast: nothing is recorded or kept.
    WindowedGame(Desktop& desktop, Recording& replay, int speed);
    // Lets go of the back end, which keeps its windows for the next game. A game ended by a
    // failure (an exception on its way out) keeps the best score of a game under way first, and
    // its recording is finished as it stands.
    ~WindowedGame();
    WindowedGame(const WindowedGame&) = delete;
    WindowedGame& operator=(const WindowedGame&) = delete;

    // Opens the fonts, checks every picture file, puts up the title window and runs until the
    // game is over (a replay: until the recording ends or the player stops it); then keeps where
    // the play field stood (not for a replay) and finishes the recording. Throws what the back
    // end and the picture banks throw (tk::PictureError, tk::sdl::FontError,
    // tk::sdl::DisplayError).
    void play();
    // The display is gone (the X server ended, as at the session's end): the game ends as the
    // player's close would end it, without a window. The shown window is closed in the model (the
    // play field's close keeps the best score), where the play field stood is kept, and the
    // recording put in place whole. Nothing reaches the display. For SdlSession::when_display_lost.
    void end_without_display();
    // Whether the player asked for another game at its end.
    bool play_again() const { return shell.play_again(); }

    Desktop& desktop;
    tk::Application app;
    NotedBestScore best;
    NotedMedia media;
    Assembly game;
    GameShell shell;
    std::optional<HallOfFame> fame;  // in the data folder; none for a replay (before the recorder, which enters it)
    RunRecorder recorder;

private:
    WindowedGame(Desktop& desktop, std::vector<std::unique_ptr<RecordingSink>> sinks,
                 std::optional<std::filesystem::path> data_dir, Recording* replay, int speed);
    void enter_hall_of_fame(const std::filesystem::path& data_dir);
    std::optional<ReplayFeed> replay_;
    int speed_ = 1;
    int failures_at_start_;  // exceptions on their way out when the game was made
};

// The file the `game`th game of the run is recorded to with --record `file`: the first to the
// file itself, the second to "FILE.2", and so on.
std::filesystem::path numbered_record_file(const std::string& file, int game);

// Where the `game`th game (2 and on) is recorded: the data folder's last run's, and with
// --record the numbered file, checked as --record's own file is before any window opens
// (svc::check_player_file_target, with the game's `own` files). One that cannot be made costs a
// line on stderr, never the game.
std::vector<std::unique_ptr<RecordingSink>> later_game_sinks(int game,
                                                             const std::optional<std::filesystem::path>& data_dir,
                                                             const std::optional<std::string>& record,
                                                             std::span<const svc::OwnFile> own);

}  // namespace app
