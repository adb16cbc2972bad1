/*
 * Finds the player's data folder from the environment and makes it, one path component at a time,
 * with ::mkdir.
 */
#include "services/data_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace svc {

namespace fs = std::filesystem;

Result<fs::path> data_home(const char* xdg_data_home, const char* home)
{
    if (xdg_data_home != nullptr && fs::path(xdg_data_home).is_absolute()) return fs::path(xdg_data_home);
    if (home != nullptr && fs::path(home).is_absolute()) return fs::path(home) / ".local" / "share";
    return Failure{"neither XDG_DATA_HOME nor HOME is an absolute path"};
}

fs::path game_data_dir(const fs::path& data_home) { return data_home.lexically_normal() / "tarvik"; }

Status make_folders(const fs::path& dir)
{
    fs::path path;
    for (const fs::path& part : dir) {
        path /= part;
        // EEXIST is accepted for every component, including the root "/" of an absolute path, but
        // it also comes from a file that is no folder; the stat after the loop catches that for
        // dir itself.
        if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) continue;
        return Failure{"cannot make " + path.string() + ": " + std::strerror(errno)};
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) return Failure{dir.string() + " is not a folder"};
    return {};
}

Result<fs::path> player_data_dir()
{
    Result<fs::path> home = data_home(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    // Both kinds of failure get the same prefix, so the player sees one kind of message.
    if (!home) return Failure{"no folder for the best score (" + home.error() + ")"};
    fs::path dir = game_data_dir(*home);
    if (Status made = make_folders(dir); !made) return Failure{"no folder for the best score (" + made.error() + ")"};
    return dir;
}

}  // namespace svc
