#include "screens/windows.h"

namespace screens {

namespace {
const tk::FontSpec hud_font{gothic, 36, true};
const tk::FontSpec button_font{gothic, 18, false};
using Sizing = tk::Image::Sizing;
}  // namespace

PlayField::PlayField(tk::Application& app)
    : form(app, {"Form1", "Form1", 1280, 768, true, sea, "tarvik-64.png"}),
      ship(form.add<tk::Image>("Image1", tk::RectF{152, 40, 1000, 200}, Sizing::Stretch)),
      fighter1(form.add<tk::Image>("Image3", tk::RectF{96, 224, 250, 250}, Sizing::Stretch)),
      fighter2(form.add<tk::Image>("Image4", tk::RectF{920, 520, 250, 250}, Sizing::Stretch)),
      fighter3(form.add<tk::Image>("Image5", tk::RectF{552, -48, 250, 250}, Sizing::Stretch)),
      plane(form.add<tk::Image>("Image2", tk::RectF{488, 480, 250, 250}, Sizing::Stretch)),
      bomb(form.add<tk::Image>("Image6", tk::RectF{552, 384, 224, 240}, Sizing::Natural, false)),
      score_label(form.add<tk::Label>("Label1", tk::RectF{16, 16, 15, 55}, hud_font, hud_blue)),
      planes_label(form.add<tk::Label>("Label2", tk::RectF{408, 16, 15, 55}, hud_font, hud_blue)),
      best_label(form.add<tk::Label>("Label3", tk::RectF{736, 16, 15, 55}, hud_font, hud_blue)),
      main_tick(app, "Timer1", 1, 80, false),
      collision_check(app, "Timer2", 2, 1500, true),
      crash_sequence(app, "Timer3", 3, 1000, false),
      engine_watchdog(app, "Timer4", 4, 0, true),
      bomb_flight(app, "Timer5", 5, 200, false),
      bomb_burst(app, "Timer6", 6, 1000, false)
{}

tk::Image& PlayField::sprite(int n)
{
    switch (n) {
    case 1: return ship;
    case 2: return plane;
    case 3: return fighter1;
    case 4: return fighter2;
    case 5: return fighter3;
    default: return bomb;
    }
}

TitleWindow::TitleWindow(tk::Application& app)
    : form(app, {"Form11", "TARVIK", 1009, 727, false, window_colour, "tarvik-32.png"}),
      art(form.add<tk::PictureBox>("Picture1", tk::RectF{-16, 0, 1049, 809}, window_colour)),
      start_button(art.add_child<tk::CommandButton>("Command1", tk::RectF{472, 640, 121, 57}, "開始", button_font))
{}

GameOverWindow::GameOverWindow(tk::Application& app)
    : form(app, {"Form12", "TARVIK", 1031, 726, false, window_colour, "tarvik-32.png"}),
      art(form.add<tk::PictureBox>("Picture1", tk::RectF{0, 0, 1033, 817}, window_colour))
{}

Screens::Screens(tk::Application& app, const std::filesystem::path& pictures_dir, tk::PictureDecoder decode)
    : play_field(app), title(app), game_over(app), banks(pictures_dir, decode)
{
    // The two visible windows load their art when they are first shown.
    title.form.on_load = [this] { title.art.set_picture(banks.window_picture(title_art)); };
    game_over.form.on_load = [this] { game_over.art.set_picture(banks.window_picture(game_over_art)); };
}

}  // namespace screens
