/*
 * Reads and writes the text of the hall-of-fame table and ranks scores in it. parse_fame checks
 * every entry line (score, UTC time, recording name) and fails with the line number; fame_text
 * writes a table back with the game's header first, and parse_fame drops those header lines so
 * that reading and writing again does not repeat them. fame_place and fame_with rely on entries
 * sorted best first, which parse_fame sets up and fame_with keeps. Dates and seconds are converted
 * with integer arithmetic alone.
 */
#include "services/fame_text.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <limits>

namespace svc {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kHeader[] = {
    "# TARVIK's hall of fame, written by the game: the ten best games, best first.",
    "# Each line: the score, when the game ended (UTC), its recording in this folder (- for none).",
};
constexpr std::string_view kNoRecording = "-";
constexpr std::size_t kMaxRecordingName = 100;

// Only spaces and tabs count as blanks, so a carriage return or other control byte stays part of a
// field.
bool is_blank(char c) { return c == ' ' || c == '\t'; }

std::string_view trim(std::string_view s)
{
    while (!s.empty() && is_blank(s.front())) s.remove_prefix(1);
    while (!s.empty() && is_blank(s.back())) s.remove_suffix(1);
    return s;
}

bool all_digits(std::string_view s)
{
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The fields of a line, split at runs of blanks.
std::vector<std::string_view> fields(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t at = 0;
    while (at < line.size()) {
        while (at < line.size() && is_blank(line[at])) ++at;
        const std::size_t begin = at;
        while (at < line.size() && !is_blank(line[at])) ++at;
        if (at > begin) out.push_back(line.substr(begin, at - begin));
    }
    return out;
}

std::optional<std::int32_t> parse_score(std::string_view s)
{
    // At most ten digits, so the value fits in the int64 before the range check: "2147483647" is
    // accepted, "2147483648" refused; all_digits rules out any sign.
    if (!all_digits(s) || s.size() > 10) return std::nullopt;
    std::int64_t v = 0;
    std::from_chars(s.data(), s.data() + s.size(), v);
    if (v > std::numeric_limits<std::int32_t>::max()) return std::nullopt;
    return static_cast<std::int32_t>(v);
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar, and back.
std::int64_t days_from_civil(std::int64_t y, unsigned m, unsigned d)
{
    // Years are counted from March so the leap day ends a year, which puts January and February in
    // the year before. Traced for 1970-01-01: y becomes 1969, era 4, yoe 369, doy 306, doe 135080,
    // and 4 * 146097 + 135080 - 719468 gives 0.
    y -= m <= 2;
    const std::int64_t era = (y >= 0 ? y : y - 399) / 400;
    const auto yoe = static_cast<unsigned>(y - era * 400);
    const unsigned doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const unsigned doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + static_cast<std::int64_t>(doe) - 719468;
}

struct Civil {
    std::int64_t y;
    unsigned m, d;
};

Civil civil_from_days(std::int64_t z)
{
    // The reverse of days_from_civil on the same March-based years, with m <= 2 adding the year
    // back; day 0 traces to yoe 369, doy 306, mp 10 and so 1970-01-01.
    z += 719468;
    const std::int64_t era = (z >= 0 ? z : z - 146096) / 146097;
    const auto doe = static_cast<unsigned>(z - era * 146097);
    const unsigned yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const unsigned doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const unsigned mp = (5 * doy + 2) / 153;
    const unsigned d = doy - (153 * mp + 2) / 5 + 1;
    const unsigned m = mp < 10 ? mp + 3 : mp - 9;
    return {static_cast<std::int64_t>(yoe) + era * 400 + (m <= 2), m, d};
}

unsigned days_in_month(std::int64_t y, unsigned m)
{
    static constexpr unsigned days[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    const bool leap = (y % 4 == 0 && y % 100 != 0) || y % 400 == 0;
    return m == 2 && leap ? 29 : days[m - 1];
}

// The latest moment the table holds: 9999-12-31T23:59:59Z.
constexpr std::int64_t kLastMoment = 253402300799;

// Rounds toward minus infinity: floor_div(-1, 86400) is -1 where plain division gives 0.
std::int64_t floor_div(std::int64_t a, std::int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0))); }

// Whether the line is one of the header lines the game writes.
bool is_header(std::string_view line)
{
    return std::find(std::begin(kHeader), std::end(kHeader), line) != std::end(kHeader);
}

}  // namespace

std::string fame_time_text(std::int64_t seconds)
{
    // Clamped so the year always has four digits and days is never negative. Example: 90061
    // seconds gives days 1 and in_day 3661, written 1970-01-02T01:01:01Z.
    seconds = std::clamp<std::int64_t>(seconds, 0, kLastMoment);
    const std::int64_t days = floor_div(seconds, 86400);
    const std::int64_t in_day = seconds - days * 86400;
    const Civil c = civil_from_days(days);
    char text[64];
    std::snprintf(text, sizeof text, "%04lld-%02u-%02uT%02lld:%02lld:%02lldZ", static_cast<long long>(c.y), c.m, c.d,
                  static_cast<long long>(in_day / 3600), static_cast<long long>(in_day / 60 % 60),
                  static_cast<long long>(in_day % 60));
    return text;
}

std::optional<std::int64_t> parse_fame_time(std::string_view t)
{
    // YYYY-MM-DDTHH:MM:SSZ
    if (t.size() != 20 || t[4] != '-' || t[7] != '-' || t[10] != 'T' || t[13] != ':' || t[16] != ':' || t[19] != 'Z')
        return std::nullopt;
    const auto number = [&](std::size_t at, std::size_t n) -> std::optional<unsigned> {
        const std::string_view s = t.substr(at, n);
        if (!all_digits(s)) return std::nullopt;
        unsigned v = 0;
        std::from_chars(s.data(), s.data() + s.size(), v);
        return v;
    };
    const auto y = number(0, 4), mo = number(5, 2), d = number(8, 2);
    const auto h = number(11, 2), mi = number(14, 2), s = number(17, 2);
    if (!y || !mo || !d || !h || !mi || !s) return std::nullopt;
    // Years below 1970 are refused, so every accepted time is zero or more, and four digits keep
    // it at or below kLastMoment; days_in_month refuses 2023-02-29 but takes 2024-02-29.
    if (*y < 1970 || *mo < 1 || *mo > 12 || *d < 1 || *d > days_in_month(*y, *mo) || *h > 23 || *mi > 59 || *s > 59)
        return std::nullopt;
    return days_from_civil(*y, *mo, *d) * 86400 + *h * 3600 + *mi * 60 + *s;
}

std::string fame_local_time_text(std::int64_t seconds, std::int32_t utc_offset)
{
    // The offset is added before clamping, and the result keeps only the date and the minutes: 0
    // with offset 3600 gives "1970-01-01 01:00".
    const std::int64_t local = std::clamp<std::int64_t>(seconds + utc_offset, 0, kLastMoment);
    const std::string t = fame_time_text(local);
    return t.substr(0, 10) + " " + t.substr(11, 5);
}

bool valid_fame_recording_name(std::string_view name)
{
    constexpr std::string_view head = "fame-", tail = ".script";
    // The id between head and tail must have at least one character, the whole name at most
    // kMaxRecordingName, and the id only ASCII letters, digits, '-' and '_', so it holds no slash
    // or dot.
    if (name.size() > kMaxRecordingName || name.size() <= head.size() + tail.size()) return false;
    if (!name.starts_with(head) || !name.ends_with(tail)) return false;
    const std::string_view id = name.substr(head.size(), name.size() - head.size() - tail.size());
    return std::all_of(id.begin(), id.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

std::string fame_recording_name(std::int64_t ended, long id, int attempt)
{
    const std::string t = fame_time_text(ended);  // 2026-12-13T14:02:51Z
    // Example: ended 0, id 1234, attempt 1 gives "fame-19700101-000000-1234.script"; attempt 2
    // appends "-2" before the extension.
    std::string name = "fame-" + t.substr(0, 4) + t.substr(5, 2) + t.substr(8, 2) + "-" + t.substr(11, 2) +
                       t.substr(14, 2) + t.substr(17, 2) + "-" + std::to_string(id < 0 ? -id : id);
    if (attempt > 1) name += "-" + std::to_string(attempt);
    return name + ".script";
}

Result<FameTable> parse_fame(std::string_view text)
{
    // A leading kBom is skipped once; line numbers in failures start at 1 and count blank and
    // comment lines too, and a carriage return before each newline is dropped.
    if (text.substr(0, kBom.size()) == kBom) text.remove_prefix(kBom.size());
    FameTable table;
    std::size_t number = 0;
    const auto bad = [&](const std::string& why) { return Failure{"line " + std::to_string(number) + ": " + why}; };
    std::size_t at = 0;
    while (at < text.size()) {
        ++number;
        const std::size_t nl = text.find('\n', at);
        std::string_view line = text.substr(at, nl == std::string_view::npos ? std::string_view::npos : nl - at);
        at = nl == std::string_view::npos ? text.size() : nl + 1;
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        if (line.find('\0') != std::string_view::npos) return bad("a NUL byte: this is no text");
        const std::string_view content = trim(line);
        if (content.empty()) continue;
        if (content.front() == '#') {
            // Kept without what ends it (blanks, a stray carriage return), as it is written again.
            while (!line.empty() && (is_blank(line.back()) || line.back() == '\r')) line.remove_suffix(1);
            // The game's own header lines are dropped here because fame_text writes them again;
            // any other comment is kept in order and written back after the header.
            if (!is_header(line)) table.comments.emplace_back(line);
            continue;
        }
        const std::vector<std::string_view> f = fields(content);
        if (f.size() != 3)
            return bad("not an entry (a score, when the game ended and its recording, separated by blanks)");
        FameEntry e;
        const auto score = parse_score(f[0]);
        if (!score) return bad("the score '" + std::string(f[0]) + "' is not a whole number from 0 to 2147483647");
        e.score = *score;
        const auto ended = parse_fame_time(f[1]);
        if (!ended) return bad("'" + std::string(f[1]) + "' is not a date and time as YYYY-MM-DDTHH:MM:SSZ");
        e.ended = *ended;
        if (f[2] != kNoRecording) {
            if (!valid_fame_recording_name(f[2]))
                return bad("'" + std::string(f[2]) + "' is not a recording's name (fame-....script) or -");
            for (const FameEntry& other : table.entries)
                if (other.recording == f[2]) return bad("the recording " + std::string(f[2]) + " is named twice");
            e.recording = f[2];
        }
        // Checked before the push, so the table holds at most fame_places entries and the next
        // entry line fails.
        if (table.entries.size() == fame_places) return bad("more than ten entries");
        table.entries.push_back(std::move(e));
    }
    // Stable, so entries with equal scores keep their order in the file, giving the best-first
    // order that fame_place and fame_with rely on.
    std::stable_sort(table.entries.begin(), table.entries.end(),
                     [](const FameEntry& a, const FameEntry& b) { return a.score > b.score; });
    return table;
}

std::string fame_text(const FameTable& table)
{
    std::string out;
    for (std::string_view h : kHeader) (out += h) += '\n';
    for (const std::string& c : table.comments) (out += c) += '\n';
    for (const FameEntry& e : table.entries) {
        out += std::to_string(e.score) + " " + fame_time_text(e.ended) + " " +
               (e.recording.empty() ? std::string(kNoRecording) : e.recording) + "\n";
    }
    return out;
}

std::optional<std::size_t> fame_place(const FameTable& table, std::int32_t score)
{
    // Entries with an equal score count as above the new one, so a tie ranks below them: with 500,
    // 300, 300, a new 300 gets place 4. A table of fame_places entries all at or above the score
    // gives a place past fame_places, which is refused.
    const auto not_below =
        std::count_if(table.entries.begin(), table.entries.end(), [&](const FameEntry& e) { return e.score >= score; });
    const auto place = static_cast<std::size_t>(not_below) + 1;
    if (place > fame_places) return std::nullopt;
    return place;
}

FameInsert fame_with(const FameTable& table, FameEntry entry)
{
    FameInsert r{table, fame_place(table, entry.score), {}};
    if (!r.place) return r;
    auto& es = r.table.entries;
    // Inserting at place - 1 keeps the entries best first; anything pushed past fame_places is
    // moved into dropped, worst first, for the caller to deal with.
    es.insert(es.begin() + static_cast<std::ptrdiff_t>(*r.place - 1), std::move(entry));
    while (es.size() > fame_places) {
        r.dropped.push_back(std::move(es.back()));
        es.pop_back();
    }
    return r;
}

}  // namespace svc
