// recording_probe FILE
// What a replay and the keeping of a recording cost, on FILE: the full check before any window
// opens (app::Recording::open), reading every line as a replay plays them (without the model),
// and the copy the game keeps as the best run's (app::keep_if_best). Prints the time of each and
// the process's peak memory (VmHWM) before and after each, in MB.
#include "app/recording.h"
#include "app/replay.h"

#include <stdlib.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

namespace {

double peak_mb()
{
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return -1;
}

double seconds_since(std::chrono::steady_clock::time_point t)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - t).count();
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: recording_probe FILE\n");
        return 2;
    }
    namespace fs = std::filesystem;
    const fs::path file = argv[1];
    std::error_code ec;
    const double size_mb = static_cast<double>(fs::file_size(file, ec)) / (1 << 20);
    std::printf("recording: %.1f MiB; peak memory at start %.1f MB\n", size_mb, peak_mb());

    auto t = std::chrono::steady_clock::now();
    auto r = app::Recording::open(file);
    if (!r) {
        std::fprintf(stderr, "recording_probe: %s\n", r.error().c_str());
        return 1;
    }
    std::printf("checked in full (before any window): %.2f s, peak memory %.1f MB\n", seconds_since(t), peak_mb());

    t = std::chrono::steady_clock::now();
    long long lines = 0;
    for (; r->peek(); r->pop()) ++lines;
    if (r->failure()) {
        std::fprintf(stderr, "recording_probe: %s\n", r->failure()->c_str());
        return 1;
    }
    std::printf("read again line by line as a replay plays it: %lld lines in %.2f s, peak memory %.1f MB\n", lines,
                seconds_since(t), peak_mb());

    // The best run's copy, as the game keeps it at the end of a run that set the best score.
    char tmpl[] = "/tmp/tarvik-probe-XXXXXX";
    if (!mkdtemp(tmpl)) return 1;
    const fs::path dir = tmpl;
    fs::create_symlink(fs::absolute(file, ec), dir / app::last_run_name, ec);
    t = std::chrono::steady_clock::now();
    const auto kept = app::keep_if_best(dir, 0, 1, 1);
    std::printf("kept as the best run's (copied and synced): %s in %.2f s, peak memory %.1f MB\n",
                kept && *kept ? "kept"
                : kept        ? "not kept"
                              : kept.error().c_str(),
                seconds_since(t), peak_mb());
    fs::remove_all(dir, ec);
    return kept && *kept ? 0 : 1;
}
