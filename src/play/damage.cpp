// The ship burns as hits mount and sinks at the eighth: the next stage comes in.
#include "play/game.h"

namespace play {

namespace {
// The damage ladder, by hits on the current ship.
constexpr int burning_hits = 3;  // from here the ship burns, flickering between two pictures
constexpr int blazing_hits = 5;  // from here it flickers between the next two
constexpr int gutted_hits = 7;   // from here it holds its last picture, and the flames stop counting
constexpr int sinking_hits = 8;  // the hit that sinks it, seen on the next main tick
// Each ship type has four damage pictures, one after another in the damaged ships' bank.
constexpr int damage_pictures = 4;
constexpr int burning_picture = 0;  // the first of the two a burning ship flickers between
constexpr int blazing_picture = 1;  // the first of the two a blazing ship flickers between
constexpr int gutted_picture = 3;   // the one a gutted ship holds

// Where the next ship comes in after a sinking.
constexpr int next_ship_top = -250;  // well above the field, out of sight for a while
constexpr int next_ship_left = 152;  // where the first ship stood
}  // namespace

// The last step of every main tick.
void Game::damage_ladder()
{
    const int first = damage_pictures * (vars.ships_sunk % ship_types);  // this ship type's first picture
    if (vars.target_hits >= sinking_hits) {
        stage_advance();
    } else if (vars.target_hits >= gutted_hits) {
        f_.ship.set_picture(bank(screens::Bank::DamagedShips, first + gutted_picture));
    } else if (vars.target_hits >= blazing_hits) {
        vars.flame_tick = vars.flame_tick + 1;
        f_.ship.set_picture(bank(screens::Bank::DamagedShips, first + blazing_picture + vars.flame_tick % 2));
    } else if (vars.target_hits >= burning_hits) {
        vars.flame_tick = vars.flame_tick + 1;
        f_.ship.set_picture(bank(screens::Bank::DamagedShips, first + burning_picture + vars.flame_tick % 2));
    }
}

// A sinking: next ship type, next fighter picture, planes back to five, a running crash
// called off, everything at its start position. The score, the plane's step and the
// bomb go on as they were.
void Game::stage_advance()
{
    vars.ships_sunk = vars.ships_sunk + 1;
    dress_stage(vars.ships_sunk % ship_types);  // the plane's own picture replaces a crash frame
    vars.crash_frame = 0;
    vars.target_hits = 0;
    f_.ship.set_top(next_ship_top);
    f_.ship.set_left(next_ship_left);
    put_back_planes();
    f_.crash_sequence.set_enabled(false);
}

}  // namespace play
