// The model driven on the wall clock, as every host drives it (every call but attach() wants a
// model attached). The host brings the wall clock,
// the input and the sleeping; the driver decides at which game time each thing reaches the
// model.
//
// Timing: everything the model sees happens at a time on the game clock (game_clock.h), in
// whole milliseconds. Input is latched event by event, each after every tick due by its time.
// No tick is ever skipped: after a stall (a suspend, a loop held up) the game clock does not
// count what the timers fell behind beyond max_stall_ms, so they catch up at most that much.
// The pointer reaches the model in whole field pixels, its moves merged (move_gate.h). So the
// model's input and its ticks come in an order the headless driver can play again.
//
// A replay (set_input_feed): the model's input comes from the feed, at its times, `speed`
// times as fast as real time.
#pragma once

#include "toolkit/host/game_clock.h"
#include "toolkit/host/move_gate.h"
#include "toolkit/model.h"

#include <cstdint>
#include <functional>
#include <optional>

namespace tk::host {

// A stall counts up to this much of game time; the rest is not counted.
inline constexpr std::int64_t max_stall_ms = 250;
// Pointer moves reach the model at most this often (move_gate.h).
inline constexpr std::int64_t move_interval_ms = 50;

// Input from elsewhere than the player: a recorded run played again.
class InputFeed {
public:
    virtual ~InputFeed() = default;
    // Game time of the next input; nullopt when none is left.
    virtual std::optional<std::int64_t> next_at() const = 0;
    // Gives the model that input: the clock stands at its time, every tick due by then has run.
    virtual void give_next() = 0;
};

class Driver {
public:
    // `wall`: the wall clock in milliseconds. Drives nothing until a model is attached.
    explicit Driver(std::function<std::uint64_t()> wall);
    // The same, driving `app` from now.
    Driver(Application& app, std::function<std::uint64_t()> wall);

    // From here on the model is `app`: a new game, whose clock starts at 0 now (as it does when
    // the program starts). No replay, no pause, no move held back.
    void attach(Application& app);
    Application& app() const { return *app_; }

    // For tests: another wall clock; the game clock starts at 0 again.
    void set_wall_clock(std::function<std::uint64_t()> wall);
    std::uint64_t wall() const { return wall_(); }

    // Milliseconds on the game clock: wall time since the driver began, less the time spent
    // paused and what a stall does not count, times a replay's speed.
    std::int64_t clock() const { return game_time(wall_()); }

    // From here on the model's input comes from `feed` (not owned), at `speed` times real time.
    void set_input_feed(InputFeed* feed, int speed = 1);
    InputFeed* feed() const { return feed_; }
    int speed() const { return speed_; }

    bool paused() const { return clock_.paused(); }
    // Every tick due by the game clock now runs (before a pause).
    void advance_to_now() { app_->advance_to(clock()); }
    // The game clock stops now, or goes on from where it stopped.
    void stop_clock() { clock_.pause(wall_()); }
    void start_clock() { clock_.resume(wall_()); }

    // Before an input event that came at wall time `stamp` (read at wall time `now`): the ticks
    // due by its time run, and a move held back passes on before it (but while paused nothing
    // runs: the clock stands, and a move held back waits for play to go on). A move of the
    // pointer (`is_move`) does not take the move held back: it may take its place.
    void before_input(std::uint64_t stamp, std::uint64_t now, bool is_move);
    // A pointer move at the model's time: passed on now, or held back (move_gate.h).
    void move(const MoveGate::Move& m);
    // The model brought up to the game clock: a move held back, a replay's input and the
    // ticks, each at its own time. Nothing while paused.
    void catch_up();
    // Wall milliseconds until the next tick, the move held back or the replay's next input is
    // due (0 when it is due already); nullopt while nothing is due, or while paused: the host
    // then sleeps until input comes.
    std::optional<std::int64_t> wait_ms() const;

private:
    std::int64_t game_time(std::uint64_t wall) const { return clock_.at(wall) * speed_; }
    void drop_stall(std::uint64_t wall);
    void pass_held_move_due_by(std::int64_t t);
    void pass(const MoveGate::Move& m);

    Application* app_ = nullptr;
    std::function<std::uint64_t()> wall_;
    GameClock clock_;
    int speed_ = 1;
    MoveGate moves_{move_interval_ms};
    InputFeed* feed_ = nullptr;
};

}  // namespace tk::host
