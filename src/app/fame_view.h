// The hall of fame as the player sees it, the same in every host: the table drawn over the
// game-over window (this game's place marked, "NEW BEST!" when it set the stored best score), and
// the listing `tarvik --scores` prints. Only text and the overlay's picture as data: a host
// draws the picture its own way (toolkit/host/overlay_picture.h) and says what the local time
// is; the table's rules are in services/fame_text.h.
#pragma once

#include "services/fame_text.h"
#include "toolkit/host/overlay_picture.h"

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Seconds ahead of UTC of the player's local time at a moment (seconds since 1970, UTC).
using UtcOffset = std::function<std::int32_t(std::int64_t)>;

struct FameRow {
    std::size_t rank = 0;  // 1 for the best
    std::int32_t score = 0;
    std::string ended;  // "2026-12-13 15:02", the player's local time
    bool has_recording = false;
};

// What the game-over window shows of the hall of fame.
struct FameView {
    std::vector<FameRow> rows;          // best first
    std::optional<std::size_t> marked;  // this game's rank, when it took a place
    bool new_best = false;              // this game set the stored best score
    std::string trouble;                // when the table could not be read: what the player is told instead
};

// The rows of a table, in the local time `offset` gives.
std::vector<FameRow> fame_rows(const svc::FameTable& table, const UtcOffset& offset);

// The game-over window's view of a game that ended at `ended` with `score`, entered into `table`
// (as it stands before the game is in it), as it will be entered when its run ends.
FameView fame_view_with(const svc::FameTable& table, std::int32_t score, std::int64_t ended, bool new_best,
                        const UtcOffset& offset);

// Adds the hall of fame to the game-over window's picture (1031 x 726; the scores' band above it,
// the way on along the foot): "NEW BEST!" under the scores, then the table in two columns of
// five, this game's row on a light band of its own.
void add_fame(tk::host::OverlayPicture& over, const FameView& view);

// What `tarvik --scores` prints: a line per game, " 1.  12840  2026-12-13 15:02", or one line
// saying the table is empty.
std::string fame_listing(const std::vector<FameRow>& rows);

}  // namespace app
