// Where the player's own files (the hi-score file "tarvik.ini") live.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace svc {

// The user's data folder by the XDG Base Directory rules: $XDG_DATA_HOME when it is an absolute
// path; otherwise (unset, empty or relative) $HOME/.local/share when HOME is an absolute path.
// nullopt when neither is, with `why` saying so: the game then keeps no best score rather than
// guess a folder (a relative path would land wherever the game was started from).
// The arguments are the two variables' values, null for an unset one.
std::optional<std::filesystem::path> data_home(const char* xdg_data_home, const char* home, std::string& why);

// Makes `dir` and any missing folder above it, each with mode 0700 (the player's own). False,
// with `why` said, when it cannot be made or is no folder.
bool make_folders(const std::filesystem::path& dir, std::string& why);

// The game's folder in the user's data folder (data_home() of the environment, then "tarvik"),
// created with mode 0700 where missing, as the rules ask. nullopt after one line on stderr when
// there is no such folder to be had; the best score is then not kept.
std::optional<std::filesystem::path> player_data_dir();

}  // namespace svc
