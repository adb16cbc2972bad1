/*
 * Wires each Game handler to its window, control or timer, and holds the shared helpers: the HUD's
 * number text, score addition clamped to the 32-bit range, and picture lookup in the screens'
 * banks. The handlers capture `this`, so the Game must outlive any event its controls can still
 * fire.
 */
#include "play/game.h"

#include <limits>

namespace play {

// A number that is not negative gets a leading space where a minus would stand: 120 gives " 120",
// -5 gives "-5".
std::string number_text(std::int64_t n) { return n < 0 ? std::to_string(n) : " " + std::to_string(n); }

std::int32_t add_points(std::int32_t score, std::int64_t points)
{
    // Adding in 64 bits cannot overflow; for example, 2147483600 plus 100 gives 2147483700, which
    // is then clamped to 2147483647.
    const std::int64_t sum = static_cast<std::int64_t>(score) + points;
    constexpr std::int64_t top = std::numeric_limits<std::int32_t>::max();
    constexpr std::int64_t bottom = std::numeric_limits<std::int32_t>::min();
    return static_cast<std::int32_t>(sum > top ? top : sum < bottom ? bottom : sum);
}

Game::Game(screens::Screens& screens, Sounds& sounds, BestScore& best)
    : s_(screens), f_(screens.play_field), sounds_(sounds), best_(best)
{
    f_.form.on_load = [this] { load(); };
    f_.form.on_unload = [this] { close_play_field(); };
    s_.title.form.on_unload = [this] { close_title(); };
    s_.game_over.form.on_unload = [this] { close_game_over(); };
    s_.title.start_button.on_click = [this] { start(); };

    // The six steering handlers share one body, as do the plane's click and double click.
    f_.form.on_mouse_down = [this](const tk::MouseArgs& a) { steer(a.button); };
    // A mouse move over any of these five sprites steers by the button the move reports.
    for (tk::Image* sprite : {&f_.ship, &f_.plane, &f_.fighter1, &f_.fighter2, &f_.fighter3})
        sprite->on_mouse_move = [this](const tk::MouseArgs& a) { steer(a.button); };
    f_.plane.on_click = [this] { release_bomb(); };
    f_.plane.on_double_click = [this] { release_bomb(); };

    f_.main_tick.on_tick = [this] { main_tick(); };
    f_.collision_check.on_tick = [this] { check_collision(); };
    f_.crash_sequence.on_tick = [this] { crash_step(); };
    f_.engine_watchdog.on_tick = [this] { watch_engine(); };
    f_.bomb_flight.on_tick = [this] { bomb_step(); };
    f_.bomb_burst.on_tick = [this] { burst_step(); };
}

// With the default element of 0, a call takes the bank's first picture.
const tk::Picture& Game::bank(screens::Bank b, int element) { return s_.banks.picture(b, element); }

void Game::show_score() { f_.score_label.set_caption("SCORE:" + number_text(vars.score)); }
void Game::show_planes() { f_.planes_label.set_caption("PLANE:" + number_text(vars.planes_left)); }
void Game::show_best_score() { f_.best_label.set_caption("Hi-SCORE:" + number_text(vars.best_score)); }

}  // namespace play
