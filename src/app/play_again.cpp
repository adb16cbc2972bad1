#include "app/play_again.h"

#include <dirent.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace app {

namespace {

// Closes every descriptor above the standard three that a library may have left open
// without close-on-exec.
void close_other_files()
{
    std::vector<int> open;
    if (DIR* d = ::opendir("/proc/self/fd")) {
        const int own = ::dirfd(d);
        while (const dirent* e = ::readdir(d)) {
            char* end = nullptr;
            const long fd = std::strtol(e->d_name, &end, 10);
            if (end != e->d_name && *end == '\0' && fd > 2 && fd != own) open.push_back(static_cast<int>(fd));
        }
        ::closedir(d);
    }
    for (int fd : open) ::close(fd);
}

}  // namespace

int play_again(char** argv)
{
    std::fflush(nullptr);
    close_other_files();
    // The program file this process runs, even when it has been replaced on disk since.
    ::execv("/proc/self/exe", argv);
    const int first = errno;
    // Without /proc: the name it was started by.
    if (argv && argv[0] && std::strchr(argv[0], '/')) ::execv(argv[0], argv);
    if (argv && argv[0] && !std::strchr(argv[0], '/')) ::execvp(argv[0], argv);
    std::fprintf(stderr, "tarvik: cannot start a new game: %s\n", std::strerror(first));
    return 1;
}

}  // namespace app
