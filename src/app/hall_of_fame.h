// The desktop game's hall of fame, kept in its data folder beside the best score: the table
// "halloffame.txt" and a recording of each of its games (services/fame_file.h for the files,
// fame_view.h for what the player sees). Each game that pressed Start enters when its run ends
// (at its game over, or closed during play, as the best score is kept then too), with the
// recording just put in place as the last run's; a replay never enters.
#pragma once

#include "app/fame_view.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <ostream>
#include <string>

namespace app {

// The local time's offset from UTC at a moment, as the system's time zone says.
std::int32_t local_utc_offset(std::int64_t at);

class HallOfFame {
public:
    explicit HallOfFame(std::filesystem::path data_dir) : dir_(std::move(data_dir)) {}

    // The game is over with `score` (`new_best`: it set the stored best score): what the game-over
    // window shows, the game placed in the table as the table reads now. Read once; the same view
    // after. A table that cannot be read is told once on stderr, and the view says so.
    const FameView& at_game_over(std::int32_t score, bool new_best);

    // The game's run has ended with `score`: it enters the table, with `recording` (the last
    // run's, when it was put in place) kept beside it if it takes a place. What fails is told on
    // stderr, one line each, and never stops the program.
    void enter(std::int32_t score, const std::optional<std::filesystem::path>& recording);

private:
    void tell(const std::string& what);
    std::filesystem::path dir_;
    std::optional<std::int64_t> ended_;  // when the game was over
    std::optional<FameView> view_;
    bool told_damaged_ = false;
};

// `tarvik --scores`: prints the table of the player's data folder to `out`. Returns the exit
// status: 0, or 1 after a line on stderr when there is no data folder or the table cannot be read.
int print_scores(std::ostream& out);

}  // namespace app
