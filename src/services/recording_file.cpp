/*
 * Writes a file through a temporary file beside it, which replaces the target only after a
 * successful sync and close, so the target holds either its old contents or the whole new file.
 * create picks an unused temporary name, append writes straight through, and finish syncs, closes,
 * clears leftover temporaries and renames. After any error, fail reports once, closes and removes
 * the temporary file. put_file chains these three steps, and read_small_file is the size-capped
 * reader beside them.
 */
#include "services/recording_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>

#include "services/profile_file_detail.h"

namespace svc {

namespace fs = std::filesystem;

GrowingFile::GrowingFile(fs::path target, fs::path temp, int fd)
    : target_(std::move(target)), temp_(std::move(temp)), fd_(fd)
{}

std::unique_ptr<GrowingFile> GrowingFile::create(const fs::path& target, std::string& why)
{
    if (target.filename().empty()) {
        why = "not a file name";
        return nullptr;
    }
    const fs::path dir = target.parent_path();
    const std::string stem = "." + target.filename().string() + ".tmp-" + std::to_string(::getpid());
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        // The suffix is the low 24 bits of a clock reading plus the attempt number: ticks
        // 0x12345678 on attempt 2 gives 0x34567A. Because of O_EXCL, a name that exists fails with
        // EEXIST and the next suffix is tried, while any other error stops at once.
        fs::path temp = dir / (stem + "-" + std::to_string((ticks + attempt) & 0xffffff));
        const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd >= 0) return std::unique_ptr<GrowingFile>(new GrowingFile(target, std::move(temp), fd));
        if (errno != EEXIST) break;
    }
    // After 100 taken names, or another error, errno still holds the last open's failure.
    why = std::strerror(errno);
    return nullptr;
}

GrowingFile::~GrowingFile()
{
    // fd_ is -1 after finish or fail, which have already renamed or removed the temporary file, so
    // only an unfinished file goes on.
    if (fd_ < 0) return;
    ::close(fd_);
    if (size_ == 0) ::unlink(temp_.c_str());
}

bool GrowingFile::fail(const std::string& reason)
{
    // Only the first failure is reported, so further calls after an error print nothing more.
    if (!failed_) std::fprintf(stderr, "tarvik: cannot write %s: %s\n", target_.c_str(), reason.c_str());
    failed_ = true;
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    return false;
}

bool GrowingFile::append(std::string_view text)
{
    if (failed_ || finished_) return false;
    while (!text.empty()) {
        const ssize_t w = ::write(fd_, text.data(), text.size());
        // An interrupted write is retried. A short write loops on the rest, and a zero-byte write,
        // which would loop forever, is reported as an I/O error.
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return fail(w == 0 ? std::strerror(EIO) : std::strerror(errno));
        text.remove_prefix(static_cast<std::size_t>(w));
        size_ += static_cast<std::size_t>(w);
    }
    return true;
}

bool GrowingFile::finish()
{
    if (failed_ || finished_) return false;
    // Set before any step, so a second finish, even after a failure here, returns false and leaves
    // the file alone.
    finished_ = true;
    if (::fsync(fd_) != 0) return fail(std::strerror(errno));
    const int fd = fd_;
    // Cleared before close, so that fail does not close the descriptor a second time after a close
    // error.
    fd_ = -1;
    if (::close(fd) != 0) return fail(std::strerror(errno));
    detail::remove_stale_temp_files(target_);
    if (::rename(temp_.c_str(), target_.c_str()) != 0) return fail(std::strerror(errno));
    // Make the rename itself durable; some file systems cannot sync a folder, which changes nothing.
    const fs::path dir = target_.parent_path().empty() ? fs::path(".") : target_.parent_path();
    const int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

bool put_file(const fs::path& target, std::string_view contents)
{
    std::string why;
    auto file = GrowingFile::create(target, why);
    if (!file) {
        std::fprintf(stderr, "tarvik: cannot write %s: %s\n", target.c_str(), why.c_str());
        return false;
    }
    return file->append(contents) && file->finish();
}

bool read_small_file(const fs::path& file, std::size_t max_bytes, std::string& out, std::string& why)
{
    // O_NONBLOCK keeps the open from waiting on a FIFO with no writer; fstat then refuses anything
    // but a regular file.
    const int fd = ::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        // If fstat itself failed, st stays zeroed, which reads as "not a regular file".
        why = S_ISDIR(st.st_mode) ? "a folder, not a file" : "not a regular file";
        ::close(fd);
        return false;
    }
    out.clear();
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) break;
        // The cap is checked before each block is kept, so a file of exactly max_bytes passes. The
        // message states the cap in whole MiB, for example 64 for max_profile_bytes.
        if (out.size() + static_cast<std::size_t>(n) > max_bytes) {
            why = "larger than " + std::to_string(max_bytes >> 20) + " MiB";
            ::close(fd);
            return false;
        }
        out.append(buf, static_cast<std::size_t>(n));
    }
    ::close(fd);
    return true;
}

}  // namespace svc
