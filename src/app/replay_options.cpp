#include "app/replay_options.h"

#include "app/recording.h"
#include "services/data_dir.h"

#include <cstdlib>
#include <iostream>
#include <string_view>

namespace app {

std::string replay_usage() { return "usage: tarvik [--record FILE] [--replay FILE|last|best [--speed 1|2|4]]"; }

ReplayOptions parse_replay_options(std::span<const char* const> args, std::string& error)
{
    ReplayOptions o;
    bool speed_given = false;
    for (std::size_t i = 0; i < args.size() && error.empty(); ++i) {
        std::string_view arg = args[i] ? args[i] : "";
        std::optional<std::string_view> value;
        if (const auto eq = arg.find('='); arg.substr(0, 2) == "--" && eq != std::string_view::npos) {
            value = arg.substr(eq + 1);
            arg = arg.substr(0, eq);
        }
        const bool takes_value = arg == "--record" || arg == "--replay" || arg == "--speed";
        if (!takes_value) {
            error = arg.substr(0, 1) == "-" ? "unknown option " + std::string(arg)
                                            : "unexpected argument " + std::string(arg);
            break;
        }
        if (!value) {
            if (i + 1 >= args.size() || !args[i + 1]) {
                error = std::string(arg) + " needs a value";
                break;
            }
            value = args[++i];
        }
        if (value->empty()) {
            error = std::string(arg) + " needs a value";
        } else if (arg == "--record") {
            if (o.record) error = "--record is given twice";
            o.record = std::filesystem::path(*value);
        } else if (arg == "--replay") {
            if (o.replay) error = "--replay is given twice";
            o.replay = std::string(*value);
        } else {
            if (speed_given) error = "--speed is given twice";
            speed_given = true;
            if (*value == "1" || *value == "2" || *value == "4")
                o.speed = (*value)[0] - '0';
            else
                error = "--speed takes 1, 2 or 4, not " + std::string(*value);
        }
    }
    if (error.empty() && o.record && o.replay)
        error = "--record and --replay do not go together: a replay writes nothing";
    if (error.empty() && speed_given && !o.replay) error = "--speed is for a replay (--replay)";
    return o;
}

std::optional<int> plan_run(const ReplayOptions& options, RunPlan& plan)
{
    plan.speed = options.speed;
    if (options.replay) {
        // Nothing is made or written for a replay: the data folder is only looked in.
        std::filesystem::path file(*options.replay);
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
