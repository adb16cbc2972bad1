/*
 * Turns settings text into a Settings value and back, and moves it to and from a file.
 * read_settings hands a size-capped read to parse_settings. write_settings makes the parent
 * folders, then puts settings_text's output in place through replace_file. settings_text writes
 * each key that parse_settings reads, as key=value on its own line.
 */
#include "services/settings.h"

#include "services/data_dir.h"
#include "services/files.h"

#include <charconv>

namespace svc {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kMaxFileSize = 64 * 1024;
// Window numbers beyond these are no window anyone had.
constexpr int kMaxPosition = 1'000'000;
constexpr int kMaxSize = 100'000;

// Spaces and tabs are stripped from both ends, but '\r' only from the end, so a line split at '\n'
// from a "\r\n" file loses its '\r'.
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
    // from_chars must use the whole text: "12px" stops at 'p' and is refused, an empty value fails
    // to parse, and a number too large for int comes back as out of range.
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
        // With no '\n' left, the rest is the last line and the whole text is dropped, so the loop
        // ends.
        text.remove_prefix(nl == std::string_view::npos ? text.size() : nl + 1);
        if (line.empty() || line.front() == '#') continue;
        // The split is at the first '=', so "muted=1=1" gives the value "1=1", which flag refuses.
        const std::size_t eq = line.find('=');
        if (eq == std::string_view::npos) continue;
        const std::string_view key = trim(line.substr(0, eq));
        const std::string_view value = trim(line.substr(eq + 1));
        if (key == "window_x") {
            // A value that fails its check keeps what an earlier line set, so of duplicate keys
            // the last valid one counts.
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
    // A window missing any of its four numbers is left unset.
    if (x && y && w && h) s.window = WindowGeometry{*x, *y, *w, *h};
    return s;
}

std::string settings_text(const Settings& s)
{
    std::string t = "# TARVIK's settings, written by the game.\n";
    // No window lines are written when there is no window, so reading the text back leaves it
    // unset.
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
    const Result<std::string> text = read_regular_file(file, kMaxFileSize);
    return text ? parse_settings(*text) : Settings{};
}

Status write_settings(const fs::path& file, const Settings& s)
{
    // A bare file name has no parent, so no folder is made; a folder failure is reported under the
    // settings file's name.
    if (!file.parent_path().empty())
        if (Status made = make_folders(file.parent_path()); !made)
            return Failure{"cannot write " + file.string() + ": " + made.error()};
    return replace_file(file, settings_text(s), WriteRules{0600, true});
}

}  // namespace svc
