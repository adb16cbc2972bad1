// The keys around the game: the one table of bindings, as the SDL back end tells the keys.
#include "app/keys.h"
#include "toolkit/sdl/keys.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using app::KeyCommand;

SDL_KeyboardEvent key(SDL_Keycode sym, Uint16 mod = KMOD_NONE)
{
    SDL_KeyboardEvent k{};
    k.type = SDL_KEYDOWN;
    k.state = SDL_PRESSED;
    k.keysym.sym = sym;
    k.keysym.mod = mod;
    return k;
}

TEST(Keys, EachKeyMeansOneThingInAGameAndInAReplay)
{
    using C = std::vector<KeyCommand>;
    struct Case {
        SDL_KeyboardEvent k;
        C game, replay;
        const char* what;
    } cases[] = {
        {key(SDLK_RETURN), {KeyCommand::Start, KeyCommand::PlayAgain}, {}, "Enter"},
        {key(SDLK_KP_ENTER), {KeyCommand::Start, KeyCommand::PlayAgain}, {}, "keypad Enter"},
        {key(SDLK_SPACE), {KeyCommand::Start}, {}, "Space"},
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
        {key(SDLK_a), {}, {}, "A"},
    };
    for (const Case& c : cases) {
        const auto press = tk::sdl::key_press(c.k);
        EXPECT_EQ(app::key_commands(press, false), c.game) << c.what;
        EXPECT_EQ(app::key_commands(press, true), c.replay) << c.what << " in a replay";
    }
}

TEST(Keys, EveryKeyOfTheTableIsOneTheDesktopCanTell)
{
    // A key named in the table as no host names it would do nothing: each name is SDL's own.
    for (const app::KeyBinding& b : app::key_bindings()) {
        const std::string name(b.key);
        const SDL_Keycode k = SDL_GetKeyFromName(name.c_str());
        ASSERT_NE(k, SDLK_UNKNOWN) << name;
        EXPECT_EQ(tk::sdl::key_press(key(k)).name, name);
    }
}

}  // namespace
