// The three windows the player sees, built from their design values.
#pragma once

#include "screens/picture_banks.h"
#include "toolkit/model.h"

namespace screens {

inline constexpr tk::Rgb sea{0, 192, 192};
inline constexpr tk::Rgb hud_blue{0, 0, 255};
inline constexpr tk::Rgb window_colour{255, 255, 255};
inline constexpr const char* gothic = "ＭＳ Ｐゴシック";

// The windows' client areas, in pixels.
struct WindowSize {
    int width;
    int height;
};
inline constexpr WindowSize play_field_size{1280, 768};
inline constexpr WindowSize title_size{1009, 727};
inline constexpr WindowSize game_over_size{1031, 726};

// The play field: the program's start-up window, where the game is played.
struct PlayField {
    explicit PlayField(tk::Application& app);

    tk::Form form;
    // Sprites and labels, bottom of the painting order first: ship, fighters, plane, bomb, HUD.
    tk::Image& ship;  // the target ship
    tk::Image& fighter1;
    tk::Image& fighter2;
    tk::Image& fighter3;
    tk::Image& plane;         // the player's plane
    tk::Image& bomb;          // the bomb and its burst, at the picture's own size
    tk::Label& score_label;   // "SCORE:" and the score
    tk::Label& planes_label;  // "PLANE:" and the planes left
    tk::Label& best_label;    // "Hi-SCORE:" and the best score
    // Timers; ticks due at the same moment run in this order.
    tk::Timer main_tick;
    tk::Timer collision_check;
    tk::Timer crash_sequence;
    tk::Timer engine_watchdog;  // restarts the engine sound when a pass ends
    tk::Timer bomb_flight;
    tk::Timer bomb_burst;
};

// The title window, with its art and the Start button.
struct TitleWindow {
    explicit TitleWindow(tk::Application& app);
    tk::Form form;
    tk::PictureBox& art;
    tk::CommandButton& start_button;
};

// The game-over window.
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
