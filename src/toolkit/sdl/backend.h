// The SDL back end of the forms layer: a real window for each shown form, real mouse
// input, the wall clock, and drawing by dirty rectangles.
//
//   SdlSession session;                 // SDL, SDL_ttf; throws DisplayError
//   FontLibrary fonts;                  // app.set_text_measurer(&fonts)
//   SdlBackend backend(app, fonts, icons_dir);
//   ... build the forms, load the start-up window ...
//   backend.run();                      // until the application ends
//
// Timing: the loop sleeps in SDL_WaitEventTimeout until the next timer is due or input
// comes; input events are latched one by one, each after the ticks due before it; after
// a stall the timers tick once and keep their phase. Nothing is drawn unless a window's
// model reports damage, and then only the damaged rectangles.
//
// Windows: created on first show, centred; the play field is sizable, the others fixed.
// A window whose design does not fit the screen's usable area opens scaled down, aspect
// kept (see geometry.h for scaling and the pointer rules over the letterbox border).
#pragma once

#include "toolkit/model.h"
#include "toolkit/sdl/compositor.h"
#include "toolkit/sdl/fonts.h"
#include "toolkit/sdl/geometry.h"
#include "toolkit/sdl/handles.h"
#include "toolkit/sdl/scaler.h"

#include <cstdint>
#include <filesystem>
#include <memory>
#include <stdexcept>
#include <vector>

namespace tk::sdl {

// The display cannot be opened; what() says why.
class DisplayError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// SDL (video, timer) and SDL_ttf for the life of the program; the sound device opens
// the audio subsystem itself.
class SdlSession {
public:
    SdlSession();  // throws DisplayError
    ~SdlSession();
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
};

class SdlBackend : public Backend {
public:
    SdlBackend(Application& app, FontLibrary& fonts, std::filesystem::path icons_dir);
    ~SdlBackend() override;
    SdlBackend(const SdlBackend&) = delete;
    SdlBackend& operator=(const SdlBackend&) = delete;

    // Opens every font the application's windows use, so a missing font shows at start.
    // Throws FontError.
    void open_fonts();

    // Runs until the application ends.
    void run();

    // One turn of the loop without waiting: input already queued, due ticks, drawing.
    void pump();

    void form_shown(Form& f) override;
    void form_hidden(Form& f) override;

    // Milliseconds on the application's clock.
    std::int64_t clock() const;

    // For tests and benchmarks: the window of a form (null before its first show), and
    // how many rectangles and pixels have been drawn so far.
    SDL_Window* window_of(const Form& f) const;
    struct Stats {
        std::uint64_t frames = 0;  // window updates
        std::uint64_t rects = 0;   // rectangles composed
        std::uint64_t pixels = 0;  // field pixels composed
    };
    const Stats& stats() const { return stats_; }

private:
    struct FormWindow;
    FormWindow* find(const Form& f) const;
    FormWindow* find(Uint32 window_id) const;
    void create_window(FormWindow& w);
    void handle(const SDL_Event& e);
    void handle_window_event(const SDL_WindowEvent& e);
    void redraw();
    void draw(FormWindow& w, bool all, const std::vector<RectF>& damage);
    void present_all(FormWindow& w);
    void refresh_viewport(FormWindow& w);
    void when_no_window_left();

    Application& app_;
    FontLibrary& fonts_;
    std::filesystem::path icons_dir_;
    Compositor compositor_;
    std::vector<std::unique_ptr<FormWindow>> windows_;
    std::uint64_t start_ms_ = 0;
    Stats stats_;
};

}  // namespace tk::sdl
