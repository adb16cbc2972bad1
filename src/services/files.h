// Every file the game reads or writes goes through here: one way to read a file, one way to put
// a file in place, and the checks that keep a write from replacing what it must not.
//
// Reading
//  - Only a regular file is read. It is opened without blocking (opening a FIFO would otherwise
//    wait for a writer) and checked on the opened descriptor, so what is checked is what is read.
//  - A whole file is read only up to a limit the caller names (a link to /dev/zero never ends);
//    a file read a line at a time (LineReader) has no limit on its size, only on a line.
//  - A read that fails says so as "FILE: why", as a shell command does ("/home/ann/x.script: No
//    such file or directory", ".../tarvik: a folder, not a file", ".../bomb.wav: not a regular
//    file", ".../tarvik.ini: larger than 64 MiB"); the caller puts in front what it was reading
//    for ("cannot replay " + message).
//
// Writing: a file is never changed where it lies.
//  - The new text goes to a fresh temporary file beside it, ".NAME.tmp-PID-N" (the writer's
//    process id and a number), made with O_EXCL, so that no two writers share one. It is synced,
//    renamed over the file, and the folder is synced, so that a crash, a full disk or a kill
//    leaves either the old file or the new one, whole. On a failure the temporary file goes and
//    the old file stays as it was.
//  - A writer killed before its rename leaves its temporary file behind. Each write of a file
//    removes the temporary files of that same file whose writer has ended (no process has that
//    id): never one of a writer still at work, nor one we may not ask about, nor anything else.
//  - Only a missing file or a regular one is replaced. A folder, a device, a FIFO or a socket is
//    refused and left exactly as it is ("cannot write FILE: not a regular file").
//  - The game's own files follow symbolic links: a link is followed to the file it names, which
//    is written (made, if it is missing); the link stays. (A player may keep them in a folder of
//    dotfiles.) A file the player names for the game to make is checked first, and a link there
//    is refused: see check_player_file_target.
//  - An update (a read, then a write that depends on it, as the best score's) takes an advisory
//    lock on the folder from the read to the rename, so that two games cannot interleave theirs.
//  - Failures say "cannot write FILE: why".
//
// Nothing here prints: every failure comes back as a Result or Status (result.h).
#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "services/result.h"

namespace svc {

// ---------------------------------------------------------------- reading

// The whole of a regular file of at most `max_bytes` bytes.
Result<std::string> read_regular_file(const std::filesystem::path& file, std::size_t max_bytes);

// A regular file read a line at a time, however large, holding one block of it at a time.
class LineReader {
public:
    // Opens the file; fails as read_regular_file does.
    static Result<LineReader> open(const std::filesystem::path& file);
    ~LineReader();
    LineReader(LineReader&& other) noexcept;
    LineReader& operator=(LineReader&& other) noexcept;
    LineReader(const LineReader&) = delete;
    LineReader& operator=(const LineReader&) = delete;

    // The next line, without its "\n"; nullopt after the last one (a last line without a line
    // end counts). A line longer than `max_line` bytes comes back cut to max_line + 1 bytes, so
    // that the caller can tell and refuse it; the rest of it is skipped, never held. The text
    // stays valid until the next call.
    Result<std::optional<std::string_view>> next(std::size_t max_line);
    // Back to the first line, of the same opened file.
    Status rewind();

private:
    LineReader(std::filesystem::path file, int fd) : file_(std::move(file)), fd_(fd) {}
    Status fill();
    std::filesystem::path file_;
    int fd_ = -1;
    std::string buffer_;
    std::size_t at_ = 0;  // where the next line begins in buffer_
    bool eof_ = false;
};

// ---------------------------------------------------------------- writing

struct WriteRules {
    // The mode of a file made new (less the umask, as for any new file); a file replaced keeps
    // its own mode and, where the writer may give it, its owner.
    mode_t new_mode = 0644;
    // A link to the system's /dev/null (that very node) takes the write and drops it: the
    // player's way to have the file not kept. Without this, it is refused like any file that is
    // not a regular one.
    bool null_device_drops = false;
};

// Puts `contents` in place as `file`, as above.
Status replace_file(const std::filesystem::path& file, std::string_view contents, const WriteRules& rules = {});

// What an update makes of the file's text (nullopt when there is no file): the new text, nullopt
// to leave the file exactly as it is, or a Failure to give up (nothing is written; the failure
// comes back as "cannot write FILE: " and its message).
using Change = std::function<Result<std::optional<std::string>>(const std::optional<std::string>& now)>;

// Reads `file` (a regular file of at most `max_bytes`, or none) and puts in place what `change`
// makes of its text, as replace_file does, holding the folder's lock from the read to the
// rename. A file that is there but cannot be read is never replaced (its contents would be
// lost): "cannot write FILE: " and why it cannot be read.
Status update_file(const std::filesystem::path& file, std::size_t max_bytes, const Change& change,
                   const WriteRules& rules = {});

// A file written as it goes and put in place whole: the text goes to the temporary file as it
// comes (a write per call, no buffering), and finish() syncs it and renames it over the target.
// Until then the target is left as it was; a program that dies first leaves the temporary file
// with everything written so far, which a later write of the same file removes once no process
// of that id runs.
class GrowingFile {
public:
    // Makes the temporary file beside the file `target` names (a link is followed, as above).
    // Fails when the target is there and is not a regular file, or the file cannot be made.
    static Result<std::unique_ptr<GrowingFile>> create(const std::filesystem::path& target, mode_t mode = 0644);
    // Left unfinished, the temporary file stays as it is, as it would if the program died; one
    // that nothing was written to is removed.
    ~GrowingFile();
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;

    // Appends `text` at once. A failure gives the temporary file up (it is removed); from then
    // on failed() is true and every call fails with the same message.
    Status append(std::string_view text);
    // Syncs the file and renames it over the target, which must still be missing or a regular
    // file. A failure, or an earlier one, leaves the target as it was and no temporary file.
    // Once only.
    Status finish();

    bool failed() const { return failure_.has_value(); }
    // The file as named when it was made, and the one it is put in place as (a link followed).
    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return temp_; }
    std::uintmax_t size() const { return size_; }

private:
    GrowingFile(std::filesystem::path target, std::filesystem::path real, std::filesystem::path temp, int fd)
        : target_(std::move(target)), real_(std::move(real)), temp_(std::move(temp)), fd_(fd)
    {}
    Failure give_up(const std::string& why);
    friend Status copy_file(const std::filesystem::path& from, const std::filesystem::path& to);
    std::filesystem::path target_;
    std::filesystem::path real_;
    std::filesystem::path temp_;
    int fd_ = -1;
    std::optional<Failure> failure_;
    bool finished_ = false;
    std::uintmax_t size_ = 0;
};

// Copies the regular file `from` into place as `to` through a GrowingFile, a block at a time:
// however large the file, it is never held whole. Fails with the read's message ("FROM: why")
// or the write's ("cannot write TO: why"); `to` is then left as it was.
Status copy_file(const std::filesystem::path& from, const std::filesystem::path& to);

// ---------------------------------------------------------------- files the player names

// A file of the game's own, never to be written as a file the player names: its path and what it
// is, for the message ("the best-score file").
struct OwnFile {
    std::filesystem::path path;
    std::string what;
};

// Whether the game may make `file` as a file the player named for it to write (`--record FILE`,
// and each later game's FILE.2, FILE.3, ...), before anything is written. Accepted: a missing
// file or a regular file, in a folder that exists and that the game may write in; the file is
// then made new or replaced whole (GrowingFile). Refused, with "FILE: why":
//  - a folder, a device, a FIFO or a socket;
//  - a symbolic link, whatever it names (a link left where a player's file goes could point the
//    write anywhere the game may write, such as a file of the system's when run by root): the
//    player names the file itself;
//  - any of `own`, by its path however spelled (".." or a linked folder on the way) and, when
//    both exist, by the file itself (a hard link to it is refused too);
//  - a missing folder, one that is no folder, or one the game may not write in.
// The check makes and changes nothing.
Status check_player_file_target(const std::filesystem::path& file, std::span<const OwnFile> own);

}  // namespace svc
