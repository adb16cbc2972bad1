// Fighters against the plane: a sample every 1.5 s; a hit crashes the plane in four
// frames over four seconds and costs a plane; the last plane lost ends the game.
#include "play/game.h"

namespace play {

namespace {
struct Box {
    float left, top, right, bottom;
};
Box box(const tk::Image& i)
{
    const float left = i.left();
    const float top = i.top();
    const float width = i.width();
    const float height = i.height();
    return {left, top, left + width, top + height};
}
bool inside(const Box& plane, float x, float y)
{
    return plane.left < x && x < plane.right && plane.top < y && y < plane.bottom;
}
// Only the fighter's corners are tested against the plane's rectangle.
bool corner_inside(const Box& plane, const Box& f)
{
    return inside(plane, f.right, f.bottom) || inside(plane, f.left, f.bottom) || inside(plane, f.right, f.top) ||
           inside(plane, f.left, f.top);
}
}  // namespace

void Game::put_back_planes()
{
    f_.plane.set_top(480);
    f_.plane.set_left(472);
    f_.fighter1.set_top(168);
    f_.fighter1.set_left(95);
    f_.fighter2.set_top(672);
    f_.fighter2.set_left(920);
    f_.fighter3.set_top(-280);
    f_.fighter3.set_left(552);
}

void Game::check_collision()
{
    const Box plane = box(f_.plane);
    const Box fighters[] = {box(f_.fighter1), box(f_.fighter2), box(f_.fighter3)};
    if (vars.crash_frame != 0) return;  // no second hit while a crash plays

    bool hit = false;
    for (const Box& f : fighters)
        if (corner_inside(plane, f)) {
            hit = true;
            break;
        }
    if (!hit) return;

    play_sound("bomb.wav");
    vars.crash_frame = 1;
    f_.plane.set_picture(bank(screens::Bank::BurningPlane, 0));
    vars.planes_left = vars.planes_left - 1;
    show_planes();
    f_.crash_sequence.set_enabled(true);
}

void Game::crash_step()
{
    vars.crash_frame = vars.crash_frame + 1;
    if (vars.crash_frame <= 4) {
        f_.plane.set_picture(bank(screens::Bank::BurningPlane, vars.crash_frame - 1));
        return;
    }
    // The end step.
    if (vars.planes_left < 1) {
        save_best_score();
        f_.main_tick.set_enabled(false);
        f_.engine_watchdog.set_enabled(false);
        f_.form.hide();
        s_.game_over.form.show();
    }
    vars.crash_frame = 0;
    f_.crash_sequence.set_enabled(false);
    f_.plane.set_picture(bank(screens::Bank::Plane));
    put_back_planes();
}

}  // namespace play
