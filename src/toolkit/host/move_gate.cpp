#include "toolkit/host/move_gate.h"

namespace tk::host {

bool MoveGate::offer(const Move& m, std::int64_t t)
{
    if (last_ && m == *last_) {
        held_.reset();  // back where the last one passed on left the pointer: nothing changed
        return false;
    }
    if (!last_ || t >= last_at_ + interval_) {
        last_ = m;
        last_at_ = t;
        held_.reset();
        return true;
    }
    held_ = m;
    return false;
}

std::optional<std::int64_t> MoveGate::due() const
{
    if (!held_) return std::nullopt;
    return last_at_ + interval_;
}

std::optional<MoveGate::Move> MoveGate::take(std::int64_t t)
{
    if (!held_) return std::nullopt;
    const Move m = *held_;
    held_.reset();
    last_ = m;
    last_at_ = t;
    return m;
}

}  // namespace tk::host
