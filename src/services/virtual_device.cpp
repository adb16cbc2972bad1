/*
 * Keeps one Sound per file, made by sound() on first play or query and never removed, so
 * length_ms_ runs once per file and an unloadable result stays cached. play stamps the clock,
 * close clears the stamp, and playing compares the clock with stamp plus length.
 */
#include "services/virtual_device.h"

#include <utility>

namespace svc {

VirtualDevice::VirtualDevice(Clock now_ms, LengthOf length_ms)
    : now_ms_(std::move(now_ms)), length_ms_(std::move(length_ms))
{}

VirtualDevice::Sound& VirtualDevice::sound(const std::string& file)
{
    auto it = sounds_.find(file);
    if (it == sounds_.end()) {
        // Without a length function, every file counts as unloadable.
        it = sounds_.emplace(file, Sound{length_ms_ ? length_ms_(file) : std::nullopt, std::nullopt}).first;
    }
    return it->second;
}

bool VirtualDevice::play(const std::string& file)
{
    Sound& s = sound(file);
    if (!s.length_ms) return false;
    s.started_ms = now_ms_();
    return true;
}

bool VirtualDevice::close(const std::string& file)
{
    const auto it = sounds_.find(file);
    // Unlike play and playing, close never adds a record.
    if (it == sounds_.end() || !it->second.started_ms) return false;
    it->second.started_ms.reset();
    return true;
}

std::optional<bool> VirtualDevice::playing(const std::string& file)
{
    const Sound& s = sound(file);
    if (!s.length_ms) return std::nullopt;
    if (!s.started_ms) return false;
    // A sound started at 1000 with length 250.5 is playing at 1250 and stopped at 1251.
    return static_cast<double>(now_ms_()) < static_cast<double>(*s.started_ms) + *s.length_ms;
}

}  // namespace svc
