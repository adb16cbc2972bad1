#include "toolkit/host/keys.h"

namespace tk::host {

void KeyGate::went_down(int code)
{
    down_.insert(code);
    last_ = code;
}

void KeyGate::came_up(int code)
{
    down_.erase(code);
    stale_.erase(code);
    last_.reset();
}

bool KeyGate::acts(bool repeat)
{
    const std::optional<int> code = last_;
    last_.reset();
    if (repeat) return false;
    return !(code && stale_.count(*code) != 0);
}

}  // namespace tk::host
