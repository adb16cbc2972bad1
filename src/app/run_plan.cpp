#include "app/run_plan.h"

#include "app/recording.h"
#include "services/data_dir.h"
#include "services/report.h"
#include "services/settings.h"

#include <cstdlib>
#include <string_view>

namespace app {

std::vector<svc::OwnFile> own_files()
{
    std::vector<svc::OwnFile> own;
    if (const auto home = svc::data_home(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"))) {
        const auto dir = svc::game_data_dir(*home);
        own.push_back({BestScoreFile(dir).file(), "best-score file"});
        own.push_back({dir / last_run_name, "recording of the last game"});
        own.push_back({dir / best_run_name, "recording of the best game"});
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
        if (*replay == "last" || *replay == "best") {
            const auto home = svc::data_home(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"));
            if (!home) {
                svc::note("no data folder to find the " + *replay + " run's recording in (" + home.error() + ")");
                return 2;
            }
            file = svc::game_data_dir(*home) / (*replay == "last" ? last_run_name : best_run_name);
        }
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
            plan.record_to.clear();
            return 2;
        }
        plan.record_to.push_back(std::move(*f));
    }
    return std::nullopt;
}

}  // namespace app
