#include "toolkit/sdl/window.h"

#include "toolkit/host/geometry.h"
#include "toolkit/sdl/session.h"

#include <SDL_image.h>

#include <algorithm>
#include <iostream>
#include <string>
#include <vector>

namespace tk::sdl {

namespace {
// The frame a window system adds around a window, allowed for when a window must be
// scaled down to fit the screen (the real frame is known only once the window is up).
constexpr int frame_allowance_w = 16;
constexpr int frame_allowance_h = 48;
// The play field can be made this small and no smaller.
constexpr int min_sizable_w = 320;
constexpr int min_sizable_h = 192;
}  // namespace

void WindowPlacement::set_game_window(Form& f, std::optional<host::WindowPlace> place)
{
    game_form_ = &f;
    wanted_place_ = place;
}

void WindowPlacement::open(FormWindow& w)
{
    const FormDesign& d = w.form->design();
    SDL_Rect usable{0, 0, d.client_width, d.client_height};
    if (SDL_GetDisplayUsableBounds(0, &usable) != 0) SDL_GetDisplayBounds(0, &usable);
    host::ISize size = d.sizable ? host::fit_window(d.client_width, d.client_height, usable.w, usable.h,
                                                    frame_allowance_w, frame_allowance_h)
                                 : host::fit_fixed_window(d.client_width, d.client_height, usable.w, usable.h,
                                                          frame_allowance_w, frame_allowance_h);
    const host::ISize min_size{std::min(min_sizable_w, size.w), std::min(min_sizable_h, size.h)};

    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    Uint32 flags = SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (d.sizable) flags |= SDL_WINDOW_RESIZABLE;
    if (is_game(w) && wanted_place_) {
        // Back where the player left it, as far as the screens of today allow.
        const host::WindowPlace& p = *wanted_place_;
        if (d.sizable && p.w > 0 && p.h > 0) {
            std::vector<host::IRect> displays;
            for (int i = 0, n = SDL_GetNumVideoDisplays(); i < n; ++i) {
                SDL_Rect b{};
                if (SDL_GetDisplayUsableBounds(i, &b) == 0 || SDL_GetDisplayBounds(i, &b) == 0)
                    displays.push_back({b.x, b.y, b.w, b.h});
            }
            // The screen the place is on (the first one, when it is on none): the window and its
            // frame fit on it.
            host::IRect on{usable.x, usable.y, usable.w, usable.h};
            for (const host::IRect& r : displays)
                if (p.x >= r.x && p.x < r.right() && p.y >= r.y && p.y < r.bottom()) on = r;
            const host::ISize room{std::max(min_size.w, on.w - frame_allowance_w),
                                   std::max(min_size.h, on.h - frame_allowance_h)};
            size = {std::clamp(p.w, min_size.w, room.w), std::clamp(p.h, min_size.h, room.h)};
            if (host::reachable({p.x, p.y, size.w + frame_allowance_w, size.h + frame_allowance_h}, displays)) {
                x = p.x;
                y = p.y;
                // A size cut to the screen is moved as far as it needs onto it, frame and all.
                if (size.w < p.w) x = std::clamp(x, on.x, std::max(on.x, on.right() - size.w - frame_allowance_w));
                if (size.h < p.h) y = std::clamp(y, on.y, std::max(on.y, on.bottom() - size.h - frame_allowance_h));
            }
        }
        if (p.fullscreen) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    }
    w.window.reset(SDL_CreateWindow(d.caption.c_str(), x, y, size.w, size.h, flags));
    if (!w.window) throw DisplayError(std::string("cannot open the window \"") + d.caption + "\": " + SDL_GetError());
    w.id = SDL_GetWindowID(w.window.get());
    if (d.sizable) SDL_SetWindowMinimumSize(w.window.get(), min_size.w, min_size.h);
    if (is_game(w)) {
        place_ = host::WindowPlace{x == SDL_WINDOWPOS_CENTERED ? 0 : x, y == SDL_WINDOWPOS_CENTERED ? 0 : y, size.w,
                                   size.h, (flags & SDL_WINDOW_FULLSCREEN_DESKTOP) != 0};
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

void WindowPlacement::note_place(FormWindow& w)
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

bool WindowPlacement::toggle_fullscreen(FormWindow& w)
{
    if (!is_game(w) || !w.form->visible()) return false;
    const bool on = (SDL_GetWindowFlags(w.window.get()) & SDL_WINDOW_FULLSCREEN) == 0;
    if (on) note_place(w);  // the window's own place, to come back to
    if (SDL_SetWindowFullscreen(w.window.get(), on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0) != 0) {
        std::cerr << "tarvik: cannot switch full screen " << (on ? "on" : "off") << ": " << SDL_GetError() << "\n";
        return false;
    }
    if (place_) place_->fullscreen = on;
    return true;
}

}  // namespace tk::sdl
