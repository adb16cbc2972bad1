/*
 * Game time is wall time since origin_, less all completed pauses. While paused it stands at the
 * moment the pause began.
 */
#include "toolkit/host/game_clock.h"

#include <algorithm>

namespace tk::host {

std::uint64_t GameClock::paused_for(std::uint64_t wall) const
{
    // Adds the running pause to the completed total, up to `wall`.
    return paused_total_ + (paused_ && wall > paused_since_ ? wall - paused_since_ : 0);
}

std::int64_t GameClock::at(std::uint64_t wall) const
{
    const std::uint64_t w = paused_ ? paused_since_ : wall;
    const std::uint64_t away = paused_total_;
    // A wall time not past the origin plus the paused total gives 0 rather than a negative time.
    return w > origin_ + away ? static_cast<std::int64_t>(w - origin_ - away) : 0;
}

std::int64_t GameClock::event_time(std::uint64_t stamp, std::uint64_t now) const
{
    return std::min(at(stamp), at(now));
}

void GameClock::pause(std::uint64_t wall)
{
    if (paused_) return;
    paused_ = true;
    // A pause never reaches back before the last moment the game has seen.
    paused_since_ = std::max(wall, origin_ + paused_total_);
}

void GameClock::resume(std::uint64_t wall)
{
    if (!paused_) return;
    paused_ = false;
    // A resume at or before the pause's start adds nothing.
    if (wall > paused_since_) paused_total_ += wall - paused_since_;
}

}  // namespace tk::host
