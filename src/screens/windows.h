// The three windows the player sees, built from their design values.
#pragma once

#include "screens/picture_banks.h"
#include "toolkit/model.h"

namespace screens {

inline constexpr tk::Rgb sea{0, 192, 192};
inline constexpr tk::Rgb hud_blue{0, 0, 255};
inline constexpr tk::Rgb window_colour{255, 255, 255};
inline constexpr const char* gothic = "ＭＳ Ｐゴシック";

// The play field, "Form1": the program's start-up window.
struct PlayField {
    explicit PlayField(tk::Application& app);

    tk::Form form;
    // Sprites and labels, bottom of the painting order first: ship, fighters, plane, bomb, HUD.
    tk::Image& Image1;  // target ship
    tk::Image& Image3;  // fighters
    tk::Image& Image4;
    tk::Image& Image5;
    tk::Image& Image2;  // player's plane
    tk::Image& Image6;  // bomb and its burst, at the picture's own size
    tk::Label& Label1;  // SCORE:
    tk::Label& Label2;  // PLANE:
    tk::Label& Label3;  // Hi-SCORE:
    tk::Timer Timer1;   // main tick
    tk::Timer Timer2;   // collision check
    tk::Timer Timer3;   // crash sequence
    tk::Timer Timer4;   // engine-sound watchdog
    tk::Timer Timer5;   // bomb flight
    tk::Timer Timer6;   // bomb burst

    tk::Image& sprite(int n);  // Image1 .. Image6 by number
};

// The title window, "Form11", with its art and the Start button.
struct TitleWindow {
    explicit TitleWindow(tk::Application& app);
    tk::Form form;
    tk::PictureBox& Picture1;
    tk::CommandButton& Command1;
};

// The game-over window, "Form12".
struct GameOverWindow {
    explicit GameOverWindow(tk::Application& app);
    tk::Form form;
    tk::PictureBox& Picture1;
};

// Everything on screen, and the picture banks behind it.
struct Screens {
    Screens(tk::Application& app, const std::filesystem::path& pictures_dir,
            tk::PictureDecoder decode = tk::decode_picture_file);
    PlayField Form1;
    TitleWindow Form11;
    GameOverWindow Form12;
    PictureBanks banks;
};

}  // namespace screens
