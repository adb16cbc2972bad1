// The game's command line. Every option is one row of the table in options.cpp (its name, the
// value it takes if any, its line in the help, and what it sets), so that a new option is one
// more row and one more field here.
//
//   tarvik [--help] [--version] [--record FILE] [--replay FILE|last|best|1-10] [--speed 1|2|4]
//          [--scores]
//
// -h is --help as well (an option may have a one-letter form, which takes no value).
// --record FILE writes the game to FILE as well, and each game after it that the player asks for
// to FILE.2, FILE.3, ... (every game is written to the data folder as the last run's, see
// recording.h and windowed_game.h); --replay plays a recording instead of a game, a file or
// the last or the best run's in the data folder, or a game of the hall of fame by its rank,
// --speed times as fast (1, 2 or 4); --scores prints the hall of fame (hall_of_fame.h).
//
// A mistake (an unknown option, one given twice, a missing or unwanted value, an argument that is
// no option) is told on stderr with the usage line, and the program ends with status 2.
#pragma once

#include <optional>
#include <ostream>
#include <span>
#include <string>

namespace app {

struct CommandLine {
    bool help = false;
    bool version = false;
    std::optional<std::string> record;  // a file
    std::optional<std::string> replay;  // a file, "last", "best" or a rank of the hall of fame
    int speed = 1;
    bool scores = false;  // print the hall of fame
};

struct ParsedCommandLine {
    CommandLine options;
    std::string error;  // what is wrong with the arguments; empty when nothing is
};

// The arguments after the program's name.
ParsedCommandLine parse_command_line(std::span<const char* const> args);

// "Usage: tarvik [--help] [--version] [--record FILE] ...": every option of the table.
std::string usage_line();
// The whole help: the usage line, what the game is, the options, the controls and the files.
std::string help_text();
// "tarvik 1.0.0"
std::string version_text();

// Answers what the command line asks before any game: the help or the version on `out`
// (status 0), a mistake on `err` (status 2); nullopt when the game is to start.
std::optional<int> answer_command_line(const ParsedCommandLine& parsed, std::ostream& out, std::ostream& err);

}  // namespace app
