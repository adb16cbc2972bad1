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
    const float left = i.Left();
    const float top = i.Top();
    const float width = i.Width();
    const float height = i.Height();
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
    f_.Image2.SetTop(480);
    f_.Image2.SetLeft(472);
    f_.Image3.SetTop(168);
    f_.Image3.SetLeft(95);
    f_.Image4.SetTop(672);
    f_.Image4.SetLeft(920);
    f_.Image5.SetTop(-280);
    f_.Image5.SetLeft(552);
}

void Game::Timer2_Timer()
{
    const Box plane = box(f_.Image2);
    const Box fighters[] = {box(f_.Image3), box(f_.Image4), box(f_.Image5)};
    if (vars.CrashFrame != 0) return;  // no second hit while a crash plays

    bool hit = false;
    for (const Box& f : fighters)
        if (corner_inside(plane, f)) {
            hit = true;
            break;
        }
    if (!hit) return;

    PlaySound("bomb.wav");
    vars.CrashFrame = 1;
    f_.Image2.SetPicture(bank(screens::Bank::Form5, 0));
    vars.PlanesLeft = vars.PlanesLeft - 1;
    show_planes();
    f_.Timer3.SetEnabled(true);
}

void Game::Timer3_Timer()
{
    vars.CrashFrame = vars.CrashFrame + 1;
    if (vars.CrashFrame <= 4) {
        f_.Image2.SetPicture(bank(screens::Bank::Form5, vars.CrashFrame - 1));
        return;
    }
    // The end step.
    if (vars.PlanesLeft < 1) {
        save_hiscore();
        f_.Timer1.SetEnabled(false);
        f_.Timer4.SetEnabled(false);
        f_.form.Hide();
        s_.Form12.form.Show();
    }
    vars.CrashFrame = 0;
    f_.Timer3.SetEnabled(false);
    f_.Image2.SetPicture(bank(screens::Bank::Form2));
    put_back_planes();
}

}  // namespace play
