// Steering: the mouse buttons steer the plane; a click on the plane drops a bomb.
#include "play/game.h"

namespace play {

namespace {
constexpr int plane_step = 30;        // pixels a main tick, left or right, while the plane moves
constexpr int bomb_drop_above = 30;   // a bomb dropped shows this far above the plane's top edge
constexpr int bomb_drop_right = 100;  // and this far right of its left edge
}  // namespace

// A three-position switch: one event moves the step by at most one notch.
void Game::steer(int button)
{
    if (button == tk::LeftButton) {
        if (vars.plane_dx == 0) vars.plane_dx = -plane_step;
        if (vars.plane_dx == plane_step) vars.plane_dx = 0;
    }
    if (button == tk::RightButton) {
        if (vars.plane_dx == 0) vars.plane_dx = plane_step;
        if (vars.plane_dx == -plane_step) vars.plane_dx = 0;
    }
}

// One bomb at a time: the bomb sprite's visibility says whether it is in use.
void Game::release_bomb()
{
    if (f_.bomb.visible()) return;
    play_sound(bomb_falls_sound);
    f_.bomb.set_visible(true);
    f_.bomb.set_top(f_.plane.top() - bomb_drop_above);
    f_.bomb.set_left(f_.plane.left() + bomb_drop_right);
    f_.bomb_flight.set_enabled(true);
}

}  // namespace play
