/*
 * Finds the game's asset folders and connects the game's sound and best-score interfaces to
 * outside services. find_assets tries candidate folders in order and returns the first that has a
 * "pictures" subfolder, noting each place it tried. SoundCommands turns each sound call into a
 * quoted command text for a MediaCommands device and reads the status reply back as a SoundState.
 * BestScoreFile reads one integer from a profile file, raises it on save and keeps every text it
 * saved.
 */
#include "app/assembly.h"

#include "services/files.h"
#include "services/profile_file.h"
#include "services/report.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <system_error>

#ifndef TARVIK_INSTALL_ASSETS_DIR
// When this is left empty, the configured install folder is not offered as a candidate, because
// the test below checks its first character.
#define TARVIK_INSTALL_ASSETS_DIR ""
#endif

namespace app {

AssetDirs asset_dirs(const std::filesystem::path& root) { return {root / "pictures", root / "sounds", root / "icons"}; }

std::filesystem::path program_dir()
{
    std::error_code ec;
    // Where /proc/self/exe cannot be read, ec is set and the result is an empty path.
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

namespace {
// The source tree's asset folder, when the program runs from its build folder.
std::filesystem::path source_assets_of_build(const std::filesystem::path& exe_dir)
{
    const svc::Result<std::string> text = svc::read_regular_file(exe_dir / build_tree_note, 4096);
    if (!text) return {};
    // Only the note's first line counts, and a relative path there is dropped rather than resolved
    // against the current folder.
    const std::filesystem::path dir(text->substr(0, text->find('\n')));
    return dir.is_absolute() ? dir : std::filesystem::path();
}
}  // namespace

std::filesystem::path find_assets(const std::filesystem::path& exe_dir, std::vector<std::string>& looked_in)
{
    std::vector<std::filesystem::path> candidates;
    if (!exe_dir.empty()) {
        candidates.push_back(exe_dir / ".." / "share" / "tarvik");
        if (auto source = source_assets_of_build(exe_dir); !source.empty()) candidates.push_back(std::move(source));
    }
    if (*TARVIK_INSTALL_ASSETS_DIR) candidates.emplace_back(TARVIK_INSTALL_ASSETS_DIR);
    for (const auto& c : candidates) {
        std::error_code ec;
        // This resolves "..", so "/opt/bin/../share/tarvik" is listed as "/opt/share/tarvik". If
        // resolving fails, the raw candidate is listed and tested instead.
        const auto p = std::filesystem::weakly_canonical(c, ec);
        const auto& shown = ec ? c : p;
        looked_in.push_back(shown.string());
        // A folder is accepted only when it holds a pictures subfolder. An error in this check
        // counts as "no".
        if (std::filesystem::is_directory(shown / "pictures", ec)) return shown;
    }
    return {};
}

void SoundCommands::play(std::string_view file) { (void)media_.send("play \"" + std::string(file) + "\"", nullptr, 0); }

void SoundCommands::close(std::string_view file)
{
    (void)media_.send("close \"" + std::string(file) + "\"", nullptr, 0);
}

play::SoundState SoundCommands::state(std::string_view file)
{
    // Filled with spaces so that a device writing no NUL gives Unknown rather than stale bytes.
    std::array<char, 20> reply;
    reply.fill(' ');
    (void)media_.send("status \"" + std::string(file) + "\" mode", reply.data(), reply.size());
    // The reply ends at its first NUL; a reply without one counts as nothing. The mode word is
    // read without regard to letter case.
    const auto end = std::find(reply.begin(), reply.end(), '\0');
    if (end == reply.end()) return play::SoundState::Unknown;
    std::string mode(reply.begin(), end);
    // The cast to unsigned char keeps tolower defined for bytes above 127.
    for (char& c : mode) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (mode == "playing") return play::SoundState::Playing;
    if (mode == "stopped") return play::SoundState::Stopped;
    return play::SoundState::Unknown;
}

BestScoreFile::BestScoreFile(std::filesystem::path dir) : file_(std::move(dir) / best_score_file_name) {}

std::int32_t BestScoreFile::load() { return svc::read_profile_int(file_, best_score_section, best_score_key, 0); }

void BestScoreFile::save(std::int32_t best)
{
    // The text is recorded in writes even when the file update below fails.
    const std::string text = play::number_text(best);
    writes.push_back(text);
    // The game goes on either way: a failed write leaves the file as it was, after a line on stderr.
    if (const svc::Status s = svc::raise_profile_number(file_, best_score_section, best_score_key, text); !s)
        svc::note(s.error());
}

}  // namespace app
