// The bomb's flight up the field, its one chance to strike the ship, and the burst.
#include "play/game.h"

namespace play {

void Game::bomb_step()
{
    tk::Image& bomb = f_.bomb;
    tk::Image& plane = f_.plane;
    tk::Image& ship = f_.ship;

    // Flight: 30 pixels up a tick, gone once it is more than 200 above the plane.
    if (vars.burst_frame == 0) {
        const float distance = plane.top() - bomb.top();
        if (distance > 200) {
            f_.bomb_flight.set_enabled(false);
            bomb.set_visible(false);
        } else {
            bomb.set_top(bomb.top() - 30);
        }
    }

    // Strike: only while the bomb lies more than 150 and less than 200 above the plane.
    const float distance = plane.top() - bomb.top();
    if (vars.burst_frame != 0 || !(distance > 150 && distance < 200)) return;
    const float aim = bomb.left() + 15;
    const bool hit = aim > ship.left() && aim < ship.left() + ship.width() && ship.top() < bomb.top() &&
                     ship.top() + ship.height() > bomb.top();
    if (!hit) return;

    bomb.set_left(bomb.left() - 10);
    vars.score = add_points(vars.score, 100LL * vars.planes_left);
    show_score();
    play_sound("bomb2.mp3");
    vars.burst_frame = 1;
    vars.target_hits = vars.target_hits + 1;
    f_.bomb_burst.set_enabled(true);
}

// The burst: three frames a second apart on the bomb's spot, then the field is free.
void Game::burst_step()
{
    if (vars.burst_frame > 3) {
        f_.bomb_flight.set_enabled(false);
        f_.bomb.set_visible(false);
        f_.bomb_burst.set_enabled(false);
        vars.burst_frame = 0;
        f_.bomb.set_picture(bank(screens::Bank::Bomb));
        return;
    }
    vars.burst_frame = vars.burst_frame + 1;
    f_.bomb.set_picture(bank(screens::Bank::Burst, vars.burst_frame - 2));
}

}  // namespace play
