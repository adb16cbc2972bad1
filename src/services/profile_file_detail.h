// Inner seams of the hi-score file, for tests: the system calls the writer makes, so that a
// failing disk (a short write, a full disk, a rename that fails) can be played out on demand.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string_view>

namespace svc::detail {

// Each call behaves like the system call of the same name: -1 with errno set on failure.
struct FileOps {
    std::function<int(const char* path, int flags, mode_t mode)> open;
    std::function<ssize_t(int fd, void* buf, std::size_t n)> read;
    std::function<ssize_t(int fd, const void* buf, std::size_t n)> write;
    std::function<int(int fd)> fsync;
    std::function<int(int fd, mode_t mode)> fchmod;
    std::function<int(int fd)> close;
    std::function<int(const char* from, const char* to)> rename;
    std::function<int(const char* path)> unlink;
};

// The real system calls.
FileOps system_file_ops();

// Removes what writes of `target` killed before their rename left behind: the temporary files
// beside it named ".<name>.tmp-<pid>-<n>" whose writer no longer runs (no process has that id).
// Nothing else is touched. The recordings are written through files of the same names.
void remove_stale_temp_files(const std::filesystem::path& target);

// write_profile_string (or with never_lower, raise_profile_number), through the given calls.
bool write_profile_string(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view value, const FileOps& ops, bool never_lower = false);

}  // namespace svc::detail
