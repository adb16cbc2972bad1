#include "services/sound_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

namespace svc {

std::optional<std::string> read_sound_file(const std::filesystem::path& path, std::string& why)
{
    // Non-blocking: opening a FIFO for reading would otherwise wait for a writer.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        why = std::strerror(errno);
        return std::nullopt;
    }
    std::optional<std::string> bytes;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        why = std::strerror(errno);
    } else if (!S_ISREG(st.st_mode)) {
        why = "not a regular file";
    } else if (static_cast<std::uintmax_t>(st.st_size) > kMaxSoundFileBytes) {
        why = "larger than " + std::to_string(kMaxSoundFileBytes >> 20) + " MiB";
    } else {
        // Read at most one byte past the limit: a file that grows meanwhile is refused too.
        std::string data(static_cast<std::size_t>(st.st_size) + 1, '\0');
        std::size_t got = 0;
        bool failed = false;
        for (;;) {
            if (got == data.size()) {
                if (data.size() > kMaxSoundFileBytes) break;
                data.resize(std::min(data.size() + 65536, kMaxSoundFileBytes + 1));
            }
            const ssize_t r = ::read(fd, data.data() + got, data.size() - got);
            if (r < 0 && errno == EINTR) continue;
            if (r < 0) {
                why = std::strerror(errno);
                failed = true;
                break;
            }
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
        }
        if (!failed && got > kMaxSoundFileBytes) {
            why = "larger than " + std::to_string(kMaxSoundFileBytes >> 20) + " MiB";
        } else if (!failed) {
            data.resize(got);
            bytes = std::move(data);
        }
    }
    ::close(fd);
    return bytes;
}

}  // namespace svc
