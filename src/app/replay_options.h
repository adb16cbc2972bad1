// The command line's options for recordings and replays, and what they ask of a run, made
// ready before any window opens:
//
//   --record FILE               write this run down in FILE as well (recording.h)
//   --replay FILE|last|best     play a recording in the windows instead of the player: a
//                               file, or the last run's or the best run's in the data folder
//   --speed 1|2|4               a replay's speed (1: real time)
//
// Every run that is no replay is written down in the data folder as the last run's.
#pragma once

#include "app/options.h"
#include "app/replay.h"
#include "services/recording_file.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace app {

struct ReplayOptions {
    std::optional<std::filesystem::path> record;
    std::optional<std::string> replay;  // a file, "last" or "best"
    int speed = 1;
};

// The recording options of a command line, checked together; a mistake in `error` (empty when
// none).
ReplayOptions replay_options_from(const CommandLine& command_line, std::string& error);

// What a run does, ready to go.
struct RunPlan {
    std::optional<Recording> replay;  // the recording to play
    int speed = 1;
    std::optional<std::filesystem::path> data_dir;             // none for a replay
    std::vector<std::unique_ptr<svc::GrowingFile>> record_to;  // the last run's first, if any
};

// Reads the recording to replay, or opens the files to record into. Returns the exit status to
// end with, after a line on stderr, when the run cannot go ahead: a recording to replay that is
// missing or damaged, or a --record file that cannot be written (2). A replay makes and writes
// nothing; without a data folder, or when the last run's file cannot be made there, the run
// goes on (after a line on stderr) without it.
std::optional<int> plan_run(const ReplayOptions& options, RunPlan& plan);

}  // namespace app
