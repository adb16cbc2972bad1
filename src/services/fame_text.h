// The hall of fame's rules, on its text alone: the ten best games, each with its score, the
// moment it ended and the name of its recording. The desktop game keeps the text in
// "halloffame.txt" in its data folder, beside "tarvik.ini" (fame_file.h puts the file handling
// around these rules); a host without files keeps the same text where it can and applies the
// same rules to it. docs/hall-of-fame.md describes the format for players.
//
//   # TARVIK's hall of fame, written by the game: the ten best games, best first.
//   # Each line: the score, when the game ended (UTC), its recording in this folder (- for none).
//   12840 2026-12-13T14:02:51Z fame-20261213-140251-4242.script
//   9310 2026-12-11T20:15:07Z fame-20261211-201507-977.script
//   75 2026-12-12T08:00:00Z -
//
// Reading rules:
//  - Lines end in "\n" or "\r\n"; a UTF-8 byte-order mark at the very start is skipped. Blank
//    lines are skipped. A line whose first non-blank character is '#' is a comment: the game's
//    own two header lines are its own, any other comment is the player's and is kept, in its
//    order and without the blanks at its end, when the table is written again.
//  - Every other line is an entry: three fields separated by blanks (spaces, tabs):
//      - the score, a whole number from 0 to 2147483647 in plain decimal digits;
//      - when the game ended, as YYYY-MM-DDTHH:MM:SSZ (UTC), a real date from 1970 to 9999;
//      - its recording: a file name "fame-" + letters, digits, '-' or '_' + ".script", at most
//        100 bytes, or "-" when the game has none kept.
//  - The entries rank by score, the higher first; of equal scores, the one higher up in the
//    file (the one that got there first) ranks first.
//  - A table is taken whole or not at all. A line that is no entry, more than ten entries, a
//    recording named twice, or a NUL byte anywhere makes the whole text damaged: the failure
//    names the first line at fault ("line 3: ..."). Nothing of a damaged text is ever used, so
//    that nothing of it is lost by writing it again.
//
// Writing rules: the header, the player's comments, then one line per entry, best first, each
// ending in "\n". A game that ends enters the table when it scores more than the tenth entry, or
// when there are fewer than ten; a game with a score equal to others goes below them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/result.h"

namespace svc {

// How many games the hall of fame holds.
inline constexpr std::size_t fame_places = 10;

struct FameEntry {
    std::int32_t score = 0;
    std::int64_t ended = 0;  // seconds since 1970-01-01 00:00:00 UTC
    std::string recording;   // a file name in the same folder (valid_fame_recording_name), empty for none
    bool operator==(const FameEntry&) const = default;
};

struct FameTable {
    std::vector<FameEntry> entries;     // best first, at most fame_places
    std::vector<std::string> comments;  // the player's comment lines, as they were
    bool operator==(const FameTable&) const = default;
};

// The table a text holds; "line N: why" when it is damaged. An empty text is an empty table.
Result<FameTable> parse_fame(std::string_view text);

// The text of a table, as the game writes it.
std::string fame_text(const FameTable& table);

// The place (1 for the best) a game with `score` takes in `table`; nullopt when it takes none.
std::optional<std::size_t> fame_place(const FameTable& table, std::int32_t score);

// A game entered into a table.
struct FameInsert {
    FameTable table;                   // the table with the game in it (as it was, when it took no place)
    std::optional<std::size_t> place;  // where it went, 1 for the best; nullopt when it took none
    std::vector<FameEntry> dropped;    // the entries it pushed out of the table
};
FameInsert fame_with(const FameTable& table, FameEntry entry);

// Whether `name` is a name the table may give a recording: "fame-" + [A-Za-z0-9_-]+ + ".script",
// at most 100 bytes. Nothing else in the folder is ever read or removed as a recording of it.
bool valid_fame_recording_name(std::string_view name);

// The name a game's recording takes: "fame-YYYYMMDD-HHMMSS-ID.script" from when it ended and an
// id of the writer (a process id), with "-N" after the id for the Nth try when one is taken.
std::string fame_recording_name(std::int64_t ended, long id, int attempt = 1);

// "2026-12-13T14:02:51Z", and back; nullopt for anything else or a date that does not exist.
std::string fame_time_text(std::int64_t seconds);
std::optional<std::int64_t> parse_fame_time(std::string_view text);

// How a player reads the moment: "2026-12-13 15:02", in the time `utc_offset` seconds ahead of
// UTC (the host says which: the local time at that moment).
std::string fame_local_time_text(std::int64_t seconds, std::int32_t utc_offset);

}  // namespace svc
