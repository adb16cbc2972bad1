// What every host shares, without SDL: the game clock and its pauses, the stall rule and the
// order in which ticks, moves and presses reach the model, merged pointer moves, the viewport and
// pointer geometry, window sizes and places, a replay's pointer. The program links the model and
// these alone: no SDL library comes with it (checked by tests/code).
#include "toolkit/host/driver.h"
#include "toolkit/host/game_clock.h"
#include "toolkit/host/geometry.h"
#include "toolkit/host/keys.h"
#include "toolkit/host/move_gate.h"
#include "toolkit/host/replay_pointer.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

using namespace tk;
using namespace tk::host;

namespace {

// ---------------------------------------------------------------- the game clock

TEST(GameClock, StandsStillWhilePausedAndGoesOnWithoutAGap)
{
    GameClock c(1000);  // the game began at wall time 1000
    EXPECT_EQ(c.at(1000), 0);
    EXPECT_EQ(c.at(1500), 500);
    c.pause(1500);
    EXPECT_TRUE(c.paused());
    EXPECT_EQ(c.at(1500), 500);
    EXPECT_EQ(c.at(9000), 500) << "paused: the clock stands";
    c.pause(9000);  // a second pause changes nothing
    c.resume(11500);
    EXPECT_FALSE(c.paused());
    EXPECT_EQ(c.at(11500), 500) << "no jump on resume";
    EXPECT_EQ(c.at(11580), 580);
    EXPECT_EQ(c.paused_for(11580), 10000u);
    c.resume(12000);  // not paused: nothing
    EXPECT_EQ(c.at(12000), 1000);
    c.pause(12000);
    EXPECT_EQ(c.paused_for(12100), 10100u);
    c.resume(12100);
    EXPECT_EQ(c.at(12200), 1100);
}

TEST(GameClock, AnEventIsTimedOnTheGameClockAndNeverAfterNow)
{
    GameClock c(0);
    c.pause(100);
    c.resume(400);  // 300 ms away
    struct Case {
        std::uint64_t stamp, now;
        std::int64_t expect;
    } cases[] = {
        {450, 500, 150},  // after the pause: wall time less the pause
        {520, 500, 200},  // stamped after now (clocks read apart): now
    };
    for (const Case& k : cases) EXPECT_EQ(c.event_time(k.stamp, k.now), k.expect) << k.stamp;
}

TEST(GameClock, APauseNeverReachesBackBeforeTheOrigin)
{
    GameClock c(1000);
    c.pause(500);  // a wall time before the game began
    EXPECT_EQ(c.at(600), 0);
    c.resume(1200);
    EXPECT_EQ(c.at(1300), 100);
}

// ---------------------------------------------------------------- geometry

TEST(Viewport, FitsTheFieldWithItsAspectAndCentresIt)
{
    struct Case {
        int out_w, out_h;
        IRect dest;
    } cases[] = {
        {1280, 768, {0, 0, 1280, 768}},     // design size: 1:1
        {2560, 1536, {0, 0, 2560, 1536}},   // twice as large
        {1600, 768, {160, 0, 1280, 768}},   // wider: border left and right
        {1280, 1000, {0, 116, 1280, 768}},  // taller: border above and below
        {640, 480, {0, 48, 640, 384}},      // smaller
    };
    for (const Case& c : cases) {
        const Viewport v = fit_viewport(1280, 768, c.out_w, c.out_h);
        EXPECT_EQ(v.dest, c.dest) << c.out_w << "x" << c.out_h;
        EXPECT_EQ(v.identity(), c.out_w == 1280 && c.out_h == 768);
    }
}

TEST(Viewport, PointerMapsToFieldPixelsAndTheBorderIsOutside)
{
    const Viewport v = fit_viewport(1280, 768, 1600, 768);  // 160 px border each side
    struct Case {
        float px, py;
        bool inside;
        float x, y;
    } cases[] = {
        {160, 0, true, 0, 0},    {1439, 767, true, 1279, 767}, {800, 384, true, 640, 384},
        {159, 10, false, 0, 10}, {1440, 10, false, 1279, 10},
    };
    for (const Case& c : cases) {
        const auto p = to_logical(v, c.px, c.py);
        ASSERT_EQ(p.has_value(), c.inside) << c.px;
        const PointF clamped = to_logical_clamped(v, c.px, c.py);
        EXPECT_EQ(clamped.x, c.x) << c.px;
        EXPECT_EQ(clamped.y, c.y) << c.px;
    }
    const Viewport half = fit_viewport(1280, 768, 640, 384);
    const auto p = to_logical(half, 320.5f, 100.f);
    ASSERT_TRUE(p);
    EXPECT_EQ(p->x, 641);
    EXPECT_EQ(p->y, 200);
}

TEST(WindowSize, ScalesDownOnlyWhenTheScreenIsTooSmall)
{
    struct Case {
        int usable_w, usable_h;
        ISize expect;
    } cases[] = {
        {1920, 1080, {1280, 768}},
        {1296, 816, {1280, 768}},  // exactly room for the frame
        {1366, 740, {1153, 692}},  // a laptop with a panel: height decides
        {1024, 768, {1008, 604}},  // width decides
    };
    for (const Case& c : cases)
        EXPECT_EQ(fit_window(1280, 768, c.usable_w, c.usable_h, 16, 48), c.expect) << c.usable_w << "x" << c.usable_h;
}

TEST(DirtyRects, NearbyPlacesOfOneSpriteMergeAndDistantOnesDoNot)
{
    std::vector<IRect> list;
    add_dirty(list, {100, 40, 1000, 200});
    add_dirty(list, {100, 52, 1000, 200});  // the ship a tick later
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list[0], (IRect{100, 40, 1000, 212}));
    add_dirty(list, {16, 700, 30, 30});  // far away: merging would waste area
    EXPECT_EQ(list.size(), 2u);
    add_dirty(list, {0, 0, 0, 10});  // empty
    EXPECT_EQ(list.size(), 2u);
}

TEST(Viewport, WindowPointsAreDrawablePixelsOnADenseDisplay)
{
    const Viewport v = fit_viewport(1280, 768, 2560, 1536);  // a window of 1280 x 768 points, 2 pixels each
    const PointF p = to_drawable(v, 300.5f, 20, 1280, 768);
    EXPECT_EQ(p.x, 601);
    EXPECT_EQ(p.y, 40);
    const PointF same = to_drawable(v, 300.5f, 20, 0, 0);  // a size unknown: taken as pixels
    EXPECT_EQ(same.x, 300.5f);
}

// ---------------------------------------------------------------- window sizes and places

TEST(FixedWindowSize, GrowsByTheLargestWholeFactorThatFitsIn80PerCentOfTheScreen)
{
    struct Case {
        int usable_w, usable_h;
        ISize expect;
    } cases[] = {
        {1920, 1080, {1009, 727}},   // no room for twice the size
        {2522, 1817, {1009, 727}},   // 80 % is a hair short of twice
        {2523, 1818, {2018, 1454}},  // just twice
        {3840, 2160, {2018, 1454}},  // height decides: 1728 / 727 = 2.4
        {7680, 4320, {4036, 2908}},  // four times
        {1024, 600, {766, 552}},     // too small: scaled down as any window
    };
    for (const Case& c : cases)
        EXPECT_EQ(fit_fixed_window(1009, 727, c.usable_w, c.usable_h, 16, 48), c.expect)
            << c.usable_w << "x" << c.usable_h;
}

TEST(WindowPlace, AWindowIsPutBackOnlyWhereItsTitleBarCanBeReached)
{
    const std::vector<IRect> displays{{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
    struct Case {
        IRect frame;
        bool expect;
    } cases[] = {
        {{100, 80, 1296, 816}, true},      // on the first screen
        {{2000, 100, 900, 600}, true},     // on the second
        {{1900, 100, 900, 600}, true},     // across both
        {{-1250, 100, 1296, 816}, false},  // all but 46 pixels off the left edge
        {{-1200, 100, 1296, 816}, true},   // 96 pixels still on
        {{100, 1060, 1296, 816}, false},   // title bar below the bottom edge... nearly
        {{100, -30, 1296, 816}, false},    // title bar above the top
        {{4000, 100, 900, 600}, false},    // a screen that is gone
    };
    for (const Case& c : cases) EXPECT_EQ(reachable(c.frame, displays), c.expect) << c.frame.x << "," << c.frame.y;
}

// ---------------------------------------------------------------- pointer moves

TEST(MoveGate, PassesAChangeAtOnceAtMostEveryIntervalAndHoldsTheLatestBackMeanwhile)
{
    Form* a = reinterpret_cast<Form*>(0x10);
    Form* b = reinterpret_cast<Form*>(0x20);
    struct Step {
        const char* what;
        std::int64_t t;
        MoveGate::Move move;
        bool passed;                      // passed on at once
        std::optional<std::int64_t> due;  // a move held back after it, due then
    };
    const Step steps[] = {
        {"the first move", 100, {a, 10, 10, 0}, true, std::nullopt},
        {"too soon: held", 110, {a, 11, 10, 0}, false, 140},
        {"too soon: replaces it", 139, {a, 12, 10, 0}, false, 140},
        {"back where the last passed one was: nothing", 139, {a, 10, 10, 0}, false, std::nullopt},
        {"the interval is up", 140, {a, 13, 10, 0}, true, std::nullopt},
        {"the same point and buttons: nothing", 500, {a, 13, 10, 0}, false, std::nullopt},
        {"the buttons changed", 500, {a, 13, 10, 2}, true, std::nullopt},
        {"another window, too soon", 510, {b, 13, 10, 2}, false, 540},
    };
    MoveGate gate(40);
    for (const Step& s : steps) {
        EXPECT_EQ(gate.offer(s.move, s.t), s.passed) << s.what;
        EXPECT_EQ(gate.due(), s.due) << s.what;
    }
    const auto held = gate.take(545);
    ASSERT_TRUE(held);
    EXPECT_EQ(*held, (MoveGate::Move{b, 13, 10, 2}));
    EXPECT_FALSE(gate.take(545));
    EXPECT_FALSE(gate.offer({b, 14, 10, 2}, 584)) << "the interval counts from the held move's passing";
    EXPECT_EQ(gate.due(), 585);
}

// ---------------------------------------------------------------- driving the model

// A play field with a timer, driven on a wall clock the test moves by hand; every tick and input
// the model takes is noted with the model's time.
class Driving : public ::testing::Test {
protected:
    Driving()
        : form(app, {"field", "Form1", 320, 200, true, {0, 192, 192}, ""}),
          sprite(form.add<Image>("plane", RectF{100, 60, 50, 50}, Image::Sizing::Stretch)),
          tick(app, "tick", 1, 80, true),
          driver(app, [this] { return wall; })
    {
        tick.on_tick = [this] { log.push_back("tick @" + std::to_string(app.now())); };
        form.on_mouse_down = [this](const MouseArgs& a) {
            log.push_back("down " + std::to_string(a.button) + " @" + std::to_string(app.now()));
        };
        sprite.on_mouse_move = [this](const MouseArgs& a) {
            log.push_back("move " + std::to_string(static_cast<int>(a.x)) + " @" + std::to_string(app.now()));
        };
        form.show();
    }
    // A press stamped `ago` ms before the wall clock now, as a host passes it on.
    void press(std::uint64_t ago = 0)
    {
        driver.before_input(wall - ago, wall, false);
        app.mouse_down(form, 10, 10, RightButton);
    }
    void move(int x, std::uint64_t ago = 0)
    {
        driver.before_input(wall - ago, wall, true);
        driver.move({&form, x, 70, 0});
    }

    std::uint64_t wall = 1'000'000;
    Application app;
    Form form;
    Image& sprite;
    Timer tick;
    Driver driver;
    std::vector<std::string> log;
};

TEST_F(Driving, AStallIsCountedUpTo250msAndNoTickIsSkipped)
{
    wall += 80;
    driver.catch_up();
    wall += 10'000;  // the loop held up for ten seconds
    driver.catch_up();
    EXPECT_EQ(driver.clock(), 80 + 80 + 250) << "the next tick was due at 160; the stall counts 250 ms past it";
    EXPECT_EQ(log.size(), 5u) << "ticks 80 to 400, each of them";
    EXPECT_EQ(log.back(), "tick @400");
}

TEST_F(Driving, InputComesAtItsOwnTimeAfterTheTicksDueByThenAndAfterTheMoveHeldBack)
{
    wall += 100;
    press(30);  // stamped at 70: before the first tick
    EXPECT_EQ(log, (std::vector<std::string>{"down 2 @70"}));
    wall += 60;
    move(105, 0);  // at 160: passed on at once, after the tick at 160
    move(110, 0);  // too soon: held back
    EXPECT_EQ(log, (std::vector<std::string>{"down 2 @70", "tick @80", "tick @160", "move 5 @160"}));
    EXPECT_EQ(driver.wait_ms(), 50) << "the move held back is due before the next tick";
    wall += 10;
    press(0);  // the move held back passes on first
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"move 10 @170", "down 2 @170"}));
    EXPECT_EQ(driver.wait_ms(), 70) << "the next tick, at 240";
}

TEST_F(Driving, PausedTheClockStandsNothingIsDueAndAMoveHeldBackWaits)
{
    wall += 100;
    move(105);
    move(110);  // held back
    driver.advance_to_now();
    driver.stop_clock();
    EXPECT_EQ(driver.wait_ms(), std::nullopt) << "while paused the host sleeps until input";
    wall += 5'000;
    driver.catch_up();
    press(0);
    EXPECT_EQ(driver.clock(), 100);
    EXPECT_EQ(log, (std::vector<std::string>{"tick @80", "move 5 @100", "down 2 @100"}))
        << "no tick ran and the held move waited while paused";
    driver.start_clock();
    wall += 60;
    driver.catch_up();
    EXPECT_EQ(std::vector<std::string>(log.end() - 2, log.end()),
              (std::vector<std::string>{"move 10 @150", "tick @160"}))
        << "play goes on without a gap; the held move passes on at its time";
}

// A replay: input at its times, at `speed` times real time.
struct Feed : InputFeed {
    Application& app;
    Form& form;
    std::vector<std::int64_t> times;
    std::size_t next = 0;
    Feed(Application& a, Form& f, std::vector<std::int64_t> t) : app(a), form(f), times(std::move(t)) {}
    std::optional<std::int64_t> next_at() const override
    {
        return next < times.size() ? std::optional<std::int64_t>(times[next]) : std::nullopt;
    }
    void give_next() override
    {
        ++next;
        app.mouse_down(form, 10, 10, LeftButton);
    }
};

TEST_F(Driving, AReplayGivesItsInputAtItsTimesAtItsSpeed)
{
    Feed feed(app, form, {50, 80, 170});
    driver.set_input_feed(&feed, 4);
    EXPECT_EQ(driver.wait_ms(), 13) << "50 ms of game time at four times the speed, rounded up";
    wall += 20;
    driver.catch_up();
    EXPECT_EQ(log, (std::vector<std::string>{"down 1 @50", "tick @80", "down 1 @80"}));
    EXPECT_EQ(driver.wait_ms(), 20) << "the next tick at 160";
    wall += 60;
    driver.catch_up();
    EXPECT_EQ(log, (std::vector<std::string>{"down 1 @50", "tick @80", "down 1 @80", "tick @160", "down 1 @170",
                                             "tick @240", "tick @320"}));
    EXPECT_EQ(driver.clock(), 320);
}

// ---------------------------------------------------------------- which key presses act

TEST(KeyGate, APressOfAKeyThatWasUpActsButNotTheRepeatsOfAHeldOne)
{
    constexpr int enter = 36, space = 65;
    // Each step: what the window system and the toolkit report, and whether a press acts.
    enum What { Down, Up, Other, Held, Press, Repeat };
    struct Step {
        What what;
        int key = 0;
        unsigned long time = 0;  // the window system's
        bool acts = false;       // for a press
        const char* why = "";
    };
    const std::vector<std::vector<Step>> stories = {
        {{Press, 0, 0, true, "a press with no report of its own (another window system)"},
         {Repeat, 0, 0, false, "its repeat"}},
        {{Down, enter, 100},
         {Press, enter, 0, true, "Enter on the game-over window"},
         {Held, enter, 0, false, "the next title appears with Enter held"},
         {Down, enter, 760},
         {Press, enter, 0, false, "Enter held: its repeat, which the toolkit takes for a new press"},
         {Down, space, 800},
         {Press, space, 0, true, "another key pressed meanwhile"},
         {Up, enter, 900},
         {Down, enter, 1200},
         {Repeat, enter, 0, true, "Enter let go, then pressed again, though the toolkit calls it a repeat"}},
        {{Down, enter, 100},
         {Press, enter, 0, true, "a press"},
         {Down, enter, 760},
         {Press, enter, 0, false, "a repeat"},
         {Up, enter, 790},
         {Down, enter, 790},
         {Press, enter, 0, false, "a repeat that comes as a release and a press at one time"},
         {Up, enter, 900},
         {Down, enter, 1000},
         {Press, enter, 0, true, "let go, and pressed again"}},
        {{Down, enter, 100},
         {Other},
         {Press, enter, 0, true, "a press the window system did not report just before it goes by the toolkit"}},
        {{Down, enter, 100},
         {Held, 0, 0, false, "its release missed (another program had the keyboard)"},
         {Down, enter, 2000},
         {Press, enter, 0, true, "pressed again"}},
    };
    for (std::size_t n = 0; n < stories.size(); ++n) {
        KeyGate gate;
        for (const Step& s : stories[n]) {
            switch (s.what) {
            case Down: gate.went_down(s.key, s.time); break;
            case Up: gate.came_up(s.key, s.time); break;
            case Other: gate.other(); break;
            case Held: gate.held_now(s.key ? std::set<int>{s.key} : std::set<int>{}); break;
            case Press: EXPECT_EQ(gate.acts(false), s.acts) << "story " << n << ": " << s.why; break;
            case Repeat: EXPECT_EQ(gate.acts(true), s.acts) << "story " << n << ": " << s.why; break;
            }
        }
    }
}

// ---------------------------------------------------------------- a replay's pointer

TEST(ReplayPointer, AnArrowWithABlackEdgeAndItsPlacesDrawnAgain)
{
    // Paint the spans into a character grid: the arrow's tip at 0, 0, black round white.
    std::vector<std::string> grid(ReplayPointer::height, std::string(ReplayPointer::width, '.'));
    for (const ReplayPointer::Span& s : ReplayPointer::spans())
        for (int x = s.from; x < s.to; ++x)
            grid[static_cast<std::size_t>(s.row)][static_cast<std::size_t>(x)] = s.white ? 'o' : '#';
    const std::vector<std::string> arrow{
        "#..........", "##.........", "#o#........", "#oo#.......", "#ooo#......", "#oooo#.....",
        "#ooooo#....", "#oooooo#...", "#ooooooo#..", "#oooooooo#.", "#ooooo#####", "#ooo##.....",
        "#oo#.......", "#o#........", "##.........", "##.........",
    };
    EXPECT_EQ(grid, arrow);

    struct Tracking : Backend {
    } shown;
    Application app;
    app.set_backend(&shown);
    Form a(app, {"a", "A", 100, 100, false, {}, ""}), b(app, {"b", "B", 100, 100, false, {}, ""});
    a.show();
    b.show();
    std::vector<RectF> damage;
    bool all = false;
    a.take_damage(damage, all);
    b.take_damage(damage, all);
    ReplayPointer p;
    p.show(a, 40, 50);
    ASSERT_TRUE(a.take_damage(damage, all));
    ASSERT_EQ(damage.size(), 1u);
    EXPECT_EQ(damage[0].left, 40);
    EXPECT_EQ(damage[0].height, ReplayPointer::height);
    p.show(b, 1, 2);
    EXPECT_TRUE(a.take_damage(damage, all)) << "the old place is drawn again";
    EXPECT_TRUE(b.take_damage(damage, all));
    EXPECT_EQ(p.form(), &b);
    app.set_backend(nullptr);
}

}  // namespace
