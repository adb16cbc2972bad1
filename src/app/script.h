// The headless driver's script: one input or dump a line, on virtual time.
//
//   T VERB ARGS      fields separated by blanks; T in milliseconds, never decreasing
//   # comment        blank lines and lines starting with # are skipped
//
//   T down W X Y B   mouse button B (1, 2 or 4) goes down at client point X, Y of window W
//   T up W X Y B     it comes up
//   T move W X Y S   the pointer moves with the buttons S (0 to 7) held
//   T click W X Y    a left press and release at once
//   T dblclick W X Y a whole double click
//   T close W        the user closes window W
//   T dump           prints the state as one JSON line
//
// W is Form1, Form11 or Form12; X and Y lie inside that window's client area.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class Verb { Down, Up, Move, Click, DblClick, Close, Dump };
enum class Window { PlayField, Title, GameOver };

struct ScriptLine {
    int line = 0;  // 1-based line number in the script
    std::int64_t t = 0;
    Verb verb = Verb::Dump;
    Window window = Window::PlayField;
    int x = 0, y = 0;
    int b = 0;  // button (down, up) or the buttons held (move)
};

// The last moment a script may name: about 115 days of play, far inside the clock's range.
inline constexpr std::int64_t max_script_time = 10'000'000'000;

struct ScriptError {
    int line;
    std::string message;
};

// Parses a whole script. On the first bad line, returns nothing and fills `error`.
std::optional<std::vector<ScriptLine>> parse_script(std::string_view text, ScriptError& error);

}  // namespace app
