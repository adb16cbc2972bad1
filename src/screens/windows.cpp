#include "screens/windows.h"

namespace screens {

namespace {
const tk::FontSpec hud_font{gothic, 36, true};
const tk::FontSpec button_font{gothic, 18, false};
using Sizing = tk::Image::Sizing;
}  // namespace

PlayField::PlayField(tk::Application& app)
    : form(app, {"Form1", "Form1", 1280, 768, true, sea, "tarvik-64.png"}),
      Image1(form.add<tk::Image>("Image1", tk::RectF{152, 40, 1000, 200}, Sizing::Stretch)),
      Image3(form.add<tk::Image>("Image3", tk::RectF{96, 224, 250, 250}, Sizing::Stretch)),
      Image4(form.add<tk::Image>("Image4", tk::RectF{920, 520, 250, 250}, Sizing::Stretch)),
      Image5(form.add<tk::Image>("Image5", tk::RectF{552, -48, 250, 250}, Sizing::Stretch)),
      Image2(form.add<tk::Image>("Image2", tk::RectF{488, 480, 250, 250}, Sizing::Stretch)),
      Image6(form.add<tk::Image>("Image6", tk::RectF{552, 384, 224, 240}, Sizing::Natural, false)),
      Label1(form.add<tk::Label>("Label1", tk::RectF{16, 16, 15, 55}, hud_font, hud_blue)),
      Label2(form.add<tk::Label>("Label2", tk::RectF{408, 16, 15, 55}, hud_font, hud_blue)),
      Label3(form.add<tk::Label>("Label3", tk::RectF{736, 16, 15, 55}, hud_font, hud_blue)),
      Timer1(app, "Timer1", 1, 80, false),
      Timer2(app, "Timer2", 2, 1500, true),
      Timer3(app, "Timer3", 3, 1000, false),
      Timer4(app, "Timer4", 4, 0, true),
      Timer5(app, "Timer5", 5, 200, false),
      Timer6(app, "Timer6", 6, 1000, false)
{}

tk::Image& PlayField::sprite(int n)
{
    switch (n) {
    case 1: return Image1;
    case 2: return Image2;
    case 3: return Image3;
    case 4: return Image4;
    case 5: return Image5;
    default: return Image6;
    }
}

TitleWindow::TitleWindow(tk::Application& app)
    : form(app, {"Form11", "TARVIK", 1009, 727, false, window_colour, "tarvik-32.png"}),
      Picture1(form.add<tk::PictureBox>("Picture1", tk::RectF{-16, 0, 1049, 809}, window_colour)),
      Command1(Picture1.add_child<tk::CommandButton>("Command1", tk::RectF{472, 640, 121, 57}, "開始", button_font))
{}

GameOverWindow::GameOverWindow(tk::Application& app)
    : form(app, {"Form12", "TARVIK", 1031, 726, false, window_colour, "tarvik-32.png"}),
      Picture1(form.add<tk::PictureBox>("Picture1", tk::RectF{0, 0, 1033, 817}, window_colour))
{}

Screens::Screens(tk::Application& app, const std::filesystem::path& pictures_dir, tk::PictureDecoder decode)
    : Form1(app), Form11(app), Form12(app), banks(pictures_dir, decode)
{
    // The two visible windows load their art when they are first shown.
    Form11.form.LoadEvent = [this] { Form11.Picture1.SetPicture(banks.window_picture(title_art)); };
    Form12.form.LoadEvent = [this] { Form12.Picture1.SetPicture(banks.window_picture(game_over_art)); };
}

}  // namespace screens
