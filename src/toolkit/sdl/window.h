// A form's window on the desktop, and where the windows open: created on first show, centred;
// the play field is sizable, the others fixed. A window whose design does not fit the screen's
// usable area opens scaled down, aspect kept; a fixed one on a screen with room for twice its
// size or more opens grown by a whole factor (see host/geometry.h for scaling and the pointer
// rules over the letterbox border). The game window opens where the player left it last time,
// as far as the screens of today allow, goes on the whole screen and back, and tells its place.
#pragma once

#include "toolkit/host/shell.h"
#include "toolkit/model.h"
#include "toolkit/sdl/handles.h"
#include "toolkit/sdl/scaler.h"

#include <filesystem>
#include <optional>
#include <string>

namespace tk::sdl {

// One form's window: the SDL window, the form's client area at its design size (its logical
// picture), and how that is scaled to the window.
struct FormWindow {
    Form* form = nullptr;  // null between two games (see SdlBackend::attach)
    std::string design;    // the name of the form's design: a new game's form of it takes the window
    WindowPtr window;
    Uint32 id = 0;
    SurfacePtr back;
    Scaler scaler;
    bool drawn = false;   // the window surface holds a whole picture
    bool dimmed = false;  // the last picture was dimmed (paused): so is the border round it
};

class WindowPlacement {
public:
    explicit WindowPlacement(std::filesystem::path icons_dir) : icons_dir_(std::move(icons_dir)) {}

    // The window of the game itself: it pauses and goes full screen. When `place` is given it
    // opens there (a place no display shows any more is not used; the size is kept within the
    // screen).
    void set_game_window(Form& f, std::optional<host::WindowPlace> place);
    const Form* game_form() const { return game_form_; }
    // The game window's form is gone (the game is over); its place is kept.
    void forget_game_form() { game_form_ = nullptr; }
    bool is_game(const FormWindow& w) const { return game_form_ != nullptr && w.form == game_form_; }

    // Opens the window of `w.form`, hidden, at its size and place, with its icon. Throws
    // DisplayError when it cannot be opened.
    void open(FormWindow& w);
    // Notes where the game window stands now, if it is up in a window as the player sized it.
    void note_place(FormWindow& w);
    // The game window on the whole screen, or back where it was; nothing for another window.
    // True when it changed.
    bool toggle_fullscreen(FormWindow& w);
    // Where the game window last stood while it was up; nullopt if it never came up.
    std::optional<host::WindowPlace> place() const { return place_; }

private:
    std::filesystem::path icons_dir_;
    Form* game_form_ = nullptr;
    std::optional<host::WindowPlace> wanted_place_;  // where the game window is to open
    std::optional<host::WindowPlace> place_;         // where it last stood
};

}  // namespace tk::sdl
