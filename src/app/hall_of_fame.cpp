/*
 * Connects the end of a game to the hall-of-fame files. at_game_over reads the table once, caches
 * the view and notes when the game ended. enter writes the score stamped with that same moment, or
 * with the present one if at_game_over never ran. print_scores reads the table from the player's
 * data folder for the command line. Failures to read or write go through tell, which passes on
 * only the first one per object.
 */
#include "app/hall_of_fame.h"

#include "services/data_dir.h"
#include "services/fame_file.h"
#include "services/report.h"

#include <cstdlib>
#include <ctime>

namespace app {

namespace {

std::int64_t now() { return static_cast<std::int64_t>(std::time(nullptr)); }

// What a table that cannot be read or written costs, for the player.
std::string left_as_it_is(const std::string& why) { return "hall of fame: " + why + "; the file is left as it is"; }

}  // namespace

// Falls back to 0 (UTC) when localtime_r fails. tm_gmtoff is in seconds east of UTC, so it is 7200
// at two hours ahead.
std::int32_t local_utc_offset(std::int64_t at)
{
    const auto t = static_cast<std::time_t>(at);
    std::tm local{};
    if (!localtime_r(&t, &local)) return 0;
    return static_cast<std::int32_t>(local.tm_gmtoff);
}

void HallOfFame::tell(const std::string& what)
{
    // at_game_over and enter both call this, so a table that fails at game over and again at entry
    // is told only once.
    if (told_damaged_) return;
    told_damaged_ = true;
    svc::note(what);
}

const FameView& HallOfFame::at_game_over(std::int32_t score, bool new_best)
{
    // Later calls return the first view unchanged, whatever score they pass. The view lives in
    // this object, so the returned reference stays valid as long as it does.
    if (view_) return *view_;
    // This is set before the read, so enter stamps the entry with the game-over moment even when
    // the read fails.
    ended_ = now();
    const svc::Result<svc::FameTable> table = svc::read_fame(dir_);
    if (!table) {
        tell(left_as_it_is(table.error()) + " and this game is not entered");
        // An otherwise empty view still carries new_best and the trouble text, so the window can
        // show both without a table.
        view_.emplace();
        view_->new_best = new_best;
        view_->trouble = "Its file cannot be read: it is left as it is.";
        return *view_;
    }
    view_ = fame_view_with(*table, score, *ended_, new_best, local_utc_offset);
    return *view_;
}

void HallOfFame::enter(std::int32_t score, const std::optional<std::filesystem::path>& recording)
{
    // Without an earlier at_game_over, as when a run is closed during play, the entry is stamped
    // with the present moment.
    const svc::Result<svc::FameEntered> in = svc::enter_fame(dir_, {score, ended_.value_or(now()), recording});
    if (!in) {
        tell(left_as_it_is(in.error()) + " and this game is not entered");
        return;
    }
    // Troubles that still let the entry through are each noted here, not through tell, so none of
    // them is held back by tell's once-only rule.
    for (const std::string& trouble : in->troubles) svc::note("hall of fame: " + trouble);
}

int print_scores(std::ostream& out)
{
    // Either getenv result is null when that variable is unset.
    const auto home = svc::data_home(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!home) {
        svc::note("no data folder to find the hall of fame in (" + home.error() + ")");
        return 1;
    }
    const svc::Result<svc::FameTable> table = svc::read_fame(svc::game_data_dir(*home));
    if (!table) {
        svc::note(left_as_it_is(table.error()));
        return 1;
    }
    out << fame_listing(fame_rows(*table, local_utc_offset)) << std::flush;
    // A failed write to out, such as a closed pipe, turns into status 1.
    return out ? 0 : 1;
}

}  // namespace app
