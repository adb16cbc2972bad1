// The SDL back end without a screen: SDL's dummy video driver gives real windows with
// software surfaces, so drawing, scaling and input mapping can be checked pixel by pixel.
#include "toolkit/host/geometry.h"
#include "toolkit/sdl/backend.h"
#include "toolkit/sdl/compositor.h"
#include "toolkit/sdl/scaler.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

using namespace tk;
using namespace tk::host;
using namespace tk::sdl;

namespace {

// ---------------------------------------------------------------- helpers

SurfacePtr surface(int w, int h)
{
    // Every surface here is 32-bit RGB888, so each pixel is one uint32 whose top byte carries
    // nothing; pixel() relies on that layout.
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
}

// Steps pitch bytes per row because a row may be padded wider than w * 4. There is no bounds
// check, so x and y must lie inside the surface.
std::uint32_t pixel(const SDL_Surface& s, int x, int y)
{
    const auto* row = static_cast<const std::uint8_t*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch;
    // The mask drops the top byte, so only red, green and blue take part in comparisons.
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
}

// First differing pixel, or "" when both surfaces are equal.
std::string compare(const SDL_Surface& a, const SDL_Surface& b)
{
    // Walks a's size only, so b must be at least as large as a. The first mismatch in row order is
    // named, which makes a failing EXPECT_EQ point at the spot.
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (pixel(a, x, y) != pixel(b, x, y)) return "differs at " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

// A picture with a see-through frame around a pattern of opaque colours.
Picture pattern_picture(const std::string& name, int w, int h, std::uint32_t seed)
{
    auto bm = std::make_shared<Bitmap>();
    bm->width = w;
    bm->height = h;
    // One ARGB word per pixel, row by row, matching the y * w + x index below.
    bm->argb.resize(static_cast<std::size_t>(w * h));
    // A fixed seed per picture keeps its pixels the same on every run, so separate drawings can be
    // compared exactly.
    std::mt19937 rng(seed);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // The left fifth, the top sixth and the right seventh are fully transparent. For the
            // 97-wide picture that is columns 0 to 18 and 84 to 96, so sprites show what is behind
            // them at their edges.
            const bool edge = x < w / 5 || y < h / 6 || x >= w - w / 7;
            // Inner pixels get alpha 0xFF and a random colour, so any seam or shifted pixel shows
            // up as a colour mismatch.
            bm->argb[static_cast<std::size_t>(y * w + x)] = edge ? 0u : (0xFF000000u | (rng() & 0xFFFFFFu));
        }
    return {name, w, h, bm};
}

// Sets SDL's video and audio to the dummy drivers, so windows open and draw into software surfaces
// with no display.
struct Session {
    Session()
    {
        // The third argument 1 replaces any driver already named in the environment. These
        // variables must be set before SDL's video starts, or the dummy driver is not used.
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
    }
};

// ---------------------------------------------------------------- scaling

// Redrawing only what changed gives the same window as redrawing everything: no seams
// at the edges of partial updates, whatever the scale.
class ScalerSeams : public ::testing::TestWithParam<std::pair<int, int>> {};

TEST_P(ScalerSeams, PartialUpdatesEqualAFullRedraw)
{
    // Each parameter is an output size for the fixed 320 x 192 source. The set covers 1:1, scaling
    // up, scaling down and odd sizes such as 997 x 601.
    const auto [out_w, out_h] = GetParam();
    const int lw = 320, lh = 192;
    auto src = surface(lw, lh);
    std::mt19937 rng(7);
    // Writes random colours straight into the source's pixels behind SDL's back, so only the
    // rectangles handed to draw tell the scaler what changed.
    auto scribble = [&](const IRect& r) {
        for (int y = r.y; y < r.bottom(); ++y)
            for (int x = r.x; x < r.right(); ++x) {
                auto* row = static_cast<std::uint8_t*>(src->pixels) + static_cast<std::ptrdiff_t>(y) * src->pitch;
                reinterpret_cast<std::uint32_t*>(row)[x] = rng() & 0xFFFFFFu;
            }
    };
    scribble({0, 0, lw, lh});
    Scaler scaler;
    // fit_viewport places the source inside the output. The same viewport maps each changed source
    // rectangle to output pixels through to_output.
    scaler.set(fit_viewport(lw, lh, out_w, out_h));
    auto partial = surface(out_w, out_h);
    scaler.draw(*src, *partial, {0, 0, out_w, out_h});
    // The rectangles are a single pixel, a full-height strip on the left edge, and one ending
    // exactly at the bottom-right corner (300 + 20 = 320, 180 + 12 = 192). These are the places
    // where rounding at the edge of a scaled update is most likely to differ.
    for (const IRect r : {IRect{10, 10, 1, 1}, IRect{100, 50, 37, 21}, IRect{0, 0, 5, 192}, IRect{300, 180, 20, 12}}) {
        scribble(r);
        // Only the output area of the changed source rectangle is redrawn over the older picture.
        // An output pixel that also depends on source pixels outside that area would then differ
        // from the full redraw below.
        scaler.draw(*src, *partial, to_output(scaler.viewport(), r));
    }
    auto full = surface(out_w, out_h);
    scaler.draw(*src, *full, {0, 0, out_w, out_h});
    EXPECT_EQ(compare(*partial, *full), "");
}

// Each pair runs the test once; 320 x 192 is the unscaled case.
INSTANTIATE_TEST_SUITE_P(Sizes, ScalerSeams,
                         ::testing::Values(std::pair{320, 192}, std::pair{500, 300}, std::pair{213, 128},
                                           std::pair{640, 480}, std::pair{997, 601}));

TEST(Scaler, OneToOneCopiesExactly)
{
    auto src = surface(64, 32);
    // A plain background with one 3 x 2 block of another colour makes any one-pixel shift or blur
    // fail the compare.
    SDL_FillRect(src.get(), nullptr, 0x123456);
    SDL_Rect r{10, 5, 3, 2};
    SDL_FillRect(src.get(), &r, 0xABCDEF);
    Scaler s;
    // Equal source and output sizes mean a scale of 1, so the output must equal the source pixel
    // for pixel.
    s.set(fit_viewport(64, 32, 64, 32));
    auto out = surface(64, 32);
    s.draw(*src, *out, {0, 0, 64, 32});
    EXPECT_EQ(compare(*src, *out), "");
}

// ---------------------------------------------------------------- composition

class Composition : public ::testing::Test {
protected:
    // Runs once for the suite. The function-local static sets the environment on first use only,
    // and TTF_Init runs only if the font library is not already up.
    static void SetUpTestSuite()
    {
        static Session env;
        if (TTF_WasInit() == 0) TTF_Init();
    }

    // Members are built in declaration order: app before form, form before the controls added to
    // it, and fonts before the compositor that is handed it.
    Composition()
        : form(app, {"field", "Form1", 320, 200, true, {0, 192, 192}, ""}),
          back(form.add<Image>("Back", RectF{10, 20, 200, 60}, Image::Sizing::Stretch)),
          front(form.add<Image>("Front", RectF{100, 40, 50, 50}, Image::Sizing::Stretch)),
          bomb(form.add<Image>("Bomb", RectF{30, 120, 1, 1}, Image::Sizing::Natural)),
          label(
              form.add<Label>("score", RectF{16, 150, 15, 55}, FontSpec{"ＭＳ Ｐゴシック", 36, true}, Rgb{0, 0, 255})),
          fonts(),
          compositor(fonts)
    {
        // Picture sizes differ from box sizes (97 x 31 into 200 x 60), so stretched sprites are
        // scaled unevenly.
        back.set_picture(pattern_picture("back", 97, 31, 1));
        front.set_picture(pattern_picture("front", 48, 51, 2));
        bomb.set_picture(pattern_picture("bomb", 30, 55, 3));
        label.set_caption("SCORE: 120");
    }

    // Draws everything into a fresh surface.
    SurfacePtr full_picture()
    {
        // A fresh surface each time, so nothing left from an earlier drawing can hide a
        // difference.
        auto s = surface(320, 200);
        compositor.paint(form, *s, {0, 0, 320, 200});
        return s;
    }

    Application app;
    Form form;
    Image& back;
    Image& front;
    Image& bomb;
    Label& label;
    FontLibrary fonts;
    Compositor compositor;
};

TEST_F(Composition, RedrawingTheDamageEqualsRedrawingEverything)
{
    // A back end that tracks damage: the form is "shown".
    struct Null : Backend {
    } null;
    // The back end is set before show so the shown form tracks damage.
    app.set_backend(&null);
    form.show();
    auto picture = full_picture();
    std::vector<RectF> damage;
    bool all = false;
    // Drains the damage left by showing the form, so only the changes below count.
    form.take_damage(damage, all);

    // Moves, a picture change, a caption change, a hide.
    front.set_left(front.left() + 13.5f);
    front.set_top(front.top() - 7);
    back.set_top(back.top() + 4);
    bomb.set_picture(pattern_picture("burst", 60, 40, 4));
    label.set_caption("SCORE: 120000");
    // take_damage returns true when something changed and sets all when everything must be
    // redrawn. Partial damage is the case under test.
    ASSERT_TRUE(form.take_damage(damage, all));
    ASSERT_FALSE(all);
    std::vector<IRect> rects;
    for (const RectF& r : damage)
        add_dirty(rects, intersect(covering(r.left, r.top, r.width, r.height), {0, 0, 320, 200}));
    // Painting only these rectangles over the old picture must match a full paint.
    for (const IRect& r : rects) compositor.paint(form, *picture, r);
    EXPECT_EQ(compare(*picture, *full_picture()), "");

    front.set_visible(false);
    label.set_caption("S");
    ASSERT_TRUE(form.take_damage(damage, all));
    // This time one rectangle is painted per damage entry, without clipping or merging.
    for (const RectF& r : damage) compositor.paint(form, *picture, covering(r.left, r.top, r.width, r.height));
    EXPECT_EQ(compare(*picture, *full_picture()), "");
    // Unsets the back end before the local Null goes out of scope.
    app.set_backend(nullptr);
}

TEST_F(Composition, SeeThroughPixelsShowWhatIsBehindAndOpaqueOnesKeepTheirColour)
{
    // A sprite whose opaque pixels use the colours a colour key would most likely take.
    auto bm = std::make_shared<Bitmap>();
    bm->width = 4;
    bm->height = 1;
    // Pixel 2 is fully transparent; the other three are opaque.
    bm->argb = {0xFFFF00FFu, 0xFF00FF01u, 0u, 0xFF010203u};
    back.set_visible(false);
    front.set_visible(false);
    // With Natural sizing the bomb takes the picture's 4 x 1 size, placed at the form's top-left
    // below.
    bomb.set_picture({"keys", 4, 1, bm});
    bomb.set_left(0);
    bomb.set_top(0);
    auto s = full_picture();
    // Opaque pixels keep their exact colour, even when it is one a colour key might use.
    EXPECT_EQ(pixel(*s, 0, 0), 0xFF00FFu);
    EXPECT_EQ(pixel(*s, 1, 0), 0x00FF01u);
    EXPECT_EQ(pixel(*s, 2, 0), 0x00C0C0u);  // the sea
    EXPECT_EQ(pixel(*s, 3, 0), 0x010203u);
}

TEST_F(Composition, StretchedSpritesFillTheirBoxAndNaturalOnesTakeThePictureSize)
{
    auto bm = std::make_shared<Bitmap>();
    bm->width = 3;
    bm->height = 3;
    bm->argb.assign(9, 0xFF804020u);
    label.set_visible(false);
    back.set_visible(false);
    front.set_picture({"solid", 3, 3, bm});  // shown at 50 x 50
    bomb.set_visible(false);
    auto s = full_picture();
    // The 50 x 50 box covers x 100 to 149 and y 40 to 89. Its corners hold the sprite's colour,
    // and the pixels just past each edge show the form.
    EXPECT_EQ(pixel(*s, 100, 40), 0x804020u);
    EXPECT_EQ(pixel(*s, 149, 89), 0x804020u);
    EXPECT_EQ(pixel(*s, 150, 89), 0x00C0C0u);
    EXPECT_EQ(pixel(*s, 149, 90), 0x00C0C0u);
    EXPECT_EQ(pixel(*s, 99, 40), 0x00C0C0u);
}

// ---------------------------------------------------------------- the back end

class Backend_ : public ::testing::Test {
protected:
    // Only the environment is set per suite; each fixture's SdlSession member starts SDL itself.
    static void SetUpTestSuite() { static Session env; }

    // session is the first member, so SDL is up before the form and back end are built. The back
    // end, declared last, is destroyed first.
    Backend_()
        : session(),
          form(app, {"play field", "Form1", 1280, 768, true, {0, 192, 192}, ""}),
          sprite(form.add<Image>("plane", RectF{488, 480, 250, 250}, Image::Sizing::Stretch)),
          backend(app, fonts, "")
    {
        // A 248 x 251 picture stretched into a 250 x 250 box.
        sprite.set_picture(pattern_picture("plane", 248, 251, 5));
        // Each handler records what reached it, so tests can inspect events after a pump.
        form.on_mouse_down = [this](const MouseArgs& a) { downs.push_back(a); };
        sprite.on_mouse_move = [this](const MouseArgs& a) { moves.push_back(a); };
        sprite.on_click = [this] { ++clicks; };
        sprite.on_double_click = [this] { ++double_clicks; };
        form.on_unload = [this] { ++unloads; };
    }

    // Queues a button event aimed at the form's window; nothing happens until the next pump.
    // clicks_ is SDL's click count, where 2 marks the second press of a double click.
    void push_button(Uint32 type, int x, int y, Uint8 button, Uint8 clicks_ = 1)
    {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = SDL_GetWindowID(backend.window_of(form));
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks_;
        e.button.x = x;
        e.button.y = y;
        SDL_PushEvent(&e);
    }

    SdlSession session;
    Application app;
    FontLibrary fonts;
    Form form;
    Image& sprite;
    SdlBackend backend;
    std::vector<MouseArgs> downs, moves;
    int clicks = 0, double_clicks = 0, unloads = 0;
};

TEST_F(Backend_, DrawsOnlyWhenSomethingChangedAndOnlyWhatChanged)
{
    form.show();
    backend.pump();
    const auto after_show = backend.stats();
    // The first frame after show draws all 1280 x 768 field pixels, even though the window is
    // smaller.
    EXPECT_EQ(after_show.pixels, 1280u * 768u);
    backend.pump();
    backend.pump();
    // With no damage, pump draws no frame.
    EXPECT_EQ(backend.stats().frames, after_show.frames) << "redrawn with nothing changed";

    // Moving left from 488 to 518 damages both the old and the new box: x 488 to 768 is 280 wide,
    // by 250 rows, so 280 x 250 pixels.
    sprite.set_left(518);
    backend.pump();
    EXPECT_EQ(backend.stats().frames, after_show.frames + 1);
    EXPECT_EQ(backend.stats().pixels - after_show.pixels, 280u * 250u);
}

TEST_F(Backend_, ATooLargeWindowOpensScaledAndTheMouseMapsBackToFieldPixels)
{
    // The dummy display is 1024 x 768: the play field cannot open at its design size.
    form.show();
    backend.pump();
    int w = 0, h = 0;
    SDL_GetWindowSize(backend.window_of(form), &w, &h);
    // 1008 x 604 keeps the field's shape at width 1008: 768 x 1008 / 1280 = 604.8, which becomes
    // 604.
    EXPECT_EQ(w, 1008);
    EXPECT_EQ(h, 604);

    // Window pixel (504, 302) is field pixel (640, 384) or its neighbour.
    push_button(SDL_MOUSEBUTTONDOWN, 504, 302, SDL_BUTTON_RIGHT);
    // Motion with left and middle held. Window y 500 maps to about field y 500 x 1280 / 1008 =
    // 635, inside the sprite whose top is 480.
    SDL_Event m{};
    m.type = SDL_MOUSEMOTION;
    m.motion.windowID = SDL_GetWindowID(backend.window_of(form));
    m.motion.x = 504;
    m.motion.y = 500;
    m.motion.state = SDL_BUTTON_LMASK | SDL_BUTTON_MMASK;
    SDL_PushEvent(&m);
    // One pump delivers both queued events in order.
    backend.pump();
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].button, RightButton);
    EXPECT_NEAR(downs[0].x, 640, 1);
    EXPECT_NEAR(downs[0].y, 384, 1);
    ASSERT_EQ(moves.size(), 1u);
    // Held buttons arrive as a sum of flags, left plus middle.
    EXPECT_EQ(moves[0].button, LeftButton + MiddleButton);
    EXPECT_NEAR(moves[0].y, 635 - 480, 1);  // in the sprite's own coordinates
}

TEST_F(Backend_, PressAndReleaseOnASpriteClickIt_DoubleClickRaisesDblClick)
{
    form.show();
    backend.pump();
    // 600 x 1008 / 1280 = 472 and 600 x 604 / 768 = 471. These window pixels map back near field
    // (600, 600), inside the sprite's box of x 488 to 738 and y 480 to 730.
    const int x = 600 * 1008 / 1280, y = 600 * 604 / 768;  // on the sprite
    push_button(SDL_MOUSEBUTTONDOWN, x, y, SDL_BUTTON_LEFT, 1);
    push_button(SDL_MOUSEBUTTONUP, x, y, SDL_BUTTON_LEFT, 1);
    // The second press carries click count 2, so it becomes a double click instead of a second
    // click.
    push_button(SDL_MOUSEBUTTONDOWN, x, y, SDL_BUTTON_LEFT, 2);
    push_button(SDL_MOUSEBUTTONUP, x, y, SDL_BUTTON_LEFT, 2);
    backend.pump();
    EXPECT_EQ(clicks, 1);  // down, up, click, double click, up
    EXPECT_EQ(double_clicks, 1);
}

TEST_F(Backend_, CloseRunsTheUnloadHandler)
{
    form.show();
    backend.pump();
    // A close request queued as the window system would send it.
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(backend.window_of(form));
    SDL_PushEvent(&e);
    backend.pump();
    EXPECT_EQ(unloads, 1);
    EXPECT_FALSE(form.visible());
    EXPECT_TRUE(app.ended()) << "no window left: the program is over";
}

// ---------------------------------------------------------------- time and the order of input

// Every input the model takes, in order, with the model's time; ticks of a timer too.
struct Told : InputWatcher {
    std::vector<std::string> log;
    const Application* app = nullptr;
    void input_taken(const Input& in, std::int64_t at) override
    {
        // Names are looked up by the kind's numeric value, so their order follows that of the
        // Input kinds.
        static const char* kinds[] = {"down", "dbldown", "up", "move", "close"};
        // A coordinate equal to its floor is a whole field pixel; anything else is flagged in the
        // log line.
        const bool whole = in.x == std::floor(in.x) && in.y == std::floor(in.y);
        log.push_back(std::string(kinds[static_cast<int>(in.kind)]) + (whole ? "" : " (not whole)") + " " +
                      std::to_string(in.x) + "," + std::to_string(in.y) + " " + std::to_string(in.button) + " @" +
                      std::to_string(at));
    }
};

class Timing : public Backend_ {
protected:
    Timing()
    {
        // The back end reads wall time from wall, so tests advance time by hand instead of
        // waiting.
        backend.set_wall_clock([this] { return wall; });
        // Every input the model takes is logged together with the model time.
        app.set_input_watcher(&told);
    }
    void motion(int x, int y, Uint32 state = 0)
    {
        SDL_Event m{};
        m.type = SDL_MOUSEMOTION;
        m.motion.windowID = SDL_GetWindowID(backend.window_of(form));
        m.motion.x = x;
        m.motion.y = y;
        m.motion.state = state;
        SDL_PushEvent(&m);
    }
    std::uint64_t wall = 5'000'000;  // far from SDL's own clock: an event's stamp never runs ahead of it
    Told told;
};

TEST_F(Timing, AStallIsCountedUpTo250msAndNoTickIsSkipped)
{
    // The timer ticks every 80 ms, as the expected tick times show.
    Timer tick(app, "tick", 1, 80, true);
    std::vector<std::int64_t> ticks;
    tick.on_tick = [&] { ticks.push_back(app.now()); };
    form.show();
    // 80 ms pass: the clock reaches 80 and the first tick fires.
    wall += 80;
    backend.pump();
    wall += 10'000;  // the loop held up for ten seconds
    backend.pump();
    EXPECT_EQ(backend.clock(), 80 + 80 + 250) << "the next tick was due at 160; the stall counts 250 ms past it";
    wall += 80;
    backend.pump();
    // Every tick up to the clock fires, in order. 160 to 400 fire in the stalled pump and 480
    // afterwards, and none is dropped for the stall.
    EXPECT_EQ(ticks, (std::vector<std::int64_t>{80, 160, 240, 320, 400, 480}));
    EXPECT_EQ(backend.clock(), 490);
}

TEST_F(Timing, MovesAreMergedInWholeFieldPixelsAndAPressFollowsTheMoveBeforeIt)
{
    form.show();
    backend.pump();
    // The dummy display scales the play field to 1008 x 604: window pixels are not field pixels.
    motion(472, 400);
    // Three moves arrive at once. The first goes through at model time 0, and the later ones merge
    // into the latest, held until the move interval has passed.
    motion(473, 401);
    motion(475, 402);  // the last of three in one moment: held back
    backend.pump();
    // Window x 472 scaled by 1280 / 1008 is about 599.4, logged as the whole field pixel 599.
    EXPECT_EQ(told.log, (std::vector<std::string>{"move 599.000000,508.000000 0 @0"}));
    // One millisecond short of the interval, so the held move must stay held.
    wall += move_interval_ms - 1;
    backend.pump();
    EXPECT_EQ(told.log.size(), 1u) << "passed on before its time";
    // At model time 50 the interval is up, and the held move goes out with its latest position.
    wall += 1;
    backend.pump();
    ASSERT_EQ(told.log.size(), 2u);
    EXPECT_EQ(told.log[1], "move 603.000000,511.000000 0 @50");

    // A move to where the pointer already is gives the model no input.
    motion(475, 402);  // not moved: nothing
    wall += 100;
    backend.pump();
    EXPECT_EQ(told.log.size(), 2u);

    motion(480, 402, SDL_BUTTON_RMASK);                          // passed at once: the interval is up
    motion(490, 402, SDL_BUTTON_RMASK);                          // held back ...
    push_button(SDL_MOUSEBUTTONUP, 490, 402, SDL_BUTTON_RIGHT);  // ... and passed on before the release
    backend.pump();
    EXPECT_EQ(std::vector<std::string>(told.log.begin() + 2, told.log.end()),
              (std::vector<std::string>{"move 610.000000,511.000000 2 @150", "move 622.000000,511.000000 2 @150",
                                        "up 622.000000,511.000000 2 @150"}));
    EXPECT_EQ(moves.size(), 4u) << "every move told reached the sprite's handler";
}

// A replay: the feed's input at its times; the player's reaches nothing.
struct Feed : InputFeed {
    // Keeps references, so app and form must outlive the feed.
    Application& app;
    Form& form;
    std::vector<std::int64_t> times;
    // Index of the next entry in times; next_at gives nullopt once every entry has been given.
    std::size_t next = 0;
    Feed(Application& a, Form& f, std::vector<std::int64_t> t) : app(a), form(f), times(std::move(t)) {}
    std::optional<std::int64_t> next_at() const override
    {
        return next < times.size() ? std::optional<std::int64_t>(times[next]) : std::nullopt;
    }
    void give_next() override
    {
        // The back end must have moved the model clock to exactly the scheduled time before asking
        // for the input.
        EXPECT_EQ(app.now(), times[next]);
        ++next;
        // Each fed input is a right-button press at (10, 10) on the form.
        app.mouse_down(form, 10, 10, RightButton);
    }
};

TEST_F(Timing, AReplayFeedsItsInputAtItsTimesAndThePlayerReachesNothing)
{
    Timer tick(app, "tick", 1, 100, true);
    std::vector<std::string> order;
    tick.on_tick = [&] { order.push_back("tick @" + std::to_string(app.now())); };
    form.on_mouse_down = [&](const MouseArgs&) { order.push_back("down @" + std::to_string(app.now())); };
    // Two entries share time 100, which checks that both are given in the same moment.
    Feed feed(app, form, {50, 100, 100, 230});
    // Factor 2: each wall millisecond counts as two of game time.
    backend.set_input_feed(&feed, 2);
    form.show();
    backend.pump();
    push_button(SDL_MOUSEBUTTONDOWN, 100, 100, SDL_BUTTON_LEFT);  // the player's: nothing
    wall += 60;                                                   // twice as fast: 120 ms of game time
    backend.pump();
    // At 100 the timer's tick comes before the two fed inputs with that time.
    EXPECT_EQ(order, (std::vector<std::string>{"down @50", "tick @100", "down @100", "down @100"}));
    wall += 60;
    backend.pump();
    EXPECT_EQ(order.back(), "down @230");
    EXPECT_EQ(order.size(), 6u);  // and the tick at 200

    // Keys still go to the program around the game, which is told it is a replay (Esc ends one).
    struct Ender : Shell {
        void key_pressed(Host& host, Form& f, const KeyPress& k) override
        {
            // Escape ends the program only when the host reports a replay.
            if (host.replaying() && k.name == "Escape") f.app().end();
        }
    } ender;
    backend.set_shell(&ender);
    SDL_Event esc{};
    esc.type = SDL_KEYDOWN;
    esc.key.keysym.sym = SDLK_ESCAPE;
    SDL_PushEvent(&esc);
    backend.pump();
    EXPECT_TRUE(app.ended());
    EXPECT_EQ(unloads, 0) << "ending a replay runs no handler";
    // Unsets the local shell before it is destroyed.
    backend.set_shell(nullptr);
}

TEST_F(Timing, ClosingAWindowEndsAReplayWithoutItsHandler)
{
    // An empty feed: next_at is nullopt from the start, yet the back end is in replay.
    Feed feed(app, form, {});
    backend.set_input_feed(&feed);
    form.show();
    backend.pump();
    SDL_Event e{};
    e.type = SDL_WINDOWEVENT;
    e.window.event = SDL_WINDOWEVENT_CLOSE;
    e.window.windowID = SDL_GetWindowID(backend.window_of(form));
    SDL_PushEvent(&e);
    backend.pump();
    EXPECT_TRUE(app.ended());
    // Ending a replay by closing the window runs no unload handler.
    EXPECT_EQ(unloads, 0);
}

}  // namespace
