// The back end's loop: the model driven on the game clock, the windows shown and hidden as
// the model asks, pauses, and drawing what changed.
#include "toolkit/sdl/backend.h"

#include <algorithm>
#include <climits>

namespace tk::sdl {

SdlBackend::SdlBackend(FontLibrary& fonts, std::filesystem::path icons_dir)
    : fonts_(fonts), driver_([] { return SDL_GetTicks64(); }), placement_(std::move(icons_dir)), painter_(fonts)
{
    watch_raw_keys();
}

SdlBackend::SdlBackend(Application& app, FontLibrary& fonts, std::filesystem::path icons_dir)
    : SdlBackend(fonts, std::move(icons_dir))
{
    attach(app);
}

SdlBackend::~SdlBackend() { detach(); }

void SdlBackend::attach(Application& app)
{
    detach();
    app_ = &app;
    app.set_backend(this);
    driver_.attach(app);
    swallowed_buttons_ = 0;
    click_offset_ = 0;
    key_mouse_.forget_all();
    overlay_change_.reset();
    std::erase_if(windows_, [&app](const std::unique_ptr<FormWindow>& w) {
        for (Form* f : app.forms())
            if (f->name() == w->design) {
                w->form = f;
                w->drawn = false;
                SDL_HideWindow(w->window.get());
                return false;
            }
        return true;
    });
}

void SdlBackend::detach()
{
    if (!app_) return;
    if (const Form* game = placement_.game_form())
        if (FormWindow* w = find(*game)) placement_.note_place(*w);
    if (app_->backend() == this) app_->set_backend(nullptr);
    for (const auto& w : windows_) w->form = nullptr;
    placement_.forget_game_form();
    key_mouse_.forget_all();
    pointer_.clear();
    painter_.forget();
    app_ = nullptr;
}

void SdlBackend::open_fonts()
{
    std::vector<const Control*> stack;
    for (const Form* f : app_->forms())
        for (const auto& c : f->controls()) stack.push_back(c.get());
    while (!stack.empty()) {
        const Control* c = stack.back();
        stack.pop_back();
        if (c->kind() == Control::Kind::Label) fonts_.font(static_cast<const Label*>(c)->font());
        if (c->kind() == Control::Kind::CommandButton) fonts_.font(static_cast<const CommandButton*>(c)->font());
        for (const auto& child : c->children()) stack.push_back(child.get());
    }
}

// ---------------------------------------------------------------- the windows of the forms

FormWindow* SdlBackend::find(const Form& f) const
{
    for (const auto& w : windows_)
        if (w->form == &f) return w.get();
    return nullptr;
}

FormWindow* SdlBackend::find(Uint32 window_id) const
{
    for (const auto& w : windows_)
        if (w->id == window_id) return w.get();
    return nullptr;
}

SDL_Window* SdlBackend::window_of(const Form& f) const
{
    const FormWindow* w = find(f);
    return w ? w->window.get() : nullptr;
}

void SdlBackend::form_shown(Form& f)
{
    FormWindow* w = find(f);
    if (!w) {
        auto fresh = std::make_unique<FormWindow>();
        fresh->form = &f;
        fresh->design = f.name();
        placement_.open(*fresh);
        windows_.push_back(std::move(fresh));
        w = windows_.back().get();
    }
    SDL_ShowWindow(w->window.get());
    w->drawn = false;
    f.damage_all();
}

void SdlBackend::form_hidden(Form& f)
{
    FormWindow* w = find(f);
    if (!w) return;
    placement_.note_place(*w);
    if (is_game(*w)) set_paused(false);
    SDL_HideWindow(w->window.get());
}

void SdlBackend::toggle_fullscreen(Form& window)
{
    FormWindow* w = find(window);
    if (w && placement_.toggle_fullscreen(*w)) window.damage_all();
}

// ---------------------------------------------------------------- pausing

void SdlBackend::set_paused(bool on)
{
    if (on == driver_.paused()) return;
    Form* game = const_cast<Form*>(placement_.game_form());
    if (on) {
        FormWindow* w = game ? find(*game) : nullptr;
        if (!w || !game->visible() || app_->ended()) return;
        // Whatever was due before this moment has run; from here the game clock stands.
        driver_.advance_to_now();
        if (app_->ended() || !game->visible()) return;
        driver_.stop_clock();
    } else {
        driver_.start_clock();
    }
    if (shell_) shell_->pause_changed(on);
    if (game && game->visible()) game->damage_all();  // the dimmed field, or the field again
}

// ---------------------------------------------------------------- drawing

void SdlBackend::redraw()
{
    std::vector<RectF> damage;
    for (const auto& w : windows_) {
        if (!w->form->visible()) continue;
        bool all = false;
        if (!w->form->take_damage(damage, all)) continue;
        const bool paused_here = paused() && is_game(*w);
        host::OverlayPicture over = shell_ ? shell_->overlay(*w->form, paused_here) : host::OverlayPicture{};
        if (paused_here) over.dim = true;
        painter_.draw(*w, all, damage, over, pointer_);
    }
}

// ---------------------------------------------------------------- the loop

void SdlBackend::when_no_window_left()
{
    if (app_->ended()) return;
    // With no window left the player has nothing to act on: the program is over.
    for (const Form* f : app_->forms())
        if (f->visible()) return;
    app_->end();
}

void SdlBackend::pump()
{
    SDL_Event e;
    while (!app_->ended() && SDL_PollEvent(&e)) handle(e);
    if (app_->ended()) return;
    driver_.catch_up();
    if (app_->ended()) return;
    // What the shell draws over the windows changes by itself (a notice goes): draw them again.
    const std::uint64_t wall = driver_.wall();
    if (overlay_change_ && *overlay_change_ <= wall)
        for (const auto& w : windows_)
            if (w->form && w->form->visible()) w->form->damage_all();
    redraw();
    overlay_change_ = shell_ ? shell_->overlay_changes_at(wall) : std::nullopt;
}

std::optional<std::int64_t> SdlBackend::wait_ms() const
{
    std::optional<std::int64_t> wait = driver_.wait_ms();
    if (overlay_change_) {
        const std::uint64_t wall = driver_.wall();
        const auto until = static_cast<std::int64_t>(*overlay_change_ > wall ? *overlay_change_ - wall : 0);
        if (!wait || until < *wait) wait = until;
    }
    return wait;
}

void SdlBackend::run()
{
    while (!app_->ended()) {
        // Everything already queued first, then the ticks due, then the drawing.
        pump();
        if (app_->ended()) break;
        pads_.begin();  // the windows drawn, pads are looked for

        // Until the next tick, the move held back or the replay's next input; while paused nothing
        // is due: the loop sleeps until the player comes back.
        SDL_Event e;
        int got = 0;
        if (const auto wait = wait_ms())
            got = SDL_WaitEventTimeout(&e, static_cast<int>(std::min<std::int64_t>(*wait, INT_MAX)));
        else
            got = SDL_WaitEvent(&e);
        if (got) handle(e);
    }
    if (const Form* game = placement_.game_form())
        if (FormWindow* w = find(*game)) placement_.note_place(*w);
}

}  // namespace tk::sdl
