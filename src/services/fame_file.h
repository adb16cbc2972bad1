// The hall of fame in a folder: the table "halloffame.txt" (rules in fame_text.h) and the
// recordings of its games beside it ("fame-....script"), read and written through the files
// module (files.h).
//
//  - A game enters by its own update of the table: its recording is copied into the folder under
//    a name of its own first, then the table is read again and written, holding the folder's lock
//    from the read to the rename, so that two games ending at once both land (or the better ten of
//    them) and neither lowers the other's. A recording is never rewritten when the ranks change:
//    each keeps its name for as long as its game is in the table.
//  - A game killed while it enters leaves its temporary files (".halloffame.txt.tmp-PID-N",
//    ".fame-....script.tmp-PID-N"); the next game that enters removes those whose writer no
//    longer runs. One killed between its recording's copy and the table's write leaves that copy,
//    which no table names, and which is never removed (only a recording the table named is).
//  - Recordings of games pushed out of the table are removed only once the new table is in place;
//    a copy made for a game that took no place after all (the table filled meanwhile) goes too.
//    Nothing is ever removed but a regular file or link with a name the table may give
//    (svc::valid_fame_recording_name) that the table named.
//  - A table that is damaged, or that is there but cannot be read (not a regular file, larger than
//    64 KiB, no permission), is never written over: the game is not entered, the file stays
//    exactly as it is, and the failure says why, naming the file and the line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "services/fame_text.h"
#include "services/result.h"

namespace svc {

inline constexpr std::string_view fame_file_name = "halloffame.txt";
// A table is a few lines: anything larger is no table of the game's.
inline constexpr std::size_t max_fame_bytes = std::size_t{64} << 10;

// The table in `dir`: an empty one when there is no file. A damaged or unreadable file fails with
// "FILE: why" ("FILE: line 3: ...").
Result<FameTable> read_fame(const std::filesystem::path& dir);

// A game that ended, to be entered into the table.
struct FameRun {
    std::int32_t score = 0;
    std::int64_t ended = 0;                          // seconds since 1970, UTC
    std::optional<std::filesystem::path> recording;  // its recording, copied into the folder if it places
};

struct FameEntered {
    std::optional<std::size_t> place;  // where the game went, 1 for the best; nullopt when it took none
    FameTable table;                   // the table as it stands now (the game in it when it placed)
    // Parts that failed without keeping the game out: its recording not copied (it is entered
    // without one), a recording pushed out that could not be removed. Each a line for the player.
    std::vector<std::string> troubles;
};

// Enters `run` into the table in `dir`, as above. Fails with the reason, and nothing written,
// when the table is damaged or cannot be read or written ("cannot write FILE: why").
Result<FameEntered> enter_fame(const std::filesystem::path& dir, const FameRun& run);

}  // namespace svc
