// Sizing rules of images and labels.
#include "toolkit/model.h"

#include <gtest/gtest.h>

namespace {

// Every character 10 pixels wide, lines 48 high; counts its calls.
struct FakeFont : tk::TextMeasurer {
    mutable int calls = 0;
    Size measure(const tk::FontSpec&, std::string_view text) const override
    {
        ++calls;
        return {static_cast<int>(text.size()) * 10, 48};
    }
};

// Builds a picture with only a name and a size; the last field is null.
tk::Picture picture(const char* name, int w, int h) { return tk::Picture{name, w, h, nullptr}; }

struct Window : ::testing::Test {
    tk::Application app;
    FakeFont font;
    // The form takes the application by reference, and members are built in declaration order, so
    // app must be declared above form.
    tk::Form form{app, {"play field", "Form1", 1280, 768, true, {0, 192, 192}, ""}};
    // SetUp runs after the fixture is constructed, so the measurer is in place before any test
    // adds a label.
    void SetUp() override { app.set_text_measurer(&font); }
};

TEST_F(Window, StretchedImageKeepsItsSizeNaturalTakesThePictures)
{
    auto& plane = form.add<tk::Image>("plane", tk::RectF{488, 480, 250, 250}, tk::Image::Sizing::Stretch);
    auto& bomb = form.add<tk::Image>("bomb", tk::RectF{552, 384, 224, 240}, tk::Image::Sizing::Natural, false);

    // Stretch keeps the control's 250 x 250 box, even though the picture is 248 x 251.
    plane.set_picture(picture("plane", 248, 251));
    EXPECT_EQ(plane.width(), 250);
    EXPECT_EQ(plane.height(), 250);

    struct Step {
        int w, h;
    };
    // The sizes grow and then shrink back, so the test shows that Natural sizing follows each
    // picture, not just the largest one.
    for (const Step s : {Step{30, 55}, Step{200, 200}, Step{30, 55}}) {
        bomb.set_picture(picture("p", s.w, s.h));
        EXPECT_EQ(bomb.width(), s.w);
        EXPECT_EQ(bomb.height(), s.h);
        EXPECT_EQ(bomb.left(), 552);  // the corner stays
        EXPECT_EQ(bomb.top(), 384);
    }
    // The bomb was added hidden, and giving it pictures does not show it.
    EXPECT_FALSE(bomb.visible());
}

TEST_F(Window, LabelSizeFollowsItsTextAndKeepsItsCorner)
{
    auto& label =
        form.add<tk::Label>("score", tk::RectF{16, 16, 15, 55}, tk::FontSpec{"x", 36, true}, tk::Rgb{0, 0, 255});
    EXPECT_EQ(label.width(), 15);  // the design size holds until the first text
    EXPECT_EQ(label.height(), 55);

    struct Case {
        const char* text;
        float width;
    };
    // The text goes 8, 12 and back to 8 characters, which gives widths of 80, 120 and 80. The
    // height becomes the font's 48 in place of the design height of 55.
    for (const Case c : {Case{"SCORE: 1", 80}, Case{"SCORE: 12345", 120}, Case{"SCORE: 9", 80}}) {
        label.set_caption(c.text);
        EXPECT_EQ(label.width(), c.width) << c.text;
        EXPECT_EQ(label.height(), 48);
        EXPECT_EQ(label.left(), 16);
        EXPECT_EQ(label.top(), 16);
    }
}

TEST_F(Window, WithNothingToDrawNoTextIsMeasuredUntilAsked)
{
    auto& label = form.add<tk::Label>("score", tk::RectF{16, 16, 15, 55}, tk::FontSpec{"x", 36, true}, tk::Rgb{});
    form.show();  // shown, but no back end draws it (the headless driver)
    // None of the hundred captions is measured, because nothing draws the form.
    for (int i = 0; i < 100; ++i) label.set_caption("SCORE: " + std::to_string(i));
    EXPECT_EQ(font.calls, 0);
    // Asking for the width measures only the last caption: "SCORE: 99" has 9 characters, so it is
    // 90 wide. That one request is the only call to the font.
    EXPECT_EQ(label.width(), 90);
    EXPECT_EQ(font.calls, 1);
}

TEST_F(Window, ShownWindowCollectsDamageOfWhatMoved)
{
    auto& ship = form.add<tk::Image>("ship", tk::RectF{152, 40, 1000, 200}, tk::Image::Sizing::Stretch);
    tk::Backend screen;  // something that draws
    app.set_backend(&screen);
    form.show();
    std::vector<tk::RectF> rects;
    bool all = false;
    // Once a drawing back end is set, showing the form leaves damage to take. The result is true
    // when there is something to draw.
    ASSERT_TRUE(form.take_damage(rects, all));
    EXPECT_TRUE(all);  // a window just shown is drawn whole

    // Taking the damage empties it, so a second take with nothing changed returns false.
    EXPECT_FALSE(form.take_damage(rects, all));
    ship.set_top(50);
    ASSERT_TRUE(form.take_damage(rects, all));
    EXPECT_FALSE(all);
    ASSERT_EQ(rects.size(), 2u);  // where it was, where it is
    // The first rect is the old place (top 40) and the second is the new one (top 50).
    EXPECT_EQ(rects[0].top, 40);
    EXPECT_EQ(rects[1].top, 50);

    ship.set_top(50);  // no change, nothing to draw
    EXPECT_FALSE(form.take_damage(rects, all));
}

}  // namespace
