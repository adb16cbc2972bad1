#include "services/profile_text.h"

#include <algorithm>
#include <limits>

namespace svc {
namespace {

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

// The stored number of the key, if the text has the key with a non-empty value.
std::optional<std::int32_t> stored_number(std::string_view text, std::string_view section, std::string_view key)
{
    const Place p = find_key(text, section, key);
    if (!p.key_found) return std::nullopt;
    return parse_number(text.substr(p.value_begin, p.value_end - p.value_begin));
}

}  // namespace

std::optional<std::int32_t> profile_number(std::string_view text, std::string_view section, std::string_view key)
{
    return stored_number(text, section, key);
}

Status check_profile_entry(std::string_view section, std::string_view key, std::string_view value)
{
    if (std::string why = refusal(section, key, value); !why.empty()) return Failure{std::move(why)};
    return {};
}

Result<std::string> profile_with_value(std::string_view text, std::string_view section, std::string_view key,
                                       std::string_view value)
{
    if (Status s = check_profile_entry(section, key, value); !s) return s.failure();
    return with_value(text, section, key, value);
}

Result<std::optional<std::string>> profile_with_higher_value(std::string_view text, std::string_view section,
                                                             std::string_view key, std::string_view value)
{
    if (Status s = check_profile_entry(section, key, value); !s) return s.failure();
    const std::optional<std::int32_t> ours = parse_number(value);
    if (!ours) return Failure{"invalid value"};
    // What is stored now counts, not what was read at start-up: another game, or the player,
    // may have stored a higher number since. It stays, and so does every byte of the text.
    const std::optional<std::int32_t> stored = stored_number(text, section, key);
    if (stored && *stored >= *ours) return std::optional<std::string>();
    return std::optional<std::string>(with_value(text, section, key, value));
}

}  // namespace svc
