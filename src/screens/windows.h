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
    tk::Image& ship;      // target ship
    tk::Image& fighter1;  // fighters
    tk::Image& fighter2;
    tk::Image& fighter3;
    tk::Image& plane;           // player's plane
    tk::Image& bomb;            // bomb and its burst, at the picture's own size
    tk::Label& score_label;     // SCORE:
    tk::Label& planes_label;    // PLANE:
    tk::Label& best_label;      // Hi-SCORE:
    tk::Timer main_tick;        // main tick
    tk::Timer collision_check;  // collision check
    tk::Timer crash_sequence;   // crash sequence
    tk::Timer engine_watchdog;  // engine-sound watchdog
    tk::Timer bomb_flight;      // bomb flight
    tk::Timer bomb_burst;       // bomb burst

    tk::Image& sprite(int n);  // Image1 .. Image6 by number
};

// The title window, "Form11", with its art and the Start button.
struct TitleWindow {
    explicit TitleWindow(tk::Application& app);
    tk::Form form;
    tk::PictureBox& art;
    tk::CommandButton& start_button;
};

// The game-over window, "Form12".
struct GameOverWindow {
    explicit GameOverWindow(tk::Application& app);
    tk::Form form;
    tk::PictureBox& art;
};

// Everything on screen, and the picture banks behind it.
struct Screens {
    Screens(tk::Application& app, const std::filesystem::path& pictures_dir,
            tk::PictureDecoder decode = tk::decode_picture_file);
    PlayField play_field;
    TitleWindow title;
    GameOverWindow game_over;
    PictureBanks banks;
};

}  // namespace screens
