// The rules of the game: one handler per control event, each doing its steps in the
// game's own order. The rules reach the screen only through the forms layer's controls,
// sounds only through Sounds and the stored best score only through BestScore, so the
// same code runs in the game and in the driver.
#pragma once

#include "screens/windows.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace play {

// Ship types come round every third ship, fighter looks every fourth: the number of ships
// sunk picks both.
inline constexpr int ship_types = 3;
inline constexpr int fighter_looks = 4;

// The game's sounds, by file name.
inline constexpr std::string_view engine_sound = "prop-plane.wav";  // the engine drone, restarted as it ends
inline constexpr std::string_view bomb_falls_sound = "fall.mp3";    // a bomb dropped
inline constexpr std::string_view ship_hit_sound = "bomb2.mp3";     // a bomb that strikes the ship
inline constexpr std::string_view plane_hit_sound = "bomb.wav";     // a fighter shoots the plane down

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

// What a sound is doing, as far as the sound device can tell.
enum class SoundState {
    Playing,
    Stopped,
    Unknown,  // the device cannot tell: the file cannot be loaded, or there is no device
};

// The game's sounds, each named by its file name ("bomb.wav"). Whatever the device makes of a
// request, the game goes on: a sound that cannot play stays silent.
class Sounds {
public:
    virtual ~Sounds() = default;
    // (Re)starts the sound from its beginning.
    virtual void play(std::string_view file) = 0;
    // Stops the sound.
    virtual void close(std::string_view file) = 0;
    virtual SoundState state(std::string_view file) = 0;
};

// The best score kept between runs.
class BestScore {
public:
    virtual ~BestScore() = default;
    // The stored best score; 0 when none is stored.
    virtual std::int32_t load() = 0;
    // Keeps `best` as the stored best score; a failure leaves what was stored.
    virtual void save(std::int32_t best) = 0;
};

// The number text of the HUD and the hi-score file: " 120", " 0", "-5".
std::string number_text(std::int64_t n);
// Adds without passing the largest 32-bit value: the score stops there.
std::int32_t add_points(std::int32_t score, std::int64_t points);

class Game {
public:
    Game(screens::Screens& screens, Sounds& sounds, BestScore& best);
    Game(const Game&) = delete;
    Game& operator=(const Game&) = delete;

    GameState vars;
    screens::Screens& screens() { return s_; }

    // Keeps best_score as the stored best score (game over, closing the play field).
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
    Sounds& sounds_;
    BestScore& best_;
};

}  // namespace play
