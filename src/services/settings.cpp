#include "services/settings.h"

#include "services/data_dir.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <system_error>

namespace svc {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxFileSize = 64 * 1024;
// Window numbers beyond these are no window anyone had.
constexpr int kMaxPosition = 1'000'000;
constexpr int kMaxSize = 100'000;

std::string_view trim(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

// A whole decimal number within [lo, hi], the text holding nothing else.
std::optional<int> number(std::string_view v, int lo, int hi)
{
    int n = 0;
    const char* end = v.data() + v.size();
    if (!v.empty() && v.front() == '+') return std::nullopt;
    const auto [p, ec] = std::from_chars(v.data(), end, n);
    if (ec != std::errc() || p != end || n < lo || n > hi) return std::nullopt;
    return n;
}

std::optional<bool> flag(std::string_view v)
{
    if (v == "0") return false;
    if (v == "1") return true;
    return std::nullopt;
}

}  // namespace

std::optional<fs::path> config_home(const char* xdg_config_home, const char* home)
{
    if (xdg_config_home != nullptr && fs::path(xdg_config_home).is_absolute()) return fs::path(xdg_config_home);
    if (home != nullptr && fs::path(home).is_absolute()) return fs::path(home) / ".config";
    return std::nullopt;
}

fs::path settings_file(const fs::path& config_dir) { return config_dir / "tarvik" / "settings.conf"; }

Settings parse_settings(std::string_view text)
{
    Settings s;
    std::optional<int> x, y, w, h;
    while (!text.empty()) {
        const std::size_t nl = text.find('\n');
        const std::string_view line = trim(text.substr(0, nl));
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (line.empty() || line.front() == '#') continue;
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        if (key == "window_x") {
            if (auto n = number(value, -kMaxPosition, kMaxPosition)) x = n;
        } else if (key == "window_y") {
            if (auto n = number(value, -kMaxPosition, kMaxPosition)) y = n;
        } else if (key == "window_width") {
            if (auto n = number(value, 1, kMaxSize)) w = n;
        } else if (key == "window_height") {
            if (auto n = number(value, 1, kMaxSize)) h = n;
        } else if (key == "fullscreen") {
            if (auto f = flag(value)) s.fullscreen = *f;
        } else if (key == "muted") {
            if (auto f = flag(value)) s.muted = *f;
        }
    }
    if (x && y && w && h) s.window = WindowGeometry{*x, *y, *w, *h};
    return s;
}

std::string settings_text(const Settings& s)
{
    std::string t = "# TARVIK's settings, written by the game.\n";
    if (s.window) {
        t += "window_x=" + std::to_string(s.window->x) + "\n";
        t += "window_y=" + std::to_string(s.window->y) + "\n";
        t += "window_width=" + std::to_string(s.window->width) + "\n";
        t += "window_height=" + std::to_string(s.window->height) + "\n";
    }
    t += std::string("fullscreen=") + (s.fullscreen ? "1" : "0") + "\n";
    t += std::string("muted=") + (s.muted ? "1" : "0") + "\n";
    return t;
}

Settings read_settings(const fs::path& file)
{
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) return {};
    std::string text;
    struct stat st {};
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && static_cast<std::uintmax_t>(st.st_size) <= kMaxFileSize) {
        text.resize(kMaxFileSize + 1);
        std::size_t got = 0;
        while (got < text.size()) {
            const ssize_t r = ::read(fd, text.data() + got, text.size() - got);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) {
                if (r < 0) got = text.size();  // unreadable: as good as too large
                break;
            }
            got += static_cast<std::size_t>(r);
        }
        text.resize(got > kMaxFileSize ? 0 : got);  // grown while read: not to be trusted
    }
    ::close(fd);
    return parse_settings(text);
}

namespace {

bool write_all(int fd, std::string_view data)
{
    while (!data.empty()) {
        const ssize_t w = ::write(fd, data.data(), data.size());
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) {
            if (w == 0) errno = EIO;
            return false;
        }
        data.remove_prefix(static_cast<std::size_t>(w));
    }
    return true;
}

}  // namespace

bool write_settings(const fs::path& file, const Settings& s)
{
    std::string why;
    const auto fail = [&](const std::string& reason) {
        std::fprintf(stderr, "tarvik: cannot write the settings %s: %s\n", file.c_str(), reason.c_str());
        return false;
    };
    // A link (a dotfiles folder kept elsewhere) is followed: its target is replaced, the link stays.
    fs::path target = file;
    std::error_code ec;
    if (fs::is_symlink(fs::symlink_status(file, ec))) {
        const fs::path real = fs::weakly_canonical(file, ec);
        if (!ec) target = real;
    }
    const fs::path dir = target.parent_path();
    if (!dir.empty() && !make_folders(dir, why)) return fail(why);

    const std::string text = settings_text(s);
    const fs::path temp = dir / ("." + target.filename().string() + ".tmp-" + std::to_string(::getpid()));
    ::unlink(temp.c_str());  // a leftover of this process id, from a run that was killed
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOCTTY, 0600);
    if (fd < 0) return fail(std::strerror(errno));
    const auto give_up = [&](int err) {
        ::unlink(temp.c_str());
        return fail(std::strerror(err));
    };
    if (!write_all(fd, text) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return give_up(err);
    }
    if (::close(fd) != 0) return give_up(errno);
    if (::rename(temp.c_str(), target.c_str()) != 0) return give_up(errno);
    // The rename itself made durable; the new file is in place already whatever happens here.
    const int dfd = ::open(dir.empty() ? "." : dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace svc
