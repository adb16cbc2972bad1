// Timers on the application's clock.
//
// The first tick comes one interval after switch-on; an interval of 0 never ticks;
// switching on a timer that is on changes nothing; setting the interval of a timer that
// is on restarts its count. Ticks run in the order of their due times; ticks due at the
// same time run in timer order (the lowest order first). A tick whose timer an earlier
// handler switched off does not run. (The scheduling itself is in application.h.)
#pragma once

#include "toolkit/events.h"

#include <cstdint>
#include <string>

namespace tk {

class Application;

class Timer {
public:
    Timer(Application& app, std::string name, int order, int interval_ms, bool enabled);
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    const std::string& name() const { return name_; }
    bool enabled() const { return enabled_; }
    int interval() const { return interval_; }
    void set_enabled(bool on);
    void set_interval(int ms);

    Handler on_tick;

    // For the scheduler: when the next tick is due, if it is armed.
    bool armed() const { return enabled_ && interval_ > 0; }
    std::int64_t due() const { return due_; }
    int order() const { return order_; }

private:
    friend class Application;
    Application& app_;
    std::string name_;
    int order_;
    int interval_;
    bool enabled_;
    std::int64_t due_ = 0;
};

}  // namespace tk
