#include "toolkit/sdl/backend.h"

#include "toolkit/sdl/keys.h"

#include <SDL_image.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <iostream>
#ifdef TARVIK_HAVE_X11
#include <X11/Xlib.h>  // last: its macros must not meet the headers above
#endif

namespace tk::sdl {

namespace {

// The frame a window system adds around a window, allowed for when a window must be
// scaled down to fit the screen (the real frame is known only once the window is up).
constexpr int frame_allowance_w = 16;
constexpr int frame_allowance_h = 48;
// The play field can be made this small and no smaller.
constexpr int min_sizable_w = 320;
constexpr int min_sizable_h = 192;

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

// ---------------------------------------------------------------- session

#ifdef TARVIK_HAVE_X11
namespace {
// Xlib's own handler ends the program on any error. One error can come by no fault of
// ours: SDL wakes its event wait by sending an event to one of our windows over a second
// connection, and when that wake-up is the window's close the window may be destroyed
// before the server gets to it (BadWindow, reported as SDL closes that connection). Such a
// request about a window that no longer exists is harmless; every other error still goes
// to the handler that was there before. It is set before SDL starts, so that SDL, which
// keeps the handler it found and puts it back when it quits, keeps this one.
XErrorHandler previous_x_handler = nullptr;
int x_error(Display* display, XErrorEvent* e)
{
    if (e->error_code == BadWindow) return 0;
    return previous_x_handler ? previous_x_handler(display, e) : 0;
}
}  // namespace
#endif

SdlSession::SdlSession()
{
    // Several windows: a close is handled per window, never as "quit".
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // Only a real desktop display will do; without one SDL would fall back to an
    // invisible off-screen driver. SDL_VIDEODRIVER set by the user still wins.
    const char* x_display = std::getenv("DISPLAY");
    const char* wayland_display = std::getenv("WAYLAND_DISPLAY");
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, wayland_display && *wayland_display ? "x11,wayland" : "x11",
                            SDL_HINT_DEFAULT);
    // We draw into the window surface ourselves, a few rectangles at a time: keep SDL from
    // putting an OpenGL renderer behind it (on machines without a GPU that loads a
    // software rasteriser costing ~100 MB and more time per update than the drawing).
    SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
#ifdef TARVIK_HAVE_X11
    previous_x_handler = XSetErrorHandler(x_error);
#endif
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_TIMER) != 0) {
        std::string why = SDL_GetError();
        if (!std::getenv("SDL_VIDEODRIVER")) {
            if (x_display && *x_display)
                why = std::string("no X server answers on DISPLAY=") + x_display + " (" + why + ")";
            else if (!(wayland_display && *wayland_display))
                why = "neither DISPLAY nor WAYLAND_DISPLAY is set (" + why + ")";
        }
        SDL_Quit();
        throw DisplayError(why);
    }
    // The audio subsystem belongs to the sound device, which runs silent without one.
    if (TTF_Init() != 0) {
        std::string why = TTF_GetError();
        SDL_Quit();
        throw DisplayError("cannot start the font renderer: " + why);
    }
}

SdlSession::~SdlSession()
{
    TTF_Quit();
    SDL_Quit();
}

// ---------------------------------------------------------------- windows

struct SdlBackend::FormWindow {
    Form* form = nullptr;
    WindowPtr window;
    Uint32 id = 0;
    SurfacePtr back;  // the form's client area at its design size
    Scaler scaler;
    bool drawn = false;  // the window surface holds a whole picture
};

SdlBackend::SdlBackend(Application& app, FontLibrary& fonts, std::filesystem::path icons_dir)
    : app_(app),
      fonts_(fonts),
      icons_dir_(std::move(icons_dir)),
      compositor_(fonts),
      overlay_(fonts),
      wall_([] { return SDL_GetTicks64(); }),
      clock_(SDL_GetTicks64())
{
    app_.set_backend(this);
}

SdlBackend::~SdlBackend()
{
    if (app_.backend() == this) app_.set_backend(nullptr);
}

std::int64_t SdlBackend::clock() const { return game_time(wall_()); }

std::int64_t SdlBackend::game_time(std::uint64_t wall) const { return clock_.at(wall) * speed_; }

void SdlBackend::set_wall_clock(std::function<std::uint64_t()> wall)
{
    wall_ = std::move(wall);
    clock_ = GameClock(wall_());
}

void SdlBackend::set_input_feed(InputFeed* feed, int speed)
{
    feed_ = feed;
    speed_ = std::max(1, speed);
}

// When the timers have fallen behind by more than a stall may count, the game clock stands
// still for the rest: it is counted as if the game had been paused then.
void SdlBackend::drop_stall(std::uint64_t wall)
{
    if (clock_.paused()) return;
    const auto due = app_.next_due();
    if (!due) return;
    const std::int64_t late = game_time(wall) - *due;
    if (late <= max_stall_ms) return;
    const auto excess = static_cast<std::uint64_t>((late - max_stall_ms + speed_ - 1) / speed_);
    clock_.pause(wall - excess);
    clock_.resume(wall);
}

bool SdlBackend::is_game(const FormWindow& w) const { return game_form_ != nullptr && w.form == game_form_; }

void SdlBackend::set_game_window(Form& f, std::optional<WindowPlace> place)
{
    game_form_ = &f;
    wanted_place_ = place;
}

void SdlBackend::set_paused(bool on)
{
    if (on == clock_.paused()) return;
    if (on) {
        FormWindow* w = game_form_ ? find(*game_form_) : nullptr;
        if (!w || !game_form_->visible() || app_.ended()) return;
        // Whatever was due before this moment has run; from here the game clock stands.
        app_.advance_to(clock());
        if (app_.ended() || !game_form_->visible()) return;
        clock_.pause(wall_());
    } else {
        clock_.resume(wall_());
    }
    if (shell_) shell_->pause_changed(on);
    if (game_form_ && game_form_->visible()) game_form_->damage_all();  // the dimmed field, or the field again
}

void SdlBackend::open_fonts()
{
    std::vector<const Control*> stack;
    for (const Form* f : app_.forms())
        for (const auto& c : f->controls()) stack.push_back(c.get());
    while (!stack.empty()) {
        const Control* c = stack.back();
        stack.pop_back();
        if (c->kind() == Control::Kind::Label) fonts_.font(static_cast<const Label*>(c)->font());
        if (c->kind() == Control::Kind::CommandButton) fonts_.font(static_cast<const CommandButton*>(c)->font());
        for (const auto& child : c->children()) stack.push_back(child.get());
    }
}

SdlBackend::FormWindow* SdlBackend::find(const Form& f) const
{
    for (const auto& w : windows_)
        if (w->form == &f) return w.get();
    return nullptr;
}

SdlBackend::FormWindow* SdlBackend::find(Uint32 window_id) const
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

void SdlBackend::create_window(FormWindow& w)
{
    const FormDesign& d = w.form->design();
    SDL_Rect usable{0, 0, d.client_width, d.client_height};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    ISize size = d.sizable ? fit_window(d.client_width, d.client_height, usable.w, usable.h, frame_allowance_w,
                                        frame_allowance_h)
                           : fit_fixed_window(d.client_width, d.client_height, usable.w, usable.h, frame_allowance_w,
                                              frame_allowance_h);
    const ISize min_size{std::min(min_sizable_w, size.w), std::min(min_sizable_h, size.h)};

    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (d.sizable) flags |= SDL_WINDOW_RESIZABLE;
    if (is_game(w) && wanted_place_) {
        // Back where the player left it, as far as the screens of today allow.
        const WindowPlace& p = *wanted_place_;
        if (d.sizable && p.w > 0 && p.h > 0) {
            size = {std::clamp(p.w, min_size.w, std::max(min_size.w, usable.w)),
                    std::clamp(p.h, min_size.h, std::max(min_size.h, usable.h))};
            std::vector<IRect> displays;
            for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
                SDL_Rect b{};
                if (SDL_GetDisplayUsableBounds(i, &b) == 0 || SDL_GetDisplayBounds(i, &b) == 0)
                    displays.push_back({b.x, b.y, b.w, b.h});
            }
            if (reachable({p.x, p.y, size.w + frame_allowance_w, size.h + frame_allowance_h}, displays)) {
                x = p.x;
                y = p.y;
            }
        }
        if (p.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    w.window.reset(SDL_CreateWindow(d.caption.c_str(), x, y, size.w, size.h, flags));
    if (!w.window) throw DisplayError(std::string("cannot open the window \"") + d.caption + "\": " + SDL_GetError());
    w.id = SDL_GetWindowID(w.window.get());
    if (d.sizable) SDL_SetWindowMinimumSize(w.window.get(), min_size.w, min_size.h);
    if (is_game(w)) {
        place_ = WindowPlace{x == SDL_WINDOWPOS_CENTERED ? 0 : x, y == SDL_WINDOWPOS_CENTERED ? 0 : y, size.w, size.h,
                             (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0};
        if (x == SDL_WINDOWPOS_CENTERED) SDL_GetWindowPosition(w.window.get(), &place_->x, &place_->y);
    }

    if (!d.icon.empty()) {
        const auto file = icons_dir_ / d.icon;
        SurfacePtr icon(IMG_Load(file.c_str()));
        if (icon)
            SDL_SetWindowIcon(w.window.get(), icon.get());
        else
            std::cerr << "tarvik: window icon " << file.string() << " cannot be read: " << IMG_GetError() << "\n";
    }
}

void SdlBackend::form_shown(Form& f)
{
    FormWindow* w = find(f);
    if (!w) {
        auto fresh = std::make_unique<FormWindow>();
        fresh->form = &f;
        create_window(*fresh);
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
    note_place(*w);
    if (is_game(*w)) set_paused(false);
    SDL_HideWindow(w->window.get());
}

void SdlBackend::note_place(FormWindow& w)
{
    if (!is_game(w) || !w.window || !place_) return;
    const Uint32 flags = SDL_GetWindowFlags(w.window.get());
    place_->fullscreen = (flags & SDL_WINDOW_FULLSCREEN) != 0;
    // Only a window as the player sized it tells its place: not one on the whole screen,
    // minimised, or not up.
    if ((flags & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_HIDDEN)) != 0 || !w.form->visible()) return;
    int x = 0, y = 0, top = 0, left = 0;
    SDL_GetWindowPosition(w.window.get(), &x, &y);
    SDL_GetWindowSize(w.window.get(), &place_->w, &place_->h);
    if (SDL_GetWindowBordersSize(w.window.get(), &top, &left, nullptr, nullptr) != 0) top = left = 0;
    place_->x = x - left;
    place_->y = y - top;
}

void SdlBackend::toggle_fullscreen(FormWindow& w)
{
    if (!is_game(w) || !w.form->visible()) return;
    const bool on = (SDL_GetWindowFlags(w.window.get()) & SDL_WINDOW_FULLSCREEN) == 0;
    if (on) note_place(w);  // the window's own place, to come back to
    if (SDL_SetWindowFullscreen(w.window.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::cerr << "tarvik: cannot switch full screen " << (on ? "on" : "off") << ": " << SDL_GetError() << "\n";
        return;
    }
    if (place_) place_->fullscreen = on;
    w.form->damage_all();
}

void SdlBackend::refresh_viewport(FormWindow& w)
{
    SDL_Surface* surf = SDL_GetWindowSurface(w.window.get());
    if (!surf) return;
    const FormDesign& d = w.form->design();
    w.scaler.set(fit_viewport(d.client_width, d.client_height, surf->w, surf->h));
}

void SdlBackend::present_all(FormWindow& w)
{
    SDL_Surface* surf = SDL_GetWindowSurface(w.window.get());
    if (!surf || !w.back) return;
    const Viewport& v = w.scaler.viewport();
    if (v.out_w != surf->w || v.out_h != surf->h) {
        refresh_viewport(w);
    }
    const Viewport& vp = w.scaler.viewport();
    if (vp.letterboxed()) {
        const Rgb c = w.form->design().back;
        SDL_FillRect(surf, nullptr, SDL_MapRGB(surf->format, c.r, c.g, c.b));
    }
    w.scaler.draw(*w.back, *surf, vp.dest);
    SDL_UpdateWindowSurface(w.window.get());
    w.drawn = true;
    ++stats_.frames;
}

void SdlBackend::draw(FormWindow& w, bool all, const std::vector<RectF>& damage)
{
    SDL_Surface* surf = SDL_GetWindowSurface(w.window.get());
    if (!surf) return;
    const FormDesign& d = w.form->design();
    if (!w.back || w.back->format->format != surf->format->format) {
        w.back.reset(SDL_CreateRGBSurfaceWithFormat(0, d.client_width, d.client_height, 32, surf->format->format));
        if (!w.back) return;
        SDL_SetSurfaceBlendMode(w.back.get(), SDL_BLENDMODE_NONE);
        all = true;
    }
    const Viewport& v = w.scaler.viewport();
    const bool resized = v.out_w != surf->w || v.out_h != surf->h;
    if (resized) refresh_viewport(w);

    const IRect field{0, 0, d.client_width, d.client_height};
    std::vector<IRect> rects;
    if (all) {
        rects.push_back(field);
    } else {
        for (const RectF& r : damage) add_dirty(rects, intersect(covering(r.left, r.top, r.width, r.height), field));
    }
    const bool paused_here = paused() && is_game(w);
    OverlayPicture over = shell_ ? shell_->overlay(*w.form, paused_here) : OverlayPicture{};
    if (paused_here) over.dim = true;
    for (const IRect& r : rects) {
        compositor_.paint(*w.form, *w.back, r);
        if (pointer_.form == w.form) paint_pointer(*w.back, r);
        if (!over.empty()) overlay_.paint(*w.back, r, over);
        ++stats_.rects;
        stats_.pixels += static_cast<std::uint64_t>(r.area());
    }

    if (all || resized || !w.drawn) {
        present_all(w);
        return;
    }
    std::vector<SDL_Rect> out;
    for (const IRect& r : rects) {
        const IRect o = to_output(w.scaler.viewport(), r);
        if (o.empty()) continue;
        w.scaler.draw(*w.back, *surf, o);
        out.push_back({o.x, o.y, o.w, o.h});
    }
    if (!out.empty()) {
        SDL_UpdateWindowSurfaceRects(w.window.get(), out.data(), static_cast<int>(out.size()));
        ++stats_.frames;
    }
}

void SdlBackend::redraw()
{
    std::vector<RectF> damage;
    for (const auto& w : windows_) {
        if (!w->form->visible()) continue;
        bool all = false;
        if (w->form->take_damage(damage, all)) draw(*w, all, damage);
    }
}

// ---------------------------------------------------------------- input and the loop

void SdlBackend::handle_window_event(const SDL_WindowEvent& e)
{
    FormWindow* w = find(e.windowID);
    if (!w) return;
    switch (e.event) {
    case SDL_WINDOWEVENT_CLOSE: app_.close(*w->form); break;
    case SDL_WINDOWEVENT_SIZE_CHANGED:
        refresh_viewport(*w);
        if (w->form->visible()) present_all(*w);
        note_place(*w);
        break;
    case SDL_WINDOWEVENT_MOVED: note_place(*w); break;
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
    if (feed_) {
        handle_during_replay(e);
        return;
    }
    // Ticks due by an input event's time run before it, and so does a move held back (none
    // while paused: the clock stands, and a move held back waits for play to go on).
    if (e.type == SDL_MOUSEBUTTONDOWN || e.type == SDL_MOUSEBUTTONUP || e.type == SDL_MOUSEMOTION ||
        e.type == SDL_WINDOWEVENT || e.type == SDL_KEYDOWN) {
        const std::uint64_t now = wall_();
        drop_stall(now);
        const std::int64_t at = clock_.event_time(wall_of(e.common.timestamp, now), now) * speed_;
        if (!paused()) pass_held_move_due_by(at);
        if (!app_.ended() && at > app_.now()) app_.advance_to(at);
        if (!app_.ended() && !paused() && e.type != SDL_MOUSEMOTION)
            if (const auto m = moves_.take(app_.now())) pass_move(*m);
        if (app_.ended()) return;
    }

    auto pointer = [this](Uint32 window_id, int x, int y) -> std::pair<FormWindow*, PointF> {
        FormWindow* w = find(window_id);
        if (!w || !w->form->visible()) return {nullptr, {}};
        // Window points to drawable pixels (they differ on high-density displays).
        int ww = 0, wh = 0;
        SDL_GetWindowSize(w->window.get(), &ww, &wh);
        const Viewport& v = w->scaler.viewport();
        const float px = ww > 0 && v.out_w > 0
                             ? static_cast<float>(x) * static_cast<float>(v.out_w) / static_cast<float>(ww)
                             : static_cast<float>(x);
        const float py = wh > 0 && v.out_h > 0
                             ? static_cast<float>(y) * static_cast<float>(v.out_h) / static_cast<float>(wh)
                             : static_cast<float>(y);
        return {w, {px, py}};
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
        const auto at = to_logical(w->scaler.viewport(), p.x, p.y);
        if (!at) break;  // over the letterbox border
        // A press that resumed play does not count towards a double click.
        const int clicks = e.button.clicks - std::min<int>(click_offset_, e.button.clicks);
        const bool twice = code == LeftButton && clicks >= 2 && clicks % 2 == 0;
        app_.mouse_down(*w->form, at->x, at->y, code, twice);  // whole field pixels, as every point here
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
        const PointF at = to_logical_clamped(w->scaler.viewport(), p.x, p.y);
        app_.mouse_up(*w->form, at.x, at.y, code);
        break;
    }
    case SDL_MOUSEMOTION: {
        if (paused()) break;
        auto [w, p] = pointer(e.motion.windowID, e.motion.x, e.motion.y);
        if (!w) break;
        const auto at = to_logical(w->scaler.viewport(), p.x, p.y);
        if (!at) break;
        // A button whose press resumed play is not held as far as the game knows.
        const MoveGate::Move m{w->form, static_cast<int>(at->x), static_cast<int>(at->y),
                               held_codes(e.motion.state & ~swallowed_buttons_)};
        if (moves_.offer(m, app_.now())) pass_move(m);
        break;
    }
    case SDL_QUIT:
        // Asked to stop from outside (a signal, the session ending): close the windows
        // as the player would, so the best score is kept, then stop.
        for (Form* f : app_.forms()) {
            if (app_.ended()) break;
            if (f->visible()) app_.close(*f);
        }
        app_.end();
        break;
    default: break;
    }
    when_no_window_left();
}

void SdlBackend::pass_move(const MoveGate::Move& m)
{
    app_.mouse_move(*m.form, static_cast<float>(m.x), static_cast<float>(m.y), m.buttons);
}

void SdlBackend::pass_held_move_due_by(std::int64_t t)
{
    const auto due = moves_.due();
    if (!due || *due > t) return;
    if (*due > app_.now()) app_.advance_to(*due);
    if (app_.ended()) return;
    if (const auto m = moves_.take(app_.now())) pass_move(*m);
}

void SdlBackend::handle_during_replay(const SDL_Event& e)
{
    switch (e.type) {
    case SDL_WINDOWEVENT:
        if (e.window.event == SDL_WINDOWEVENT_CLOSE)
            app_.end();  // the player stops watching; nothing of the game runs any more
        else
            handle_window_event(e.window);
        break;
    case SDL_KEYDOWN:
        if (e.key.keysym.sym == SDLK_ESCAPE) {
            app_.end();
        } else {
            // Pause, full screen and sound work as in a game; no key presses a button.
            const KeyAction action = key_action(e.key);
            if (action != KeyAction::Activate && action != KeyAction::Enter) handle_key(e.key);
        }
        break;
    case SDL_MOUSEBUTTONDOWN:
        if (paused()) set_paused(false);  // a click on the paused replay goes on with it
        break;
    case SDL_QUIT: app_.end(); break;
    default: break;  // the player's mouse reaches nothing
    }
}

// ---------------------------------------------------------------- a replay's pointer

namespace {
// An arrow, its tip at the point: row i is this many pixels wide.
constexpr int pointer_rows[] = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 6, 4, 3, 2, 2};
constexpr int pointer_w = 11, pointer_h = 16;
}  // namespace

void SdlBackend::show_pointer(Form& f, int x, int y)
{
    if (pointer_.form)
        pointer_.form->damage(
            RectF{static_cast<float>(pointer_.x), static_cast<float>(pointer_.y), pointer_w, pointer_h});
    pointer_ = {&f, x, y};
    f.damage(RectF{static_cast<float>(x), static_cast<float>(y), pointer_w, pointer_h});
}

void SdlBackend::paint_pointer(SDL_Surface& target, const IRect& clip) const
{
    const Uint32 white = SDL_MapRGB(target.format, 255, 255, 255);
    const Uint32 black = SDL_MapRGB(target.format, 0, 0, 0);
    for (int row = 0; row < pointer_h; ++row) {
        // A black edge round a white arrow: the row's first and last pixels, and the rows where
        // the arrow's width steps in.
        const int width = pointer_rows[row];
        const int below = row + 1 < pointer_h ? pointer_rows[row + 1] : 0;
        const int y = pointer_.y + row;
        const auto span = [&](int from, int to, Uint32 colour) {
            const IRect r = intersect({pointer_.x + from, y, to - from, 1}, clip);
            if (r.empty()) return;
            SDL_Rect sr{r.x, r.y, r.w, r.h};
            SDL_FillRect(&target, &sr, colour);
        };
        span(0, width, black);
        if (width > 2) span(1, std::min(width - 1, std::max(1, below)), white);
    }
}

SdlBackend::FormWindow* SdlBackend::key_window(Uint32 window_id) const
{
    if (FormWindow* w = find(window_id); w && w->form->visible()) return w;
    // Without a window manager X may give no window the keyboard focus, and keys come with
    // no window: they are for the one window up (there is never more than one).
    FormWindow* only = nullptr;
    for (const auto& w : windows_) {
        if (!w->form->visible()) continue;
        if (only) return nullptr;
        only = w.get();
    }
    return only;
}

namespace {
// The window's button the keyboard presses: the first visible one, in tab order.
CommandButton* first_button(const std::vector<std::unique_ptr<Control>>& list)
{
    for (const auto& c : list) {
        if (!c->visible()) continue;
        if (c->kind() == Control::Kind::CommandButton) return static_cast<CommandButton*>(c.get());
        if (CommandButton* inner = first_button(c->children())) return inner;
    }
    return nullptr;
}
}  // namespace

void SdlBackend::press_button(Form& f, CommandButton& b)
{
    if (app_.ended()) return;
    const RectF r = b.client_bounds();
    const auto x = std::floor(r.left + r.width / 2), y = std::floor(r.top + r.height / 2);
    app_.mouse_down(f, x, y, LeftButton);
    app_.mouse_up(f, x, y, LeftButton);
}

void SdlBackend::handle_key(const SDL_KeyboardEvent& e)
{
    const KeyAction action = key_action(e);
    if (action == KeyAction::Nothing) return;
    FormWindow* w = key_window(e.windowID);
    if (!w) return;
    switch (action) {
    case KeyAction::Pause:
        if (is_game(*w)) set_paused(!paused());
        break;
    case KeyAction::Fullscreen: toggle_fullscreen(*w); break;
    case KeyAction::Mute:
        if (shell_) shell_->mute_pressed();
        break;
    case KeyAction::Activate:
    case KeyAction::Enter:
        if (paused()) break;
        // A window's button is pressed by the keyboard as by a click in its middle: the model
        // takes it as the input it is (and a recording of the run writes it down).
        if (CommandButton* b = first_button(w->form->controls())) {
            press_button(*w->form, *b);
        } else if (action == KeyAction::Enter && shell_) {
            shell_->enter_pressed(*w->form);
        }
        break;
    case KeyAction::Nothing: break;
    }
}

void SdlBackend::when_no_window_left()
{
    if (app_.ended()) return;
    // With no window left the player has nothing to act on: the program is over.
    for (const Form* f : app_.forms())
        if (f->visible()) return;
    app_.end();
}

// The model brought up to the game clock: a move held back, a replay's input and the ticks,
// each at its own time.
void SdlBackend::catch_up()
{
    const std::uint64_t wall = wall_();
    drop_stall(wall);
    const std::int64_t now = game_time(wall);
    pass_held_move_due_by(now);
    while (feed_ && !app_.ended()) {
        const auto t = feed_->next_at();
        if (!t || *t > now) break;
        if (*t > app_.now()) app_.advance_to(*t);
        if (!app_.ended()) feed_->give_next();
    }
    if (!app_.ended()) app_.advance_to(now);
}

void SdlBackend::pump()
{
    SDL_Event e;
    while (!app_.ended() && SDL_PollEvent(&e)) handle(e);
    if (app_.ended()) return;
    if (!paused()) catch_up();
    if (!app_.ended()) redraw();
}

void SdlBackend::run()
{
    while (!app_.ended()) {
        // Everything already queued first, then the ticks due, then the drawing.
        pump();
        if (app_.ended()) break;

        // Until the next tick, the move held back or the replay's next input; while paused nothing
        // is due: the loop sleeps until the player comes back.
        std::optional<std::int64_t> due;
        if (!paused()) {
            due = app_.next_due();
            const auto sooner = [&due](std::optional<std::int64_t> t) {
                if (t && (!due || *t < *due)) due = t;
            };
            sooner(moves_.due());
            if (feed_) sooner(feed_->next_at());
        }
        SDL_Event e;
        int got = 0;
        if (due) {
            const std::int64_t wait = std::clamp<std::int64_t>((*due - clock() + speed_ - 1) / speed_, 0, INT_MAX);
            got = SDL_WaitEventTimeout(&e, static_cast<int>(wait));
        } else {
            got = SDL_WaitEvent(&e);
        }
        if (got) handle(e);
    }
    if (game_form_)
        if (FormWindow* w = find(*game_form_)) note_place(*w);
}

}  // namespace tk::sdl
