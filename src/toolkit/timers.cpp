#include "toolkit/timers.h"

#include "toolkit/application.h"

namespace tk {

Timer::Timer(Application& app, std::string name, int order, int interval_ms, bool enabled)
    : app_(app), name_(std::move(name)), order_(order), interval_(interval_ms), enabled_(enabled)
{
    app_.add_timer(*this);
    due_ = app_.now() + interval_;
}

void Timer::set_enabled(bool on)
{
    if (on == enabled_) return;  // switching on a running timer changes nothing
    enabled_ = on;
    if (on) due_ = app_.now() + interval_;
    app_.timer_switched(*this);
}

void Timer::set_interval(int ms)
{
    if (ms < 0) ms = 0;
    interval_ = ms;
    // A new interval restarts the count, whether or not the timer is on.
    due_ = app_.now() + interval_;
    app_.timer_switched(*this);
}

}  // namespace tk
