// The player's controls: the mouse buttons steer, a click on the plane drops a bomb.
#include "play/game.h"

namespace play {

// A three-position switch: one event moves the step by at most one notch.
void Game::steer(int button)
{
    if (button == tk::LeftButton) {
        if (vars.PlaneDx == 0) vars.PlaneDx = -30;
        if (vars.PlaneDx == 30) vars.PlaneDx = 0;
    }
    if (button == tk::RightButton) {
        if (vars.PlaneDx == 0) vars.PlaneDx = 30;
        if (vars.PlaneDx == -30) vars.PlaneDx = 0;
    }
}

// One bomb at a time: the bomb sprite's visibility says whether it is in use.
void Game::release_bomb()
{
    if (f_.Image6.Visible()) return;
    PlaySound("fall.mp3");
    f_.Image6.SetVisible(true);
    f_.Image6.SetTop(f_.Image2.Top() - 30);
    f_.Image6.SetLeft(f_.Image2.Left() + 100);
    f_.Timer5.SetEnabled(true);
}

}  // namespace play
