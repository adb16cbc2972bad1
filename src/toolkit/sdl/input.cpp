// SDL's mouse and window events to the model: window points to whole field pixels, presses
// and releases at their times after the ticks due by then, pointer moves merged
// (host/driver.h); during a replay, the player's mouse reaches nothing.
#include "toolkit/sdl/backend.h"
#include "toolkit/sdl/keys.h"

#include <algorithm>

namespace tk::sdl {

namespace {

int button_code(Uint8 sdl_button)
{
    switch (sdl_button) {
    case SDL_BUTTON_LEFT: return LeftButton;
    case SDL_BUTTON_RIGHT: return RightButton;
    case SDL_BUTTON_MIDDLE: return MiddleButton;
    default: return 0;
    }
}

// An event's time stamp (milliseconds since SDL began, 32 bits) on SDL's 64-bit clock.
std::uint64_t wall_of(Uint32 stamp, std::uint64_t now)
{
    std::uint64_t wall = (now & ~std::uint64_t{0xFFFFFFFF}) | stamp;
    if (wall > now && wall >= (std::uint64_t{1} << 32)) wall -= std::uint64_t{1} << 32;
    return wall;
}

int held_codes(Uint32 state)
{
    int codes = 0;
    if (state & SDL_BUTTON_LMASK) codes += LeftButton;
    if (state & SDL_BUTTON_RMASK) codes += RightButton;
    if (state & SDL_BUTTON_MMASK) codes += MiddleButton;
    return codes;
}

}  // namespace

void SdlBackend::handle_window_event(const SDL_WindowEvent& e)
{
    FormWindow* w = find(e.windowID);
    if (!w) return;
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: app_->close(*w->form); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        painter_.refresh_viewport(*w);
        if (w->form->visible()) painter_.present_all(*w);
        placement_.note_place(*w);
        break;
    case SDL_WINDOWEVENT_MOVED: placement_.note_place(*w); break;
    case SDL_WINDOWEVENT_MINIMIZED:
    case SDL_WINDOWEVENT_FOCUS_LOST:
        // The player is away from the game: it waits for them.
        if (is_game(*w) && w->form->visible()) set_paused(true);
        break;
    case SDL_WINDOWEVENT_EXPOSED:
        // The window surface still holds the picture: show it again.
        if (w->drawn && w->form->visible()) SDL_UpdateWindowSurface(w->window.get());
        break;
    default: break;
    }
}

void SdlBackend::handle(const SDL_Event& e)
{
    if (e.type == SDL_SYSWMEVENT) {
        handle_raw(e.syswm);
        return;
    }
    if (pads_.wake_event() != 0 && e.type == pads_.wake_event()) {
        handle_pads();
        return;
    }
    if (replaying()) {
        handle_during_replay(e);
        return;
    }
    if (e.type == SDL_KEYUP) {
        let_go(key_press(e.key).name, wall_of(e.key.timestamp, driver_.wall()));
        return;
    }
    // Ticks due by an input event's time run before it, and so does a move held back.
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION ||
        e.type == SDL_WINDOWEVENT || e.type == SDL_KEYDOWN) {
        const std::uint64_t now = driver_.wall();
        driver_.before_input(wall_of(e.common.timestamp, now), now, e.type == SDL_MOUSEMOTION);
        if (app_->ended()) return;
    }

    // The form under a window point, and the point in drawable pixels.
    auto pointer = [this](Uint32 window_id, int x, int y) -> std::pair<FormWindow*, host::PointF> {
        FormWindow* w = find(window_id);
        if (!w || !w->form->visible()) return {nullptr, {}};
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w->window.get(), &ww, &wh);
        return {w, host::to_drawable(w->scaler.viewport(), static_cast<float>(x), static_cast<float>(y), ww, wh)};
    };

    switch (e.type) {
    case SDL_WINDOWEVENT: handle_window_event(e.window); break;
    case SDL_KEYDOWN: handle_key(e.key); break;
    case SDL_MOUSEBUTTONDOWN: {
        if (e.button.clicks <= 1) click_offset_ = 0;
        if (paused()) {
            // A click on the paused field resumes play and goes no further, nor does its release.
            FormWindow* w = find(e.button.windowID);
            if (w && is_game(*w)) {
                swallowed_buttons_ |= SDL_BUTTON(e.button.button);
                click_offset_ = e.button.clicks;
                set_paused(false);
            }
            break;
        }
        const int code = button_code(e.button.button);
        auto [w, p] = pointer(e.button.windowID, e.button.x, e.button.y);
        if (!w || !code) break;
        const auto at = host::to_logical(w->scaler.viewport(), p.x, p.y);
        if (!at) break;  // over the letterbox border
        // A press that resumed play does not count towards a double click.
        const int clicks = e.button.clicks - std::min<int>(click_offset_, e.button.clicks);
        const bool twice = code == LeftButton && clicks >= 2 && clicks % 2 == 0;
        app_->mouse_down(*w->form, at->x, at->y, code, twice);  // whole field pixels, as every point here
        break;
    }
    case SDL_MOUSEBUTTONUP: {
        if ((swallowed_buttons_ & SDL_BUTTON(e.button.button)) != 0) {
            swallowed_buttons_ &= ~SDL_BUTTON(e.button.button);
            break;
        }
        if (paused()) break;
        const int code = button_code(e.button.button);
        auto [w, p] = pointer(e.button.windowID, e.button.x, e.button.y);
        if (!w || !code) break;
        const host::PointF at = host::to_logical_clamped(w->scaler.viewport(), p.x, p.y);
        app_->mouse_up(*w->form, at.x, at.y, code);
        break;
    }
    case SDL_MOUSEMOTION: {
        if (paused()) break;
        auto [w, p] = pointer(e.motion.windowID, e.motion.x, e.motion.y);
        if (!w) break;
        const auto at = host::to_logical(w->scaler.viewport(), p.x, p.y);
        if (!at) break;
        // A button whose press resumed play is not held as far as the game knows.
        driver_.move({w->form, static_cast<int>(at->x), static_cast<int>(at->y),
                      held_codes(e.motion.state & ~swallowed_buttons_)});
        break;
    }
    case SDL_QUIT:
        // Asked to stop from outside (a signal, the session ending): close the windows
        // as the player would, so the best score is kept, then stop.
        for (Form* f : app_->forms()) {
            if (app_->ended()) break;
            if (f->visible()) app_->close(*f);
        }
        app_->end();
        break;
    default: break;
    }
    when_no_window_left();
}

void SdlBackend::let_go(const std::string& name, std::uint64_t wall)
{
    if (!key_mouse_.holds(name)) return;
    // The release comes after the ticks due by its time, as a mouse button's does.
    driver_.before_input(wall, driver_.wall(), false);
    if (app_->ended()) return;
    if (paused())
        key_mouse_.forget(name);  // lost, as a mouse button's release while paused is
    else
        key_mouse_.release(name);
}

void SdlBackend::handle_pads()
{
    // A pad's keys act as the keyboard's (there is no repeat to tell apart), at the time the loop
    // reads them. The window they go to is the one with the keyboard's focus, or the only one up.
    for (const host::KeyChange& k : pads_.on_wake()) {
        if (app_->ended()) return;
        const std::uint64_t now = driver_.wall();
        if (!k.down) {
            if (!replaying()) let_go(k.name, now);
            continue;
        }
        if (!replaying()) {
            driver_.before_input(now, now, false);
            if (app_->ended()) return;
        }
        SDL_Window* focus = SDL_GetKeyboardFocus();
        FormWindow* w = key_window(focus ? SDL_GetWindowID(focus) : 0);
        if (w && shell_) shell_->key_pressed(*this, *w->form, host::KeyPress{k.name});
    }
    if (!app_->ended() && !replaying()) when_no_window_left();
}

void SdlBackend::handle_during_replay(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            app_->end();  // the player stops watching; nothing of the game runs any more
        else
            handle_window_event(e.window);
        break;
    case SDL_KEYDOWN: handle_key(e.key); break;  // the program around the game knows it is a replay
    case SDL_MOUSEBUTTONDOWN:
        if (paused()) set_paused(false);  // a click on the paused replay goes on with it
        break;
    case SDL_QUIT: app_->end(); break;
    default: break;  // the player's mouse reaches nothing
    }
}

}  // namespace tk::sdl
