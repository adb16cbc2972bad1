/*
 * Turns script text into checked ScriptLine records, one line at a time. parse_script cuts the
 * text at each '\n' and hands every piece to a ScriptReader, stopping at the first line the reader
 * refuses and copying out its error. The reader keeps the line count, the last time seen and the
 * lines taken so far. Each check either appends a line or records the line number and message
 * through fail().
 */
#include "app/script.h"

#include "app/text_names.h"

#include <charconv>
#include <limits>

namespace app {

namespace {

// Runs of spaces and tabs separate fields, and blanks at either end give no empty field: "  10
// \tdump " yields "10" and "dump".
std::vector<std::string_view> split(std::string_view line)
{
    std::vector<std::string_view> out;
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && (line[i] == ' ' || line[i] == '\t')) ++i;
        std::size_t j = i;
        while (j < line.size() && line[j] != ' ' && line[j] != '\t') ++j;
        if (j > i) out.push_back(line.substr(i, j - i));
        i = j;
    }
    return out;
}

// A whole number, digits only (a leading minus where negatives are allowed).
template <class Int>
bool whole(std::string_view s, Int& out, bool allow_negative = false)
{
    if (s.empty()) return false;
    if (s[0] == '-' && !allow_negative) return false;
    if (s[0] == '+') return false;
    // from_chars rejects a value out of Int's range, and the end-pointer check rejects trailing
    // characters, so "12x" fails.
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

}  // namespace

bool ScriptReader::fail(std::string message)
{
    error_ = {number_, std::move(message)};
    return false;
}

bool ScriptReader::refuse_long_line()
{
    ++number_;
    return fail("the line is longer than " + std::to_string(max_script_line) + " bytes");
}

bool ScriptReader::add_line(std::string_view raw)
{
    // The size is checked before a trailing '\r' is stripped, so the '\r' counts toward the limit.
    // refuse_long_line still counts the line, so the error names it.
    if (raw.size() > max_script_line) return refuse_long_line();
    ++number_;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.find('\0') != std::string_view::npos) return fail("a NUL byte in the line");
    const auto f = split(raw);
    // split never yields an empty field, so f[0][0] exists.
    if (f.empty() || f[0][0] == '#') return true;

    ScriptLine l;
    l.line = number_;
    if (!whole(f[0], l.t)) return fail("the time '" + std::string(f[0]) + "' is not a whole number of milliseconds");
    if (l.t > max_script_time)
        return fail("the time " + std::string(f[0]) + " is past the last moment a script may name (" +
                    std::to_string(max_script_time) + " ms)");
    // Equal times pass, so several inputs may share one moment.
    if (l.t < last_t_) return fail("the time goes back from " + std::to_string(last_t_) + " to " + std::to_string(l.t));
    last_t_ = l.t;
    if (f.size() < 2) return fail("a time with no verb");

    struct VerbDesign {
        std::string_view name;
        Verb verb;
        std::size_t fields;  // after the verb
    };
    static constexpr VerbDesign verbs[] = {{"down", Verb::Down, 4},         {"up", Verb::Up, 4},
                                           {"move", Verb::Move, 4},         {"click", Verb::Click, 3},
                                           {"dblclick", Verb::DblClick, 3}, {"close", Verb::Close, 1},
                                           {"dump", Verb::Dump, 0},         {"dbldown", Verb::DblDown, 3}};
    const VerbDesign* v = nullptr;
    for (const auto& d : verbs)
        if (d.name == f[1]) v = &d;
    if (!v) return fail("unknown verb '" + std::string(f[1]) + "'");
    l.verb = v->verb;
    // For example, "click" takes 3 fields, so f must hold exactly 5: T, click, W, X, Y.
    if (f.size() != 2 + v->fields)
        return fail("'" + std::string(v->name) + "' takes " + std::to_string(v->fields) + " fields after it, not " +
                    std::to_string(f.size() - 2));
    if (v->fields == 0) {
        lines_.push_back(l);
        return true;
    }
    const WindowName* w = nullptr;
    for (const auto& d : window_names)
        if (d.name == f[2]) w = &d;
    if (!w) return fail("unknown window '" + std::string(f[2]) + "'");
    l.window = w->window;
    if (v->fields >= 3) {
        if (!whole(f[3], l.x) || !whole(f[4], l.y)) return fail("X and Y must be whole numbers");
        // whole() refuses negatives here, so only the upper bounds need checking.
        if (l.x >= w->width || l.y >= w->height)
            return fail("the point " + std::to_string(l.x) + ", " + std::to_string(l.y) + " is outside " +
                        std::string(w->name) + " (" + std::to_string(w->width) + " x " + std::to_string(w->height) +
                        ")");
    }
    if (v->fields == 4) {
        if (!whole(f[5], l.b)) return fail("the button field must be a whole number");
        // move takes a held-buttons mask from 0 to 7; down and up take exactly one button.
        if (l.verb == Verb::Move ? l.b > 7 : (l.b != 1 && l.b != 2 && l.b != 4))
            return fail(l.verb == Verb::Move ? "the buttons held must be 0 to 7" : "the button must be 1, 2 or 4");
    }
    lines_.push_back(l);
    return true;
}

std::optional<std::vector<ScriptLine>> parse_script(std::string_view text, ScriptError& error)
{
    ScriptReader reader;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view raw = text.substr(0, end);
        // A final piece with no '\n' is still read, while a trailing '\n' leaves the text empty
        // and adds no blank line.
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!reader.add_line(raw)) {
            error = reader.error();
            return std::nullopt;
        }
    }
    return std::move(reader.lines());
}

}  // namespace app
