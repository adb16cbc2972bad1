/*
 * Builds the play field, title and game-over windows from fixed rectangles, fonts and colours, and
 * ties the windows' art to the picture banks. Each control is created by form.add (or
 * art.add_child) and kept as a reference member, which works because members are initialized in
 * declaration order and form is declared before them. Screens owns all three windows and the
 * banks, and the window art is decoded only when a form's on_load runs.
 */
#include "screens/windows.h"

namespace screens {

namespace {
// Shared by the three HUD labels; button_font is used by the Start button alone.
const tk::FontSpec hud_font{gothic, 36, true};
const tk::FontSpec button_font{gothic, 18, false};
using Sizing = tk::Image::Sizing;
}  // namespace

// The play field's title bar reads "Form1".
PlayField::PlayField(tk::Application& app)
    : form(app, {"play field", "Form1", play_field_size.width, play_field_size.height, true, sea, "tarvik-64.png"}),
      ship(form.add<tk::Image>("ship", tk::RectF{152, 40, 1000, 200}, Sizing::Stretch)),
      fighter1(form.add<tk::Image>("fighter 1", tk::RectF{96, 224, 250, 250}, Sizing::Stretch)),
      fighter2(form.add<tk::Image>("fighter 2", tk::RectF{920, 520, 250, 250}, Sizing::Stretch)),
      fighter3(form.add<tk::Image>("fighter 3", tk::RectF{552, -48, 250, 250}, Sizing::Stretch)),
      plane(form.add<tk::Image>("plane", tk::RectF{488, 480, 250, 250}, Sizing::Stretch)),
      bomb(form.add<tk::Image>("bomb", tk::RectF{552, 384, 224, 240}, Sizing::Natural, false)),
      score_label(form.add<tk::Label>("score", tk::RectF{16, 16, 15, 55}, hud_font, hud_blue)),
      planes_label(form.add<tk::Label>("planes left", tk::RectF{408, 16, 15, 55}, hud_font, hud_blue)),
      best_label(form.add<tk::Label>("best score", tk::RectF{736, 16, 15, 55}, hud_font, hud_blue)),
      main_tick(app, "main tick", 1, 80, false),
      collision_check(app, "collision check", 2, 1500, true),
      crash_sequence(app, "crash sequence", 3, 1000, false),
      engine_watchdog(app, "engine watchdog", 4, 0, true),
      bomb_flight(app, "bomb flight", 5, 200, false),
      bomb_burst(app, "bomb burst", 6, 1000, false)
{}

TitleWindow::TitleWindow(tk::Application& app)
    : form(app, {"title", "TARVIK", title_size.width, title_size.height, false, window_colour, "tarvik-32.png"}),
      art(form.add<tk::PictureBox>("art", tk::RectF{-16, 0, 1049, 809}, window_colour)),
      start_button(art.add_child<tk::CommandButton>("Start", tk::RectF{472, 640, 121, 57}, "開始", button_font))
{}

GameOverWindow::GameOverWindow(tk::Application& app)
    : form(app,
           {"game over", "TARVIK", game_over_size.width, game_over_size.height, false, window_colour, "tarvik-32.png"}),
      art(form.add<tk::PictureBox>("art", tk::RectF{0, 0, 1033, 817}, window_colour))
{}

// Both on_load lambdas capture this, so a Screens must stay at its address for as long as either
// form can still run on_load.
Screens::Screens(tk::Application& app, const std::filesystem::path& pictures_dir, tk::PictureDecoder decode)
    : play_field(app), title(app), game_over(app), banks(pictures_dir, decode)
{
    // The two visible windows load their art when they are first shown.
    title.form.on_load = [this] { title.art.set_picture(banks.window_picture(title_art)); };
    game_over.form.on_load = [this] { game_over.art.set_picture(banks.window_picture(game_over_art)); };
}

}  // namespace screens
