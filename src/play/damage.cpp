// The ship burns as hits mount and sinks at the eighth: the next stage comes in.
#include "play/game.h"

namespace play {

// The last step of every main tick.
void Game::damage_ladder()
{
    const int type = vars.ships_sunk % 3;
    if (vars.target_hits > 7) {
        stage_advance();
    } else if (vars.target_hits > 6) {
        f_.ship.set_picture(bank(screens::Bank::DamagedShips, 4 * type + 3));
    } else if (vars.target_hits > 4) {
        vars.flame_tick = vars.flame_tick + 1;
        f_.ship.set_picture(bank(screens::Bank::DamagedShips, 4 * type + 1 + vars.flame_tick % 2));
    } else if (vars.target_hits > 2) {
        vars.flame_tick = vars.flame_tick + 1;
        f_.ship.set_picture(bank(screens::Bank::DamagedShips, 4 * type + vars.flame_tick % 2));
    }
}

// A sinking: next ship type, next fighter picture, planes back to 5, a running crash
// called off, everything at its start position. The score, the plane's step and the
// bomb go on as they were.
void Game::stage_advance()
{
    vars.ships_sunk = vars.ships_sunk + 1;
    dress_stage(vars.ships_sunk % 3);  // the plane's own picture replaces a crash frame
    vars.crash_frame = 0;
    vars.target_hits = 0;
    f_.ship.set_top(-250);
    f_.ship.set_left(152);
    put_back_planes();
    f_.crash_sequence.set_enabled(false);
}

}  // namespace play
