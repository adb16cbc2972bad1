// Steering: the mouse buttons steer the plane; a click on the plane drops a bomb.
#include "play/game.h"

namespace play {

// A three-position switch: one event moves the step by at most one notch.
void Game::steer(int button)
{
    if (button == tk::LeftButton) {
        if (vars.plane_dx == 0) vars.plane_dx = -30;
        if (vars.plane_dx == 30) vars.plane_dx = 0;
    }
    if (button == tk::RightButton) {
        if (vars.plane_dx == 0) vars.plane_dx = 30;
        if (vars.plane_dx == -30) vars.plane_dx = 0;
    }
}

// One bomb at a time: the bomb sprite's visibility says whether it is in use.
void Game::release_bomb()
{
    if (f_.bomb.visible()) return;
    play_sound("fall.mp3");
    f_.bomb.set_visible(true);
    f_.bomb.set_top(f_.plane.top() - 30);
    f_.bomb.set_left(f_.plane.left() + 100);
    f_.bomb_flight.set_enabled(true);
}

}  // namespace play
