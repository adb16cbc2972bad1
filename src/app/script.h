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
//   T dbldown W X Y  the second press of a double click (left button): DblClick, not MouseDown
//   T close W        the user closes window W
//   T dump           prints the state as one JSON line
//
// W is Form1, Form11 or Form12; X and Y lie inside that window's client area.
// A line is at most max_script_line bytes long, its line end left out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

enum class Verb { Down, Up, Move, Click, DblClick, Close, Dump, DblDown };
enum class Window { PlayField, Title, GameOver };

struct ScriptLine {  // 32 bytes: a long script is held whole before it runs
    std::int64_t t = 0;
    int line = 0;  // 1-based line number in the script
    Verb verb = Verb::Dump;
    Window window = Window::PlayField;
    int x = 0, y = 0;
    int b = 0;  // button (down, up) or the buttons held (move)
};
static_assert(sizeof(ScriptLine) <= 32);

// The last moment a script may name: about 115 days of play, far inside the clock's range.
inline constexpr std::int64_t max_script_time = 10'000'000'000;

// The longest line a script may hold: far more than any input line needs, little enough that
// a file with no line ends (a device, a binary file) is refused after one read.
inline constexpr std::size_t max_script_line = 4096;

struct ScriptError {
    int line;
    std::string message;
};

// Reads a script one line at a time, checking each as it comes.
class ScriptReader {
public:
    // Takes the next line, without its '\n'. False when it is bad: `error()` says why.
    bool add_line(std::string_view raw);
    // The message for a line that ran past max_script_line before its end came.
    bool refuse_long_line();
    const ScriptError& error() const { return error_; }
    std::vector<ScriptLine>& lines() { return lines_; }

private:
    bool fail(std::string message);
    std::vector<ScriptLine> lines_;
    std::int64_t last_t_ = 0;
    int number_ = 0;
    ScriptError error_{0, {}};
};

// Parses a whole script. On the first bad line, returns nothing and fills `error`.
std::optional<std::vector<ScriptLine>> parse_script(std::string_view text, ScriptError& error);

}  // namespace app
