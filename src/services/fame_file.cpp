#include "services/fame_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "services/files.h"
#include "services/files_detail.h"

namespace svc {

namespace fs = std::filesystem;

namespace {

// Removes a recording the table no longer names: a regular file or a link, nothing else.
Status remove_recording(const fs::path& dir, const std::string& name)
{
    if (!valid_fame_recording_name(name)) return {};
    const fs::path file = dir / name;
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0) {
        if (errno == ENOENT) return {};
        return Failure{"cannot remove " + file.string() + ": " + std::strerror(errno)};
    }
    if (!S_ISREG(st.st_mode) && !S_ISLNK(st.st_mode))
        return Failure{"cannot remove " + file.string() + ": not a regular file"};
    if (::unlink(file.c_str()) != 0 && errno != ENOENT)
        return Failure{"cannot remove " + file.string() + ": " + std::strerror(errno)};
    return {};
}

// What games killed while they entered left behind: the temporary files of the table and of
// recordings being copied, whose writer no longer runs (files_detail.h). Nothing else.
void remove_stale_temp_files(const fs::path& dir)
{
    detail::remove_stale_temp_files(dir / fame_file_name);
    constexpr std::string_view tmp = ".tmp-";
    std::error_code ec;
    for (fs::directory_iterator it(dir, ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const std::size_t at = name.rfind(tmp);
        if (name.size() < 2 || name[0] != '.' || at == std::string::npos) continue;
        const std::string target = name.substr(1, at - 1);
        if (valid_fame_recording_name(target)) detail::remove_stale_temp_files(dir / target);
    }
}

bool named_in(const FameTable& table, std::string_view name)
{
    for (const FameEntry& e : table.entries)
        if (e.recording == name) return true;
    return false;
}

// A name for the game's recording that nothing in the folder has and the table does not name.
std::optional<std::string> free_name(const fs::path& dir, const FameTable& table, std::int64_t ended)
{
    for (int attempt = 1; attempt <= 100; ++attempt) {
        std::string name = fame_recording_name(ended, static_cast<long>(::getpid()), attempt);
        struct stat st {};
        if (named_in(table, name) || ::lstat((dir / name).c_str(), &st) == 0 || errno != ENOENT) continue;
        return name;
    }
    return std::nullopt;
}

}  // namespace

Result<FameTable> read_fame(const fs::path& dir)
{
    const fs::path file = dir / fame_file_name;
    struct stat st {};
    if (::lstat(file.c_str(), &st) != 0 && errno == ENOENT) return FameTable{};
    Result<std::string> text = read_regular_file(file, max_fame_bytes);
    if (!text) return text.failure();
    Result<FameTable> table = parse_fame(*text);
    if (!table) return Failure{file.string() + ": " + table.error()};
    return table;
}

Result<FameEntered> enter_fame(const fs::path& dir, const FameRun& run)
{
    remove_stale_temp_files(dir);
    // A first look, without the lock: a game that takes no place copies nothing.
    Result<FameTable> before = read_fame(dir);
    if (!before) return before.failure();
    FameEntered entered;
    if (!fame_place(*before, run.score)) {
        entered.table = std::move(*before);
        return entered;
    }

    FameEntry entry{run.score, run.ended, {}};
    if (run.recording) {
        if (const auto name = free_name(dir, *before, run.ended); !name) {
            entered.troubles.push_back("no free name for this game's recording in " + dir.string() +
                                       "; it is entered without one");
        } else if (const Status copied = svc::copy_file(*run.recording, dir / *name); !copied) {
            entered.troubles.push_back(copied.error() + "; this game is entered without its recording");
        } else {
            entry.recording = *name;
        }
    }

    // The table as it is at the write, with the game in it.
    std::vector<FameEntry> dropped;
    const Change change = [&](const std::optional<std::string>& now) -> Result<std::optional<std::string>> {
        FameTable table;
        if (now) {
            Result<FameTable> parsed = parse_fame(*now);
            if (!parsed) return parsed.failure();
            table = std::move(*parsed);
        }
        FameInsert in = fame_with(table, entry);
        entered.place = in.place;
        entered.table = std::move(in.table);
        dropped = std::move(in.dropped);
        if (!entered.place) return std::optional<std::string>();  // filled meanwhile: left as it is
        return std::optional<std::string>(fame_text(entered.table));
    };
    const Status written = update_file(dir / fame_file_name, max_fame_bytes, change, WriteRules{0644, false});
    if (!written || !entered.place) {
        // Our copy is named by no table.
        if (!entry.recording.empty()) (void)remove_recording(dir, entry.recording);
        if (!written) return written.failure();
        return entered;
    }
    // Only now that the table in place no longer names them.
    for (const FameEntry& gone : dropped)
        if (!gone.recording.empty() && !named_in(entered.table, gone.recording))
            if (const Status removed = remove_recording(dir, gone.recording); !removed)
                entered.troubles.push_back(removed.error());
    return entered;
}

}  // namespace svc
