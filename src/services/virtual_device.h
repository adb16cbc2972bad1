// A sound device on virtual time, for the headless driver and tests: nothing is heard, but every
// sound plays for exactly its length on the given clock.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>

#include "services/media.h"

namespace svc {

class VirtualDevice final : public MediaDevice {
public:
    using Clock = std::function<std::int64_t()>;                                     // now, in ms
    using LengthOf = std::function<std::optional<double>(const std::string& file)>;  // ms; nullopt: not loadable

    // length_ms is asked at most once per file, the first time the file is played or queried.
    VirtualDevice(Clock now_ms, LengthOf length_ms);

    // Starts the file from its beginning at the current time; false if it cannot be loaded.
    bool play(const std::string& file) override;
    // Forgets when the file was played; false if it was not open.
    bool close(const std::string& file) override;
    // Playing exactly while now < last play + length (compared as double, not rounded); a loadable
    // file never played (or closed) is stopped; nullopt for a file that cannot be loaded.
    std::optional<bool> playing(const std::string& file) override;

private:
    struct Sound {
        std::optional<double> length_ms;
        std::optional<std::int64_t> started_ms;
    };
    Sound& sound(const std::string& file);

    Clock now_ms_;
    LengthOf length_ms_;
    std::map<std::string, Sound> sounds_;
};

}  // namespace svc
