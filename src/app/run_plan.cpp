#include "app/run_plan.h"

#include "app/recording.h"
#include "services/data_dir.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

namespace app {

std::optional<int> plan_run(const std::optional<std::string>& record, const std::optional<std::string>& replay,
                            int speed, RunPlan& plan)
{
    plan.speed = speed;
    if (replay) {
        // Nothing is made or written for a replay: the data folder is only looked in.
        std::filesystem::path file(*replay);
        if (*replay == "last" || *replay == "best") {
            std::string why;
            const auto home = svc::data_home(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), why);
            if (!home) {
                std::cerr << "tarvik: no data folder to find the " << *replay << " run's recording in (" << why << ")"
                          << std::endl;
                return 2;
            }
            file = home->lexically_normal() / "tarvik" / (*replay == "last" ? last_run_name : best_run_name);
        }
        std::string why;
        plan.replay = read_recording(file, why);
        if (!plan.replay) {
            std::cerr << "tarvik: cannot replay " << file.string() << ": " << why << std::endl;
            return 2;
        }
        return std::nullopt;
    }

    plan.data_dir = svc::player_data_dir();
    if (plan.data_dir) {
        std::string why;
        const auto last = *plan.data_dir / last_run_name;
        if (auto f = svc::GrowingFile::create(last, why))
            plan.record_to.push_back(std::move(f));
        else
            std::cerr << "tarvik: cannot record this run in " << last.string() << ": " << why << std::endl;
    }
    if (record) {
        std::string why;
        auto f = svc::GrowingFile::create(std::filesystem::path(*record), why);
        if (!f) {
            std::cerr << "tarvik: cannot record to " << *record << ": " << why << std::endl;
            return 2;
        }
        plan.record_to.push_back(std::move(f));
    }
    return std::nullopt;
}

}  // namespace app
