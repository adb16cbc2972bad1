// Inner seams of the files module, for tests and the fuzz target: the system calls a write makes,
// so that a failing disk (a short write, a full disk, a rename that fails) can be played out on
// demand.
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <functional>

#include "services/files.h"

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

// update_file (replace_file when `change` ignores the text and `max_bytes` is 0) through the
// given calls.
Status update_file(const std::filesystem::path& file, std::size_t max_bytes, const Change& change,
                   const WriteRules& rules, const FileOps& ops);

// Removes what writes of `target` killed before their rename left behind: the temporary files
// beside it named ".<name>.tmp-<pid>-<n>" whose writer no longer runs (no process has that id).
// Nothing else is touched.
void remove_stale_temp_files(const std::filesystem::path& target);

}  // namespace svc::detail
