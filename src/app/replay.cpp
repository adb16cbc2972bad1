#include "app/replay.h"

#include "app/recording.h"
#include "app/text_names.h"
#include "services/recording_file.h"

#include <charconv>

namespace app {

void give_input(tk::Application& app, screens::Screens& screens, const ScriptLine& l)
{
    tk::Form& w = window_form(screens, l.window);
    const auto x = static_cast<float>(l.x);
    const auto y = static_cast<float>(l.y);
    switch (l.verb) {
    case Verb::Down: app.mouse_down(w, x, y, l.b); break;
    case Verb::DblDown: app.mouse_down(w, x, y, tk::LeftButton, true); break;
    case Verb::Up: app.mouse_up(w, x, y, l.b); break;
    case Verb::Move: app.mouse_move(w, x, y, l.b); break;
    case Verb::Click:
        app.mouse_down(w, x, y, tk::LeftButton);
        app.mouse_up(w, x, y, tk::LeftButton);
        break;
    case Verb::DblClick:
        app.mouse_down(w, x, y, tk::LeftButton);
        app.mouse_up(w, x, y, tk::LeftButton);
        app.mouse_down(w, x, y, tk::LeftButton, true);
        app.mouse_up(w, x, y, tk::LeftButton);
        break;
    case Verb::Close: app.close(w); break;
    case Verb::Dump: break;
    }
}

namespace {

template <class Int>
bool read_number(std::string_view s, Int& out)
{
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

std::optional<Recording> parse_recording(std::string_view text, std::string& why)
{
    Recording r;
    ScriptReader reader;
    int number = 0;
    bool any = false;
    while (!text.empty()) {
        const std::size_t cut = text.find('\n');
        const std::string_view raw = text.substr(0, cut);
        text = cut == std::string_view::npos ? std::string_view() : text.substr(cut + 1);
        ++number;
        if (!reader.add_line(raw)) {
            why = "line " + std::to_string(reader.error().line) + ": " + reader.error().message;
            return std::nullopt;
        }
        const std::string_view line = trimmed(raw);
        const auto bad = [&](const std::string& what) {
            why = "line " + std::to_string(number) + ": " + what;
            return std::nullopt;
        };
        if (line.substr(0, best_at_load_label.size()) == best_at_load_label) {
            if (!read_number(trimmed(line.substr(best_at_load_label.size())), r.best_at_load))
                return bad("the best score at load is not a number");
        } else if (line.substr(0, end_label.size()) == end_label) {
            // {"t":61950,... : the time is the object's first field.
            const std::string_view json = trimmed(line.substr(end_label.size()));
            constexpr std::string_view t_field = "{\"t\":";
            const std::size_t comma = json.find(',');
            std::int64_t t = 0;
            if (json.substr(0, t_field.size()) != t_field || comma == std::string_view::npos ||
                !read_number(json.substr(t_field.size(), comma - t_field.size()), t) || t < 0)
                return bad("the end line holds no state with a time");
            r.end = t;
        }
        any = any || !line.empty();
    }
    r.lines = std::move(reader.lines());
    bool inputs = false;
    for (const ScriptLine& l : r.lines) inputs = inputs || l.verb != Verb::Dump;
    if (!inputs && !r.end) {
        why = any ? "it holds no input and no end" : "it is empty";
        return std::nullopt;
    }
    if (r.end && !r.lines.empty() && *r.end < r.lines.back().t) {
        why = "the end line's time " + std::to_string(*r.end) + " comes before its last input";
        return std::nullopt;
    }
    return r;
}

std::optional<Recording> read_recording(const std::filesystem::path& file, std::string& why)
{
    std::string text;
    if (!svc::read_small_file(file, max_recording_bytes, text, why)) return std::nullopt;
    return parse_recording(text, why);
}

}  // namespace app
