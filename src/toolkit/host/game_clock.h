// The game's clock: wall time less the time spent paused. A host reads every
// moment the model sees from here (ticks, and the time of each input event), so a pause
// leaves no gap in the game: the timers and whatever records the game's input see time
// stand still while the player is away. Pure arithmetic on milliseconds.
#pragma once

#include <cstdint>

namespace tk::host {

class GameClock {
public:
    // The game's time 0 is wall time `origin`.
    explicit GameClock(std::uint64_t origin = 0) : origin_(origin) {}

    // Game time at wall time `wall` (not before the origin, nor before the last pause or
    // resume). While paused it stands at the moment of the pause.
    std::int64_t at(std::uint64_t wall) const;

    // Game time of an instant on the wall clock that lies after the last resume (the time
    // stamp of an input event), but never later than `at(now)`.
    std::int64_t event_time(std::uint64_t stamp, std::uint64_t now) const;

    bool paused() const { return paused_; }
    // Stops the clock at wall time `wall`; nothing while paused.
    void pause(std::uint64_t wall);
    // Starts it again at wall time `wall`, from where it stopped; nothing while running.
    void resume(std::uint64_t wall);

    // Wall milliseconds spent paused so far, the current pause included up to `wall`.
    std::uint64_t paused_for(std::uint64_t wall) const;

private:
    std::uint64_t origin_;
    std::uint64_t paused_total_ = 0;  // closed pauses
    std::uint64_t paused_since_ = 0;  // wall time of the current pause
    bool paused_ = false;
};

}  // namespace tk::host
