// Recordings read back (see recording.h), and script lines given to the model: what the
// headless driver and the real game's replay share.
//
// A recording is checked in full before it plays, a line at a time, and then played from the
// file as it goes, a line at a time again: however long a game ran, and however busy its
// player was, replaying it holds one block of the file, never the whole. So whatever the game
// may write as a recording, it can keep and replay: there is no limit on a recording's size,
// only those of the driver's script on a line (max_script_line) and on its times
// (max_script_time), which no recording the game writes reaches.
#pragma once

#include "app/assembly.h"
#include "app/script.h"
#include "services/files.h"
#include "services/result.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <variant>

namespace app {

// Gives the model one input line of a script (not a dump) at the current time.
void give_input(tk::Application& app, screens::Screens& screens, const ScriptLine& line);

// A recording ready to play: its header's best score, its end, and its lines one at a time.
class Recording {
public:
    // Opens a recording file and checks it in full, a line at a time: a script as the driver
    // reads it, with a header or end line that reads, and something to play. Fails with the
    // reason alone: the file's ("No such file or directory", "a folder, not a file"), or the
    // line's, as the driver says it ("line N: ...").
    static svc::Result<Recording> open(const std::filesystem::path& file);
    // The same, from a text in memory (a recording a host keeps without files).
    static svc::Result<Recording> from_text(std::string text);

    std::int32_t best_at_load = 0;    // from the header; 0 when it has none
    std::optional<std::int64_t> end;  // the time of the end line, when there is one
    // When the replay is over: the end line's time, or the last line's when it has none.
    std::int64_t end_at() const { return end ? *end : last_at_; }

    // The line to play next, nullopt after the last (or after a failure).
    const ScriptLine* peek() const { return next_ ? &*next_ : nullptr; }
    // On to the line after it, read now. A file that no longer reads as it did when it was
    // checked stops the lines: failure() then says why.
    void pop();
    const std::optional<std::string>& failure() const { return failure_; }

private:
    struct Text {
        std::string text;
        std::size_t at = 0;
    };
    using Source = std::variant<svc::LineReader, Text>;
    explicit Recording(Source source) : source_(std::move(source)) {}
    static svc::Result<Recording> check(Recording r);
    svc::Result<std::optional<std::string_view>> next_raw();
    svc::Status rewind();

    Source source_;
    ScriptReader reader_;  // the lines played so far, checked again as they come
    std::int64_t last_at_ = 0;
    std::optional<ScriptLine> next_;
    std::optional<std::string> failure_;
};

// The best score of a replay: what the recorded run read; nothing is ever saved.
class RecordedBestScore final : public play::BestScore {
public:
    explicit RecordedBestScore(std::int32_t best) : best_(best) {}
    std::int32_t load() override { return best_; }
    void save(std::int32_t) override {}

private:
    std::int32_t best_;
};

}  // namespace app
