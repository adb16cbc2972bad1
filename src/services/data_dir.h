// Where the player's own files (the hi-score file "tarvik.ini") live.
#pragma once

#include <filesystem>
#include <optional>

namespace svc {

// SDL's preference folder for the game: $XDG_DATA_HOME/tarvik/, or ~/.local/share/tarvik/,
// created when missing. nullopt (after one line on stderr) if there is no such folder to be had.
std::optional<std::filesystem::path> player_data_dir();

}  // namespace svc
