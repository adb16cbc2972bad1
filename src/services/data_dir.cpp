#include "services/data_dir.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace svc {

namespace fs = std::filesystem;

std::optional<fs::path> data_home(const char* xdg_data_home, const char* home, std::string& why)
{
    if (xdg_data_home != nullptr && fs::path(xdg_data_home).is_absolute()) return fs::path(xdg_data_home);
    if (home != nullptr && fs::path(home).is_absolute()) return fs::path(home) / ".local" / "share";
    why = "neither XDG_DATA_HOME nor HOME is an absolute path";
    return std::nullopt;
}

bool make_folders(const fs::path& dir, std::string& why)
{
    fs::path path;
    for (const fs::path& part : dir) {
        path /= part;
        if (::mkdir(path.c_str(), 0700) == 0 || errno == EEXIST) continue;
        why = "cannot make " + path.string() + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::stat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode)) {
        why = dir.string() + " is not a folder";
        return false;
    }
    return true;
}

std::optional<fs::path> player_data_dir()
{
    std::string why;
    std::optional<fs::path> dir = data_home(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), why);
    if (dir) {
        *dir = dir->lexically_normal() / "tarvik";
        if (make_folders(*dir, why)) return dir;
    }
    std::fprintf(stderr, "tarvik: no folder for the best score (%s); it is not kept\n", why.c_str());
    return std::nullopt;
}

}  // namespace svc
