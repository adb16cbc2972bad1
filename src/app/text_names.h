// The names by which the headless driver's script and dump know the game's variables, its
// windows, the play field's sprites, labels and timers, and the picture banks: "PlaneDx",
// "Form1", "Image2", "Label3", "Timer4", "Form3/1". They are texts of a fixed format that
// other tools read field by field. This table is the one place that says which thing each
// of them names; the code everywhere else calls things by what they are.
#pragma once

#include "app/script.h"
#include "play/game.h"
#include "screens/windows.h"

#include <cstdint>
#include <string>
#include <string_view>

namespace app {

// The game variables, as the dump lists them.
struct VariableName {
    std::string_view name;
    std::int64_t (*value)(const play::GameState&);
};
inline constexpr VariableName variable_names[] = {
    {"PlaneDx", [](const play::GameState& v) -> std::int64_t { return v.plane_dx; }},
    {"CrashFrame", [](const play::GameState& v) -> std::int64_t { return v.crash_frame; }},
    {"BurstFrame", [](const play::GameState& v) -> std::int64_t { return v.burst_frame; }},
    {"TargetHits", [](const play::GameState& v) -> std::int64_t { return v.target_hits; }},
    {"FlameTick", [](const play::GameState& v) -> std::int64_t { return v.flame_tick; }},
    {"Score", [](const play::GameState& v) -> std::int64_t { return v.score; }},
    {"PlanesLeft", [](const play::GameState& v) -> std::int64_t { return v.planes_left; }},
    {"HiScore", [](const play::GameState& v) -> std::int64_t { return v.best_score; }},
    {"ShipsSunk", [](const play::GameState& v) -> std::int64_t { return v.ships_sunk; }},
};

// The windows: named by script lines and listed by the dump, in this order. A script's
// points must lie inside the window's client area.
struct WindowName {
    std::string_view name;
    Window window;
    int width, height;
    tk::Form& (*form)(screens::Screens&);
};
inline constexpr WindowName window_names[] = {
    {"Form1", Window::PlayField, screens::play_field_size.width, screens::play_field_size.height,
     [](screens::Screens& s) -> tk::Form& { return s.play_field.form; }},
    {"Form11", Window::Title, screens::title_size.width, screens::title_size.height,
     [](screens::Screens& s) -> tk::Form& { return s.title.form; }},
    {"Form12", Window::GameOver, screens::game_over_size.width, screens::game_over_size.height,
     [](screens::Screens& s) -> tk::Form& { return s.game_over.form; }},
};
tk::Form& window_form(screens::Screens& s, Window w);

// The play field's controls the dump lists, each kind in the dump's order.
template <class Control>
struct ControlName {
    std::string_view name;
    Control& (*control)(screens::PlayField&);
};
inline constexpr ControlName<tk::Image> sprite_names[] = {
    {"Image1", [](screens::PlayField& f) -> tk::Image& { return f.ship; }},
    {"Image2", [](screens::PlayField& f) -> tk::Image& { return f.plane; }},
    {"Image3", [](screens::PlayField& f) -> tk::Image& { return f.fighter1; }},
    {"Image4", [](screens::PlayField& f) -> tk::Image& { return f.fighter2; }},
    {"Image5", [](screens::PlayField& f) -> tk::Image& { return f.fighter3; }},
    {"Image6", [](screens::PlayField& f) -> tk::Image& { return f.bomb; }},
};
inline constexpr ControlName<tk::Label> label_names[] = {
    {"Label1", [](screens::PlayField& f) -> tk::Label& { return f.score_label; }},
    {"Label2", [](screens::PlayField& f) -> tk::Label& { return f.planes_label; }},
    {"Label3", [](screens::PlayField& f) -> tk::Label& { return f.best_label; }},
};
inline constexpr ControlName<tk::Timer> timer_names[] = {
    {"Timer1", [](screens::PlayField& f) -> tk::Timer& { return f.main_tick; }},
    {"Timer2", [](screens::PlayField& f) -> tk::Timer& { return f.collision_check; }},
    {"Timer3", [](screens::PlayField& f) -> tk::Timer& { return f.crash_sequence; }},
    {"Timer4", [](screens::PlayField& f) -> tk::Timer& { return f.engine_watchdog; }},
    {"Timer5", [](screens::PlayField& f) -> tk::Timer& { return f.bomb_flight; }},
    {"Timer6", [](screens::PlayField& f) -> tk::Timer& { return f.bomb_burst; }},
};

// The picture banks. The dump names a picture by its bank, and in a bank of several
// pictures by its element too: "Form2", "Form3/1".
struct BankName {
    std::string_view name;
    screens::Bank bank;
};
inline constexpr BankName bank_names[] = {
    {"Form2", screens::Bank::Plane},         {"Form3", screens::Bank::Fighters}, {"Form4", screens::Bank::Ships},
    {"Form5", screens::Bank::BurningPlane},  {"Form8", screens::Bank::Bomb},     {"Form9", screens::Bank::Burst},
    {"Form10", screens::Bank::DamagedShips},
};

// The dump's name of a picture: "Form3/1" for one of the banks', its own name for any
// other, "" for none.
std::string picture_name(const tk::Picture& p);

}  // namespace app
