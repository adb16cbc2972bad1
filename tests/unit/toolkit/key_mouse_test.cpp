// Keys that stand for the mouse: the points picked where the model's mouse routing finds the bare
// background or a control uncovered, and the presses, releases and clicks the model takes there.
#include "toolkit/host/key_mouse.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

using namespace tk;
using namespace tk::host;

namespace {

// The form is built from app, so app has to be declared first.
struct Window {
    Application app;
    Form form{app, {"field", "Field", 1280, 768, true, {0, 192, 192}, ""}};
};

struct Spot {
    float left, top, width, height;
    bool visible = true;
};

// The spots are added in order and numbered so that each name is different. Stretch makes each
// image's box exactly its spot's rectangle.
void add_spots(Form& f, const std::vector<Spot>& spots)
{
    int n = 0;
    for (const Spot& s : spots)
        f.add<Image>("spot " + std::to_string(n++), RectF{s.left, s.top, s.width, s.height}, Image::Sizing::Stretch,
                     s.visible);
}

TEST(KeyMouse, ABarePointIsOneTheMouseFindsNoControlAt)
{
    struct Case {
        std::vector<Spot> spots;
        std::optional<FieldPoint> expect;
        const char* what;
    } cases[] = {
        {{}, FieldPoint{0, 0}, "nothing on the window"},
        {{{0, 0, 100, 50}}, FieldPoint{100, 0}, "a sprite in the corner: beside it"},
        {{{-10, -10, 1290, 40}, {0, 30, 1280, 738}}, std::nullopt, "covered all over, sprites reaching out of it"},
        {{{0, 0, 1280, 768, false}}, FieldPoint{0, 0}, "a hidden sprite covers nothing"},
        {{{0, 0, 639.5f, 768}, {640, 0, 640, 768}},
         std::nullopt,
         "half a pixel between two sprites: no whole pixel is bare"},
        {{{0, 0, 639.5f, 768}, {641, 0, 639, 768}}, FieldPoint{640, 0}, "a one-pixel slit between two sprites"},
        {{{0, 0, 1280, 700}, {0, 700, 900, 68}}, FieldPoint{900, 700}, "only the bottom-right corner is bare"},
        {{{0, 0, 1280, 700}, {0, 700, 900, 68}, {850, 650, 430, 118}},
         std::nullopt,
         "the corner covered by a third sprite"},
    };
    // In every case that has one, the expected point is the topmost bare whole pixel, and the
    // leftmost one in that row. For example, with a 100 x 50 sprite in the corner, row 0 is bare
    // from x 100 on.
    for (const Case& c : cases) {
        Window w;
        add_spots(w.form, c.spots);
        const auto p = bare_point(w.form);
        EXPECT_EQ(p, c.expect) << c.what;
        if (p) {
            // The point is checked against the model's own hit routing, which must find no control
            // there.
            EXPECT_EQ(w.form.hit(static_cast<float>(p->x), static_cast<float>(p->y)), nullptr) << c.what;
        }
    }
}

// The play field's painting order: the ship under the fighters, then the plane, the bomb and the
// labels on top.
struct Field : Window {
    // Members are initialised in declaration order, so the images are added in this order. That
    // order is the painting order, and changing it changes what covers what.
    Image& ship = form.add<Image>("ship", RectF{152, 40, 1000, 200}, Image::Sizing::Stretch);
    Image& fighter = form.add<Image>("fighter", RectF{920, 520, 250, 250}, Image::Sizing::Stretch);
    Image& plane = form.add<Image>("plane", RectF{488, 480, 250, 250}, Image::Sizing::Stretch);
    // The bomb starts hidden with a natural size of 30 x 55, so it covers 600 to 630 and 590 to
    // 645 once the cases move it to (600, 590).
    Image& bomb = form.add<Image>("bomb", RectF{552, 384, 30, 55}, Image::Sizing::Natural, false);
    // A label as a long text sizes it (it keeps its design size until it is given a text).
    Label& label = form.add<Label>("score", RectF{16, 16, 300, 300}, FontSpec{"gothic", 36, true}, Rgb{0, 0, 255});
};

TEST(KeyMouse, AnUncoveredPointOfThePlaneIsOneTheMouseFindsThePlaneAt)
{
    struct Case {
        const char* what;
        void (*set)(Field&);
        std::optional<FieldPoint> expect;
    } cases[] = {
        {"in the open: its middle", [](Field&) {}, FieldPoint{613, 605}},
        {"a fighter below it in the painting order covers nothing of it",
         [](Field& f) {
             f.fighter.set_left(500);
             f.fighter.set_top(500);
         },
         FieldPoint{613, 605}},
        {"the bomb over its middle: a point beside the bomb",
         [](Field& f) {
             f.bomb.set_visible(true);
             f.bomb.set_left(600);
             f.bomb.set_top(590);
         },
         FieldPoint{488, 480}},
        {"a label over its top-left part and the bomb over its middle",
         [](Field& f) {
             f.label.set_left(400);
             f.label.set_top(470);
             f.bomb.set_visible(true);
             f.bomb.set_left(600);
             f.bomb.set_top(590);
         },
         FieldPoint{700, 480}},
        {"under a label all over",
         [](Field& f) {
             f.label.set_left(480);
             f.label.set_top(470);
         },
         std::nullopt},
        {"half out of the window on the left: a point inside", [](Field& f) { f.plane.set_left(-200); },
         FieldPoint{0, 480}},
        {"below the window's foot", [](Field& f) { f.plane.set_top(800); }, std::nullopt},
        {"hidden", [](Field& f) { f.plane.set_visible(false); }, std::nullopt},
    };
    for (const Case& c : cases) {
        Field f;
        c.set(f);
        const auto p = uncovered_point(f.plane);
        EXPECT_EQ(p, c.expect) << c.what;
        if (p) {
            // Wherever a point is found, hit must return the plane itself there.
            EXPECT_EQ(f.form.hit(static_cast<float>(p->x), static_cast<float>(p->y)), &f.plane) << c.what;
        }
    }
}

TEST(KeyMouse, AButtonInsideABoxIsFoundWhereItShows)
{
    Application app;
    Form form(app, {"title", "Title", 1009, 727, false, {255, 255, 255}, ""});
    auto& box = form.add<PictureBox>("art", RectF{-16, 0, 1049, 809}, Rgb{255, 255, 255});
    auto& button = box.add_child<CommandButton>("Start", RectF{472, 640, 121, 57}, "Go", FontSpec{"gothic", 18, false});
    // Child coordinates are relative to the box. The button's middle is (472 + 60.5, 640 + 28.5)
    // inside the box, and the box sits at x -16, so in the window it is (516.5, 668.5), which
    // becomes (516, 668).
    EXPECT_EQ(uncovered_point(button), (FieldPoint{516, 668}));
    // The box's own middle, (-16 + 524.5, 404.5), gives (508, 404). The button, at 456 to 577 and
    // 640 to 697 in the window, does not reach it.
    EXPECT_EQ(uncovered_point(box), (FieldPoint{508, 404})) << "the box's middle is its own";
    EXPECT_EQ(bare_point(form), std::nullopt) << "the box covers the whole window";
}

// The input the model takes, as a recording would write it.
struct Taken : InputWatcher {
    std::vector<std::string> lines;
    void input_taken(const Input& in, std::int64_t) override
    {
        // Each kind's name is looked up by the kind's integer value. The line records the kind,
        // the truncated x and y, and the button.
        static const char* kinds[] = {"down", "dbldown", "up", "move", "close"};
        lines.push_back(std::string(kinds[static_cast<int>(in.kind)]) + " " + std::to_string(static_cast<int>(in.x)) +
                        " " + std::to_string(static_cast<int>(in.y)) + " " + std::to_string(in.button));
    }
};

TEST(KeyMouse, AKeyHoldsItsPressOverTheBareFieldUntilItComesUp)
{
    Field f;
    Taken taken;
    f.app.set_input_watcher(&taken);
    f.form.show();
    std::vector<int> presses;
    f.form.on_mouse_down = [&presses](const MouseArgs& a) { presses.push_back(a.button); };
    KeyMouse keys;

    // The label covers 16 to 316 on both axes and the ship starts at x 152, so (0, 0) is bare. The
    // right button shows as 2 and the left button as 1.
    ASSERT_TRUE(keys.press_on_background(f.form, RightButton, "Right"));
    EXPECT_TRUE(keys.holds("Right"));
    ASSERT_TRUE(keys.press_on_background(f.form, LeftButton, "A"));
    // The ship comes down over the point pressed: the release goes where the press was, as a
    // hand that has not moved lets go.
    f.ship.set_top(-20);
    EXPECT_TRUE(keys.release("Right"));
    EXPECT_FALSE(keys.release("Right")) << "released once";
    // Forgetting drops the hold without sending any release. That is why only one "up" is
    // recorded.
    keys.forget("A");
    EXPECT_FALSE(keys.holds("A"));
    EXPECT_FALSE(keys.release("A")) << "forgotten: no release reaches the model";
    EXPECT_EQ(presses, (std::vector<int>{RightButton, LeftButton}));
    EXPECT_EQ(taken.lines, (std::vector<std::string>{"down 0 0 2", "down 0 0 1", "up 0 0 2"}));

    // Pressed again while it holds a press: the first is let go first.
    taken.lines.clear();
    ASSERT_TRUE(keys.press_on_background(f.form, LeftButton, "Left"));
    // A second press of the same key first sends an up for the held press, then the new down.
    ASSERT_TRUE(keys.press_on_background(f.form, LeftButton, "Left"));
    EXPECT_EQ(taken.lines, (std::vector<std::string>{"down 0 0 1", "up 0 0 1", "down 0 0 1"}));
}

TEST(KeyMouse, NoBarePointNoPress)
{
    Window w;
    // A single spot covers the whole window, so there is nowhere to press.
    add_spots(w.form, {{0, 0, 1280, 768}});
    Taken taken;
    w.app.set_input_watcher(&taken);
    w.form.show();
    KeyMouse keys;
    EXPECT_FALSE(keys.press_on_background(w.form, LeftButton, "Left"));
    EXPECT_FALSE(keys.holds("Left"));
    EXPECT_FALSE(keys.release("Left"));
    EXPECT_TRUE(taken.lines.empty());
}

TEST(KeyMouse, AClickOnThePlaneIsItsClickWhereverItIsUncovered)
{
    Field f;
    Taken taken;
    f.app.set_input_watcher(&taken);
    f.form.show();
    int clicks = 0;
    f.plane.on_click = [&clicks] { ++clicks; };
    // A click is a down followed by an up at the plane's uncovered point: first its middle (613,
    // 605), then, with the bomb over that, its corner (488, 480).
    EXPECT_TRUE(KeyMouse::click(f.plane));
    f.bomb.set_visible(true);
    f.bomb.set_left(600);
    f.bomb.set_top(590);
    EXPECT_TRUE(KeyMouse::click(f.plane)) << "beside the bomb";
    EXPECT_EQ(clicks, 2);
    // A label over all of it: no click, nothing reaches the model.
    f.label.set_left(480);
    f.label.set_top(470);
    // The count is taken here so that the failed click can be shown to add no input at all.
    const auto before = taken.lines.size();
    EXPECT_FALSE(KeyMouse::click(f.plane));
    EXPECT_EQ(clicks, 2);
    EXPECT_EQ(taken.lines.size(), before);
    EXPECT_EQ(taken.lines,
              (std::vector<std::string>{"down 613 605 1", "up 613 605 1", "down 488 480 1", "up 488 480 1"}));
}

}  // namespace
