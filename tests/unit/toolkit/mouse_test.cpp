// Mouse routing: which control an event reaches, and the click and double-click sequences.
#include "toolkit/model.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace {

// Every test starts from this shown form: two stretched images, a label, and a bomb image that
// starts hidden. Each watched handler appends a line to log, so a test can compare the exact order
// of events.
struct Field : ::testing::Test {
    tk::Application app;
    // Members are built in declaration order, so app exists before form takes it, and form exists
    // before the add calls below.
    tk::Form form{app, {"play field", "Form1", 1280, 768, true, {0, 192, 192}, ""}};
    // Bounds read as left, top, width, height and are half-open. The ship covers x 152 to 1151 and
    // y 40 to 239, as the first test's edge cases show.
    tk::Image& ship = form.add<tk::Image>("ship", tk::RectF{152, 40, 1000, 200}, tk::Image::Sizing::Stretch);
    tk::Image& plane = form.add<tk::Image>("plane", tk::RectF{488, 480, 250, 250}, tk::Image::Sizing::Stretch);
    // The trailing false starts the bomb hidden. No other control covers 560,400, so that point
    // falls to the bare field until the bomb is shown.
    tk::Image& bomb = form.add<tk::Image>("bomb", tk::RectF{552, 384, 30, 55}, tk::Image::Sizing::Natural, false);
    tk::Label& label = form.add<tk::Label>("score", tk::RectF{16, 16, 100, 48}, tk::FontSpec{}, tk::Rgb{});
    // Every handler writes here, and so does the watcher in the watcher test, so lines from both
    // land in one sequence.
    std::vector<std::string> log;

    // Captures the control's name by value so each line names its source. Buttons are logged as
    // numbers: 1 for the left and 2 for the right, as the expectations show.
    void watch(tk::Control& c)
    {
        const std::string n = c.name();
        c.on_mouse_down = [this, n](const tk::MouseArgs& a) { log.push_back(n + " down " + std::to_string(a.button)); };
        c.on_mouse_up = [this, n](const tk::MouseArgs& a) { log.push_back(n + " up " + std::to_string(a.button)); };
        c.on_mouse_move = [this, n](const tk::MouseArgs& a) { log.push_back(n + " move " + std::to_string(a.button)); };
        c.on_click = [this, n] { log.push_back(n + " click"); };
        c.on_double_click = [this, n] { log.push_back(n + " double click"); };
    }
    // The form gets only a press handler, so releases and moves over bare field leave no line, and
    // several expectations rely on that.
    void SetUp() override
    {
        // Each address is cast so that the initializer list has the single element type Control*.
        for (tk::Control* c : {static_cast<tk::Control*>(&ship), static_cast<tk::Control*>(&plane),
                               static_cast<tk::Control*>(&bomb), static_cast<tk::Control*>(&label)})
            watch(*c);
        form.on_mouse_down = [this](const tk::MouseArgs& a) {
            log.push_back("field down " + std::to_string(a.button));
        };
        // Shown before any input, since a hidden form takes none.
        form.show();
    }
};

TEST_F(Field, PressGoesToTheTopmostVisibleControlOrTheBareField)
{
    struct Case {
        float x, y;
        const char* expect;
    };
    // 1152 is 152 + 1000 and 240 is 40 + 200, the first column and row past the ship, so these
    // pairs pin both edges.
    const Case cases[] = {
        {10, 700, "field down 2"},   // bare sea
        {152, 40, "ship down 2"},    // the ship's corner is inside
        {1152, 40, "field down 2"},  // its right edge is not
        {600, 239, "ship down 2"},   // last row of the ship
        {600, 240, "field down 2"},  // first row below it
        {600, 500, "plane down 2"},  // the plane
        {560, 400, "field down 2"},  // the hidden bomb takes nothing
        {20, 20, "score down 2"},    // labels take events too
    };
    for (const Case& c : cases) {
        // Cleared before each press so that each case expects exactly one line.
        log.clear();
        app.mouse_down(form, c.x, c.y, tk::RightButton);
        EXPECT_EQ(log, std::vector<std::string>{c.expect}) << c.x << "," << c.y;
    }
    // The same point now reaches the bomb, so visibility alone kept it out before.
    bomb.set_visible(true);
    log.clear();
    app.mouse_down(form, 560, 400, tk::RightButton);
    EXPECT_EQ(log, std::vector<std::string>{"bomb down 2"});
}

TEST_F(Field, ClickNeedsPressAndReleaseOnTheSameControl)
{
    // The click line comes after the up, once the release lands on the control that took the
    // press.
    app.mouse_down(form, 600, 500, tk::LeftButton);
    app.mouse_up(form, 600, 500, tk::LeftButton);
    EXPECT_EQ(log, (std::vector<std::string>{"plane down 1", "plane up 1", "plane click"}));

    log.clear();  // pressed on the plane, released on the sea: no click
    app.mouse_down(form, 600, 500, tk::LeftButton);
    // The release over bare field reaches no control's up handler, and the field has none, so only
    // the press is logged.
    app.mouse_up(form, 10, 700, tk::LeftButton);
    EXPECT_EQ(log, (std::vector<std::string>{"plane down 1"}));

    log.clear();  // a right release raises no click
    // Only the left button raises a click.
    app.mouse_down(form, 600, 500, tk::RightButton);
    app.mouse_up(form, 600, 500, tk::RightButton);
    EXPECT_EQ(log, (std::vector<std::string>{"plane down 2", "plane up 2"}));
}

TEST_F(Field, DoubleClickIsDownUpClickDblClickUp)
{
    app.mouse_down(form, 600, 500, tk::LeftButton);
    app.mouse_up(form, 600, 500, tk::LeftButton);
    // The final true marks a double press. It raises a double click in place of a second down, and
    // the release that follows still logs an up.
    app.mouse_down(form, 600, 500, tk::LeftButton, true);
    app.mouse_up(form, 600, 500, tk::LeftButton);
    EXPECT_EQ(log, (std::vector<std::string>{"plane down 1", "plane up 1", "plane click", "plane double click",
                                             "plane up 1"}));
}

TEST_F(Field, MovesGoWhereThePointerIsWithoutCapture)
{
    // The plane takes the press, yet the next move is logged by the ship under the pointer, so no
    // control keeps the pointer after a press.
    app.mouse_down(form, 600, 500, tk::RightButton);
    app.mouse_move(form, 600, 100, tk::RightButton);  // dragged onto the ship
    app.mouse_move(form, 10, 700, 3);                 // onto bare sea: the window's move is not ours
    EXPECT_EQ(log, (std::vector<std::string>{"plane down 2", "ship move 2"}));
}

TEST_F(Field, HiddenWindowTakesNoInput)
{
    // Once the form is hidden, no press, release or move reaches any handler.
    form.hide();
    app.mouse_down(form, 600, 500, tk::LeftButton);
    app.mouse_up(form, 600, 500, tk::LeftButton);
    app.mouse_move(form, 600, 500, 1);
    EXPECT_TRUE(log.empty());
}

// What a recording of the run sees: every input that can reach a handler, before the handlers
// run, at the clock's time; nothing that cannot.
TEST_F(Field, TheWatcherIsToldEveryInputThatCanReachAHandlerFirst)
{
    // Writes into the fixture's log, so its line appears before the handler's line for the same
    // input.
    struct Watcher : tk::InputWatcher {
        std::vector<std::string>& log;
        explicit Watcher(std::vector<std::string>& l) : log(l) {}
        void input_taken(const tk::Input& in, std::int64_t at) override
        {
            // Indexed by the kind's integer value, so this order has to follow the values of
            // tk::Input's kinds.
            static const char* kinds[] = {"Down", "DoubleDown", "Up", "Move", "Close"};
            log.push_back("told " + std::string(kinds[static_cast<int>(in.kind)]) + " " + in.form->name() + " " +
                          std::to_string(static_cast<int>(in.x)) + "," + std::to_string(static_cast<int>(in.y)) + " " +
                          std::to_string(in.button) + " @" + std::to_string(at));
        }
    } watcher(log);
    // Set back to nullptr at the end, before this local watcher goes out of scope.
    app.set_input_watcher(&watcher);
    // With the label's move handler gone, a move over it reaches nothing and so is not told.
    label.on_mouse_move = nullptr;
    form.on_unload = [this] { log.push_back("unload"); };
    // The clock is never advanced after this, so every told line ends in @40.
    app.advance_to(40);

    struct Step {
        std::function<void()> input;
        std::vector<std::string> expect;
    };
    // A release over bare field is still told even though no handler logs it, while moves that
    // reach no handler are not told. A right double press is told as a plain Down, and Close
    // carries 0,0 and button 0.
    const Step steps[] = {
        {[&] { app.mouse_down(form, 10, 700, tk::RightButton); },
         {"told Down play field 10,700 2 @40", "field down 2"}},
        {[&] { app.mouse_up(form, 10, 700, tk::RightButton); }, {"told Up play field 10,700 2 @40"}},
        {[&] { app.mouse_move(form, 600, 100, 2); }, {"told Move play field 600,100 2 @40", "ship move 2"}},
        {[&] { app.mouse_move(form, 10, 700, 2); }, {}},  // bare sea: no handler to reach
        {[&] { app.mouse_move(form, 20, 20, 0); }, {}},   // a control with no move handler
        {[&] { app.mouse_down(form, 600, 500, tk::LeftButton, true); },
         {"told DoubleDown play field 600,500 1 @40", "plane double click"}},
        {[&] { app.mouse_down(form, 600, 500, tk::RightButton, true); },  // no double click but the left's
         {"told Down play field 600,500 2 @40", "plane down 2"}},
        {[&] { app.close(form); }, {"told Close play field 0,0 0 @40", "unload"}},
        {[&] { app.mouse_down(form, 600, 500, tk::LeftButton); }, {}},  // the window is gone
    };
    // The index goes into the failure message to name the failing step.
    for (std::size_t i = 0; i < std::size(steps); ++i) {
        log.clear();
        steps[i].input();
        EXPECT_EQ(log, steps[i].expect) << "step " << i;
    }

    app.set_input_watcher(nullptr);
    // The close step left the form gone, so it is shown again before checking that the detached
    // watcher hears nothing.
    form.show();
    log.clear();
    app.mouse_down(form, 10, 700, tk::LeftButton);
    EXPECT_EQ(log, std::vector<std::string>{"field down 1"}) << "told after the watcher left";
}

TEST(PictureBoxChildren, ButtonIsHitThroughItsBoxOffset)
{
    tk::Application app;
    tk::Form title(app, {"title", "TARVIK", 1009, 727, false, {255, 255, 255}, ""});
    // The box sits 16 to the left of the form's edge, so a child placed at 472 in the box lands at
    // 456 in the form's client space.
    auto& box = title.add<tk::PictureBox>("art", tk::RectF{-16, 0, 1049, 809}, tk::Rgb{255, 255, 255});
    auto& button = box.add_child<tk::CommandButton>("Start", tk::RectF{472, 640, 121, 57}, "開始", tk::FontSpec{});
    int clicks = 0;
    button.on_click = [&] { ++clicks; };
    title.show();
    EXPECT_EQ(button.client_bounds().left, 456);
    // Width 121 and height 57 put the button over x 456 to 576 and y 640 to 696; one step past
    // either edge hits the box.
    EXPECT_EQ(title.hit(456, 640), &button);
    EXPECT_EQ(title.hit(455, 640), &box);
    EXPECT_EQ(title.hit(576, 696), &button);
    EXPECT_EQ(title.hit(577, 696), &box);
    // The button stays pressed between the press and the release, and a release over it gives
    // exactly one click.
    app.mouse_down(title, 500, 660, tk::LeftButton);
    EXPECT_TRUE(button.pressed());
    app.mouse_up(title, 500, 660, tk::LeftButton);
    EXPECT_FALSE(button.pressed());
    EXPECT_EQ(clicks, 1);
}

}  // namespace
