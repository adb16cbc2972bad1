#include "play/game.h"

#include <limits>

namespace play {

std::string number_text(std::int64_t n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

std::int32_t add_points(std::int32_t score, std::int64_t points)
{
    const std::int64_t sum = static_cast<std::int64_t>(score) + points;
    constexpr std::int64_t top = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum > top ? top : sum < bottom ? bottom : sum);
}

Game::Game(screens::Screens& screens, Sounds& sounds, BestScore& best)
    : s_(screens), f_(screens.Form1), sounds_(sounds), best_(best)
{
    f_.form.LoadEvent = [this] { Form1_Load(); };
    f_.form.UnloadEvent = [this] { Form1_Unload(); };
    s_.Form11.form.UnloadEvent = [this] { Form11_Unload(); };
    s_.Form12.form.UnloadEvent = [this] { Form12_Unload(); };
    s_.Form11.Command1.Click = [this] { Command1_Click(); };

    // The six steering handlers share one body, as do the plane's Click and DblClick.
    f_.form.MouseDown = [this](const tk::MouseArgs& a) { steer(a.button); };
    for (tk::Image* sprite : {&f_.Image1, &f_.Image2, &f_.Image3, &f_.Image4, &f_.Image5})
        sprite->MouseMove = [this](const tk::MouseArgs& a) { steer(a.button); };
    f_.Image2.Click = [this] { release_bomb(); };
    f_.Image2.DblClick = [this] { release_bomb(); };

    f_.Timer1.Tick = [this] { Timer1_Timer(); };
    f_.Timer2.Tick = [this] { Timer2_Timer(); };
    f_.Timer3.Tick = [this] { Timer3_Timer(); };
    f_.Timer4.Tick = [this] { Timer4_Timer(); };
    f_.Timer5.Tick = [this] { Timer5_Timer(); };
    f_.Timer6.Tick = [this] { Timer6_Timer(); };
}

const tk::Picture& Game::bank(screens::Bank b, int element) { return s_.banks.picture(b, element); }

void Game::show_score() { f_.Label1.SetCaption("SCORE:" + number_text(vars.Score)); }
void Game::show_planes() { f_.Label2.SetCaption("PLANE:" + number_text(vars.PlanesLeft)); }
void Game::show_hiscore() { f_.Label3.SetCaption("Hi-SCORE:" + number_text(vars.HiScore)); }

}  // namespace play
