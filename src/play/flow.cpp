// Game flow: which window is up when, how a game is set up, how the program ends.
#include "play/game.h"

namespace play {

namespace {
constexpr int planes_a_stage = 5;     // a game starts with these, and every sinking gives them back
constexpr int engine_watch_ms = 100;  // how often, from Start, the engine drone is looked at
}  // namespace

void Game::save_best_score() { best_.save(vars.best_score); }

// The program starts: read the best score, keep the play field hidden, show the title.
void Game::load()
{
    vars.best_score = best_.load();
    f_.form.hide();
    s_.title.form.show();
}

// The pictures and the HUD of a stage: the ship of the given type undamaged, the plane, the
// fighters of this stage, the plain bomb; the planes of a stage.
void Game::dress_stage(int ship_type)
{
    f_.ship.set_picture(bank(screens::Bank::Ships, ship_type));
    f_.plane.set_picture(bank(screens::Bank::Plane));
    f_.fighter1.set_picture(bank(screens::Bank::Fighters, vars.ships_sunk % fighter_looks));
    f_.fighter2.set_picture(bank(screens::Bank::Fighters, vars.ships_sunk % fighter_looks));
    f_.fighter3.set_picture(bank(screens::Bank::Fighters, vars.ships_sunk % fighter_looks));
    f_.bomb.set_picture(bank(screens::Bank::Bomb));
    vars.planes_left = planes_a_stage;
    show_best_score();
    show_planes();
    show_score();
}

// Start: set up and start the one game of this run.
void Game::start()
{
    s_.title.form.hide();
    f_.form.show();
    dress_stage(0);  // the first ship type
    f_.main_tick.set_enabled(true);
    vars.plane_dx = 0;
    vars.crash_frame = 0;
    vars.ships_sunk = 0;
    f_.crash_sequence.set_enabled(false);
    vars.target_hits = 0;
    play_sound(engine_sound);  // the title window's own copy; it sends the same command
    f_.engine_watchdog.set_interval(engine_watch_ms);
    f_.engine_watchdog.set_enabled(true);
}

// The player closes the play field: keep the best score, end at once.
void Game::close_play_field()
{
    save_best_score();
    f_.form.app().end();
}

// Closing the title window without starting leaves no window up: end the program.
void Game::close_title() { f_.form.app().end(); }

// Closing the game-over window ends the program; the score was kept at game over.
void Game::close_game_over() { f_.form.app().end(); }

}  // namespace play
