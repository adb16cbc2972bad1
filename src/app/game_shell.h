// The program around the game in the real windows: the player's settings (the play field's
// window, sound off) kept from one run to the next; the sound following the pause and the
// player's M; what the back end draws over the windows (the pause line, the scores and the
// way on at the end, the keys on the title, a replay's mark and the sound's); and Enter on the game-over window asking for a new game, which the
// program builds afresh in the same windows (windowed_game.h).
#pragma once

#include "app/assembly.h"
#include "app/fame_view.h"
#include "services/settings.h"
#include "toolkit/host/notices.h"
#include "toolkit/host/shell.h"

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <vector>

namespace app {

// The player's settings, read once at start and written whenever one changes.
class PlayerSettings {
public:
    // `file` nullopt: there is nowhere to keep them; they live for this run only. With `keep`
    // false they are read but never written (a replay writes nothing).
    explicit PlayerSettings(std::optional<std::filesystem::path> file, bool keep = true);

    bool muted() const { return s_.muted; }
    void set_muted(bool muted);
    // Where the play field is to open: nullopt for the default place.
    std::optional<tk::host::WindowPlace> window_place() const;
    // Keeps where the play field stood (nothing when it never came up).
    void keep_window(const std::optional<tk::host::WindowPlace>& place);

private:
    void save();
    std::optional<std::filesystem::path> file_;
    bool keep_;
    svc::Settings s_;
};

// What can be done to the sound output besides the game's commands.
class SoundOutput {
public:
    virtual ~SoundOutput() = default;
    virtual void pause_output(bool paused) = 0;
    virtual void set_muted(bool muted) = 0;
    // Every sound stops, as none plays when the program starts (a new game's title is quiet).
    virtual void stop_sounds() = 0;
};

// Over the game-over window: the final score and the best score drawn like the play
// field's HUD, and the way on (none in a replay, where Enter plays no new game).
tk::host::OverlayPicture game_over_overlay(std::int32_t score, std::int32_t best, bool replay = false);
// Over the paused play field (which the back end dims).
tk::host::OverlayPicture paused_overlay();

class GameShell : public tk::host::Shell {
public:
    // `replay`: the game is a recording played again.
    GameShell(Assembly& game, SoundOutput& sound, PlayerSettings& settings, bool replay = false);

    void pause_changed(bool paused) override;
    // Carries out what the key's bindings ask (keys.h).
    void key_pressed(tk::host::Host& host, tk::Form& window, const tk::host::KeyPress& key) override;
    tk::host::OverlayPicture overlay(const tk::Form& window, bool paused) override;
    std::optional<std::uint64_t> overlay_changes_at(std::uint64_t wall) const override;

    // The host's wall clock in milliseconds, for the notices drawn for a while (none without it).
    void set_wall_clock(std::function<std::uint64_t()> wall) { wall_ = std::move(wall); }
    // A replay's speed, for its mark.
    void set_replay_speed(int speed) { replay_speed_ = speed; }

    // The player asked for another game: it is built once this one is over.
    bool play_again() const { return play_again_; }

    // The game-over window shows the hall of fame as `view` gives it, asked once, when the
    // window is first drawn (a replay's shows none).
    void show_fame(std::function<FameView()> view) { fame_ = std::move(view); }

private:
    void mute();
    void add_marks(tk::host::OverlayPicture& over, const tk::Form& window) const;
    void ask_play_again(tk::Form& window);
    Assembly& game_;
    SoundOutput& sound_;
    PlayerSettings& settings_;
    bool replay_;
    bool play_again_ = false;
    std::function<FameView()> fame_;
    std::optional<FameView> fame_view_;
    std::function<std::uint64_t()> wall_;
    int replay_speed_ = 1;
    tk::host::Notice sound_notice_{tk::host::sound_notice_ms};
};

}  // namespace app
