#include "services/profile_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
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

}  // namespace

std::string number_text(std::int64_t n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

std::int32_t read_profile_int(const fs::path& file, std::string_view section, std::string_view key, std::int32_t def)
{
    std::string text;
    if (read_whole(file, detail::system_file_ops(), text) != 0) return def;
    const Place p = find_key(text, section, key);
    if (!p.key_found) return def;
    return parse_number(std::string_view(text).substr(p.value_begin, p.value_end - p.value_begin)).value_or(def);
}

bool write_profile_string(const fs::path& file, std::string_view section, std::string_view key, std::string_view value)
{
    return detail::write_profile_string(file, section, key, value, detail::system_file_ops());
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

bool write_profile_string(const fs::path& file, std::string_view section, std::string_view key, std::string_view value,
                          const FileOps& ops)
{
    const auto fail = [&](const std::string& reason) {
        std::fprintf(stderr, "tarvik: cannot write %s: %s\n", file.c_str(), reason.c_str());
        return false;
    };
    if (const std::string why = refusal(section, key, value); !why.empty()) return fail(why);

    std::string why;
    const std::optional<fs::path> target = resolve_links(file, why);
    if (!target) return fail(why);

    // Never replace a file we could not read: its other contents would be lost.
    std::string text;
    const int read_err = read_whole(*target, ops, text);
    const bool existed = read_err == 0;
    if (read_err != 0 && read_err != ENOENT) {
        return fail(read_err == EINVAL ? "not a regular file" : std::strerror(read_err));
    }
    struct stat old {};
    if (existed && ::stat(target->c_str(), &old) != 0) return fail(std::strerror(errno));

    const std::string contents = with_value(text, section, key, value);

    // A fresh temporary file beside the target, so that the rename cannot cross file systems.
    const fs::path dir = target->parent_path();
    const std::string stem = "." + target->filename().string() + ".tmp-" + std::to_string(::getpid());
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
