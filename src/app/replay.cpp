/*
 * Reads recordings back and gives their lines to the model. A Recording reads raw lines either
 * from a file through svc::LineReader or from a text in memory with a cursor. check() reads every
 * line once through a throwaway ScriptReader, takes the header's best score and the end line's
 * time, refuses a recording with nothing to play, then rewinds so that pop() can read the first
 * playable line through the Recording's own reader. From then on each pop() reads on to the next
 * playable line, so only one line is held at a time. give_input() turns one such line into the
 * toolkit's mouse and close calls.
 */
#include "app/replay.h"

#include "app/recording.h"
#include "app/text_names.h"

#include <charconv>

namespace app {

void give_input(tk::Application& app, screens::Screens& screens, const ScriptLine& l)
{
    tk::Form& w = window_form(screens, l.window);
    const auto x = static_cast<float>(l.x);
    const auto y = static_cast<float>(l.y);
    // A click is a plain down and up with the left button; a double click adds a second down
    // flagged as the second press, then its up. A `dbldown` line gives only that flagged down,
    // since the first press was a line of its own. A dump line gives nothing.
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

// The number must fill the whole text: "12x", "" and " 12" all fail, which is why callers trim
// first.
template <class Int>
bool read_number(std::string_view s, Int& out)
{
    const auto r = std::from_chars(s.data(), s.data() + s.size(), out);
    return r.ec == std::errc() && r.ptr == s.data() + s.size();
}

// A '\r' is only stripped at the end, so a line written with a CRLF ending reads the same as one
// with LF.
std::string_view trimmed(std::string_view s)
{
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r')) s.remove_suffix(1);
    return s;
}

}  // namespace

svc::Result<std::optional<std::string_view>> Recording::next_raw()
{
    // A file's lines are read with the driver's limit on a line's length.
    if (auto* file = std::get_if<svc::LineReader>(&source_)) return file->next(max_script_line);
    Text& t = std::get<Text>(source_);
    if (t.at >= t.text.size()) return std::optional<std::string_view>();
    const std::string_view rest = std::string_view(t.text).substr(t.at);
    const std::size_t cut = rest.find('\n');
    // The cursor moves past the '\n'; a last line with no '\n' ends at the text's end. For "a\n",
    // "a" is given with the cursor at 2, which is the size, so no empty last line follows.
    t.at = cut == std::string_view::npos ? t.text.size() : t.at + cut + 1;
    return std::optional<std::string_view>(rest.substr(0, cut));
}

svc::Status Recording::rewind()
{
    if (auto* file = std::get_if<svc::LineReader>(&source_)) return file->rewind();
    std::get<Text>(source_).at = 0;
    return {};
}

svc::Result<Recording> Recording::check(Recording r)
{
    ScriptReader reader;
    // Counts raw lines for this function's own messages; the reader's errors carry the reader's
    // own line number.
    int number = 0;
    bool any = false, inputs = false, lines = false;
    const auto bad = [&](const std::string& what) {
        return svc::Failure{"line " + std::to_string(number) + ": " + what};
    };
    for (;;) {
        svc::Result<std::optional<std::string_view>> raw = r.next_raw();
        if (!raw) return raw.failure();
        if (!*raw) break;
        ++number;
        if (!reader.add_line(**raw))
            return svc::Failure{"line " + std::to_string(reader.error().line) + ": " + reader.error().message};
        const std::string_view line = trimmed(**raw);
        if (line.substr(0, best_at_load_label.size()) == best_at_load_label) {
            // A second header line of this kind overrides the first.
            if (!read_number(trimmed(line.substr(best_at_load_label.size())), r.best_at_load))
                return bad("the best score at load is not a number");
        } else if (line.substr(0, end_label.size()) == end_label) {
            // {"t":61950,... : the time is the object's first field.
            const std::string_view json = trimmed(line.substr(end_label.size()));
            constexpr std::string_view t_field = "{\"t\":";
            const std::size_t comma = json.find(',');
            std::int64_t t = 0;
            // For `{"t":61950,...` the time is the text between `{"t":` and the first comma, here
            // 61950. A negative time is refused.
            if (json.substr(0, t_field.size()) != t_field || comma == std::string_view::npos ||
                !read_number(json.substr(t_field.size(), comma - t_field.size()), t) || t < 0)
                return bad("the end line holds no state with a time");
            r.end = t;
        }
        // Blank lines do not count, so a recording of blank lines is "empty" rather than one with
        // "no input and no end".
        any = any || !line.empty();
        // Only the line just read is kept, and only until it is looked at.
        for (const ScriptLine& l : reader.lines()) {
            // A recording of dump lines alone has no input and must have an end line to pass.
            inputs = inputs || l.verb != Verb::Dump;
            lines = true;
            r.last_at_ = l.t;
        }
        reader.lines().clear();
    }
    if (!inputs && !r.end) return svc::Failure{any ? "it holds no input and no end" : "it is empty"};
    // An end at 100 after a last line at 200 is refused.
    if (r.end && lines && *r.end < r.last_at_)
        return svc::Failure{"the end line's time " + std::to_string(*r.end) + " comes before its last input"};
    // The lines are read again from the start, this time through reader_, so they are checked a
    // second time as they play.
    if (svc::Status back = r.rewind(); !back) return back.failure();
    r.pop();
    // The first line may already fail if the file changed since it was read above.
    if (r.failure_) return svc::Failure{*r.failure_};
    return r;
}

void Recording::pop()
{
    // Cleared first, so peek() gives nullptr after the last line and after any failure; a failure
    // stops every later pop().
    next_.reset();
    if (failure_) return;
    for (;;) {
        svc::Result<std::optional<std::string_view>> raw = next_raw();
        if (!raw) {
            failure_ = raw.error();
            return;
        }
        if (!*raw) return;
        // These lines passed check() before, so failing now means the file no longer reads as it
        // did then.
        if (!reader_.add_line(**raw)) {
            failure_ = "line " + std::to_string(reader_.error().line) + ": " + reader_.error().message +
                       " (the recording changed as it played)";
            return;
        }
        // Comment and blank lines give no script line, so reading goes on until one does.
        if (!reader_.lines().empty()) {
            next_ = reader_.lines().back();
            reader_.lines().clear();
            return;
        }
    }
}

svc::Result<Recording> Recording::open(const std::filesystem::path& file)
{
    svc::Result<svc::LineReader> reader = svc::LineReader::open(file);
    if (!reader) return reader.failure();
    svc::Result<Recording> r = check(Recording(std::move(*reader)));
    // The path is put before the reason unless the reason already begins with it, so that it is
    // not named twice.
    if (!r && r.error().rfind(file.string() + ": ", 0) != 0) return svc::Failure{file.string() + ": " + r.error()};
    return r;
}

svc::Result<Recording> Recording::from_text(std::string text) { return check(Recording(Text{std::move(text), 0})); }

}  // namespace app
