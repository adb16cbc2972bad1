// The rules of the game: one handler per control event, each doing its steps in the
// game's own order. The rules reach the screen only through the forms layer's controls,
// sounds only through media command texts, and the best score only through the
// profile-file calls below, so the same code runs in the game and in the driver.
#pragma once

#include "screens/windows.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace play {

// The nine shared game-state variables. Each starts empty, which counts as 0.
struct GameState {
    int plane_dx = 0;     // the plane's step per main tick: -30, 0 or +30
    int crash_frame = 0;  // 0 while the plane flies, 1..4 while the crash plays
    int burst_frame = 0;  // 0 while no burst plays, 1..4 during one
    int target_hits = 0;  // bomb hits on the current ship
    int flame_tick = 0;   // only its parity is used, to alternate burning frames
    std::int32_t score = 0;
    int planes_left = 0;
    std::int32_t best_score = 0;
    int ships_sunk = 0;
};

// The media command interface: a command text, a reply buffer and its length; returns
// a result code that the game never looks at.
class MediaCommands {
public:
    virtual ~MediaCommands() = default;
    virtual int send(std::string_view command, char* reply, std::size_t reply_length) = 0;
};

// The section-and-key settings file by file name.
class ProfileFile {
public:
    virtual ~ProfileFile() = default;
    virtual std::int32_t get_int(std::string_view section, std::string_view key, std::int32_t def,
                                 std::string_view file) = 0;
    virtual bool write_string(std::string_view section, std::string_view key, std::string_view value,
                              std::string_view file) = 0;
};

// The number text of the HUD and the hi-score file: " 120", " 0", "-5".
std::string number_text(std::int64_t n);
// Adds without passing the largest 32-bit value: the score stops there.
std::int32_t add_points(std::int32_t score, std::int64_t points);

class Game {
public:
    Game(screens::Screens& screens, MediaCommands& media, ProfileFile& profile);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    GameState vars;
    screens::Screens& screens() { return s_; }

    // Writes best_score to the hi-score file (game over, closing the play field).
    void save_best_score();

    // --- handlers, wired to the controls by the constructor ---
    // Game flow
    void load();
    void start();
    void close_play_field();
    void close_title();
    void close_game_over();
    // Main tick, ending with the target-damage ladder
    void main_tick();
    // Steering (a press on the bare field, a move over the ship, the plane or a fighter) and
    // bomb release (a click or a double click on the plane)
    void steer(int button);
    void release_bomb();
    // Bomb flight and burst
    void bomb_step();
    void burst_step();
    // Collision check and crash sequence
    void check_collision();
    void crash_step();
    // Engine-sound watchdog
    void watch_engine();

    // Sounds by file name; Start, on the title window, plays the engine through the same call.
    void play_sound(std::string_view file);
    void close_sound(std::string_view file);
    std::string sound_mode(std::string_view file);

private:
    void dress_stage(int ship_type);
    void damage_ladder();
    void stage_advance();
    void put_back_planes();  // the reset positions of the plane and the fighters
    void show_score();
    void show_planes();
    void show_best_score();
    const tk::Picture& bank(screens::Bank b, int element = 0);

    screens::Screens& s_;
    screens::PlayField& f_;
    MediaCommands& media_;
    ProfileFile& profile_;
};

}  // namespace play
