/*
 * Turns wall-clock readings into game times and feeds the model in time order. Stall time beyond
 * max_stall_ms is folded into a pause. Ticks due by an input's time run before it, and a held
 * pointer move passes before a later input or once its time comes. Replay entries are given one by
 * one, each after the ticks due by its time.
 */
#include "toolkit/host/driver.h"

#include <algorithm>

namespace tk::host {

// wall_ is declared before clock_, so it is already set when clock_ reads it.
Driver::Driver(std::function<std::uint64_t()> wall) : wall_(std::move(wall)), clock_(wall_()) {}

Driver::Driver(Application& app, std::function<std::uint64_t()> wall) : Driver(std::move(wall)) { attach(app); }

void Driver::attach(Application& app)
{
    app_ = &app;
    clock_ = GameClock(wall_());
    speed_ = 1;
    feed_ = nullptr;
    moves_ = MoveGate(move_interval_ms);
}

void Driver::set_wall_clock(std::function<std::uint64_t()> wall)
{
    wall_ = std::move(wall);
    clock_ = GameClock(wall_());
}

void Driver::set_input_feed(InputFeed* feed, int speed)
{
    feed_ = feed;
    // A speed below 1 becomes 1.
    speed_ = std::max(1, speed);
}

// When the timers have fallen behind by more than a stall may count, the game clock stands
// still for the rest: it is counted as if the game had been paused then.
void Driver::drop_stall(std::uint64_t wall)
{
    if (clock_.paused()) return;
    const auto due = app_->next_due();
    if (!due) return;
    const std::int64_t late = game_time(wall) - *due;
    if (late <= max_stall_ms) return;
    // Game time is converted to wall time, rounded up. Example: late 401 at speed 2 gives (151 +
    // 1) / 2 = 76 wall ms, which drops 152 game ms and covers the whole excess.
    const auto excess = static_cast<std::uint64_t>((late - max_stall_ms + speed_ - 1) / speed_);
    // Pausing at wall minus excess and resuming at wall adds the excess to the paused total.
    clock_.pause(wall - excess);
    clock_.resume(wall);
}

void Driver::before_input(std::uint64_t stamp, std::uint64_t now, bool is_move)
{
    drop_stall(now);
    // The earlier of stamp and read time is used, so a stamp later than the read cannot run ahead
    // of the clock.
    const std::int64_t at = clock_.event_time(stamp, now) * speed_;
    if (!paused()) pass_held_move_due_by(at);
    if (!app_->ended() && at > app_->now()) app_->advance_to(at);
    // A press or release takes the held move first, so the model sees the latest pointer position
    // before the button.
    if (!app_->ended() && !paused() && !is_move)
        if (const auto m = moves_.take(app_->now())) pass(*m);
}

void Driver::move(const MoveGate::Move& m)
{
    if (moves_.offer(m, app_->now())) pass(m);
}

void Driver::pass(const MoveGate::Move& m)
{
    app_->mouse_move(*m.form, static_cast<float>(m.x), static_cast<float>(m.y), m.buttons);
}

void Driver::pass_held_move_due_by(std::int64_t t)
{
    const auto due = moves_.due();
    if (!due || *due > t) return;
    // The clock reaches the move's due time first, so ticks due earlier run before it.
    if (*due > app_->now()) app_->advance_to(*due);
    if (app_->ended()) return;
    if (const auto m = moves_.take(app_->now())) pass(*m);
}

void Driver::catch_up()
{
    if (paused()) return;
    const std::uint64_t wall = wall_();
    drop_stall(wall);
    const std::int64_t now = game_time(wall);
    pass_held_move_due_by(now);
    // The loop stops at the first entry still in the future, when the feed is empty, or when the
    // model ends.
    while (feed_ && !app_->ended()) {
        const auto t = feed_->next_at();
        if (!t || *t > now) break;
        if (*t > app_->now()) app_->advance_to(*t);
        if (!app_->ended()) feed_->give_next();
    }
    if (!app_->ended()) app_->advance_to(now);
}

std::optional<std::int64_t> Driver::wait_ms() const
{
    if (paused()) return std::nullopt;
    std::optional<std::int64_t> due = app_->next_due();
    const auto sooner = [&due](std::optional<std::int64_t> t) {
        if (t && (!due || *t < *due)) due = t;
    };
    sooner(moves_.due());
    if (feed_) sooner(feed_->next_at());
    if (!due) return std::nullopt;
    // Example: 7 game ms at speed 2 gives 4 wall ms. A time already past gives 0.
    return std::max<std::int64_t>((*due - clock() + speed_ - 1) / speed_, 0);
}

}  // namespace tk::host
