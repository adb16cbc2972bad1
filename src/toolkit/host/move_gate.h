// Pointer moves as the model gets them. A pointer reports far more often than this game can
// use (every few milliseconds, and at each screen pixel of a window shown larger than its
// design), and every move the model takes is a line in the run's recording. So, as a
// desktop's window system does for a busy program, moves are merged:
//  - a move is passed on only when its window, its field point or the buttons held differ
//    from the last move passed on;
//  - at most one every `interval` ms of game time: one that comes sooner is held back, and a
//    later one takes its place; it is passed on when its time comes, or just before any other
//    input, so that a press or a release always follows the move that led to it.
// Pure bookkeeping on game time; the driver (driver.h) does the passing on.
#pragma once

#include <cstdint>
#include <optional>

namespace tk {
class Form;
}

namespace tk::host {

class MoveGate {
public:
    struct Move {
        Form* form = nullptr;
        int x = 0, y = 0;  // field point
        int buttons = 0;   // the sum of the buttons held
        bool operator==(const Move&) const = default;
    };

    explicit MoveGate(std::int64_t interval_ms) : interval_(interval_ms) {}

    // A move at game time `t`. True when it is to be passed on now (it then counts as passed
    // on); otherwise it is held back, or dropped when it changes nothing.
    bool offer(const Move& m, std::int64_t t);
    // When the move held back is due; nullopt when none is held.
    std::optional<std::int64_t> due() const;
    // Takes the move held back (if any), counting it as passed on at `t`.
    std::optional<Move> take(std::int64_t t);

private:
    std::int64_t interval_;
    std::optional<Move> last_;  // the last move passed on
    std::int64_t last_at_ = 0;
    std::optional<Move> held_;
};

}  // namespace tk::host
