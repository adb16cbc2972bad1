// The main tick: every 80 ms the ship and the fighters drift down and wrap, the plane
// moves by its step and stays within 0 to 1040, the score counts, the HUD follows.
#include "play/game.h"

namespace play {

namespace {
constexpr int wrap_line = 2000;      // a sprite whose top passes this comes back at the top
constexpr int ship_wrap_top = -150;  // a wrapped ship shows its lower 50 pixels at once
constexpr int fighter_wrap_top = 0;  // a wrapped fighter shows whole at the top edge
constexpr int ship_drift = 10;       // pixels down a tick, the ship
constexpr int fighter1_drift = 30;   // pixels down a tick, each fighter
constexpr int fighter2_drift = 50;
constexpr int fighter3_drift = 20;
constexpr int plane_leftmost = 0;      // the plane's left edge stays within these, whatever its step
constexpr int plane_rightmost = 1040;  // (its right edge reaches past the field's 1280 here)
constexpr int points_a_tick = 1;       // every tick of play scores

// Moves a sprite down by `step`; past the wrap line it comes back at `wrap_to`.
void scroll(tk::Image& sprite, float step, float wrap_to)
{
    sprite.set_top(sprite.top() + step);
    if (sprite.top() > wrap_line) sprite.set_top(wrap_to);
}
}  // namespace

void Game::main_tick()
{
    scroll(f_.ship, ship_drift, ship_wrap_top);
    scroll(f_.fighter1, fighter1_drift, fighter_wrap_top);
    scroll(f_.fighter2, fighter2_drift, fighter_wrap_top);
    scroll(f_.fighter3, fighter3_drift, fighter_wrap_top);

    f_.plane.set_left(f_.plane.left() + static_cast<float>(vars.plane_dx));

    vars.score = add_points(vars.score, points_a_tick);
    show_score();
    if (vars.score > vars.best_score) vars.best_score = vars.score;
    show_best_score();

    // Keep the plane on the field; its step stays as it is.
    if (f_.plane.left() < plane_leftmost) f_.plane.set_left(plane_leftmost);
    if (f_.plane.left() > plane_rightmost) f_.plane.set_left(plane_rightmost);

    damage_ladder();
}

}  // namespace play
