// Timer rules on the model's clock.
#include "toolkit/model.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Clock : ::testing::Test {
    tk::Application app;
    std::vector<std::string> log;
    void record(tk::Timer& t)
    {
        t.on_tick = [this, &t] { log.push_back(t.name() + "@" + std::to_string(app.now())); };
    }
};

TEST_F(Clock, FirstTickComesOneIntervalAfterSwitchOn)
{
    tk::Timer t(app, "T", 1, 80, false);
    record(t);
    app.advance_to(1000);
    t.set_enabled(true);
    app.advance_to(1079);
    EXPECT_TRUE(log.empty());
    app.advance_to(1240);
    EXPECT_EQ(log, (std::vector<std::string>{"T@1080", "T@1160", "T@1240"}));
}

TEST_F(Clock, IntervalZeroNeverTicksEvenWhenOn)
{
    tk::Timer t(app, "T", 1, 0, true);
    record(t);
    app.advance_to(100000);
    EXPECT_TRUE(log.empty());
    EXPECT_FALSE(app.next_due().has_value());
}

TEST_F(Clock, SwitchingOnARunningTimerChangesNothing)
{
    tk::Timer t(app, "T", 1, 100, true);
    record(t);
    app.advance_to(50);
    t.set_enabled(true);
    app.advance_to(100);
    EXPECT_EQ(log, (std::vector<std::string>{"T@100"}));
}

TEST_F(Clock, NewIntervalRestartsTheCount)
{
    // The engine watchdog: on at load with interval 0, given 100 ms later.
    tk::Timer t(app, "T", 1, 0, true);
    record(t);
    app.advance_to(1234);
    t.set_interval(100);
    t.set_enabled(true);
    app.advance_to(1334);
    EXPECT_EQ(log, (std::vector<std::string>{"T@1334"}));

    // On and ticking: a new interval counts from the moment it is set.
    app.advance_to(1390);
    t.set_interval(30);
    app.advance_to(1450);
    EXPECT_EQ(log, (std::vector<std::string>{"T@1334", "T@1420", "T@1450"}));
}

TEST_F(Clock, TicksDueTogetherRunInTimerOrderAndAnOffSwitchHolds)
{
    tk::Timer t3(app, "T3", 3, 100, true);
    tk::Timer t1(app, "T1", 1, 100, true);
    tk::Timer t2(app, "T2", 2, 50, true);
    record(t1);
    record(t2);
    t3.on_tick = [&] { log.push_back("T3@" + std::to_string(app.now())); };
    // T2, at 100, switches T3 off: T3's tick due at 100 does not run.
    t2.on_tick = [&] {
        log.push_back("T2@" + std::to_string(app.now()));
        if (app.now() == 100) t3.set_enabled(false);
    };
    app.advance_to(150);
    EXPECT_EQ(log, (std::vector<std::string>{"T2@50", "T1@100", "T2@100", "T2@150"}));
}

TEST_F(Clock, HandlersSeeTheTimeOfTheirOwnTick)
{
    // A long jump of the clock runs every tick in order, each at its own time, and a
    // timer switched on inside a tick counts from that tick.
    tk::Timer a(app, "A", 1, 300, true);
    tk::Timer b(app, "B", 2, 200, false);
    record(b);
    a.on_tick = [&] {
        log.push_back("A@" + std::to_string(app.now()));
        b.set_enabled(true);
    };
    app.advance_to(700);
    EXPECT_EQ(log, (std::vector<std::string>{"A@300", "B@500", "A@600", "B@700"}));
    EXPECT_EQ(app.now(), 700);
}

TEST_F(Clock, EveryTickRunsInOrderHoweverFarBehind)
{
    // The headless driver and a replay jump the clock far ahead: no tick may be skipped.
    tk::Timer t(app, "T", 1, 80, true);
    record(t);
    app.advance_to(80);
    app.advance_to(400);
    EXPECT_EQ(log, (std::vector<std::string>{"T@80", "T@160", "T@240", "T@320", "T@400"}));
}

TEST_F(Clock, NothingRunsAfterTheEnd)
{
    tk::Timer t1(app, "T1", 1, 100, true);
    tk::Timer t2(app, "T2", 2, 100, true);
    record(t2);
    t1.on_tick = [&] { app.end(); };
    app.advance_to(1000);
    EXPECT_TRUE(log.empty());
}

}  // namespace
