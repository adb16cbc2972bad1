// The main tick: every 80 ms the ship and the fighters drift down and wrap, the plane
// moves by its step and stays within 0 to 1040, the score counts, the HUD follows.
#include "play/game.h"

namespace play {

namespace {
// Moves a sprite down by `step`; past 2000 it comes back at `wrap_to`.
void scroll(tk::Image& sprite, float step, float wrap_to)
{
    sprite.set_top(sprite.top() + step);
    if (sprite.top() > 2000) sprite.set_top(wrap_to);
}
}  // namespace

void Game::main_tick()
{
    scroll(f_.ship, 10, -150);
    scroll(f_.fighter1, 30, 0);
    scroll(f_.fighter2, 50, 0);
    scroll(f_.fighter3, 20, 0);

    f_.plane.set_left(f_.plane.left() + static_cast<float>(vars.plane_dx));

    vars.score = add_points(vars.score, 1);
    show_score();
    if (vars.score > vars.best_score) vars.best_score = vars.score;
    show_best_score();

    // Keep the plane on the field; its step stays as it is.
    if (f_.plane.left() < 0) f_.plane.set_left(0);
    if (f_.plane.left() > 1040) f_.plane.set_left(1040);

    damage_ladder();
}

}  // namespace play
