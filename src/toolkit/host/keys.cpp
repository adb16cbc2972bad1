/*
 * Keeps the window system's key reports so that acts() judges the toolkit's next press by them.
 */
#include "toolkit/host/keys.h"

namespace tk::host {

void KeyGate::went_down(int code, unsigned long time)
{
    const auto up = released_.find(code);
    // A press stamped with its key's last release time completes a repeat pair.
    const bool repeat = down_.count(code) != 0 || (up != released_.end() && up->second == time);
    down_.insert(code);
    last_ = Report{code, !repeat};
}

void KeyGate::came_up(int code, unsigned long time)
{
    down_.erase(code);
    released_[code] = time;
    last_.reset();
}

bool KeyGate::acts(bool repeat)
{
    const std::optional<Report> report = last_;
    last_.reset();
    return report ? report->fresh : !repeat;
}

}  // namespace tk::host
