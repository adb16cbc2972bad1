// What the command line asks of a run for recordings and replays (options.h), made ready
// before any window opens: the recording to replay (a file, the last or best run's, or a game of
// the hall of fame), opened and checked; or the files to record the run into (every run that is
// no replay is recorded in the data folder as the last run's).
#pragma once

#include "app/replay.h"
#include "services/files.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace app {

// What a run does, ready to go.
struct RunPlan {
    std::optional<Recording> replay;  // the recording to play
    int speed = 1;
    std::optional<std::filesystem::path> data_dir;             // none for a replay
    std::vector<std::unique_ptr<svc::GrowingFile>> record_to;  // the last run's first, if any
    // The game's own files, which no file the player names may be (see own_files()); for a
    // later game's --record file (FILE.2, ...), checked with svc::check_player_file_target.
    std::vector<svc::OwnFile> own_files;
};

// The game's own files by the environment (whether they exist or not): the best score, the last
// and best runs' recordings, the settings.
std::vector<svc::OwnFile> own_files();

// Reads the recording to replay, or opens the files to record into. Returns the exit status to
// end with, after a line on stderr, when the run cannot go ahead (2): a recording to replay that
// is missing or damaged, or a --record file the game may not make (svc::check_player_file_target:
// a folder, a device, a FIFO, a socket, a symbolic link, one of the game's own files, a folder
// that is missing or not writable) or cannot begin. A replay makes and writes nothing; without a
// data folder, or when the last run's file cannot be begun there, the run goes on (after a line
// on stderr) without it.
// `record`: a file to record to as well; `replay`: a file, "last" or "best", or a number, the rank
// of a game of the hall of fame (services/fame_file.h) whose recording is kept; `speed`: 1, 2 or 4.
std::optional<int> plan_run(const std::optional<std::string>& record, const std::optional<std::string>& replay,
                            int speed, RunPlan& plan);

}  // namespace app
