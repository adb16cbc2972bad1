#include "app/fame_view.h"

#include "screens/windows.h"

#include <algorithm>

namespace app {

namespace {

using tk::host::OverlayBand;
using tk::host::OverlayLine;

const tk::FontSpec heading_font{screens::gothic, 20, true};
const tk::FontSpec row_font{screens::gothic, 18, true};
const tk::FontSpec new_best_font{screens::gothic, 30, true};
constexpr tk::Rgb white{255, 255, 255};
constexpr tk::Rgb new_best_red{200, 0, 0};
// As the scores' band above it: the play field's sea, a little translucent.
constexpr int translucent = 215;

// The layout, in the game-over window's client pixels (1031 x 726). The scores' band ends at
// 374 and the way on starts at 660: between them "NEW BEST!", then the table.
constexpr int new_best_top = 374, new_best_height = 58;  // joins the scores' band to the table's
constexpr int table_top = 432, table_height = 196;
constexpr int heading_top = table_top + 6;
constexpr int first_row_top = table_top + 40, row_step = 30, row_height = 28;
constexpr std::size_t rows_per_column = 5;
// Each column: the rank ends at +34, the score (up to 10 digits, about 140 px) at +186, the date
// (about 212 px) starts at +206.
constexpr int column_left[] = {56, 548};
constexpr int column_width = 440;  // the mark's, from 12 px left of the column
constexpr int rank_right = 34, score_right = 186, date_left = 206;
constexpr int window_width = 1031;

using Align = OverlayLine::Align;

// A line whose text ends at `right`, or starts at `left`, in client pixels.
OverlayLine ending_at(std::string text, int top, int right)
{
    return {std::move(text), row_font, screens::hud_blue, top, Align::Right, window_width - right};
}
OverlayLine starting_at(std::string text, int top, int left)
{
    return {std::move(text), row_font, screens::hud_blue, top, Align::Left, left};
}

}  // namespace

std::vector<FameRow> fame_rows(const svc::FameTable& table, const UtcOffset& offset)
{
    std::vector<FameRow> rows;
    for (std::size_t i = 0; i < table.entries.size(); ++i) {
        const svc::FameEntry& e = table.entries[i];
        rows.push_back(
            {i + 1, e.score, svc::fame_local_time_text(e.ended, offset ? offset(e.ended) : 0), !e.recording.empty()});
    }
    return rows;
}

FameView fame_view_with(const svc::FameTable& table, std::int32_t score, std::int64_t ended, bool new_best,
                        const UtcOffset& offset)
{
    // The recording's name does not show; any name stands for "it has one".
    const svc::FameInsert in = svc::fame_with(table, {score, ended, "fame-this.script"});
    FameView view;
    view.rows = fame_rows(in.table, offset);
    view.marked = in.place;
    view.new_best = new_best;
    return view;
}

void add_fame(tk::host::OverlayPicture& over, const FameView& view)
{
    if (view.new_best) {
        over.bands.push_back({new_best_top, new_best_height, screens::sea, translucent});
        over.lines.push_back({"NEW BEST!", new_best_font, new_best_red, new_best_top + 8});
    }
    over.bands.push_back({table_top, table_height, screens::sea, translucent});
    over.lines.push_back({"HALL OF FAME", heading_font, screens::hud_blue, heading_top});
    if (!view.trouble.empty()) {
        over.lines.push_back({view.trouble, row_font, screens::hud_blue, first_row_top});
        return;
    }
    if (view.rows.empty()) {
        over.lines.push_back({"No game in it yet.", row_font, screens::hud_blue, first_row_top});
        return;
    }
    for (std::size_t i = 0; i < view.rows.size() && i < 2 * rows_per_column; ++i) {
        const FameRow& row = view.rows[i];
        const int left = column_left[i / rows_per_column];
        const int top = first_row_top + static_cast<int>(i % rows_per_column) * row_step;
        if (view.marked == row.rank) over.bands.push_back({top - 2, row_height, white, 235, left - 12, column_width});
        over.lines.push_back(ending_at(std::to_string(row.rank) + ".", top, left + rank_right));
        over.lines.push_back(ending_at(std::to_string(row.score), top, left + score_right));
        over.lines.push_back(starting_at(row.ended, top, left + date_left));
    }
}

std::string fame_listing(const std::vector<FameRow>& rows)
{
    if (rows.empty()) return "The hall of fame is empty: no game has ended yet.\n";
    std::size_t width = 1;
    for (const FameRow& r : rows) width = std::max(width, std::to_string(r.score).size());
    std::string out;
    for (const FameRow& r : rows) {
        std::string rank = std::to_string(r.rank) + ".";
        std::string score = std::to_string(r.score);
        rank.insert(0, 3 - std::min<std::size_t>(3, rank.size()), ' ');
        score.insert(0, width - score.size(), ' ');
        out += rank + "  " + score + "  " + r.ended + (r.has_recording ? "" : "  (no recording)") + "\n";
    }
    return out;
}

}  // namespace app
