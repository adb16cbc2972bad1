// The ship burns as hits mount and sinks at the eighth: the next stage comes in.
#include "play/game.h"

namespace play {

// The last step of every main tick.
void Game::damage_ladder()
{
    const int type = vars.ShipsSunk % 3;
    if (vars.TargetHits > 7) {
        stage_advance();
    } else if (vars.TargetHits > 6) {
        f_.Image1.SetPicture(bank(screens::Bank::Form10, 4 * type + 3));
    } else if (vars.TargetHits > 4) {
        vars.FlameTick = vars.FlameTick + 1;
        f_.Image1.SetPicture(bank(screens::Bank::Form10, 4 * type + 1 + vars.FlameTick % 2));
    } else if (vars.TargetHits > 2) {
        vars.FlameTick = vars.FlameTick + 1;
        f_.Image1.SetPicture(bank(screens::Bank::Form10, 4 * type + vars.FlameTick % 2));
    }
}

// A sinking: next ship type, next fighter picture, planes back to 5, a running crash
// called off, everything at its start position. The score, the plane's step and the
// bomb go on as they were.
void Game::stage_advance()
{
    vars.ShipsSunk = vars.ShipsSunk + 1;
    dress_stage(vars.ShipsSunk % 3);  // the plane's own picture replaces a crash frame
    vars.CrashFrame = 0;
    vars.TargetHits = 0;
    f_.Image1.SetTop(-250);
    f_.Image1.SetLeft(152);
    put_back_planes();
    f_.Timer3.SetEnabled(false);
}

}  // namespace play
