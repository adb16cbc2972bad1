// The bomb's flight up the field, its one chance to strike the ship, and the burst.
#include "play/game.h"

namespace play {

void Game::Timer5_Timer()
{
    tk::Image& bomb = f_.Image6;
    tk::Image& plane = f_.Image2;
    tk::Image& ship = f_.Image1;

    // Flight: 30 pixels up a tick, gone once it is more than 200 above the plane.
    if (vars.BurstFrame == 0) {
        const float distance = plane.Top() - bomb.Top();
        if (distance > 200) {
            f_.Timer5.SetEnabled(false);
            bomb.SetVisible(false);
        } else {
            bomb.SetTop(bomb.Top() - 30);
        }
    }

    // Strike: only while the bomb lies more than 150 and less than 200 above the plane.
    const float distance = plane.Top() - bomb.Top();
    if (vars.BurstFrame != 0 || !(distance > 150 && distance < 200)) return;
    const float aim = bomb.Left() + 15;
    const bool hit = aim > ship.Left() && aim < ship.Left() + ship.Width() && ship.Top() < bomb.Top() &&
                     ship.Top() + ship.Height() > bomb.Top();
    if (!hit) return;

    bomb.SetLeft(bomb.Left() - 10);
    vars.Score = add_points(vars.Score, 100LL * vars.PlanesLeft);
    show_score();
    PlaySound("bomb2.mp3");
    vars.BurstFrame = 1;
    vars.TargetHits = vars.TargetHits + 1;
    f_.Timer6.SetEnabled(true);
}

// The burst: three frames a second apart on the bomb's spot, then the field is free.
void Game::Timer6_Timer()
{
    if (vars.BurstFrame > 3) {
        f_.Timer5.SetEnabled(false);
        f_.Image6.SetVisible(false);
        f_.Timer6.SetEnabled(false);
        vars.BurstFrame = 0;
        f_.Image6.SetPicture(bank(screens::Bank::Form8));
        return;
    }
    vars.BurstFrame = vars.BurstFrame + 1;
    f_.Image6.SetPicture(bank(screens::Bank::Form9, vars.BurstFrame - 2));
}

}  // namespace play
