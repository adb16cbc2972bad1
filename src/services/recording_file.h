// A file written as it goes and put in place whole, as the hi-score file is: the text goes to
// a fresh temporary file beside the target, ".<name>.tmp-<pid>-<n>" (the hi-score file's
// naming), which finish() syncs and renames over the target. Until then the target is left as
// it was. A program that dies first leaves the temporary file with everything written so far;
// a later finish() of the same target removes it once no process of that id runs.
#pragma once

#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

namespace svc {

class GrowingFile {
public:
    // Opens the temporary file beside `target`; null with `why` set when it cannot be made.
    static std::unique_ptr<GrowingFile> create(const std::filesystem::path& target, std::string& why);
    // Left unfinished, the temporary file stays as it is, as it would if the program died; one
    // that nothing was written to is removed.
    ~GrowingFile();
    GrowingFile(const GrowingFile&) = delete;
    GrowingFile& operator=(const GrowingFile&) = delete;

    // Appends `text` at once (a write per call, no buffering). After a failure, a line on
    // stderr and nothing more is written; false from then on.
    bool append(std::string_view text);
    // Syncs the file and renames it over the target. False, after a line on stderr, when this
    // or an earlier write failed: the temporary file is then removed and the target left as it
    // was.
    bool finish();

    const std::filesystem::path& target() const { return target_; }
    const std::filesystem::path& temporary() const { return temp_; }
    std::size_t size() const { return size_; }

private:
    GrowingFile(std::filesystem::path target, std::filesystem::path temp, int fd);
    bool fail(const std::string& reason);
    std::filesystem::path target_;
    std::filesystem::path temp_;
    int fd_ = -1;
    bool failed_ = false;
    bool finished_ = false;
    std::size_t size_ = 0;
};

// Puts `contents` in place as `target` through a GrowingFile; false after a line on stderr.
bool put_file(const std::filesystem::path& target, std::string_view contents);

// The whole of a regular file of at most `max_bytes`; false with `why` set otherwise.
bool read_small_file(const std::filesystem::path& file, std::size_t max_bytes, std::string& out, std::string& why);

}  // namespace svc
