#include "app/dump.h"

#include "app/text_names.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <type_traits>

namespace app {

std::string json_number(double v)
{
    if (!std::isfinite(v)) return "null";
    char buf[64];
    if (v == std::floor(v) && std::fabs(v) < 1e15) {
        const auto r = std::to_chars(buf, buf + sizeof buf, static_cast<long long>(v));
        return std::string(buf, r.ptr);
    }
    return shortest_text(v);
}

namespace detail {

namespace {
template <class F>
F read_back(const char* text)
{
    if constexpr (std::is_same_v<F, float>)
        return std::strtof(text, nullptr);
    else
        return std::strtod(text, nullptr);
}

template <class F>
std::string portable_shortest(F v)
{
    if (!std::isfinite(v)) return "null";
    // The fewest significant digits that read back as the same value, from printf's correct rounding.
    constexpr int most = std::numeric_limits<F>::max_digits10;
    const std::string sign = std::signbit(v) ? "-" : "";
    std::string mantissa;  // the significant digits, the first before the point
    int exponent = 0;
    // buf: [-]d[.ddd]e(+|-)XX
    const auto split = [&](const char* buf) {
        std::string_view text(buf);
        if (text.front() == '-') text.remove_prefix(1);
        const std::size_t e = text.find('e');
        mantissa.clear();
        for (char c : text.substr(0, e))
            if (c != '.') mantissa += c;
        exponent = std::atoi(std::string(text.substr(e + 1)).c_str());
    };
    const auto reads_back = [&] {
        const std::string t = sign + mantissa.substr(0, 1) + "." + mantissa.substr(1) + "e" + std::to_string(exponent);
        return read_back<F>(t.c_str()) == v;
    };
    char buf[64];
    for (int digits = 1; digits <= most; ++digits) {
        std::snprintf(buf, sizeof buf, "%.*e", digits - 1, static_cast<double>(v));
        split(buf);
        if (reads_back()) break;
        // Just above a power of two the values below lie closer together than those above: the
        // nearest text of this length may miss, and the next one up still read back.
        std::string up = mantissa;
        int i = static_cast<int>(up.size()) - 1;
        while (i >= 0 && up[static_cast<std::size_t>(i)] == '9') up[static_cast<std::size_t>(i--)] = '0';
        const int saved_exponent = exponent;
        const std::string saved = mantissa;
        if (i >= 0) {
            ++up[static_cast<std::size_t>(i)];
        } else {
            up = "1" + up.substr(0, up.size() - 1);
            ++exponent;
        }
        mantissa = up;
        if (reads_back()) break;
        mantissa = saved;
        exponent = saved_exponent;
    }
    while (mantissa.size() > 1 && mantissa.back() == '0') mantissa.pop_back();
    const int n = static_cast<int>(mantissa.size());

    // Scientific, as printf's %e writes it: d[.ddd]e(+|-)XX.
    std::string sci = sign + mantissa.substr(0, 1);
    if (n > 1) sci += "." + mantissa.substr(1);
    char exp_text[16];
    std::snprintf(exp_text, sizeof exp_text, "e%c%02d", exponent < 0 ? '-' : '+', exponent < 0 ? -exponent : exponent);
    sci += exp_text;
    // Fixed: the same digits, placed.
    std::string fixed = sign;
    if (exponent >= 0) {
        if (n <= exponent + 1) {
            // A whole number: of the texts this long, the one nearest the value is the value itself.
            char whole[400];
            std::snprintf(whole, sizeof whole, "%.0f", std::fabs(static_cast<double>(v)));
            fixed += whole;
        } else {
            fixed += mantissa.substr(0, static_cast<std::size_t>(exponent + 1)) + "." +
                     mantissa.substr(static_cast<std::size_t>(exponent + 1));
        }
    } else {
        fixed += "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + mantissa;
    }
    // The shorter of the two; fixed when they are as long.
    return fixed.size() <= sci.size() ? fixed : sci;
}
}  // namespace

std::string portable_shortest_text(float v) { return portable_shortest(v); }
std::string portable_shortest_text(double v) { return portable_shortest(v); }

}  // namespace detail

// std::to_chars for floating point where the library has it; otherwise (emscripten's libc++)
// the same text worked out through printf.
std::string shortest_text(float v)
{
#if defined(__cpp_lib_to_chars)
    if (!std::isfinite(v)) return "null";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
#else
    return detail::portable_shortest_text(v);
#endif
}

std::string shortest_text(double v)
{
#if defined(__cpp_lib_to_chars)
    if (!std::isfinite(v)) return "null";
    char buf[64];
    const auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
#else
    return detail::portable_shortest_text(v);
#endif
}

namespace {
std::string json_float(float v)
{
    // Shortest text that reads back as the same single-precision value.
    if (std::isfinite(v) && v == std::floor(v) && std::fabs(v) < 1e15f) return json_number(v);
    return shortest_text(v);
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
