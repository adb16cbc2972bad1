// A run of the real game written down as a tarvik-sim script, so that the driver plays it
// again to the same state:
//
//   # TARVIK: one run of the game, recorded as a tarvik-sim script
//   # written by: tarvik 1.0.0
//   # date: 2025-05-01T18:02:11Z
//   # best score at load: 120
//   2031 down WINDOW 516 668 1          (each window by its name in text_names.h)
//   2094 up WINDOW 516 668 1
//   ...
//   61950 close WINDOW
//   # end {"t":61950,"vars":{...},...,"ended":true}
//
// Every input the model takes is one line, at the game-clock time it took it (see
// tk::InputWatcher); a second press of a double click is a `dbldown` line. The last line is the
// state at the end of the run, as the driver's dump prints it then; its "sounds" are the
// commands sent at that last moment (the closing handler's), its "hiscore_writes" every value
// saved in the run.
//
// A recording is a game's: until the title's Start sets up a game, the lines are held back, and
// a run that ends at its title leaves every recording as it was. From Start on, the lines go to
// each sink as they come (a file: see svc::GrowingFile, a crash leaves the part so far); finish()
// puts every sink's recording in place whole. A recording has no limit on its size: the game
// replays and keeps whatever it writes (replay.h).
#pragma once

#include "app/assembly.h"
#include "app/dump.h"
#include "services/files.h"
#include "services/result.h"

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace app {

// The recordings kept in the player's data folder, beside the hi-score file.
inline constexpr std::string_view last_run_name = "last-run.script";
inline constexpr std::string_view best_run_name = "best-run.script";

// The header's line that says which best score the run read at load.
inline constexpr std::string_view best_at_load_label = "# best score at load: ";
// The end line's beginning.
inline constexpr std::string_view end_label = "# end ";

// The best score as the game sees it: what it read at load, and every value it saved.
class NotedBestScore final : public play::BestScore {
public:
    explicit NotedBestScore(play::BestScore& inner) : inner_(inner) {}
    std::int32_t load() override;
    void save(std::int32_t best) override;

    std::optional<std::int32_t> loaded;
    std::vector<std::string> writes;  // value texts, as the driver's dump lists them

private:
    play::BestScore& inner_;
};

// The sound commands, those sent at the latest moment kept aside.
class NotedMedia final : public MediaCommands {
public:
    NotedMedia(MediaCommands& inner, const tk::Application& app) : inner_(inner), app_(app) {}
    int send(std::string_view command, char* reply, std::size_t reply_length) override;
    // The commands sent at time `t`, if it is the latest moment any was sent.
    const CommandLog& sent_at(std::int64_t t) const { return t == latest_at_ ? latest_ : none_; }

private:
    MediaCommands& inner_;
    const tk::Application& app_;
    std::int64_t latest_at_ = -1;
    CommandLog latest_;
    CommandLog none_;
};

// One input as a script line, its line end included: "1500 down Form1 10 700 2\n".
std::string input_line(const tk::Input& input, std::int64_t at, std::string_view window);
// The header lines.
std::string recording_header(std::string_view program, std::time_t date, std::int32_t best_at_load);

// Where a recording goes as it is written: a file put in place whole at the end (the desktop's),
// or text kept in memory (a host with no files keeps that in its own storage).
class RecordingSink {
public:
    virtual ~RecordingSink() = default;
    // Adds text at the end. A sink that fails says so once (a line on stderr) and takes no more.
    virtual void append(std::string_view text) = 0;
    // The recording is whole: puts it in place. False, after a line on stderr, when it could not.
    virtual bool finish() = 0;
    // Where it goes (a file's path), as messages and finish() name it.
    virtual std::string name() const = 0;
};

// A recording written to a file as it goes, put in place whole at the end (svc::GrowingFile).
// A file that fails is told once (svc::note), and given up.
class FileSink final : public RecordingSink {
public:
    explicit FileSink(std::unique_ptr<svc::GrowingFile> file) : file_(std::move(file)) {}
    void append(std::string_view text) override;
    bool finish() override;
    std::string name() const override { return file_->target().string(); }

private:
    std::unique_ptr<svc::GrowingFile> file_;
};

// A recording kept as text, for a host that keeps it in storage of its own: `keep` is given the
// whole text once it is finished, and says whether it was kept.
class TextSink final : public RecordingSink {
public:
    TextSink(std::string name, std::function<bool(std::string&&)> keep) : name_(std::move(name)), keep_(std::move(keep))
    {}
    void append(std::string_view more) override { text_.append(more); }
    bool finish() override { return keep_(std::move(text_)); }
    std::string name() const override { return name_; }
    // The text so far (nothing once finished).
    const std::string& text() const { return text_; }

private:
    std::string name_;
    std::function<bool(std::string&&)> keep_;
    std::string text_;
};

class RunRecorder final : public tk::InputWatcher {
public:
    // `best` and `media` are those the game was put together with.
    RunRecorder(tk::Application& app, Assembly& game, NotedBestScore& best, NotedMedia& media)
        : app_(app), game_(game), best_(best), media_(media)
    {}
    // Finishes the recording if that is not done yet.
    ~RunRecorder() override;
    RunRecorder(const RunRecorder&) = delete;
    RunRecorder& operator=(const RunRecorder&) = delete;

    // Records into this sink too (before start()).
    void add_sink(std::unique_ptr<RecordingSink> sink) { sinks_.push_back(std::move(sink)); }
    void add_file(std::unique_ptr<svc::GrowingFile> file) { add_sink(std::make_unique<FileSink>(std::move(file))); }
    // The data folder whose last run's recording this is (a file added as `last_run_name` in
    // it): at the end, the recording is kept as the best run's too if this run set the stored best.
    void keep_best_in(std::filesystem::path data_dir) { data_dir_ = std::move(data_dir); }
    bool recording() const { return !sinks_.empty(); }
    // Runs `then` once a game's recording is finished (finish(), for a run that pressed Start),
    // with the data folder's last run's recording when it was put in place. Before start(); with
    // it, a run is followed to its end even when there is no sink to record into.
    void when_finished(std::function<void(const std::optional<std::filesystem::path>& last_run)> then)
    {
        finished_ = std::move(then);
    }

    // Writes the header (after the game's load); from here on every input the model takes is
    // written down, held back until Start sets up a game.
    void start();
    void input_taken(const tk::Input& input, std::int64_t at) override;
    // Whether Start has set up a game since start().
    bool game_started() const { return game_started_; }

    // For a game: the end line (the state now), then each sink put in place, and the best run's
    // kept. For a run that ended at its title: nothing, and every sink is dropped as it was.
    // Once only; nothing is written after. Returns the names of the sinks put in place.
    std::vector<std::string> finish();

private:
    void write(std::string_view text);
    void on_game_started();
    tk::Application& app_;
    Assembly& game_;
    NotedBestScore& best_;
    NotedMedia& media_;
    std::vector<std::unique_ptr<RecordingSink>> sinks_;
    std::optional<std::filesystem::path> data_dir_;
    std::function<void(const std::optional<std::filesystem::path>&)> finished_;
    bool started_ = false;
    bool game_started_ = false;
    std::string held_;  // what was written before Start
};

// At the end of a run whose recording was put in place as the last run's in `data_dir`: when
// the run set the stored best score (it scored more than it read at load, and the stored best
// is now its best), that recording is copied as the best run's too, a block at a time (never
// held whole, however large). True when it was kept, false when it was not to be; a failure
// when the copy failed (the best run's recording is then left as it was).
svc::Result<bool> keep_if_best(const std::filesystem::path& data_dir, std::int32_t best_at_load, std::int32_t run_best,
                               std::int32_t stored_now);

}  // namespace app
