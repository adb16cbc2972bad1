/*
 * Records one run as a tarvik-sim script. NotedBestScore and NotedMedia wrap the real best-score
 * store and media interface, noting what the run loaded, saved and sent. RunRecorder watches the
 * app's input and writes one line per input to each sink. Lines written before the game starts are
 * held back and reach the sinks only once on_game_started fires. finish writes a closing dump,
 * finishes the sinks and may copy the last run's file as the best run's through keep_if_best.
 */
#include "app/recording.h"

#include "app/text_names.h"
#include "services/report.h"

#include <algorithm>
#include <cmath>
#include <exception>

#ifndef TARVIK_VERSION
#define TARVIK_VERSION "unknown"
#endif

namespace app {

// Keeps the value as loaded, so the header and keep_if_best compare against the best score the run
// began with.
std::int32_t NotedBestScore::load()
{
    loaded = inner_.load();
    return *loaded;
}

void NotedBestScore::save(std::int32_t best)
{
    // Each save is noted as text, in order, for the dump at the end of the run.
    writes.push_back(play::number_text(best));
    inner_.save(best);
}

int NotedMedia::send(std::string_view command, char* reply, std::size_t reply_length)
{
    // The first send at a new app time clears latest_, so it holds only the commands of the latest
    // moment.
    if (app_.now() != latest_at_) {
        latest_.clear();
        latest_at_ = app_.now();
    }
    latest_.add(command);
    return inner_.send(command, reply, reply_length);
}

namespace {
// Floors rather than truncates: -0.5 becomes -1 and 3.9 becomes 3.
std::string whole(float v) { return std::to_string(static_cast<long long>(std::floor(v))); }
}  // namespace

// A press at (10.7, 20.2) at time 1200 in window w with button 1 gives "1200 down w 10 20 1",
// followed by a newline.
std::string input_line(const tk::Input& input, std::int64_t at, std::string_view window)
{
    std::string l = std::to_string(at);
    const std::string w(window);
    const std::string point = " " + w + " " + whole(input.x) + " " + whole(input.y);
    switch (input.kind) {
    case tk::Input::Kind::Down: l += " down" + point + " " + std::to_string(input.button); break;
    case tk::Input::Kind::DoubleDown: l += " dbldown" + point; break;
    case tk::Input::Kind::Up: l += " up" + point + " " + std::to_string(input.button); break;
    case tk::Input::Kind::Move: l += " move" + point + " " + std::to_string(input.button); break;
    case tk::Input::Kind::Close: l += " close " + w; break;
    }
    return l + "\n";
}

std::string recording_header(std::string_view program, std::time_t date, std::int32_t best_at_load)
{
    // Stays "unknown" if gmtime_r fails; otherwise the date is in UTC with a trailing Z.
    char when[32] = "unknown";
    std::tm utc{};
    if (gmtime_r(&date, &utc)) std::strftime(when, sizeof when, "%Y-%m-%dT%H:%M:%SZ", &utc);
    return "# TARVIK: one run of the game, recorded as a tarvik-sim script\n"
           "# written by: " +
           std::string(program) +
           "\n"
           "# date: " +
           when + "\n" + std::string(best_at_load_label) + std::to_string(best_at_load) + "\n";
}

void FileSink::append(std::string_view text)
{
    // After one failure the sink stays silent, so a broken file gives one note rather than one per
    // line.
    if (file_->failed()) return;
    if (const svc::Status s = file_->append(text); !s) svc::note(s.error());
}

bool FileSink::finish()
{
    // Records whether append already reported a failure, so a failing finish does not report a
    // second one.
    const bool told = file_->failed();
    if (const svc::Status s = file_->finish(); !s) {
        if (!told) svc::note(s.error());
        return false;
    }
    return true;
}

RunRecorder::~RunRecorder()
{
    // Exceptions must not leave a destructor, so one is caught here. The input watcher is cleared
    // so the app stops calling into this object, and the failure is noted.
    if (!started_) return;
    try {
        finish();
    } catch (const std::exception& e) {
        app_.set_input_watcher(nullptr);
        svc::note(std::string("the recording of this game is not finished: ") + e.what());
    }
}

void RunRecorder::write(std::string_view text)
{
    // Before the game starts, text is held back, so a run that never starts writes nothing to the
    // sinks.
    if (!game_started_) {
        held_.append(text);
        return;
    }
    for (const auto& s : sinks_) s->append(text);
}

void RunRecorder::start()
{
    // Starts once only, and only with a sink to write to or a finished callback to tell. The
    // header records the best score as loaded, or 0 if it was never loaded.
    if ((sinks_.empty() && !finished_) || started_) return;
    started_ = true;
    write(recording_header("tarvik " TARVIK_VERSION, std::time(nullptr), best_.loaded.value_or(0)));
    app_.set_input_watcher(this);
    game_.when_started([this] { on_game_started(); });
}

void RunRecorder::on_game_started()
{
    if (!started_ || game_started_) return;
    game_started_ = true;
    // game_started_ is set first, so this write reaches the sinks instead of going back into
    // held_.
    write(held_);
    held_.clear();
    held_.shrink_to_fit();
}

void RunRecorder::input_taken(const tk::Input& input, std::int64_t at)
{
    // An input is written only for a form listed in window_names, under that listed name; input on
    // any other form is not recorded.
    for (const WindowName& n : window_names)
        if (&n.form(game_.screens) == input.form) write(input_line(input, at, n.name));
}

std::vector<std::string> RunRecorder::finish()
{
    std::vector<std::string> done;
    // Returns an empty list when the recorder never started or has already finished.
    if (!started_) return done;
    // Unhooking first stops any input from being written after the end line.
    app_.set_input_watcher(nullptr);
    started_ = false;
    if (!game_started_) {
        // No game: nothing is put anywhere, and what the sinks would have replaced stays.
        sinks_.clear();
        held_.clear();
        return done;
    }
    const auto end_line = [&](const CommandLog& sent) {
        std::string line(end_label);
        OutputBuffer out(line);
        write_dump(out, app_.now(), game_, sent, best_.writes, app_.ended());
        out.flush();
        return line;
    };
    std::string end = end_line(media_.sent_at(app_.now()));
    // It stays a line the driver reads (sounds are not part of what a replay must reach).
    if (end.size() > max_script_line) end = end_line(CommandLog{});
    write(end);
    // done lists only the sinks that finished cleanly, so only those can count as the last run.
    for (const auto& s : sinks_)
        if (s->finish()) done.push_back(s->name());
    sinks_.clear();
    std::optional<std::filesystem::path> last_run;
    if (data_dir_) {
        const auto last = (*data_dir_ / last_run_name).string();
        // The data folder's last-run file is passed to finished_ and considered for the best run
        // only if it finished cleanly.
        if (std::find(done.begin(), done.end(), last) != done.end()) {
            last_run = last;
            if (const auto kept = keep_if_best(*data_dir_, best_.loaded.value_or(0), game_.game.vars.best_score,
                                               BestScoreFile(*data_dir_).load());
                !kept)
                svc::note("cannot keep this run as the best run's recording: " + kept.error());
        }
    }
    if (finished_) finished_(last_run);
    return done;
}

svc::Result<bool> keep_if_best(const std::filesystem::path& data_dir, std::int32_t best_at_load, std::int32_t run_best,
                               std::int32_t stored_now)
{
    // Copies only when this run raised the best above the loaded one and the stored best still
    // equals it. With 500 loaded and a run best of 700, a stored 700 copies, but a stored 800
    // returns false. A failed copy returns the failure.
    if (run_best <= best_at_load || stored_now != run_best) return false;
    if (const svc::Status copied = svc::copy_file(data_dir / last_run_name, data_dir / best_run_name); !copied)
        return copied.failure();
    return true;
}

}  // namespace app
