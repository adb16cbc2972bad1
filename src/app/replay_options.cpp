/*
 * Turns the command line's recording options into ReplayOptions, then into a RunPlan. For a replay
 * the plan holds the recording, read in full now; otherwise it holds the growing files the run
 * writes into, the data folder's last run first. A run that cannot go ahead gets exit status 2
 * after a line on stderr.
 */
#include "app/replay_options.h"

#include "app/recording.h"
#include "services/data_dir.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

namespace app {

ReplayOptions replay_options_from(const CommandLine& c, std::string& error)
{
    ReplayOptions o;
    // An empty value is a mistake but still sets the option. Only the last mistake among these
    // three is kept in `error`.
    if (c.record) {
        if (c.record->empty()) error = "--record needs a value";
        o.record = std::filesystem::path(*c.record);
    }
    if (c.replay) {
        if (c.replay->empty()) error = "--replay needs a value";
        o.replay = *c.replay;
    }
    if (c.speed) {
        if (*c.speed == "1" || *c.speed == "2" || *c.speed == "4")
            o.speed = (*c.speed)[0] - '0';
        else
            error = "--speed takes 1, 2 or 4, not " + *c.speed;
    }
    // These two checks run only when no mistake was found above.
    if (error.empty() && o.record && o.replay)
        error = "--record and --replay do not go together: a replay writes nothing";
    if (error.empty() && c.speed && !o.replay) error = "--speed is for a replay (--replay)";
    return o;
}

std::optional<int> plan_run(const ReplayOptions& options, RunPlan& plan)
{
    plan.speed = options.speed;
    if (options.replay) {
        // Nothing is made or written for a replay: the data folder is only looked in.
        std::filesystem::path file(*options.replay);
        // "last" and "best" name the file in the data home's tarvik folder; any other value is
        // used as a path as it stands.
        if (*options.replay == "last" || *options.replay == "best") {
            std::string why;
            const auto home = svc::data_home(std::getenv("XDG_DATA_HOME"), std::getenv("HOME"), why);
            if (!home) {
                std::cerr << "tarvik: no data folder to find the " << *options.replay << " run's recording in (" << why
                          << ")" << std::endl;
                return 2;
            }
            file = home->lexically_normal() / "tarvik" / (*options.replay == "last" ? last_run_name : best_run_name);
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
        // A last-run file that cannot be made is only reported; a --record file that cannot be
        // made stops the run.
        if (auto f = svc::GrowingFile::create(last, why))
            plan.record_to.push_back(std::move(f));
        else
            std::cerr << "tarvik: cannot record this run in " << last.string() << ": " << why << std::endl;
    }
    if (options.record) {
        std::string why;
        auto f = svc::GrowingFile::create(*options.record, why);
        if (!f) {
            std::cerr << "tarvik: cannot record to " << options.record->string() << ": " << why << std::endl;
            return 2;
        }
        plan.record_to.push_back(std::move(f));
    }
    return std::nullopt;
}

}  // namespace app
