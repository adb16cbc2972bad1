/*
 * Plans a run from the values of --record, --replay and --speed. A replay may name a file, the
 * last or best run, or a game of the hall of fame by its rank, and its recording is opened and
 * checked in full before the run starts. For a run that records, the file the player named is
 * first checked against own_files(), the files the game keeps itself; then the last run's file in
 * the data folder is made, then the player's. Every refusal is a line through svc::note and exit
 * status 2.
 */
#include "app/run_plan.h"

#include "app/recording.h"
#include "services/data_dir.h"
#include "services/fame_file.h"
#include "services/report.h"
#include "services/settings.h"

#include <algorithm>
#include <cstdlib>
#include <string_view>
#include <variant>

namespace app {

namespace {

// A value of --replay that is a number names a game of the hall of fame, whatever the number.
bool all_digits(std::string_view s)
{
    // An empty value is not a number, so it is taken as a path.
    return !s.empty() && std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; });
}

// The recording of game `rank` of the hall of fame in the data folder; the exit status (2) after
// a line on stderr when there is none to play.
std::variant<std::filesystem::path, int> fame_recording(std::string_view rank_text)
{
    // More than three digits reads as 0, so std::stoi cannot overflow, and the rank is then
    // refused as out of range: "0007" is refused, "007" is game 7.
    const int rank = rank_text.size() <= 3 ? std::stoi(std::string(rank_text)) : 0;
    const auto refuse = [&](const std::string& why) {
        svc::note("cannot replay game " + std::string(rank_text) + " of the hall of fame: " + why);
        return 2;
    };
    if (rank < 1 || static_cast<std::size_t>(rank) > svc::fame_places)
        return refuse("its games are numbered 1 to " + std::to_string(svc::fame_places));
    const auto home = svc::data_home(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
    if (!home) return refuse("no data folder to find it in (" + home.error() + ")");
    const auto dir = svc::game_data_dir(*home);
    const svc::Result<svc::FameTable> table = svc::read_fame(dir);
    if (!table) return refuse(table.error());
    const auto& entries = table->entries;
    if (entries.empty()) return refuse("it is empty");
    if (static_cast<std::size_t>(rank) > entries.size())
        return refuse("it holds " + std::to_string(entries.size()) + (entries.size() == 1 ? " game" : " games"));
    // Ranks count from 1, so game 1 is the first entry.
    const svc::FameEntry& e = entries[static_cast<std::size_t>(rank) - 1];
    if (e.recording.empty()) return refuse("its recording was not kept");
    return dir / e.recording;
}

}  // namespace

std::vector<svc::OwnFile> own_files()
{
    std::vector<svc::OwnFile> own;
    // Without a data home, the settings file is the only file that can be listed.
    if (const auto home = svc::data_home(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))) {
        const auto dir = svc::game_data_dir(*home);
        own.push_back({BestScoreFile(dir).file(), "best-score file"});
        own.push_back({dir / last_run_name, "recording of the last game"});
        own.push_back({dir / best_run_name, "recording of the best game"});
        own.push_back({dir / svc::fame_file_name, "hall of fame"});
        // The recordings of the hall of fame's games, and any file that has a name it gives them.
        std::error_code ec;
        // The error code ends the loop instead of throwing, so a missing or unreadable folder adds
        // no files.
        for (std::filesystem::directory_iterator it(dir, ec); !ec && it != std::filesystem::directory_iterator();
             it.increment(ec))
            if (svc::valid_fame_recording_name(it->path().filename().string()))
                own.push_back({it->path(), "recording of a game in the hall of fame"});
    }
    if (const auto config = svc::config_home(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME")))
        own.push_back({svc::settings_file(*config), "settings file"});
    return own;
}

std::optional<int> plan_run(const std::optional<std::string>& record, const std::optional<std::string>& replay,
                            int speed, RunPlan& plan)
{
    plan.speed = speed;
    if (replay) {
        // Nothing is made or written for a replay: the data folder is only looked in.
        std::filesystem::path file(*replay);
        if (all_digits(*replay)) {
            auto kept = fame_recording(*replay);
            if (const int* status = std::get_if<int>(&kept)) return *status;
            file = std::get<std::filesystem::path>(std::move(kept));
        } else if (*replay == "last" || *replay == "best") {
            const auto home = svc::data_home(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
            if (!home) {
                svc::note("no data folder to find the " + *replay + " run's recording in (" + home.error() + ")");
                return 2;
            }
            file = svc::game_data_dir(*home) / (*replay == "last" ? last_run_name : best_run_name);
        }
        // The failure already names the file, so the message is "cannot replay <path>: <reason>".
        svc::Result<Recording> recording = Recording::open(file);
        if (!recording) {
            svc::note("cannot replay " + recording.error());
            return 2;
        }
        plan.replay.emplace(std::move(*recording));
        return std::nullopt;
    }

    // The file the player named is checked before anything is made.
    plan.own_files = own_files();
    if (record) {
        if (const svc::Status may = svc::check_player_file_target(*record, plan.own_files); !may) {
            svc::note("cannot record to " + may.error());
            return 2;
        }
    }
    // Without a data folder the run goes on, unrecorded there.
    if (auto dir = svc::player_data_dir())
        plan.data_dir = std::move(*dir);
    else
        svc::note(dir.error() + "; it is not kept");
    if (plan.data_dir) {
        if (auto f = svc::GrowingFile::create(*plan.data_dir / last_run_name))
            plan.record_to.push_back(std::move(*f));
        else
            svc::note(f.error() + "; this game is not recorded there");
    }
    if (record) {
        auto f = svc::GrowingFile::create(std::filesystem::path(*record));
        if (!f) {
            svc::note(f.error());
            // Drops the last run's file made just above, so a refused run is left with no files to
            // record into.
            plan.record_to.clear();
            return 2;
        }
        plan.record_to.push_back(std::move(*f));
    }
    return std::nullopt;
}

}  // namespace app
