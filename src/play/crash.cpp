// Fighters against the plane: a sample every 1.5 s; a hit crashes the plane in four
// frames over four seconds and costs a plane; the last plane lost ends the game.
#include "play/game.h"

namespace play {

namespace {
// Where the plane and the fighters are put back after a crash, and after a sinking.
struct Place {
    float top, left;
};
constexpr Place plane_home{480, 472};
constexpr Place fighter1_home{168, 95};
constexpr Place fighter2_home{672, 920};
constexpr Place fighter3_home{-280, 552};  // above the field, coming in later
// A crash shows this many pictures, a second apart, before its end step.
constexpr int crash_pictures = 4;

void put(tk::Image& sprite, Place at)
{
    sprite.set_top(at.top);
    sprite.set_left(at.left);
}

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
    put(f_.plane, plane_home);
    put(f_.fighter1, fighter1_home);
    put(f_.fighter2, fighter2_home);
    put(f_.fighter3, fighter3_home);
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

    play_sound(plane_hit_sound);
    vars.crash_frame = 1;  // the crash's first picture
    f_.plane.set_picture(bank(screens::Bank::BurningPlane, vars.crash_frame - 1));
    vars.planes_left = vars.planes_left - 1;
    show_planes();
    f_.crash_sequence.set_enabled(true);
}

void Game::crash_step()
{
    vars.crash_frame = vars.crash_frame + 1;
    if (vars.crash_frame <= crash_pictures) {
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
