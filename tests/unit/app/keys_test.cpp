// The keys around the game: the one table of bindings, as the SDL back end tells the keys.
#include "app/keys.h"
#include "toolkit/host/pad_keys.h"
#include "toolkit/sdl/keys.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

using app::KeyCommand;

// Builds a key-down event that carries only a keycode and modifiers, with no modifiers by default.
// Every other field starts zeroed, so the cases differ only in those two.
SDL_KeyboardEvent key(SDL_Keycode sym, Uint16 mod = KMOD_NONE)
{
    SDL_KeyboardEvent k{};
    k.type = SDL_KEYDOWN;
    k.state = SDL_PRESSED;
    k.keysym.sym = sym;
    k.keysym.mod = mod;
    return k;
}

// Each case lists the commands one press gives in play and in a replay, in order, because vector
// equality compares order. Shift leaves letters bound (Shift+A steers, Shift+P pauses), but Alt,
// Ctrl or Super drop a binding. The exceptions are Alt+F11 and Alt+Enter, which give FullScreen,
// and Alt+Enter then no longer gives Start. In a replay only Pause, EndReplay, FullScreen and Mute
// remain.
TEST(Keys, EachKeyMeansOneThingInAGameAndInAReplay)
{
    using C = std::vector<KeyCommand>;
    struct Case {
        SDL_KeyboardEvent k;
        C game, replay;
        // Printed only when a check fails, to name the case.
        const char* what;
    } cases[] = {
        {key(SDLK_RETURN), {KeyCommand::Start, KeyCommand::PlayAgain}, {}, "Enter"},
        {key(SDLK_KP_ENTER), {KeyCommand::Start, KeyCommand::PlayAgain}, {}, "keypad Enter"},
        {key(SDLK_SPACE), {KeyCommand::Bomb, KeyCommand::Start}, {}, "Space: a bomb in play, Start on the title"},
        {key(SDLK_UP), {KeyCommand::Bomb}, {}, "Up"},
        {key(SDLK_LEFT), {KeyCommand::SteerLeft}, {}, "Left"},
        {key(SDLK_a), {KeyCommand::SteerLeft}, {}, "A"},
        {key(SDLK_a, KMOD_LSHIFT), {KeyCommand::SteerLeft}, {}, "Shift+A (caps)"},
        {key(SDLK_RIGHT), {KeyCommand::SteerRight}, {}, "Right"},
        {key(SDLK_d), {KeyCommand::SteerRight}, {}, "D"},
        {key(SDLK_DOWN), {}, {}, "Down"},
        {key(SDLK_LEFT, KMOD_LALT), {}, {}, "Alt+Left: the desktop's"},
        {key(SDLK_d, KMOD_LCTRL), {}, {}, "Ctrl+D"},
        {key(SDLK_p), {KeyCommand::Pause}, {KeyCommand::Pause}, "P"},
        {key(SDLK_p, KMOD_LSHIFT), {KeyCommand::Pause}, {KeyCommand::Pause}, "Shift+P"},
        {key(SDLK_PAUSE), {KeyCommand::Pause}, {KeyCommand::Pause}, "Pause"},
        {key(SDLK_ESCAPE), {KeyCommand::Pause}, {KeyCommand::EndReplay}, "Esc"},
        {key(SDLK_F11), {KeyCommand::FullScreen}, {KeyCommand::FullScreen}, "F11"},
        {key(SDLK_F11, KMOD_LALT), {KeyCommand::FullScreen}, {KeyCommand::FullScreen}, "Alt+F11"},
        {key(SDLK_RETURN, KMOD_LALT), {KeyCommand::FullScreen}, {KeyCommand::FullScreen}, "Alt+Enter"},
        {key(SDLK_m), {KeyCommand::Mute}, {KeyCommand::Mute}, "M"},
        {key(SDLK_m, KMOD_LCTRL), {}, {}, "Ctrl+M: the desktop's"},
        {key(SDLK_RETURN, KMOD_LGUI), {}, {}, "Super+Enter: the desktop's"},
        {key(SDLK_p, KMOD_LALT), {}, {}, "Alt+P"},
        {key(SDLK_SPACE, KMOD_RALT), {}, {}, "Alt+Space"},
        {key(SDLK_s), {}, {}, "S"},
    };
    for (const Case& c : cases) {
        // The event goes through the SDL back end first, so the test also covers how an SDL event
        // becomes a named press, not just the table.
        const auto press = tk::sdl::key_press(c.k);
        EXPECT_EQ(app::key_commands(press, false), c.game) << c.what;
        EXPECT_EQ(app::key_commands(press, true), c.replay) << c.what << " in a replay";
    }
}

// Pad keys are given by name and built straight into a press without SDL. Pad Start carries the
// roles of Enter and P together, and Pad Back ends a replay as Esc does.
TEST(Keys, APadIsBoundAsTheKeyboardIs)
{
    using C = std::vector<KeyCommand>;
    struct Case {
        const char* key;
        C game, replay;
    } cases[] = {
        {"Pad Left", {KeyCommand::SteerLeft}, {}},
        {"Stick Left", {KeyCommand::SteerLeft}, {}},
        {"Pad Right", {KeyCommand::SteerRight}, {}},
        {"Stick Right", {KeyCommand::SteerRight}, {}},
        {"Pad A", {KeyCommand::Bomb, KeyCommand::Start}, {}},
        {"Pad Up", {KeyCommand::Bomb}, {}},
        {"Pad Start", {KeyCommand::Start, KeyCommand::PlayAgain, KeyCommand::Pause}, {KeyCommand::Pause}},
        {"Pad Back", {}, {KeyCommand::EndReplay}},
        {"Pad Down", {}, {}},
        {"Pad B", {}, {}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(app::key_commands({c.key}, false), c.game) << c.key;
        EXPECT_EQ(app::key_commands({c.key}, true), c.replay) << c.key << " in a replay";
    }
}

// Each binding's name must either be a pad's or survive a round trip: from name to SDL keycode,
// then back to a name through the back end's key_press.
TEST(Keys, EveryKeyOfTheTableIsOneTheDesktopCanTell)
{
    // A key named in the table as no host names it would do nothing: each name is SDL's own, or
    // one of a pad's.
    const auto& pad = tk::host::pad_key_names();
    for (const app::KeyBinding& b : app::key_bindings()) {
        const std::string name(b.key);
        if (std::find(pad.begin(), pad.end(), name) != pad.end()) continue;
        const SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
        // ASSERT leaves the test at the first name SDL does not know, and the message names it.
        ASSERT_NE(k, SDLK_UNKNOWN) << name;
        // Fails for a name that SDL accepts on reading but spells differently when it names the
        // same key without modifiers.
        EXPECT_EQ(tk::sdl::key_press(key(k)).name, name);
    }
}

}  // namespace
