#include "app/game_shell.h"

#include "app/keys.h"
#include "services/report.h"

namespace app {

// ---------------------------------------------------------------- settings

PlayerSettings::PlayerSettings(std::optional<std::filesystem::path> file, bool keep)
    : file_(std::move(file)), keep_(keep)
{
    if (file_) s_ = svc::read_settings(*file_);
}

void PlayerSettings::save()
{
    if (!file_ || !keep_) return;
    if (const svc::Status s = svc::write_settings(*file_, s_); !s) svc::note(s.error());  // the game goes on
}

void PlayerSettings::set_muted(bool muted)
{
    if (s_.muted == muted) return;
    s_.muted = muted;
    save();
}

std::optional<tk::host::WindowPlace> PlayerSettings::window_place() const
{
    if (!s_.window) {
        if (!s_.fullscreen) return std::nullopt;
        return tk::host::WindowPlace{0, 0, 0, 0, true};  // full screen, at no remembered place
    }
    return tk::host::WindowPlace{s_.window->x, s_.window->y, s_.window->width, s_.window->height, s_.fullscreen};
}

void PlayerSettings::keep_window(const std::optional<tk::host::WindowPlace>& place)
{
    if (!place || place->w <= 0 || place->h <= 0) return;
    svc::Settings next = s_;
    next.window = svc::WindowGeometry{place->x, place->y, place->w, place->h};
    next.fullscreen = place->fullscreen;
    if (next == s_) return;
    s_ = next;
    save();
}

// ---------------------------------------------------------------- what is drawn over the windows

namespace {
// As the play field's HUD labels are drawn.
const tk::FontSpec hud_font{screens::gothic, 36, true};
const tk::FontSpec hint_font{screens::gothic, 24, true};
constexpr tk::Rgb white{255, 255, 255};
}  // namespace

tk::host::OverlayPicture game_over_overlay(std::int32_t score, std::int32_t best, bool replay)
{
    // The HUD's blue on bands of the play field's sea colour, so that it reads as it does in
    // play: the scores between the big letters and the ship, the way on along the foot.
    constexpr int translucent = 215;
    tk::host::OverlayPicture over{false,
                                  {{240, 134, screens::sea, translucent}},
                                  {{"SCORE:" + play::number_text(score), hud_font, screens::hud_blue, 248},
                                   {"Hi-SCORE:" + play::number_text(best), hud_font, screens::hud_blue, 312}}};
    if (!replay) {
        over.bands.push_back({660, 46, screens::sea, translucent});
        over.lines.push_back({"Enter: play again · close: quit", hint_font, screens::hud_blue, 666});
    }
    return over;
}

tk::host::OverlayPicture paused_overlay() { return {true, {}, {{"PAUSED — P to resume", hud_font, white, 356}}}; }

// ---------------------------------------------------------------- the shell

GameShell::GameShell(Assembly& game, SoundOutput& sound, PlayerSettings& settings, bool replay)
    : game_(game), sound_(sound), settings_(settings), replay_(replay)
{}

void GameShell::pause_changed(bool paused) { sound_.pause_output(paused); }

void GameShell::mute()
{
    settings_.set_muted(!settings_.muted());
    sound_.set_muted(settings_.muted());
}

void GameShell::ask_play_again(tk::Form& window)
{
    if (replay_ || &window != &game_.screens.game_over.form) return;
    // The best score was kept when this window came up; this run ends here, as closing the
    // window ends it (a recording of the run writes the close down).
    play_again_ = true;
    window.app().close(window);
}

void GameShell::key_pressed(tk::host::Host& host, tk::Form& window, const tk::host::KeyPress& key)
{
    const bool in_play = &window == &game_.screens.play_field.form && !host.paused();
    for (const KeyCommand command : key_commands(key, host.replaying())) {
        switch (command) {
        case KeyCommand::SteerLeft:
            if (in_play) host.press_on_background(window, tk::LeftButton, key.name);
            break;
        case KeyCommand::SteerRight:
            if (in_play) host.press_on_background(window, tk::RightButton, key.name);
            break;
        case KeyCommand::Bomb:
            if (in_play) host.click(game_.screens.play_field.plane);
            break;
        case KeyCommand::Start:
            if (!host.paused()) host.press_button(window);
            break;
        case KeyCommand::PlayAgain:
            if (!host.paused()) ask_play_again(window);
            break;
        case KeyCommand::Pause:
            if (&window == &game_.screens.play_field.form) host.set_paused(!host.paused());
            break;
        case KeyCommand::FullScreen: host.toggle_fullscreen(window); break;
        case KeyCommand::Mute:
            mute();
            if (wall_) {
                sound_notice_.show(wall_());
                for (tk::Form* f : window.app().forms())
                    if (f->visible()) f->damage_all();
            }
            break;
        case KeyCommand::EndReplay: window.app().end(); break;
        }
    }
}

tk::host::OverlayPicture GameShell::overlay(const tk::Form& window, bool paused)
{
    tk::host::OverlayPicture over;
    if (paused)
        over = paused_overlay();
    else if (&window == &game_.screens.game_over.form) {
        over = game_over_overlay(game_.game.vars.score, game_.game.vars.best_score, replay_);
        if (fame_) {
            if (!fame_view_) fame_view_ = fame_();
            add_fame(over, *fame_view_);
        }
    }
    add_marks(over, window);
    return over;
}

void GameShell::add_marks(tk::host::OverlayPicture& over, const tk::Form& window) const
{
    // Over the windows' own pictures, never in the game's way: small marks in the bottom corners,
    // the keys along the title's foot, a notice across the middle for a moment.
    const int height = window.design().client_height;
    if (&window == &game_.screens.title.form && !replay_) over.lines.push_back(tk::host::title_keys_line(height));
    if (replay_) over.lines.push_back(tk::host::replay_mark(replay_speed_, height));
    if (settings_.muted()) over.lines.push_back(tk::host::muted_mark(height));
    if (wall_ && sound_notice_.shown(wall_())) over.lines.push_back(tk::host::sound_notice(settings_.muted(), height));
}

std::optional<std::uint64_t> GameShell::overlay_changes_at(std::uint64_t wall) const
{
    return sound_notice_.ends_at(wall);
}

}  // namespace app
