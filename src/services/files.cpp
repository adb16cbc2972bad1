#include "services/files.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <ctime>
#include <limits>
#include <system_error>

#include "services/files_detail.h"

namespace svc {

namespace fs = std::filesystem;

namespace {

// A read takes this much at a time.
constexpr std::size_t kBlock = std::size_t{64} << 10;
// Links followed before giving up, as the system itself does.
constexpr int kMaxLinks = 40;

std::string errno_text(int err) { return std::strerror(err); }

// "64 MiB", "64 KiB", "100 bytes".
std::string size_text(std::size_t n)
{
    if (n >= (std::size_t{1} << 20) && n % (std::size_t{1} << 20) == 0) return std::to_string(n >> 20) + " MiB";
    if (n >= (std::size_t{1} << 10) && n % (std::size_t{1} << 10) == 0) return std::to_string(n >> 10) + " KiB";
    return std::to_string(n) + " bytes";
}

// Why a file of this type is not one the game reads or replaces.
std::string not_regular(mode_t mode)
{
    if (S_ISDIR(mode)) return "a folder, not a file";
    if (S_ISCHR(mode) || S_ISBLK(mode)) return "a device, not a regular file";
    if (S_ISFIFO(mode)) return "a FIFO, not a regular file";
    if (S_ISSOCK(mode)) return "a socket, not a regular file";
    if (S_ISLNK(mode)) return "a symbolic link";
    return "not a regular file";
}

// Whether `st` is the system's own /dev/null.
bool is_null_device(const struct stat& st)
{
    struct stat null {};
    return S_ISCHR(st.st_mode) && ::stat("/dev/null", &null) == 0 && S_ISCHR(null.st_mode) &&
           st.st_dev == null.st_dev && st.st_ino == null.st_ino;
}

class Descriptor {
public:
    Descriptor(int fd, const detail::FileOps& ops) : fd_(fd), ops_(ops) {}
    ~Descriptor()
    {
        if (fd_ >= 0) ops_.close(fd_);
    }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    int get() const { return fd_; }

private:
    int fd_;
    const detail::FileOps& ops_;
};

// What opening a file to read found: the descriptor, or the errno and why.
struct Opened {
    int fd = -1;
    int err = 0;
    std::string why;
    struct stat st {};
};

// Opens a regular file for reading, without blocking (a FIFO) and without taking a terminal,
// checked on the descriptor. On failure nothing is left open.
Opened open_regular(const fs::path& path, const detail::FileOps& ops)
{
    Opened o;
    const int fd = ops.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0) {
        o.err = errno;
        o.why = errno_text(o.err);
        // A socket cannot be opened at all: say what it is rather than what open said.
        if (o.err != ENOENT && ::stat(path.c_str(), &o.st) == 0 && !S_ISREG(o.st.st_mode)) {
            o.err = EINVAL;
            o.why = not_regular(o.st.st_mode);
        }
        return o;
    }
    if (::fstat(fd, &o.st) != 0) {
        o.err = errno;
        o.why = errno_text(o.err);
    } else if (!S_ISREG(o.st.st_mode)) {
        o.err = S_ISDIR(o.st.st_mode) ? EISDIR : EINVAL;
        o.why = not_regular(o.st.st_mode);
    }
    if (o.err != 0) {
        ops.close(fd);
        return o;
    }
    o.fd = fd;
    return o;
}

// Reads a whole regular file of at most `max` bytes into `out`. Returns what the open found;
// err is EFBIG for a file too large, and the read's errno for a read that failed.
Opened read_whole(const fs::path& path, const detail::FileOps& ops, std::size_t max, std::string& out)
{
    out.clear();
    Opened o = open_regular(path, ops);
    if (o.fd < 0) return o;
    const Descriptor fd(o.fd, ops);
    o.fd = -1;
    const auto too_large = [&] {
        o.err = EFBIG;
        o.why = "larger than " + size_text(max);
        out.clear();
        return o;
    };
    if (static_cast<std::uintmax_t>(o.st.st_size) > max) return too_large();
    out.reserve(static_cast<std::size_t>(o.st.st_size));
    std::string block(max < kBlock ? max + 1 : kBlock, '\0');  // one byte past a small limit tells it
    for (;;) {
        const ssize_t r = ops.read(fd.get(), block.data(), block.size());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            o.err = errno;
            o.why = errno_text(o.err);
            out.clear();
            return o;
        }
        if (r == 0) break;
        if (out.size() + static_cast<std::size_t>(r) > max) return too_large();  // it grew as we read
        out.append(block.data(), static_cast<std::size_t>(r));
    }
    return o;
}

// Follows symbolic links to the file they name in the end (which may not exist yet).
Result<fs::path> resolve_links(fs::path p)
{
    for (int hops = 0;; ++hops) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(p, ec);
        if (ec || !fs::is_symlink(st)) return p;
        if (hops == kMaxLinks) return Failure{errno_text(ELOOP)};
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) return Failure{ec.message()};
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
}

fs::path folder_of(const fs::path& file) { return file.parent_path().empty() ? fs::path(".") : file.parent_path(); }

bool write_all(const detail::FileOps& ops, int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t w = ops.write(fd, data.data(), data.size());
        if (w < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        if (w == 0) {
            errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(w));
    }
    return true;
}

// Makes a rename in `dir` durable. The new file is in place already, so a failure here (some
// file systems cannot sync a folder) changes nothing.
void sync_folder(const fs::path& dir, const detail::FileOps& ops)
{
    const int dfd = ops.open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dfd >= 0) {
        ops.fsync(dfd);
        ops.close(dfd);
    }
}

// Writers of one folder take turns: an update holds an advisory lock on the folder from reading
// the old file to the rename, so that two games closing at once cannot undo each other's work.
// Where no lock can be had (a folder that cannot be opened, a file system without locks, a writer
// that keeps it for more than a second) the write goes ahead without it.
class FolderLock {
public:
    explicit FolderLock(const fs::path& dir)
    {
        fd_ = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
        if (fd_ < 0) return;
        for (int attempt = 0; attempt < 200; ++attempt) {
            if (::flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
            if (errno != EWOULDBLOCK && errno != EINTR) return;
            const timespec pause{0, 5'000'000};
            ::nanosleep(&pause, nullptr);
        }
    }
    ~FolderLock()
    {
        if (fd_ >= 0) ::close(fd_);  // closing lets go of the lock
    }
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;

private:
    int fd_ = -1;
};

// A temporary file is named ".<target>.tmp-<pid>-<n>": the writer's process id and a number.
std::string temp_prefix(const fs::path& target) { return "." + target.filename().string() + ".tmp-"; }

// Digits only, no leading zero (as std::to_string writes them), at most `max_digits` of them.
bool plain_digits(std::string_view s, std::size_t max_digits)
{
    if (s.empty() || s.size() > max_digits || (s.size() > 1 && s.front() == '0')) return false;
    return std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The process id in the name of a temporary file that a write of `target` makes; nullopt for any
// other name.
std::optional<pid_t> temp_file_writer(std::string_view name, const fs::path& target)
{
    const std::string prefix = temp_prefix(target);
    if (name.substr(0, prefix.size()) != prefix) return std::nullopt;
    name.remove_prefix(prefix.size());
    const std::size_t dash = name.find('-');
    if (dash == std::string_view::npos) return std::nullopt;
    const std::string_view pid = name.substr(0, dash);
    if (!plain_digits(pid, 10) || !plain_digits(name.substr(dash + 1), 8)) return std::nullopt;
    const long long n = std::stoll(std::string(pid));
    if (n <= 0 || n > std::numeric_limits<pid_t>::max()) return std::nullopt;
    return static_cast<pid_t>(n);
}

// Makes a fresh temporary file beside `target` (so that the rename cannot cross file systems).
// Returns its descriptor, or -1 with errno set.
int make_temp(const fs::path& target, mode_t mode, const detail::FileOps& ops, fs::path& temp)
{
    const std::string stem = temp_prefix(target) + std::to_string(::getpid());
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    for (int attempt = 0; attempt < 100; ++attempt) {
        temp = target.parent_path() / (stem + "-" + std::to_string((ticks + attempt) & 0xffffff));
        const int fd = ops.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, mode);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

// Whether what lies at `path` now (links not followed) may be replaced: nothing, or a regular
// file. Returns the stat of what is there in `st` (st_mode 0 for nothing).
Status replaceable(const fs::path& path, struct stat& st)
{
    st = {};
    if (::lstat(path.c_str(), &st) != 0) {
        if (errno == ENOENT) {
            st = {};
            return {};
        }
        return Failure{errno_text(errno)};
    }
    if (!S_ISREG(st.st_mode)) return Failure{not_regular(st.st_mode)};
    return {};
}

// The write itself: what `change` makes of the file's text (read when `read_limit` is given) put
// in place through a temporary file. Messages are the reasons alone.
Status write_through(const fs::path& file, std::optional<std::size_t> read_limit, const Change& change,
                     const WriteRules& rules, const detail::FileOps& ops, bool lock)
{
    Result<fs::path> resolved = resolve_links(file);
    if (!resolved) return resolved.failure();
    const fs::path& target = *resolved;
    if (target.filename().empty()) return Failure{"not a file name"};
    std::optional<FolderLock> held;
    if (lock) held.emplace(folder_of(target));
    detail::remove_stale_temp_files(target);

    // What is there now. A file that is there but cannot be read is never replaced: its other
    // contents would be lost.
    std::optional<std::string> now;
    struct stat old {};
    bool existed = false;
    if (read_limit) {
        std::string text;
        const Opened o = read_whole(target, ops, *read_limit, text);
        if (o.err == 0) {
            existed = true;
            now = std::move(text);
            old = o.st;
        } else if (o.err != ENOENT) {
            if (rules.null_device_drops && is_null_device(o.st)) return {};
            return Failure{o.why};
        }
    } else {
        if (Status s = replaceable(target, old); !s) {
            if (rules.null_device_drops && is_null_device(old)) return {};
            return s;
        }
        existed = old.st_mode != 0;
    }

    Result<std::optional<std::string>> next = change(now);
    if (!next) return next.failure();
    if (!*next) return {};  // left exactly as it is
    const std::string& contents = **next;

    fs::path temp;
    const int fd = make_temp(target, rules.new_mode, ops, temp);
    if (fd < 0) return Failure{errno_text(errno)};
    const auto give_up = [&](int err, bool open) -> Status {
        if (open) ops.close(fd);
        ops.unlink(temp.c_str());
        return Failure{errno_text(err)};
    };
    if (existed) {
        if (ops.fchmod(fd, old.st_mode & 07777) != 0) return give_up(errno, true);
        if (::fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Only root can give a file away; keeping our own ownership is fine otherwise.
        }
    }
    if (!write_all(ops, fd, contents)) return give_up(errno, true);
    if (ops.fsync(fd) != 0) return give_up(errno, true);
    if (ops.close(fd) != 0) return give_up(errno, false);
    if (ops.rename(temp.c_str(), target.c_str()) != 0) return give_up(errno, false);
    sync_folder(folder_of(target), ops);
    return {};
}

Failure cannot_write(const fs::path& file, const std::string& why)
{
    return Failure{"cannot write " + file.string() + ": " + why};
}

}  // namespace

// ---------------------------------------------------------------- reading

Result<std::string> read_regular_file(const fs::path& file, std::size_t max_bytes)
{
    std::string text;
    const Opened o = read_whole(file, detail::system_file_ops(), max_bytes, text);
    if (o.err != 0) return Failure{file.string() + ": " + o.why};
    return text;
}

Result<LineReader> LineReader::open(const fs::path& file)
{
    const Opened o = open_regular(file, detail::system_file_ops());
    if (o.fd < 0) return Failure{file.string() + ": " + o.why};
    return LineReader(file, o.fd);
}

LineReader::~LineReader()
{
    if (fd_ >= 0) ::close(fd_);
}

LineReader::LineReader(LineReader&& other) noexcept
    : file_(std::move(other.file_)),
      fd_(std::exchange(other.fd_, -1)),
      buffer_(std::move(other.buffer_)),
      at_(other.at_),
      eof_(other.eof_)
{}

LineReader& LineReader::operator=(LineReader&& other) noexcept
{
    if (this != &other) {
        if (fd_ >= 0) ::close(fd_);
        file_ = std::move(other.file_);
        fd_ = std::exchange(other.fd_, -1);
        buffer_ = std::move(other.buffer_);
        at_ = other.at_;
        eof_ = other.eof_;
    }
    return *this;
}

Status LineReader::fill()
{
    // What was handed out is done with: keep only the part not yet read.
    buffer_.erase(0, at_);
    at_ = 0;
    const std::size_t had = buffer_.size();
    buffer_.resize(had + kBlock);
    for (;;) {
        const ssize_t r = ::read(fd_, buffer_.data() + had, kBlock);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            const int err = errno;
            buffer_.resize(had);
            return Failure{file_.string() + ": " + errno_text(err)};
        }
        buffer_.resize(had + static_cast<std::size_t>(r));
        if (r == 0) eof_ = true;
        return {};
    }
}

Result<std::optional<std::string_view>> LineReader::next(std::size_t max_line)
{
    if (fd_ < 0) return Failure{file_.string() + ": not open"};
    for (;;) {
        const std::size_t nl = buffer_.find('\n', at_);
        if (nl != std::string::npos) {
            std::string_view line(buffer_.data() + at_, nl - at_);
            at_ = nl + 1;
            return std::optional<std::string_view>(line.substr(0, max_line + 1));
        }
        if (buffer_.size() - at_ > max_line) {
            // Too long: its first max_line + 1 bytes stay at the front of the buffer, the rest is
            // read and dropped up to its line end.
            buffer_.erase(0, at_);
            at_ = 0;
            buffer_.resize(max_line + 1);
            std::string block(kBlock, '\0');
            std::size_t rest_begin = std::string::npos;
            std::string rest;
            while (rest_begin == std::string::npos) {
                const ssize_t r = ::read(fd_, block.data(), block.size());
                if (r < 0 && errno == EINTR) continue;
                if (r < 0) return Failure{file_.string() + ": " + errno_text(errno)};
                if (r == 0) {
                    eof_ = true;
                    break;
                }
                const std::string_view got(block.data(), static_cast<std::size_t>(r));
                if (const std::size_t end = got.find('\n'); end != std::string_view::npos) {
                    rest_begin = end + 1;
                    rest.assign(got.substr(rest_begin));
                }
            }
            // The cut line, then what followed its line end.
            buffer_.append(rest);
            at_ = max_line + 1;
            return std::optional<std::string_view>(std::string_view(buffer_.data(), max_line + 1));
        }
        if (eof_) {
            if (at_ == buffer_.size()) return std::optional<std::string_view>();
            std::string_view line(buffer_.data() + at_, buffer_.size() - at_);
            at_ = buffer_.size();
            return std::optional<std::string_view>(line);
        }
        if (Status s = fill(); !s) return s.failure();
    }
}

Status LineReader::rewind()
{
    if (fd_ < 0 || ::lseek(fd_, 0, SEEK_SET) != 0) return Failure{file_.string() + ": " + errno_text(errno)};
    buffer_.clear();
    at_ = 0;
    eof_ = false;
    return {};
}

// ---------------------------------------------------------------- writing

Status replace_file(const fs::path& file, std::string_view contents, const WriteRules& rules)
{
    const Change put = [&](const std::optional<std::string>&) -> Result<std::optional<std::string>> {
        return std::optional<std::string>(std::string(contents));
    };
    if (Status s = write_through(file, std::nullopt, put, rules, detail::system_file_ops(), false); !s)
        return cannot_write(file, s.error());
    return {};
}

Status update_file(const fs::path& file, std::size_t max_bytes, const Change& change, const WriteRules& rules)
{
    return detail::update_file(file, max_bytes, change, rules, detail::system_file_ops());
}

Result<std::unique_ptr<GrowingFile>> GrowingFile::create(const fs::path& target, mode_t mode)
{
    if (target.filename().empty()) return cannot_write(target, "not a file name");
    Result<fs::path> real = resolve_links(target);
    if (!real) return cannot_write(target, real.error());
    struct stat st {};
    if (Status s = replaceable(*real, st); !s) return cannot_write(target, s.error());
    fs::path temp;
    const int fd = make_temp(*real, mode, detail::system_file_ops(), temp);
    if (fd < 0) return cannot_write(target, errno_text(errno));
    return std::unique_ptr<GrowingFile>(new GrowingFile(target, *real, std::move(temp), fd));
}

GrowingFile::~GrowingFile()
{
    if (fd_ < 0) return;
    ::close(fd_);
    if (size_ == 0) ::unlink(temp_.c_str());
}

Failure GrowingFile::give_up(const std::string& why)
{
    if (!failure_) failure_ = cannot_write(target_, why);
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
    ::unlink(temp_.c_str());
    return *failure_;
}

Status GrowingFile::append(std::string_view text)
{
    if (failure_) return *failure_;
    if (finished_) return cannot_write(target_, "the file is finished");
    while (!text.empty()) {
        const ssize_t w = ::write(fd_, text.data(), text.size());
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return give_up(errno_text(w == 0 ? EIO : errno));
        text.remove_prefix(static_cast<std::size_t>(w));
        size_ += static_cast<std::size_t>(w);
    }
    return {};
}

Status GrowingFile::finish()
{
    if (failure_) return *failure_;
    if (finished_) return cannot_write(target_, "the file is finished");
    finished_ = true;
    if (::fsync(fd_) != 0) return give_up(errno_text(errno));
    const int fd = std::exchange(fd_, -1);
    if (::close(fd) != 0) return give_up(errno_text(errno));
    detail::remove_stale_temp_files(real_);
    // What is there now is looked at again: something else may have been put there meanwhile.
    struct stat st {};
    if (Status s = replaceable(real_, st); !s) return give_up(s.error());
    if (::rename(temp_.c_str(), real_.c_str()) != 0) return give_up(errno_text(errno));
    sync_folder(folder_of(real_), detail::system_file_ops());
    return {};
}

Status copy_file(const fs::path& from, const fs::path& to)
{
    const detail::FileOps ops = detail::system_file_ops();
    const Opened o = open_regular(from, ops);
    if (o.fd < 0) return Failure{from.string() + ": " + o.why};
    const Descriptor in(o.fd, ops);
    Result<std::unique_ptr<GrowingFile>> out = GrowingFile::create(to);
    if (!out) return out.failure();
    std::string block(kBlock, '\0');
    for (;;) {
        const ssize_t r = ::read(in.get(), block.data(), block.size());
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) {
            const Failure failed{from.string() + ": " + errno_text(errno)};
            (*out)->give_up(failed.message);
            return failed;
        }
        if (r == 0) break;
        if (Status s = (*out)->append(std::string_view(block.data(), static_cast<std::size_t>(r))); !s) return s;
    }
    return (*out)->finish();
}

// ---------------------------------------------------------------- files the player names

Status check_player_file_target(const fs::path& file, std::span<const OwnFile> own)
{
    const auto refuse = [&](const std::string& why) -> Status { return Failure{file.string() + ": " + why}; };
    if (file.empty() || file.filename().empty()) return refuse("not a file name");

    // The game's own files, however the name is spelled, and whatever names them.
    std::error_code ec;
    const fs::path absolute = fs::absolute(file, ec);
    const fs::path spelled = ec ? file.lexically_normal() : fs::weakly_canonical(absolute, ec);
    struct stat mine {};
    const bool exists = ::stat(file.c_str(), &mine) == 0;
    for (const OwnFile& o : own) {
        std::error_code oec;
        const fs::path theirs = fs::weakly_canonical(fs::absolute(o.path, oec), oec);
        struct stat st {};
        const bool same_path = !ec && !oec && spelled == theirs;
        const bool same_file =
            exists && ::stat(o.path.c_str(), &st) == 0 && st.st_dev == mine.st_dev && st.st_ino == mine.st_ino;
        if (same_path || same_file) return refuse("that is the game's " + o.what + " (" + o.path.string() + ")");
    }

    struct stat st {};
    if (::lstat(file.c_str(), &st) == 0) {
        if (S_ISLNK(st.st_mode)) return refuse("a symbolic link; name the file itself");
        if (!S_ISREG(st.st_mode)) return refuse(not_regular(st.st_mode));
    } else if (errno != ENOENT) {
        return refuse(errno_text(errno));
    }

    const fs::path dir = folder_of(file);
    struct stat dst {};
    if (::stat(dir.c_str(), &dst) != 0) return refuse("its folder " + dir.string() + ": " + errno_text(errno));
    if (!S_ISDIR(dst.st_mode)) return refuse("its folder " + dir.string() + ": " + errno_text(ENOTDIR));
    if (::access(dir.c_str(), W_OK | X_OK) != 0)
        return refuse("cannot write in its folder " + dir.string() + ": " + errno_text(errno));
    return {};
}

// ---------------------------------------------------------------- seams

namespace detail {

FileOps system_file_ops()
{
    FileOps ops;
    ops.open = [](const char* path, int flags, mode_t mode) { return ::open(path, flags, mode); };
    ops.read = [](int fd, void* buf, std::size_t n) { return ::read(fd, buf, n); };
    ops.write = [](int fd, const void* buf, std::size_t n) { return ::write(fd, buf, n); };
    ops.fsync = [](int fd) { return ::fsync(fd); };
    ops.fchmod = [](int fd, mode_t mode) { return ::fchmod(fd, mode); };
    ops.close = [](int fd) { return ::close(fd); };
    ops.rename = [](const char* from, const char* to) { return ::rename(from, to); };
    ops.unlink = [](const char* path) { return ::unlink(path); };
    return ops;
}

Status update_file(const fs::path& file, std::size_t max_bytes, const Change& change, const WriteRules& rules,
                   const FileOps& ops)
{
    if (Status s = write_through(file, max_bytes, change, rules, ops, true); !s) return cannot_write(file, s.error());
    return {};
}

void remove_stale_temp_files(const fs::path& target)
{
    std::error_code ec;
    fs::directory_iterator it(folder_of(target), ec);
    for (; !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const fs::path& path = it->path();
        const std::optional<pid_t> pid = temp_file_writer(path.filename().string(), target);
        if (!pid) continue;
        // Only a writer that has ended leaves its file for good; a running one (ours, or one we
        // may not signal) is still at work.
        if (::kill(*pid, 0) == 0 || errno != ESRCH) continue;
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) continue;
        ::unlink(path.c_str());
    }
}

}  // namespace detail
}  // namespace svc
