// The driver's dump: the whole state of the game as one line of JSON.
#pragma once

#include "app/assembly.h"

#include <cstdint>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

namespace app {

std::string json_number(double v);  // 152, -150, 12.5
// The shortest text that reads back as the same value, as std::to_chars writes it ("12.5",
// "1e-05"); "null" for infinities and NaN.
std::string shortest_text(float v);
std::string shortest_text(double v);
namespace detail {
// The same worked out through printf, for a standard library without floating-point to_chars.
std::string portable_shortest_text(float v);
std::string portable_shortest_text(double v);
}  // namespace detail
std::string json_string(std::string_view s);

// The sound commands sent since the last dump, in order. The game repeats a few commands
// over and over (a status query on every tick), so they are kept as runs of one command:
// a repeat costs no memory, whatever the time between two dumps.
class CommandLog {
public:
    void add(std::string_view command);
    void clear() { runs_.clear(); }
    bool empty() const { return runs_.empty(); }

    // Calls f(command, n) for each run of one command sent n times in a row, in order.
    template <class F>
    void for_each_run(F&& f) const
    {
        for (const Run& r : runs_) f(std::string_view(names_[r.name]), r.count);
    }

private:
    struct Run {
        std::uint32_t name;  // into names_
        std::uint32_t count;
    };
    std::vector<std::string> names_;  // each command text once; the game sends only a few
    std::vector<Run> runs_;
};

// Text for a file, written in large pieces; or gathered in a string.
class OutputBuffer {
public:
    explicit OutputBuffer(std::FILE* file) : file_(file) {}
    explicit OutputBuffer(std::string& into) : into_(&into) {}
    OutputBuffer(const OutputBuffer&) = delete;
    OutputBuffer& operator=(const OutputBuffer&) = delete;
    ~OutputBuffer() { flush(); }

    OutputBuffer& operator<<(std::string_view s)
    {
        text_ += s;
        if (text_.size() >= flush_at) flush();
        return *this;
    }
    void flush();

private:
    static constexpr std::size_t flush_at = 1 << 16;
    std::FILE* file_ = nullptr;
    std::string* into_ = nullptr;
    std::string text_;
};

// Writes one dump line, its line end included.
void write_dump(OutputBuffer& out, std::int64_t t, Assembly& a, const CommandLog& sounds,
                const std::vector<std::string>& hiscore_writes, bool ended);

}  // namespace app
