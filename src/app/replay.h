// Recordings read back (see recording.h), and script lines given to the model: what the
// headless driver and the real game's replay share.
#pragma once

#include "app/assembly.h"
#include "app/script.h"

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace app {

// Gives the model one input line of a script (not a dump) at the current time.
void give_input(tk::Application& app, screens::Screens& screens, const ScriptLine& line);

struct Recording {
    std::vector<ScriptLine> lines;
    std::int32_t best_at_load = 0;    // from the header; 0 when it has none
    std::optional<std::int64_t> end;  // the time of the end line, when there is one
};

// The largest recording read: far beyond a day of busy play.
inline constexpr std::size_t max_recording_bytes = std::size_t{64} << 20;

// Reads a recording: a script as the driver reads it, with the header's best score and the
// end line's time. nullopt with `why` when it cannot be read, is no valid script (the
// driver's message, "line N: ..."), has a header or end line it cannot read, or holds nothing
// to play.
std::optional<Recording> read_recording(const std::filesystem::path& file, std::string& why);
// The same, from text.
std::optional<Recording> parse_recording(std::string_view text, std::string& why);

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
