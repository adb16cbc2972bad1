// What the SDL back end does around the game: keys told to the program, pauses, the overlays,
// whole-factor scaling and window places; the back end itself on SDL's dummy video driver, with
// events pushed as X would send them.
#include "toolkit/host/geometry.h"
#include "toolkit/sdl/backend.h"
#include "toolkit/sdl/keys.h"
#include "toolkit/sdl/overlay.h"
#include "toolkit/sdl/scaler.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>
#include <string>
#include <vector>

using namespace tk;
using namespace tk::host;
using namespace tk::sdl;

namespace {

// ---------------------------------------------------------------- drawing

SurfacePtr surface(int w, int h)
{
    // The same 32-bit RGB888 layout as everywhere here; pixel() below relies on it.
    return SurfacePtr(SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888));
}

std::uint32_t pixel(const SDL_Surface& s, int x, int y)
{
    // Steps by pitch because rows may be padded; x and y must lie inside the surface.
    const auto* row = static_cast<const std::uint8_t*>(s.pixels) + static_cast<std::ptrdiff_t>(y) * s.pitch;
    // The mask leaves only the colour channels.
    return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
}

std::string compare(const SDL_Surface& a, const SDL_Surface& b)
{
    // Walks a's size, so b must be at least as large; reports the first mismatch in row order.
    for (int y = 0; y < a.h; ++y)
        for (int x = 0; x < a.w; ++x)
            if (pixel(a, x, y) != pixel(b, x, y)) return "differs at " + std::to_string(x) + "," + std::to_string(y);
    return "";
}

void scribble(SDL_Surface& s, unsigned seed)
{
    // A fixed seed gives the same random picture on every run for a given seed.
    std::mt19937 rng(seed);
    for (int y = 0; y < s.h; ++y)
        for (int x = 0; x < s.w; ++x)
            reinterpret_cast<std::uint32_t*>(static_cast<std::uint8_t*>(s.pixels) + y * s.pitch)[x] = rng() & 0xFFFFFF;
}

TEST(Scaler, AWholeFactorMakesEveryPixelASharpBlock)
{
    // Checks whole factors 2 and 3 on a 40 x 24 source.
    for (int k : {2, 3}) {
        auto src = surface(40, 24);
        scribble(*src, 3);
        Scaler s;
        // The output is exactly k times the source, so the viewport fills it with no border.
        s.set(fit_viewport(40, 24, 40 * k, 24 * k));
        auto out = surface(40 * k, 24 * k);
        s.draw(*src, *out, {0, 0, 40 * k, 24 * k});
        for (int y = 0; y < 24 * k; ++y)
            for (int x = 0; x < 40 * k; ++x)
                ASSERT_EQ(pixel(*out, x, y), pixel(*src, x / k, y / k)) << k << ": " << x << "," << y;
    }
}

TEST(Overlay, DimmingHalvesEveryChannel)
{
    auto s = surface(4, 1);
    // Halving rounds down: 0xFF gives 0x7F, 0xC0 gives 0x60, and 0x01, 0x02, 0x03 give 0x00, 0x01,
    // 0x01.
    const std::uint32_t in[] = {0xFFFFFF, 0x00C0C0, 0x0000FF, 0x010203};
    const std::uint32_t out[] = {0x7F7F7F, 0x006060, 0x00007F, 0x000101};
    for (int x = 0; x < 4; ++x) reinterpret_cast<std::uint32_t*>(s->pixels)[x] = in[x];
    dim(*s, {0, 0, 4, 1});
    for (int x = 0; x < 4; ++x) EXPECT_EQ(pixel(*s, x, 0), out[x]) << x;
}

struct Fonts {
    // Sets the dummy drivers and starts the font library when it is not already up.
    Fonts()
    {
        setenv("SDL_VIDEODRIVER", "dummy", 1);
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        if (TTF_WasInit() == 0) TTF_Init();
    }
    FontLibrary fonts;
};

const FontSpec hud{"ＭＳ Ｐゴシック", 36, true};

TEST(Overlay, DrawnPieceByPieceItEqualsOneWholeDrawing)
{
    // Built once on first use and shared by every test that reaches this line.
    static Fonts f;
    Overlay overlay(f.fonts);
    // Three bands and four lines. The third band covers only part of the width, and the last two
    // lines are set in columns.
    const OverlayPicture pic{
        true,
        {{40, 80, {0, 192, 192}, 215}, {150, 30, {255, 255, 255}, 255}, {100, 20, {255, 255, 255}, 235, 200, 90}},
        {{"SCORE: 120", hud, {0, 0, 255}, 48},
         {"Enter: play again", hud, {0, 0, 255}, 150},
         {"10.", hud, {0, 0, 255}, 96, OverlayLine::Align::Right, 260},
         {"12:05", hud, {0, 0, 255}, 96, OverlayLine::Align::Left, 205}}};
    auto whole = surface(320, 200);
    // A random background checks blending against varied colours, not a plain one.
    scribble(*whole, 9);
    auto pieces = surface(320, 200);
    // pieces starts as an exact copy of whole.
    SDL_BlitSurface(whole.get(), nullptr, pieces.get(), nullptr);
    overlay.paint(*whole, {0, 0, 320, 200}, pic);
    for (int y = 0; y < 200; y += 23)
        for (int x = 0; x < 320; x += 37) overlay.paint(*pieces, {x, y, 37, 23}, pic);
    EXPECT_EQ(compare(*whole, *pieces), "");

    // The text lies centred, in its own colour where the glyphs are solid.
    const IRect box = overlay.text_box(pic.lines[0], 320);
    // The text's centre lies within a pixel of 160, half of 320.
    EXPECT_NEAR(box.x + box.w / 2, 160, 1);
    int blue = 0;
    for (int y = box.y; y < box.bottom(); ++y)
        for (int x = box.x; x < box.right(); ++x) blue += pixel(*whole, x, y) == 0x0000FFu;
    // More than 100 pixels of exactly 0x0000FF show solid glyph pixels in the line's own colour,
    // not only blended edges.
    EXPECT_GT(blue, 100);

    // A line set in a column ends or starts where it says; a band of a part of the width stays in it.
    EXPECT_EQ(overlay.text_box(pic.lines[2], 320).right(), 60);
    EXPECT_EQ(overlay.text_box(pic.lines[3], 320).x, 205);
    auto plain = surface(320, 200);
    // Only the part-width band on a fresh surface, so every nonzero pixel belongs to the band.
    OverlayPicture band_only{false, {pic.bands[2]}, {}};
    overlay.paint(*plain, {0, 0, 320, 200}, band_only);
    // The band covers x 200 to 289 and y 100 to 119. Each pair of checks tests the last pixel
    // inside an edge and the first outside it.
    EXPECT_EQ(pixel(*plain, 199, 110), 0u);
    EXPECT_NE(pixel(*plain, 200, 110), 0u);
    EXPECT_NE(pixel(*plain, 289, 110), 0u);
    EXPECT_EQ(pixel(*plain, 290, 110), 0u);
    EXPECT_EQ(pixel(*plain, 250, 99), 0u);
    EXPECT_EQ(pixel(*plain, 250, 120), 0u);
}

// ---------------------------------------------------------------- the back end

SDL_KeyboardEvent key(SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0, Uint32 type = SDL_KEYDOWN)
{
    // The pressed or released state follows the type, and a nonzero repeat marks an auto-repeat.
    SDL_KeyboardEvent k{};
    k.type = type;
    k.state = type == SDL_KEYDOWN ? SDL_PRESSED : SDL_RELEASED;
    k.repeat = repeat;
    k.keysym.sym = sym;
    k.keysym.mod = mod;
    return k;
}

TEST(Keys, AKeyIsToldByItsNameWithTheModifiersThatMatter)
{
    struct Case {
        SDL_KeyboardEvent k;
        KeyPress expect;
    } cases[] = {
        {key(SDLK_RETURN), {"Return"}},
        {key(SDLK_RETURN2), {"Return"}},
        {key(SDLK_KP_ENTER, KMOD_RALT), {"Keypad Enter", true}},
        {key(SDLK_p, KMOD_LSHIFT), {"P"}},
        {key(SDLK_m, KMOD_LCTRL), {"M", false, true}},
        {key(SDLK_ESCAPE, KMOD_RGUI | KMOD_LALT), {"Escape", true, true}},
        {key(SDLK_F11), {"F11"}},
    };
    // Per these cases: shift is dropped (P stays P), either Alt sets alt, Ctrl or the GUI key sets
    // shortcut, and RETURN2 is also named Return.
    for (const Case& c : cases) {
        const KeyPress k = key_press(c.k);
        EXPECT_EQ(k.name, c.expect.name);
        EXPECT_EQ(k.alt, c.expect.alt) << k.name;
        EXPECT_EQ(k.shortcut, c.expect.shortcut) << k.name;
    }
}

// A program around the game that notes what it is told, with a few keys of its own: Return,
// Keypad Enter and Space press the window's button, P and Escape pause, F11 and Alt+Return go
// full screen.
struct Recorder : Shell {
    // One entry per pause_changed call, in order.
    std::vector<bool> pauses;
    std::vector<std::pair<const Form*, std::string>> keys;  // each key told, as "Alt+Return"
    std::vector<bool> pressed;                              // what each button press answered
    Control* target = nullptr;                              // what Up clicks
    void pause_changed(bool p) override { pauses.push_back(p); }
    void key_pressed(Host& host, Form& f, const KeyPress& k) override
    {
        // Every key is recorded first; a shortcut then does nothing more.
        keys.push_back({&f, std::string(k.shortcut ? "Ctrl+" : "") + (k.alt ? "Alt+" : "") + k.name});
        const bool enter = k.name == "Return" || k.name == "Keypad Enter";
        if (k.shortcut) return;
        // Left and Up stand for the mouse, and each press or click's answer is stored in pressed.
        if (k.name == "Left") pressed.push_back(host.press_on_background(f, LeftButton, k.name));
        if (k.name == "Up" && target) pressed.push_back(host.click(*target));
        // Alt with Return or Keypad Enter, or F11, toggles full screen. Without Alt, either Enter
        // key or Space presses the form's button.
        if ((enter && k.alt) || k.name == "F11")
            host.toggle_fullscreen(f);
        else if (enter || k.name == "Space")
            pressed.push_back(host.press_button(f));
        else if (k.name == "P" || k.name == "Escape")
            host.set_paused(!host.paused());
    }
    // A white PAUSED line at y 10 only while paused; otherwise an empty picture.
    OverlayPicture overlay(const Form&, bool paused) override
    {
        if (!paused) return {};
        return {false, {}, {{"PAUSED", hud, {255, 255, 255}, 10}}};
    }
};

class Shell_ : public ::testing::Test {
protected:
    // fonts_ is built first, so the dummy drivers are set before SdlSession starts SDL.
    Shell_()
        : fonts_(),
          session(),
          field(app, {"Form1", "Form1", 320, 192, true, {0, 192, 192}, ""}),
          sprite(field.add<Image>("Image2", RectF{100, 60, 50, 50}, Image::Sizing::Stretch)),
          title(app, {"Form11", "TARVIK", 200, 120, false, {255, 255, 255}, ""}),
          box(title.add<PictureBox>("Picture1", RectF{-16, 0, 240, 140}, Rgb{255, 255, 255})),
          start(
              box.add_child<CommandButton>("Command1", RectF{60, 60, 60, 30}, "開始", FontSpec{"ＭＳ Ｐゴシック", 18})),
          ending(app, {"Form12", "TARVIK", 200, 120, false, {255, 255, 255}, ""}),
          tick(app, "Timer1", 1, 20, false),
          backend(app, fonts_.fonts, "")
    {
        // The Recorder hears every key. field becomes the game window, the only one that pauses
        // and whose place is kept.
        backend.set_shell(&shell);
        backend.set_game_window(field);
        field.on_mouse_down = [this](const MouseArgs& a) { downs.push_back(a); };
        sprite.on_mouse_move = [this](const MouseArgs& a) { moves.push_back(a); };
        sprite.on_mouse_up = [this](const MouseArgs&) { ++ups; };
        start.on_click = [this] { ++starts; };
        tick.on_tick = [this] { ++ticks; };
    }

    // The SDL id of a form's window; events must carry it to reach that window.
    Uint32 id(const Form& f) { return SDL_GetWindowID(backend.window_of(f)); }

    void push_key(const Form& f, SDL_Keycode sym, Uint16 mod = KMOD_NONE, Uint8 repeat = 0)
    {
        SDL_Event e{};
        e.key = key(sym, mod, repeat);
        e.key.windowID = id(f);
        // Stamped with SDL's current ticks, as a real event would be.
        e.key.timestamp = SDL_GetTicks();
        SDL_PushEvent(&e);
    }
    void push_key_up(const Form& f, SDL_Keycode sym)
    {
        SDL_Event e{};
        e.key = key(sym, KMOD_NONE, 0, SDL_KEYUP);
        e.key.windowID = id(f);
        e.key.timestamp = SDL_GetTicks();
        SDL_PushEvent(&e);
    }
    void push_button(const Form& f, Uint32 type, int x, int y, Uint8 button, Uint8 clicks = 1)
    {
        SDL_Event e{};
        e.type = type;
        e.button.windowID = id(f);
        e.button.button = button;
        e.button.state = type == SDL_MOUSEBUTTONDOWN ? SDL_PRESSED : SDL_RELEASED;
        e.button.clicks = clicks;
        e.button.x = x;
        e.button.y = y;
        e.button.timestamp = SDL_GetTicks();
        SDL_PushEvent(&e);
    }
    void push_motion(const Form& f, int x, int y, Uint32 state)
    {
        SDL_Event e{};
        e.type = SDL_MOUSEMOTION;
        e.motion.windowID = id(f);
        e.motion.x = x;
        e.motion.y = y;
        e.motion.state = state;
        e.motion.timestamp = SDL_GetTicks();
        SDL_PushEvent(&e);
    }
    void push_window(const Form& f, Uint8 what)
    {
        SDL_Event e{};
        e.type = SDL_WINDOWEVENT;
        e.window.event = what;
        e.window.windowID = id(f);
        e.window.timestamp = SDL_GetTicks();
        SDL_PushEvent(&e);
    }
    std::uint32_t window_pixel(const Form& f, int x, int y)
    {
        // Reads back what the back end last drew into the window's surface.
        SDL_Surface* s = SDL_GetWindowSurface(backend.window_of(f));
        const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
        return reinterpret_cast<const std::uint32_t*>(row)[x] & 0xFFFFFFu;
    }
    // Shows the play field as Start would, with its timer on.
    void play()
    {
        // Hiding the title first leaves the field as the one window shown; the pump opens and
        // draws it.
        title.hide();
        field.show();
        tick.set_enabled(true);
        backend.pump();
    }

    Fonts fonts_;
    SdlSession session;
    Application app;
    Form field;
    Image& sprite;
    Form title;
    PictureBox& box;
    CommandButton& start;
    Form ending;
    Timer tick;
    Recorder shell;
    SdlBackend backend;
    std::vector<MouseArgs> downs, moves;
    int ups = 0, starts = 0, ticks = 0;
};

TEST_F(Shell_, KeysAreToldOnceEachAndTheWindowsButtonIsPressedAsAClick)
{
    title.show();
    backend.pump();
    push_key(title, SDLK_RETURN);
    push_key(title, SDLK_RETURN, KMOD_NONE, 1);  // held: repeats are not told
    push_key(title, SDLK_SPACE);
    push_key(title, SDLK_KP_ENTER);
    push_key(title, SDLK_RETURN, KMOD_LALT);  // full screen, which a fixed window has not
    push_key(title, SDLK_m, KMOD_LCTRL);
    backend.pump();
    // Return, Space and Keypad Enter each pressed the title's button. Alt+Return toggled full
    // screen instead, and Ctrl+M was only told.
    EXPECT_EQ(starts, 3);
    EXPECT_EQ(shell.keys, (std::vector<std::pair<const Form*, std::string>>{{&title, "Return"},
                                                                            {&title, "Space"},
                                                                            {&title, "Keypad Enter"},
                                                                            {&title, "Alt+Return"},
                                                                            {&title, "Ctrl+M"}}));

    // A key that comes with no window (X without a window manager) is for the one window up.
    push_key(title, SDLK_SPACE);
    SDL_Event e{};
    // Takes the key just queued back off the queue, so its window id can be cleared before it is
    // queued again.
    SDL_PeepEvents(&e, 1, SDL_GETEVENT, SDL_KEYDOWN, SDL_KEYDOWN);
    e.key.windowID = 0;
    SDL_PushEvent(&e);
    backend.pump();
    // The key with no window went to the title, the only window shown, and pressed its button.
    EXPECT_EQ(starts, 4);
}

TEST_F(Shell_, AWindowWithoutAButtonHasNoneToPress)
{
    ending.show();
    backend.pump();
    push_key(ending, SDLK_SPACE);
    push_key(ending, SDLK_m);
    backend.pump();
    // Space found no button, so press_button answered false; M is told but presses nothing.
    EXPECT_EQ(shell.pressed, std::vector<bool>{false});
    EXPECT_EQ(starts, 0);
    EXPECT_EQ(shell.keys, (std::vector<std::pair<const Form*, std::string>>{{&ending, "Space"}, {&ending, "M"}}));
}

TEST_F(Shell_, WhilePausedTheClockStandsNoTimerFiresAndNoInputGetsThrough)
{
    play();
    for (int i = 0; i < 5; ++i) {
        // About 125 ms of real time against the 20 ms timer, enough for at least two ticks.
        SDL_Delay(25);
        backend.pump();
    }
    ASSERT_GE(ticks, 2);
    push_key(field, SDLK_p);
    backend.pump();
    ASSERT_TRUE(backend.paused());
    EXPECT_EQ(shell.pauses, std::vector<bool>{true});
    const int ticks_then = ticks;
    const std::int64_t clock_then = backend.clock();
    // 120 ms of real time pass while paused.
    SDL_Delay(120);
    push_button(field, SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);  // resumes; goes no further
    push_motion(field, 120, 80, SDL_BUTTON_RMASK);
    backend.pump();
    EXPECT_EQ(ticks, ticks_then) << "a timer fired while paused";
    EXPECT_FALSE(backend.paused()) << "a click resumes";
    // Though 120 ms passed, the clock may move at most 30 ms, the time since it resumed.
    EXPECT_LE(backend.clock() - clock_then, 30) << "the pause left a gap in the game clock";
    EXPECT_TRUE(downs.empty()) << "the click that resumed reached the game";
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0].button, 0) << "the button that resumed is held as far as the game knows";
    push_button(field, SDL_MOUSEBUTTONUP, 120, 80, SDL_BUTTON_RIGHT);
    // The release of the resuming press is swallowed, and this next press goes to the field.
    push_button(field, SDL_MOUSEBUTTONDOWN, 10, 10, SDL_BUTTON_RIGHT);
    backend.pump();
    EXPECT_EQ(ups, 0) << "the release of the click that resumed reached the game";
    ASSERT_EQ(downs.size(), 1u) << "the next click is the game's";
    EXPECT_EQ(shell.pauses, (std::vector<bool>{true, false}));

    // Esc pauses too; input meanwhile is dropped, and Esc goes on.
    push_key(field, SDLK_ESCAPE);
    // Arrives after Escape has paused, so it is dropped.
    push_button(field, SDL_MOUSEBUTTONUP, 10, 10, SDL_BUTTON_RIGHT);
    backend.pump();
    EXPECT_TRUE(backend.paused());
    push_motion(field, 120, 80, 0);
    // The motion is dropped while paused, and this second Escape resumes.
    push_key(field, SDLK_ESCAPE);
    backend.pump();
    EXPECT_FALSE(backend.paused());
    EXPECT_EQ(moves.size(), 1u);
}

TEST_F(Shell_, ThePausedFieldIsDimmedUnderTheLineAndComesBackWhole)
{
    play();
    // Field pixel (5, 150) has no sprite over it, so it shows the form colour.
    const std::uint32_t sea = window_pixel(field, 5, 150);
    EXPECT_EQ(sea, 0x00C0C0u);
    backend.set_paused(true);
    backend.pump();
    // While paused the field is dimmed, halving 0xC0 to 0x60.
    EXPECT_EQ(window_pixel(field, 5, 150), 0x006060u);
    backend.set_paused(false);
    backend.pump();
    EXPECT_EQ(window_pixel(field, 5, 150), 0x00C0C0u);
}

TEST_F(Shell_, ThePausedFieldsBorderIsDimmedWithIt)
{
    play();
    // 420 wide for a 320 x 192 field leaves 100 pixels of border. At 1:1 in the middle that is 50
    // each side, so x 5 lies in the border and x 60 in the field.
    SDL_SetWindowSize(backend.window_of(field), 420, 192);  // the field in the middle, a border each side
    push_window(field, SDL_WINDOWEVENT_SIZE_CHANGED);
    backend.pump();
    EXPECT_EQ(window_pixel(field, 5, 150), 0x00C0C0u) << "the border is the sea";
    backend.set_paused(true);
    backend.pump();
    EXPECT_EQ(window_pixel(field, 5, 150), 0x006060u) << "the border is not dimmed with the field";
    EXPECT_EQ(window_pixel(field, 60, 150), 0x006060u);
    push_window(field, SDL_WINDOWEVENT_SIZE_CHANGED);  // a resize while paused keeps it dimmed
    backend.pump();
    EXPECT_EQ(window_pixel(field, 5, 150), 0x006060u);
    backend.set_paused(false);
    backend.pump();
    EXPECT_EQ(window_pixel(field, 5, 150), 0x00C0C0u);
}

// The input the model takes, as a recording writes it.
struct Taken : InputWatcher {
    std::vector<std::string> lines;
    void input_taken(const Input& in, std::int64_t) override
    {
        static const char* kinds[] = {"down", "dbldown", "up", "move", "close"};
        // Coordinates are cut to int, as a recording writes them.
        lines.push_back(std::string(kinds[static_cast<int>(in.kind)]) + " " + std::to_string(static_cast<int>(in.x)) +
                        " " + std::to_string(static_cast<int>(in.y)) + " " + std::to_string(in.button));
    }
};

TEST_F(Shell_, AKeyThatStandsForTheMouseGivesTheModelThatInput)
{
    play();
    Taken taken;
    app.set_input_watcher(&taken);
    int clicks = 0;
    sprite.on_click = [&clicks] { ++clicks; };
    // Makes Up click the sprite.
    shell.target = &sprite;
    // Held, the key is one press over the bare field (its repeats are nothing), let go as it comes up.
    push_key(field, SDLK_LEFT);
    push_key(field, SDLK_LEFT, KMOD_NONE, 1);
    // The repeat is ignored, so exactly one press is given.
    backend.pump();
    ASSERT_EQ(downs.size(), 1u);
    EXPECT_EQ(downs[0].button, LeftButton);
    // The press over bare field lands at (0, 0) with button 1.
    EXPECT_EQ(taken.lines, std::vector<std::string>{"down 0 0 1"});
    push_key_up(field, SDLK_LEFT);
    push_key_up(field, SDLK_LEFT);  // a second release holds nothing
    backend.pump();
    EXPECT_EQ(taken.lines, (std::vector<std::string>{"down 0 0 1", "up 0 0 1"}));
    // A click where the sprite shows.
    push_key(field, SDLK_UP);
    backend.pump();
    EXPECT_EQ(clicks, 1);
    // The click lands at the sprite's centre: 100 + 50 / 2 = 125 and 60 + 50 / 2 = 85.
    EXPECT_EQ(taken.lines.back(), "up 125 85 1");
    // Let go while paused: the release is lost, as a mouse button's is; and while paused a key
    // gives the model nothing.
    push_key(field, SDLK_LEFT);
    backend.pump();
    backend.set_paused(true);
    push_key_up(field, SDLK_LEFT);
    push_key(field, SDLK_UP);
    backend.pump();
    backend.set_paused(false);
    backend.pump();
    // The last input is still the press given before pausing.
    EXPECT_EQ(taken.lines.back(), "down 0 0 1");
    EXPECT_EQ(clicks, 1);
    // Left, Up and Left answered true; Up while paused answered false.
    EXPECT_EQ(shell.pressed, (std::vector<bool>{true, true, true, false}));
    // Nothing of the field bare: the key does nothing.
    field.add<Image>("cover", RectF{0, 0, 320, 192}, Image::Sizing::Stretch);
    push_key(field, SDLK_LEFT);
    backend.pump();
    EXPECT_EQ(shell.pressed.back(), false);
    EXPECT_EQ(taken.lines.back(), "down 0 0 1");
    app.set_input_watcher(nullptr);
}

TEST_F(Shell_, TheFieldPausesByItselfWhenTheFocusGoesOrItIsMinimised)
{
    play();
    // Each event pauses the field. Focus coming back leaves it paused, and only P resumes it.
    for (Uint8 what : {SDL_WINDOWEVENT_FOCUS_LOST, SDL_WINDOWEVENT_MINIMIZED}) {
        push_window(field, what);
        backend.pump();
        EXPECT_TRUE(backend.paused()) << int{what};
        push_window(field, SDL_WINDOWEVENT_FOCUS_GAINED);  // coming back leaves it paused
        backend.pump();
        EXPECT_TRUE(backend.paused());
        push_key(field, SDLK_p);
        backend.pump();
        EXPECT_FALSE(backend.paused());
    }
}

TEST_F(Shell_, OnlyTheShownGameWindowPauses)
{
    title.show();
    backend.pump();
    // P and focus loss on the title, which is not the game window, must not pause.
    push_key(title, SDLK_p);
    push_window(title, SDL_WINDOWEVENT_FOCUS_LOST);
    backend.pump();
    EXPECT_FALSE(backend.paused()) << "the title paused";
    play();
    backend.set_paused(true);
    field.hide();  // (the game never hides a paused field, but if it did)
    // Hiding the game window unpauses it, and a hidden game window cannot be paused again.
    EXPECT_FALSE(backend.paused());
    backend.set_paused(true);
    EXPECT_FALSE(backend.paused()) << "a hidden field paused";
}

TEST_F(Shell_, TheGameWindowGoesOnTheWholeScreenAndBackAndTellsItsPlace)
{
    // There is no place until the game window has been shown.
    EXPECT_FALSE(backend.game_window_place()) << "never up";
    play();
    const auto before = backend.game_window_place();
    ASSERT_TRUE(before);
    EXPECT_FALSE(before->fullscreen);
    EXPECT_EQ(before->w, 320);
    push_key(field, SDLK_F11);
    backend.pump();
    ASSERT_TRUE(backend.game_window_place());
    EXPECT_TRUE(backend.game_window_place()->fullscreen);
    EXPECT_EQ(backend.game_window_place()->w, 320) << "the window's own size is kept for later";
    // Right Alt with Return toggles back to a window.
    push_key(field, SDLK_RETURN, KMOD_RALT);
    backend.pump();
    EXPECT_FALSE(backend.game_window_place()->fullscreen);
}

TEST_F(Shell_, TheGameWindowOpensWhereItWasLeft)
{
    // The remembered place opens the window at 400 x 240 instead of the field's 320 x 192.
    backend.set_game_window(field, WindowPlace{40, 30, 400, 240, false});
    play();
    int w = 0, h = 0;
    SDL_GetWindowSize(backend.window_of(field), &w, &h);
    EXPECT_EQ(w, 400);
    EXPECT_EQ(h, 240);
    const auto place = backend.game_window_place();
    ASSERT_TRUE(place);
    EXPECT_EQ(*place, (WindowPlace{40, 30, 400, 240, false}));
}

TEST_F(Shell_, ASizeBeyondTheScreenIsCutToItFrameAndAll)
{
    // The dummy display is 1024 x 768; a window's frame is allowed 16 x 48.
    struct Case {
        WindowPlace remembered;
        WindowPlace opened;
    } cases[] = {
        {{0, 0, 5000, 3000, false}, {0, 0, 1008, 720, false}},
        {{300, 200, 1280, 768, false}, {0, 0, 1008, 720, false}},    // cut, and moved onto the screen
        {{300, 20, 600, 760, false}, {300, 0, 600, 720, false}},     // only its height cut
        {{100, 200, 600, 400, false}, {100, 200, 600, 400, false}},  // it fits: as it was
    };
    for (const Case& c : cases) {
        // Each case gets its own application, form and back end, so each window opens fresh; only
        // the fonts are shared.
        Application app2;
        Form f(app2, {"Form1", "Form1", 320, 192, true, {0, 192, 192}, ""});
        SdlBackend b(app2, fonts_.fonts, "");
        // The 1024 x 768 screen less the 16 x 48 frame leaves 1008 x 720. In these cases, each
        // axis whose size was cut opens at 0, and a place that fits is kept as it was.
        b.set_game_window(f, c.remembered);
        f.show();
        b.pump();
        int w = 0, h = 0;
        SDL_GetWindowSize(b.window_of(f), &w, &h);
        EXPECT_EQ(w, c.opened.w) << c.remembered.w;
        EXPECT_EQ(h, c.opened.h) << c.remembered.h;
        ASSERT_TRUE(b.game_window_place());
        EXPECT_EQ(b.game_window_place()->x, c.opened.x) << c.remembered.x;
        EXPECT_EQ(b.game_window_place()->y, c.opened.y) << c.remembered.y;
    }
}

}  // namespace
