// The hi-score file: a small section-and-key text file ("tarvik.ini"), read and written by the
// rules of profile_text.h, through the files module (files.h).
//
//  - Reading never fails as far as the game sees: a missing file, one that is not a regular file
//    (a folder, a FIFO, a device), one larger than 64 MiB or one that cannot be read, and a
//    missing section, key or value, all give the default.
//  - A write replaces the file as files.h does: a fresh temporary file beside it,
//    ".<name>.tmp-<pid>-<n>" (same mode and owner as the old file, 0644 for a new one), synced
//    and renamed over it; on any failure the old file is left untouched and no temporary file
//    stays. A write removes the temporary files of the same file whose writer no longer runs.
//  - Writers of one folder take turns (an advisory lock on the folder, waited for up to a second),
//    so that two writes at once cannot interleave their read and their rename.
//  - If the file is a symbolic link, the link is followed and its target is replaced; the link
//    stays.
//  - A file that exists but cannot be read is never overwritten (its other contents would be
//    lost): the write fails, saying why.
//  - Failures come back as "cannot write <path>: <reason>"; nothing is printed here.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string_view>

#include "services/result.h"

namespace svc {

// Files larger than this are no hi-score file: refused unread, so that a stray huge file cannot
// eat memory.
inline constexpr std::size_t max_profile_bytes = std::size_t{64} << 20;

// Value of `key` in `section` as a 32-bit signed number, or `def`.
std::int32_t read_profile_int(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::int32_t def);

// Stores `value` as the text of `key` in `section` (profile_with_value), whatever the file holds.
Status write_profile_string(const std::filesystem::path& file, std::string_view section, std::string_view key,
                            std::string_view value);

// For a best score: stores the number text `value` only when it reads as a larger number than
// the value stored now, read again at the write (profile_with_higher_value); otherwise the file
// is left exactly as it is, and that is no failure.
Status raise_profile_number(const std::filesystem::path& file, std::string_view section, std::string_view key,
                            std::string_view value);

}  // namespace svc
