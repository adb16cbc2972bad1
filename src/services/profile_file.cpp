#include "services/profile_file.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <limits>
#include <optional>
#include <system_error>

#include "services/profile_file_detail.h"

namespace svc {
namespace {

namespace fs = std::filesystem;

// Anything larger is not a hi-score file; refusing it keeps a stray huge file from eating memory.
constexpr std::size_t kMaxFileSize = std::size_t{64} << 20;
constexpr std::string_view kBom = "\xEF\xBB\xBF";

bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

char lower(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

bool same_name(std::string_view a, std::string_view b)
{
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

// One line of the file: its text is [begin, content_end), its line end ("\n", "\r\n" or nothing
// for a last line without one) is [content_end, next).
struct Line {
    std::size_t begin = 0;
    std::size_t content_end = 0;
    std::size_t next = 0;
};

Line line_at(std::string_view text, std::size_t begin)
{
    Line l;
    l.begin = begin;
    const std::size_t nl = text.find('\n', begin);
    if (nl == std::string_view::npos) {
        l.content_end = l.next = text.size();
    } else {
        l.next = nl + 1;
        l.content_end = (nl > begin && text[nl - 1] == '\r') ? nl - 1 : nl;
    }
    return l;
}

// The header name of a section line, if it is one.
std::optional<std::string_view> header_name(std::string_view content)
{
    const std::string_view t = trim(content);
    if (t.empty() || t.front() != '[') return std::nullopt;
    const std::size_t close = t.find(']', 1);
    if (close == std::string_view::npos) return std::nullopt;
    return trim(t.substr(1, close - 1));
}

// Where the key and its section sit in the file text.
struct Place {
    bool section_found = false;
    Line last_in_section;  // the last non-blank line of the section (its header at least)
    bool key_found = false;
    std::size_t value_begin = 0;  // just after the key's '='
    std::size_t value_end = 0;    // before the key line's line end
};

Place find_key(std::string_view text, std::string_view section, std::string_view key)
{
    Place p;
    std::size_t pos = text.substr(0, kBom.size()) == kBom ? kBom.size() : 0;
    bool inside = false;
    while (pos < text.size()) {
        const Line l = line_at(text, pos);
        pos = l.next;
        const std::string_view content = text.substr(l.begin, l.content_end - l.begin);
        const std::string_view t = trim(content);
        if (const auto name = header_name(content)) {
            if (inside) break;  // the first section of that name has ended
            if (same_name(*name, section)) {
                inside = true;
                p.section_found = true;
                p.last_in_section = l;
            }
            continue;
        }
        if (!inside || t.empty()) continue;
        p.last_in_section = l;
        if (t.front() == ';' || t.front() == '#') continue;
        const std::size_t eq = content.find('=');
        if (eq == std::string_view::npos) continue;
        if (same_name(trim(content.substr(0, eq)), key)) {
            p.key_found = true;
            p.value_begin = l.begin + eq + 1;
            p.value_end = l.content_end;
            break;
        }
    }
    return p;
}

// The value text as a 32-bit number; nullopt for an empty value.
std::optional<std::int32_t> parse_number(std::string_view v)
{
    v = trim(v);
    if (v.size() >= 2 && (v.front() == '"' || v.front() == '\'') && v.back() == v.front()) {
        v = trim(v.substr(1, v.size() - 2));
    }
    if (v.empty()) return std::nullopt;
    bool negative = false;
    std::size_t i = 0;
    if (v[0] == '+' || v[0] == '-') {
        negative = v[0] == '-';
        ++i;
    }
    // Saturate one past INT32_MAX, so that INT32_MIN itself still reads exactly.
    constexpr std::int64_t kCap = std::int64_t{std::numeric_limits<std::int32_t>::max()} + 1;
    std::int64_t n = 0;
    for (; i < v.size() && v[i] >= '0' && v[i] <= '9'; ++i) {
        n = std::min<std::int64_t>(n * 10 + (v[i] - '0'), kCap);
    }
    if (negative) n = -n;
    n = std::clamp<std::int64_t>(n, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max());
    return static_cast<std::int32_t>(n);
}

// Reads a whole regular file; 0 or the errno of the failure (EFBIG for a file too large,
// EINVAL for something that is not a regular file).
int read_whole(const fs::path& path, const detail::FileOps& ops, std::string& out)
{
    out.clear();
    const int fd = ops.open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY, 0);
    if (fd < 0) return errno;
    int err = 0;
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        err = errno;
    } else if (!S_ISREG(st.st_mode)) {
        err = EINVAL;
    } else if (static_cast<std::uintmax_t>(st.st_size) > kMaxFileSize) {
        err = EFBIG;
    } else {
        out.resize(static_cast<std::size_t>(st.st_size));
        std::size_t got = 0;
        for (;;) {
            if (got == out.size()) {
                if (out.size() > kMaxFileSize) {
                    err = EFBIG;  // grew while we read it
                    break;
                }
                out.resize(out.size() + 4096);
            }
            const ssize_t r = ops.read(fd, out.data() + got, out.size() - got);
            if (r < 0) {
                if (errno == EINTR) continue;
                err = errno;
                break;
            }
            if (r == 0) break;
            got += static_cast<std::size_t>(r);
        }
        out.resize(got);
    }
    ops.close(fd);
    if (err != 0) out.clear();
    return err;
}

std::string line_end_of(std::string_view text)
{
    const std::size_t nl = text.find('\n');
    return (nl != std::string_view::npos && nl > 0 && text[nl - 1] == '\r') ? "\r\n" : "\n";
}

// The file text with the key's value set, every other byte kept.
std::string with_value(std::string_view text, std::string_view section, std::string_view key, std::string_view value)
{
    const Place p = find_key(text, section, key);
    const std::string eol = line_end_of(text);
    std::string out;
    out.reserve(text.size() + section.size() + key.size() + value.size() + 8);
    if (p.key_found) {
        out.append(text.substr(0, p.value_begin)).append(value).append(text.substr(p.value_end));
    } else if (p.section_found) {
        const Line& last = p.last_in_section;
        out.append(text.substr(0, last.next));
        if (last.next == last.content_end) out.append(eol);  // a last line without a line end
        out.append(key).append("=").append(value).append(eol);
        out.append(text.substr(last.next));
    } else {
        out.append(text);
        if (!out.empty() && out != kBom && out.back() != '\n') out.append(eol);
        out.append("[").append(section).append("]").append(eol);
        out.append(key).append("=").append(value).append(eol);
    }
    return out;
}

bool has_bad_char(std::string_view s)
{
    return s.find_first_of(std::string_view("\r\n\0", 3)) != std::string_view::npos;
}

// Why these names and this value cannot be stored, or empty if they can.
std::string refusal(std::string_view section, std::string_view key, std::string_view value)
{
    if (section.empty() || trim(section) != section || has_bad_char(section) ||
        section.find(']') != std::string_view::npos) {
        return "invalid section name";
    }
    if (key.empty() || trim(key) != key || has_bad_char(key) || key.find('=') != std::string_view::npos ||
        key.front() == '[' || key.front() == ';' || key.front() == '#') {
        return "invalid key name";
    }
    if (has_bad_char(value)) return "invalid value";
    return {};
}

// Follows symbolic links to the file they name (which may not exist yet).
std::optional<fs::path> resolve_links(fs::path p, std::string& why)
{
    for (int hops = 0;; ++hops) {
        std::error_code ec;
        const fs::file_status st = fs::symlink_status(p, ec);
        if (ec || !fs::is_symlink(st)) return p;
        if (hops == 40) {
            why = std::strerror(ELOOP);
            return std::nullopt;
        }
        const fs::path target = fs::read_symlink(p, ec);
        if (ec) {
            why = ec.message();
            return std::nullopt;
        }
        p = target.is_absolute() ? target : p.parent_path() / target;
    }
}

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

// Writers of the same folder take turns: each holds an advisory lock on the folder from reading
// the old file to the rename, so that two games closing at once cannot undo each other's score.
// Where no lock can be had (a folder that cannot be opened, a file system without locks, a writer
// that keeps it for more than a second) the write goes ahead without it.
class FolderLock {
public:
    explicit FolderLock(const fs::path& dir)
    {
        fd_ = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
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

// The stored number of the key, if the text has the key with a non-empty value.
std::optional<std::int32_t> stored_number(std::string_view text, std::string_view section, std::string_view key)
{
    const Place p = find_key(text, section, key);
    if (!p.key_found) return std::nullopt;
    return parse_number(text.substr(p.value_begin, p.value_end - p.value_begin));
}

}  // namespace

std::int32_t read_profile_int(const fs::path& file, std::string_view section, std::string_view key, std::int32_t def)
{
    std::string text;
    if (read_whole(file, detail::system_file_ops(), text) != 0) return def;
    return stored_number(text, section, key).value_or(def);
}

bool write_profile_string(const fs::path& file, std::string_view section, std::string_view key, std::string_view value)
{
    return detail::write_profile_string(file, section, key, value, detail::system_file_ops());
}

bool raise_profile_number(const fs::path& file, std::string_view section, std::string_view key, std::string_view value)
{
    return detail::write_profile_string(file, section, key, value, detail::system_file_ops(), true);
}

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

void remove_stale_temp_files(const fs::path& target)
{
    const fs::path dir = target.parent_path().empty() ? fs::path(".") : target.parent_path();
    std::error_code ec;
    fs::directory_iterator it(dir, ec);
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

bool write_profile_string(const fs::path& file, std::string_view section, std::string_view key, std::string_view value,
                          const FileOps& ops, bool never_lower)
{
    const auto fail = [&](const std::string& reason) {
        std::fprintf(stderr, "tarvik: cannot write %s: %s\n", file.c_str(), reason.c_str());
        return false;
    };
    if (const std::string why = refusal(section, key, value); !why.empty()) return fail(why);
    const std::optional<std::int32_t> ours = parse_number(value);
    if (never_lower && !ours) return fail("invalid value");

    std::string why;
    const std::optional<fs::path> target = resolve_links(file, why);
    if (!target) return fail(why);
    const fs::path dir = target->parent_path();
    const FolderLock lock(dir);
    detail::remove_stale_temp_files(*target);

    // Never replace a file we could not read: its other contents would be lost.
    std::string text;
    const int read_err = read_whole(*target, ops, text);
    const bool existed = read_err == 0;
    if (read_err != 0 && read_err != ENOENT) {
        return fail(read_err == EINVAL ? "not a regular file" : std::strerror(read_err));
    }
    // What is stored now counts, not what was read at start-up: another game, or the player,
    // may have stored a higher number since. It stays, and so does every byte of the file; an
    // equal number is not written again either (its text may carry more than the number).
    if (never_lower) {
        const std::optional<std::int32_t> stored = stored_number(text, section, key);
        if (stored && *stored >= *ours) return true;
    }
    struct stat old {};
    if (existed && ::stat(target->c_str(), &old) != 0) return fail(std::strerror(errno));

    const std::string contents = with_value(text, section, key, value);

    // A fresh temporary file beside the target, so that the rename cannot cross file systems.
    const std::string stem = temp_prefix(*target) + std::to_string(::getpid());
    const auto ticks = std::chrono::steady_clock::now().time_since_epoch().count();
    fs::path temp;
    int fd = -1;
    for (int attempt = 0; fd < 0; ++attempt) {
        temp = dir / (stem + "-" + std::to_string((ticks + attempt) & 0xffffff));
        fd = ops.open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0644);
        if (fd < 0 && (errno != EEXIST || attempt == 99)) return fail(std::strerror(errno));
    }

    const auto give_up = [&](int err, bool open) {
        if (open) ops.close(fd);
        ops.unlink(temp.c_str());
        return fail(std::strerror(err));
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
    if (ops.rename(temp.c_str(), target->c_str()) != 0) return give_up(errno, false);

    // Make the rename itself durable. The new file is in place already, so a failure here
    // (some file systems cannot sync a folder) changes nothing.
    const fs::path dir_name = dir.empty() ? fs::path(".") : dir;
    const int dfd = ops.open(dir_name.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC, 0);
    if (dfd >= 0) {
        ops.fsync(dfd);
        ops.close(dfd);
    }
    return true;
}

}  // namespace detail
}  // namespace svc
