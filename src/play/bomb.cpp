// The bomb's flight up the field, its one chance to strike the ship, and the burst.
#include "play/game.h"

namespace play {

namespace {
// How far the bomb's top edge lies above the plane's top edge decides its fate.
constexpr int bomb_climb = 30;                // pixels up a flight tick
constexpr int bomb_range = 200;               // more than this above the plane, the bomb is gone: a miss
constexpr int strike_from = 150;              // it can strike only while more than this above the plane
constexpr int strike_to = 200;                // and less than this: from a drop at 30, only at 180
constexpr int aim_offset = 15;                // the point tested against the ship, right of the bomb's left edge
constexpr int burst_shift = 10;               // a hit moves the bomb this far left, where the burst shows
constexpr std::int64_t points_a_plane = 100;  // a hit scores this for every plane left

// The burst's counter: 1 from the hit to the first picture, then one more with each picture.
constexpr int burst_struck = 1;         // from the hit until the first picture shows
constexpr int burst_first_picture = 2;  // while the burst's first picture shows
constexpr int burst_pictures = 3;       // one a second; a second after the last, it is over
constexpr int burst_last_picture = burst_first_picture + burst_pictures - 1;  // the next tick ends it
}  // namespace

void Game::bomb_step()
{
    tk::Image& bomb = f_.bomb;
    tk::Image& plane = f_.plane;
    tk::Image& ship = f_.ship;

    // Flight: up a step a tick, gone once it is out of range above the plane.
    if (vars.burst_frame == 0) {
        const float distance = plane.top() - bomb.top();
        if (distance > bomb_range) {
            f_.bomb_flight.set_enabled(false);
            bomb.set_visible(false);
        } else {
            bomb.set_top(bomb.top() - bomb_climb);
        }
    }

    // Strike: only while the bomb lies within the strike window above the plane.
    const float distance = plane.top() - bomb.top();
    if (vars.burst_frame != 0 || !(distance > strike_from && distance < strike_to)) return;
    const float aim = bomb.left() + aim_offset;
    const bool hit = aim > ship.left() && aim < ship.left() + ship.width() && ship.top() < bomb.top() &&
                     ship.top() + ship.height() > bomb.top();
    if (!hit) return;

    bomb.set_left(bomb.left() - burst_shift);
    vars.score = add_points(vars.score, points_a_plane * vars.planes_left);
    show_score();
    play_sound(ship_hit_sound);
    vars.burst_frame = burst_struck;
    vars.target_hits = vars.target_hits + 1;
    f_.bomb_burst.set_enabled(true);
}

// The burst: its pictures a second apart on the bomb's spot, then the field is free.
void Game::burst_step()
{
    if (vars.burst_frame >= burst_last_picture) {
        f_.bomb_flight.set_enabled(false);
        f_.bomb.set_visible(false);
        f_.bomb_burst.set_enabled(false);
        vars.burst_frame = 0;
        f_.bomb.set_picture(bank(screens::Bank::Bomb));
        return;
    }
    vars.burst_frame = vars.burst_frame + 1;
    f_.bomb.set_picture(bank(screens::Bank::Burst, vars.burst_frame - burst_first_picture));
}

}  // namespace play
