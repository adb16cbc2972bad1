// The player's settings for everything around the rules: where the play field's window stood
// and how large it was, whether it filled the screen, and whether the sound is off. They live
// in "settings.conf" in the game's folder of the user's configuration folder
// ($XDG_CONFIG_HOME/tarvik/, see config_home), never in the hi-score file.
//
// The file is plain text, one "key=value" a line:
//
//   # TARVIK's settings, written by the game.
//   window_x=320
//   window_y=156
//   window_width=1280
//   window_height=768
//   fullscreen=0
//   muted=1
//
// Reading never fails and never stops the game: a missing, unreadable, oversized (over 64 KiB)
// or non-regular file reads as the defaults, and so does each damaged line on its own: a line
// without '=', an unknown key, or a value that is not what the key takes (a whole number in
// range, or 0 or 1) is skipped, and the window's place is used only when all four of its
// numbers are there and sound. Blanks around keys and values, "\r\n" line ends and lines
// starting with '#' are allowed; of a key given twice the last counts.
#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "services/result.h"

namespace svc {

struct WindowGeometry {
    int x = 0, y = 0;           // the frame's top-left corner on the desktop
    int width = 0, height = 0;  // the client area
    bool operator==(const WindowGeometry&) const = default;
};

struct Settings {
    std::optional<WindowGeometry> window;  // the play field as it last stood in a window
    bool fullscreen = false;
    bool muted = false;
    bool operator==(const Settings&) const = default;
};

// The user's configuration folder by the XDG Base Directory rules: $XDG_CONFIG_HOME when it is an
// absolute path; otherwise (unset, empty or relative) $HOME/.config when HOME is absolute;
// otherwise nullopt (nothing is remembered). The arguments are the variables' values, null when
// unset.
std::optional<std::filesystem::path> config_home(const char* xdg_config_home, const char* home);

// The settings file in a configuration folder: DIR/tarvik/settings.conf.
std::filesystem::path settings_file(const std::filesystem::path& config_dir);

// The settings a text holds, as described above.
Settings parse_settings(std::string_view text);
// The text of the settings, as the game writes it.
std::string settings_text(const Settings& s);

// Reads the file; defaults for anything missing or damaged.
Settings read_settings(const std::filesystem::path& file);

// Writes the file as the files module puts a file in place (files.h): its folders are made when
// missing (mode 0700); the text goes to a fresh file beside it (".settings.conf.tmp-PID-N",
// mode 0600 for a new file, the old file's otherwise), which is synced and renamed over the old
// one, and the folder is synced; what killed writers left beside it is cleared away. A symbolic
// link is followed and stays. Only a missing or regular file is replaced: anything else (a
// folder, a device, a FIFO, a socket) is refused and left as it is, except a link to the
// system's /dev/null, which takes the settings and keeps nothing, without a failure: the
// player's way to have none kept. On failure the old file is left as it was and nothing is left
// beside it.
Status write_settings(const std::filesystem::path& file, const Settings& s);

}  // namespace svc
