#include "app/dump.h"

#include "app/text_names.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace app {

std::string json_number(double v)
{
    if (!std::isfinite(v)) return "null";
    char buf[64];
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
        return std::string(buf, r.ptr);
    }
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

namespace {
std::string json_float(float v)
{
    // Shortest text that reads back as the same single-precision value.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15f) return json_number(v);
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::isfinite(v) ? std::string(buf, r.ptr) : "null";
}
const char* json_bool(bool b) { return b ? "true" : "false"; }
}  // namespace

std::string json_string(std::string_view s)
{
    std::string out = "\"";
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default:
            if (c < 0x20) {
                char buf[8];
                std::snprintf(buf, sizeof buf, "\\u%04x", c);
                out += buf;
            } else {
                out += ch;
            }
        }
    }
    return out + "\"";
}

void CommandLog::add(std::string_view command)
{
    if (!runs_.empty()) {
        Run& last = runs_.back();
        if (names_[last.name] == command && last.count < std::numeric_limits<std::uint32_t>::max()) {
            ++last.count;
            return;
        }
    }
    std::uint32_t name = 0;
    while (name < names_.size() && names_[name] != command) ++name;
    if (name == names_.size()) names_.emplace_back(command);
    runs_.push_back({name, 1});
}

void OutputBuffer::flush()
{
    if (text_.empty()) return;
    if (into_)
        *into_ += text_;
    else
        std::fwrite(text_.data(), 1, text_.size(), file_);
    text_.clear();
}

void write_dump(OutputBuffer& out, std::int64_t t, Assembly& a, const CommandLog& sounds,
                const std::vector<std::string>& hiscore_writes, bool ended)
{
    const play::GameState& v = a.game.vars;
    screens::PlayField& f = a.screens.play_field;
    std::string o;
    o.reserve(2048);
    o += "{\"t\":" + std::to_string(t);
    // Each part lists its variables, windows and controls by their names in the table, in its order.
    const char* sep = "";
    o += ",\"vars\":{";
    for (const VariableName& n : variable_names) {
        o += sep + json_string(n.name) + ":" + std::to_string(n.value(v));
        sep = ",";
    }
    o += "}";
    o += ",\"windows\":{";
    sep = "";
    for (const WindowName& w : window_names) {
        o += sep + json_string(w.name) + ":" + json_bool(w.form(a.screens).visible());
        sep = ",";
    }
    o += "},\"sprites\":{";
    sep = "";
    for (const auto& n : sprite_names) {
        const tk::Image& s = n.control(f);
        const std::string picture = picture_name(s.picture());
        o += sep + json_string(n.name) + ":{\"Left\":" + json_float(s.left()) + ",\"Top\":" + json_float(s.top()) +
             ",\"Width\":" + json_float(s.width()) + ",\"Height\":" + json_float(s.height()) +
             ",\"Visible\":" + json_bool(s.visible()) +
             ",\"Picture\":" + (picture.empty() ? std::string("null") : json_string(picture)) + "}";
        sep = ",";
    }
    o += "},\"labels\":{";
    sep = "";
    for (const auto& n : label_names) {
        o += sep + json_string(n.name) + ":" + json_string(n.control(f).caption());
        sep = ",";
    }
    o += "},\"timers\":{";
    sep = "";
    for (const auto& n : timer_names) {
        const tk::Timer& tm = n.control(f);
        o += sep + json_string(n.name) + ":{\"Enabled\":" + json_bool(tm.enabled()) +
             ",\"Interval\":" + std::to_string(tm.interval()) + "}";
        sep = ",";
    }
    o += "},\"sounds\":[";
    out << o;
    // Written as they are read back: a long stretch between two dumps is never held whole.
    bool first = true;
    sounds.for_each_run([&](std::string_view command, std::uint32_t n) {
        const std::string quoted = json_string(command);
        for (std::uint32_t i = 0; i < n; ++i) {
            if (!first) out << ",";
            out << quoted;
            first = false;
        }
    });
    o = "],\"hiscore_writes\":[";
    for (std::size_t i = 0; i < hiscore_writes.size(); ++i) o += (i ? "," : "") + json_string(hiscore_writes[i]);
    o += "],\"ended\":";
    o += json_bool(ended);
    o += "}\n";
    out << o;
}

}  // namespace app
