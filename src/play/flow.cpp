// Game flow: which window is up when, how a game is set up, how the program ends.
#include "play/game.h"

namespace play {

void Game::save_hiscore() { best_.save(vars.HiScore); }

// The program starts: read the best score, keep the play field hidden, show the title.
void Game::Form1_Load()
{
    vars.HiScore = best_.load();
    f_.form.Hide();
    s_.Form11.form.Show();
}

// The pictures and the HUD of a stage: the ship of the given type undamaged, the plane, the
// fighters of this stage, the plain bomb; five planes.
void Game::dress_stage(int ship_type)
{
    f_.Image1.SetPicture(bank(screens::Bank::Form4, ship_type));
    f_.Image2.SetPicture(bank(screens::Bank::Form2));
    f_.Image3.SetPicture(bank(screens::Bank::Form3, vars.ShipsSunk % 4));
    f_.Image4.SetPicture(bank(screens::Bank::Form3, vars.ShipsSunk % 4));
    f_.Image5.SetPicture(bank(screens::Bank::Form3, vars.ShipsSunk % 4));
    f_.Image6.SetPicture(bank(screens::Bank::Form8));
    vars.PlanesLeft = 5;
    show_hiscore();
    show_planes();
    show_score();
}

// Start: set up and start the one game of this run.
void Game::Command1_Click()
{
    s_.Form11.form.Hide();
    f_.form.Show();
    dress_stage(0);  // the first ship type
    f_.Timer1.SetEnabled(true);
    vars.PlaneDx = 0;
    vars.CrashFrame = 0;
    vars.ShipsSunk = 0;
    f_.Timer3.SetEnabled(false);
    vars.TargetHits = 0;
    PlaySound("prop-plane.wav");  // the title window's own copy; it sends the same command
    f_.Timer4.SetInterval(100);
    f_.Timer4.SetEnabled(true);
}

// The player closes the play field: keep the best score, end at once.
void Game::Form1_Unload()
{
    save_hiscore();
    f_.form.app().End();
}

// Closing the title window without starting leaves no window up: end the program.
void Game::Form11_Unload() { f_.form.app().End(); }

// Closing the game-over window ends the program; the score was kept at game over.
void Game::Form12_Unload() { f_.form.app().End(); }

}  // namespace play
