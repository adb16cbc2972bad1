// Where the player's own files (the hi-score file "tarvik.ini", the recordings) live.
#pragma once

#include <filesystem>

#include "services/result.h"

namespace svc {

// The user's data folder by the XDG Base Directory rules: $XDG_DATA_HOME when it is an absolute
// path; otherwise (unset, empty or relative) $HOME/.local/share when HOME is an absolute path.
// Neither: a failure saying so, for the game then keeps no best score rather than guess a folder
// (a relative path would land wherever the game was started from).
// The arguments are the two variables' values, null for an unset one.
Result<std::filesystem::path> data_home(const char* xdg_data_home, const char* home);

// The game's folder in a data folder: DIR/tarvik (DIR's spelling tidied, ".." kept).
std::filesystem::path game_data_dir(const std::filesystem::path& data_home);

// Makes `dir` and any missing folder above it, each with mode 0700 (the player's own). Fails
// ("cannot make DIR: why", "DIR is not a folder") when it cannot be made or is no folder.
Status make_folders(const std::filesystem::path& dir);

// The game's folder in the user's data folder (data_home() of the environment, then "tarvik"),
// created with mode 0700 where missing, as the rules ask. Fails with "no folder for the best
// score (why)" when there is no such folder to be had.
Result<std::filesystem::path> player_data_dir();

}  // namespace svc
