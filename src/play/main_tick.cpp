// The main tick: every 80 ms the ship and the fighters drift down and wrap, the plane
// moves by its step and stays within 0 to 1040, the score counts, the HUD follows.
#include "play/game.h"

namespace play {

namespace {
// Moves a sprite down by `step`; past 2000 it comes back at `wrap_to`.
void scroll(tk::Image& sprite, float step, float wrap_to)
{
    sprite.SetTop(sprite.Top() + step);
    if (sprite.Top() > 2000) sprite.SetTop(wrap_to);
}
}  // namespace

void Game::Timer1_Timer()
{
    scroll(f_.Image1, 10, -150);  // the ship
    scroll(f_.Image3, 30, 0);     // the fighters
    scroll(f_.Image4, 50, 0);
    scroll(f_.Image5, 20, 0);

    f_.Image2.SetLeft(f_.Image2.Left() + static_cast<float>(vars.PlaneDx));

    vars.Score = add_points(vars.Score, 1);
    show_score();
    if (vars.Score > vars.HiScore) vars.HiScore = vars.Score;
    show_hiscore();

    // Keep the plane on the field; its step stays as it is.
    if (f_.Image2.Left() < 0) f_.Image2.SetLeft(0);
    if (f_.Image2.Left() > 1040) f_.Image2.SetLeft(1040);

    damage_ladder();
}

}  // namespace play
