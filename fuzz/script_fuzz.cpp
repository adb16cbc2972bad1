// Fuzzes the driver's script reader: any text is either read or refused with a line number
// and a message, and what is read obeys the script's rules and reads the same when written
// out again.
#include <cstdint>
#include <string>
#include <string_view>

#include "app/script.h"
#include "fuzz_common.h"

namespace {

// Pairs each window's name as written in a script with its size in pixels; the size bounds the
// points checked below.
struct WindowSize {
    const char* name;
    int width, height;
};

WindowSize size_of(app::Window w)
{
    // Title and GameOver have their own sizes; any other window value falls to Form1 at 1280 x
    // 768.
    switch (w) {
    case app::Window::Title: return {"Form11", 1009, 727};
    case app::Window::GameOver: return {"Form12", 1031, 726};
    default: return {"Form1", 1280, 768};
    }
}

const char* verb_name(app::Verb v)
{
    switch (v) {
    case app::Verb::Down: return "down";
    case app::Verb::Up: return "up";
    case app::Verb::Move: return "move";
    case app::Verb::Click: return "click";
    case app::Verb::DblClick: return "dblclick";
    case app::Verb::Close: return "close";
    case app::Verb::Dump: return "dump";
    case app::Verb::DblDown: return "dbldown";
    }
    // Reached only for a value outside the listed verbs.
    return "?";
}

// The script written out in its plainest form.
std::string write_out(const std::vector<app::ScriptLine>& lines)
{
    std::string s;
    for (const auto& l : lines) {
        s += std::to_string(l.t) + " " + verb_name(l.verb);
        // Dump carries no window and no point, Close a window but no point, and only Down, Up and
        // Move carry a button field; for example a Down at t 5 on Form1 at 10, 20 with button 1
        // becomes "5 down Form1 10 20 1".
        if (l.verb != app::Verb::Dump) s += std::string(" ") + size_of(l.window).name;
        if (l.verb != app::Verb::Dump && l.verb != app::Verb::Close)
            s += " " + std::to_string(l.x) + " " + std::to_string(l.y);
        if (l.verb == app::Verb::Down || l.verb == app::Verb::Up || l.verb == app::Verb::Move)
            s += " " + std::to_string(l.b);
        s += "\n";
    }
    return s;
}

bool same(const app::ScriptLine& a, const app::ScriptLine& b)
{
    // Compares only the fields write_out emits: the window is skipped for Dump, the point for Dump
    // and Close, and the button outside Down, Up and Move. The line field is not compared, because
    // the written text numbers its lines afresh.
    const bool pos = a.verb == app::Verb::Dump || a.verb == app::Verb::Close;
    const bool button = a.verb == app::Verb::Down || a.verb == app::Verb::Up || a.verb == app::Verb::Move;
    return a.t == b.t && a.verb == b.verb && (a.verb == app::Verb::Dump || a.window == b.window) &&
           (pos || (a.x == b.x && a.y == b.y)) && (!button || a.b == b.b);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    std::size_t line_count = 0;
    // Counts lines as line ends plus one for a last line with no line end, so "a\nb" gives 2 and
    // empty text gives 0.
    for (const char c : text) line_count += c == '\n';
    line_count += !text.empty() && text.back() != '\n';

    // Starting the line at -1 makes a refusal that never sets its line fail the check below.
    app::ScriptError error{-1, ""};
    const auto script = app::parse_script(text, error);
    if (!script) {
        FUZZ_CHECK(error.line >= 1 && static_cast<std::size_t>(error.line) <= line_count, "refused at line %d of %zu",
                   error.line, line_count);
        FUZZ_CHECK(!error.message.empty(), "refused without a message");
        return 0;
    }

    std::int64_t last_t = 0;
    int last_line = 0;
    for (const auto& l : *script) {
        FUZZ_CHECK(l.line > last_line && static_cast<std::size_t>(l.line) <= line_count, "line number %d", l.line);
        FUZZ_CHECK(l.t >= last_t, "time goes back at line %d", l.line);
        last_t = l.t;
        last_line = l.line;
        const WindowSize w = size_of(l.window);
        const bool pos = l.verb != app::Verb::Dump && l.verb != app::Verb::Close;
        if (pos) {
            FUZZ_CHECK(l.x >= 0 && l.y >= 0 && l.x < w.width && l.y < w.height, "point %d, %d outside %s at line %d",
                       l.x, l.y, w.name, l.line);
        }
        if (l.verb == app::Verb::Down || l.verb == app::Verb::Up) {
            FUZZ_CHECK(l.b == 1 || l.b == 2 || l.b == 4, "button %d at line %d", l.b, l.line);
        }
        // A move carries the set of held buttons as a mask of 0 to 7, while down and up each name
        // exactly one button, 1, 2 or 4.
        if (l.verb == app::Verb::Move) FUZZ_CHECK(l.b >= 0 && l.b <= 7, "buttons held %d at line %d", l.b, l.line);
    }

    // Written out and read again, the script is the same.
    const std::string again_text = write_out(*script);
    app::ScriptError again_error{};
    const auto again = app::parse_script(again_text, again_error);
    // The written text must itself be accepted, line for line the same as the script it was
    // written from.
    FUZZ_CHECK(again.has_value(), "the script written out is refused at line %d: %s", again_error.line,
               again_error.message.c_str());
    FUZZ_CHECK(again->size() == script->size(), "%zu lines read back as %zu", script->size(), again->size());
    for (std::size_t i = 0; i < script->size(); ++i) {
        FUZZ_CHECK(same((*script)[i], (*again)[i]), "line %d reads back differently", (*script)[i].line);
    }
    return 0;
}
