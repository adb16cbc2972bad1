// tarvik-sim: the game's own code on virtual time, with no screen and a virtual sound
// device, driven by a script and printing its state as JSON lines.
//
//   tarvik-sim [--assets DIR] [--data-dir DIR] [--hiscore N] [SCRIPT]
#include "app/assembly.h"
#include "app/dump.h"
#include "app/replay.h"
#include "app/script.h"
#include "screens/known_pictures.h"
#include "services/media.h"
#include "services/report.h"
#include "services/sound_probe.h"
#include "services/virtual_device.h"
#include "toolkit/text_measurer.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <atomic>
#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <iostream>
#include <optional>

namespace {

// Every command sent goes into the dump, then to the virtual device.
class RecordingMedia : public app::MediaCommands {
public:
    explicit RecordingMedia(svc::MediaDevice& device) : device_(device) {}
    int send(std::string_view command, char* reply, std::size_t reply_length) override
    {
        sent.add(command);
        return svc::send_media_command(device_, command, reply, reply_length);
    }
    app::CommandLog sent;

private:
    svc::MediaDevice& device_;
};

// ---------------------------------------------------------------- the temporary data folder
// Without --data-dir the driver keeps the best score in a folder of its own under $TMPDIR,
// removed at exit, and also when an interrupt, a terminate, a hang-up or a closed output
// pipe ends the program: the handler empties and removes it, then lets the signal end the
// program as it would have.

std::atomic<const char*> folder_to_remove{nullptr};
static_assert(std::atomic<const char*>::is_always_lock_free);
constexpr int stop_signals[] = {SIGINT, SIGTERM, SIGHUP, SIGPIPE};

bool dot_or_dotdot(const char* name) { return name[0] == '.' && (!name[1] || (name[1] == '.' && !name[2])); }

// Only calls that are safe in a signal handler. The folder holds files only: the best-score
// file and the temporary files it is written through.
void remove_folder_now(const char* dir)
{
    const int fd = open(dir, O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        alignas(dirent64) char buf[4096];
        ssize_t n;
        while ((n = getdents64(fd, buf, sizeof buf)) > 0) {
            for (ssize_t at = 0; at < n;) {
                const auto* e = reinterpret_cast<const dirent64*>(buf + at);
                at += e->d_reclen;
                if (!dot_or_dotdot(e->d_name)) unlinkat(fd, e->d_name, 0);
            }
        }
        close(fd);
    }
    rmdir(dir);
}

void on_stop_signal(int sig)
{
    if (const char* dir = folder_to_remove.exchange(nullptr)) remove_folder_now(dir);
    std::signal(sig, SIG_DFL);
    std::raise(sig);  // delivered as the handler returns
}

// Installed at start; a signal the caller has us ignore (nohup, a background job) stays ignored.
void catch_stop_signals()
{
    for (const int sig : stop_signals) {
        struct sigaction old {};
        if (sigaction(sig, nullptr, &old) == 0 && old.sa_handler == SIG_IGN) continue;
        struct sigaction sa {};
        sa.sa_handler = on_stop_signal;
        sigemptyset(&sa.sa_mask);
        for (const int other : stop_signals) sigaddset(&sa.sa_mask, other);
        sa.sa_flags = SA_RESTART;
        sigaction(sig, &sa, nullptr);
    }
}

// Holds the stop signals back for a while: the folder is made and known, or removed and
// forgotten, as one step.
class StopSignalsHeld {
public:
    StopSignalsHeld()
    {
        sigset_t set;
        sigemptyset(&set);
        for (const int sig : stop_signals) sigaddset(&set, sig);
        pthread_sigmask(SIG_BLOCK, &set, &old_);
    }
    ~StopSignalsHeld() { pthread_sigmask(SIG_SETMASK, &old_, nullptr); }
    StopSignalsHeld(const StopSignalsHeld&) = delete;
    StopSignalsHeld& operator=(const StopSignalsHeld&) = delete;

private:
    sigset_t old_;
};

class TempDir {
public:
    TempDir() = default;
    // Makes the folder under $TMPDIR (/tmp when it is unset or empty); on failure returns
    // what went wrong. Never falls back to any other folder.
    std::string make()
    {
        const char* env = std::getenv("TMPDIR");
        const std::string base = env && *env ? env : "/tmp";
        std::string tmpl = base + "/tarvik-sim-XXXXXX";
        const StopSignalsHeld held;
        if (!mkdtemp(tmpl.data()))
            return "cannot make a temporary data folder in " + base + (env && *env ? " ($TMPDIR)" : "") + ": " +
                   std::strerror(errno);
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(tmpl, ec);
        path_ = ec ? std::filesystem::path(tmpl) : absolute;
        folder_to_remove.store(path_.c_str());
        return {};
    }
    ~TempDir()
    {
        if (path_.empty()) return;
        const StopSignalsHeld held;
        folder_to_remove.store(nullptr);
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// ---------------------------------------------------------------- the script

enum class ReadResult { Read, BadLine, CannotRead };

// Reads and checks the whole script, a line at a time: one line never costs more than
// app::max_script_line bytes, however long it runs (a device, a file with no line ends).
ReadResult read_script(int fd, app::ScriptReader& reader, std::string& why)
{
    std::string line;
    char buf[1 << 16];
    for (;;) {
        const ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            why = std::strerror(errno);
            return ReadResult::CannotRead;
        }
        if (n == 0) break;
        std::string_view chunk(buf, static_cast<std::size_t>(n));
        while (!chunk.empty()) {
            const std::size_t end = chunk.find('\n');
            const std::string_view piece = chunk.substr(0, end);
            if (line.size() + piece.size() > app::max_script_line) {
                reader.refuse_long_line();
                return ReadResult::BadLine;
            }
            line += piece;
            if (end == std::string_view::npos) break;
            chunk.remove_prefix(end + 1);
            if (!reader.add_line(line)) return ReadResult::BadLine;
            line.clear();
        }
    }
    if (!line.empty() && !reader.add_line(line)) return ReadResult::BadLine;
    return ReadResult::Read;
}

int usage()
{
    std::cerr << "usage: tarvik-sim [--assets DIR] [--data-dir DIR] [--hiscore N] [SCRIPT]\n";
    return 2;
}

// --hiscore N: the best score the game reads at load is N (as a recorded run read it),
// whatever the data folder holds; what the game saves goes to the folder's file as ever.
class StartingBestScore final : public play::BestScore {
public:
    StartingBestScore(app::BestScoreFile& file, std::optional<std::int32_t> start) : file_(file), start_(start) {}
    std::int32_t load() override { return start_ ? *start_ : file_.load(); }
    void save(std::int32_t best) override { file_.save(best); }

private:
    app::BestScoreFile& file_;
    std::optional<std::int32_t> start_;
};

int fail(int status, const std::string& message)
{
    svc::note(message);
    return status;
}

int run(int argc, char** argv)
{
    std::filesystem::path assets_root, data_dir, script_path;
    std::optional<std::int32_t> starting_best;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if ((arg == "--assets" || arg == "--data-dir") && i + 1 < argc) {
            (arg == "--assets" ? assets_root : data_dir) = argv[++i];
        } else if (arg == "--hiscore" && i + 1 < argc) {
            const std::string_view n = argv[++i];
            std::int32_t v = 0;
            const auto r = std::from_chars(n.data(), n.data() + n.size(), v);
            if (n.empty() || r.ec != std::errc() || r.ptr != n.data() + n.size())
                return fail(2, "--hiscore " + std::string(n) + ": not a whole number within 32 bits");
            starting_best = v;
        } else if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return usage();
        } else if (script_path.empty()) {
            script_path = arg;
        } else {
            return usage();
        }
    }

    // The whole script is read and checked before anything runs.
    app::ScriptReader reader;
    {
        const bool from_stdin = script_path.empty() || script_path == "-";
        const std::string name = from_stdin ? "standard input" : script_path.string();
        const int fd = from_stdin ? STDIN_FILENO : open(script_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (fd < 0) return fail(2, "cannot read " + name + ": " + std::strerror(errno));
        struct stat st {};
        if (fstat(fd, &st) == 0 && S_ISDIR(st.st_mode)) {
            if (!from_stdin) close(fd);
            return fail(2, name + " is a folder, not a script");
        }
        std::string why;
        const ReadResult got = read_script(fd, reader, why);
        if (!from_stdin) close(fd);
        if (got == ReadResult::CannotRead) return fail(2, "cannot read " + name + ": " + why);
        if (got == ReadResult::BadLine)
            return fail(2, "line " + std::to_string(reader.error().line) + ": " + reader.error().message);
    }
    const std::vector<app::ScriptLine>& script = reader.lines();

    if (assets_root.empty()) {
        std::vector<std::string> looked;
        assets_root = app::find_assets(app::program_dir(), looked);
        if (assets_root.empty()) {
            std::string where;
            for (const auto& l : looked) where += " " + l;
            return fail(1, "no assets folder found; looked in:" + where + "; give one with --assets DIR");
        }
    }
    app::AssetDirs dirs = app::asset_dirs(assets_root);
    // Nothing is drawn: each file is checked as the game decodes it, no pixels kept; the game's own
    // pictures, known by their digest, need no decoding again.
    dirs.decode = screens::check_picture_file;

    TempDir own_data;
    if (data_dir.empty()) {
        if (const std::string why = own_data.make(); !why.empty())
            return fail(1, why + "; give one with --data-dir DIR");
        data_dir = own_data.path();
    } else if (std::error_code ec; !std::filesystem::is_directory(data_dir, ec)) {
        return fail(2, "--data-dir " + data_dir.string() + ": not a folder");
    }

    tk::Application application;  // labels take their sizes from the game's font metrics, as in the game
    // The device asks each sound's length once, the first time the sound is used. A sound that
    // cannot be measured stays silent, as the game's own device leaves it, with a word why.
    svc::VirtualDevice device([&] { return application.now(); },
                              [&](const std::string& file) -> std::optional<double> {
                                  const svc::Result<double> ms = svc::sound_length_ms(dirs.sounds / file);
                                  if (ms) return *ms;
                                  svc::note("cannot load sound " + ms.error() + "; it stays silent");
                                  return std::nullopt;
                              });
    RecordingMedia media(device);
    app::BestScoreFile profile(data_dir);
    StartingBestScore best(profile, starting_best);
    app::Assembly game(application, dirs, media, best);

    app::OutputBuffer out(stdout);
    auto dump = [&](std::int64_t t) {
        app::write_dump(out, t, game, media.sent, profile.writes, application.ended());
        media.sent.clear();
        profile.writes.clear();
    };

    try {
        game.start();  // the load of the play field, at virtual time 0
        for (const app::ScriptLine& l : script) {
            if (application.ended()) break;
            application.advance_to(l.t);
            if (application.ended()) break;
            if (l.verb == app::Verb::Dump)
                dump(l.t);
            else
                app::give_input(application, game.screens, l);
        }
        if (application.ended()) dump(application.now());
    } catch (const tk::TextMeasureError& e) {
        out.flush();
        return fail(1, e.what());
    } catch (const tk::PictureError& e) {
        // Keep the best score, then stop with a message naming the file.
        game.game.save_best_score();
        out.flush();
        return fail(1, e.what());
    }
    out.flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) return fail(1, "cannot write the dumps to standard output");
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    svc::set_program_name("tarvik-sim");
    catch_stop_signals();
    // Whatever goes wrong ends the program with a message, never with an uncaught exception.
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::fflush(stdout);
        return fail(1, e.what());
    } catch (...) {
        std::fflush(stdout);
        return fail(1, "stopped by an unknown error");
    }
}
