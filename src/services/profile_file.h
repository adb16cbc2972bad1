// The hi-score file: a small section-and-key text file ("tarvik.ini").
//
// Reading rules (the usual profile-file conventions, made exact):
//  - Lines end in "\n" or "\r\n". A UTF-8 byte-order mark at the very start is skipped.
//  - A line whose first non-blank character is ';' or '#' is a comment.
//  - A section header is a line whose first non-blank character is '[' and which has a ']'
//    after it; the name is the text between them with the blanks around it skipped; text after
//    the ']' is ignored. A '[' line without a closing ']' is not a header.
//  - A key line is any other line holding a '='; the name is the text before the first '=' and
//    the value the text after it, both with the blanks (spaces, tabs) around them skipped. A value
//    enclosed in one pair of matching double or single quotes loses the quotes. Lines without
//    '=' are ignored.
//  - Section and key names match without regard to ASCII letter case.
//  - Only the first section of a given name counts (later ones of that name are ignored), and in
//    it only the first key of a given name; the writer changes that same key.
//  - A value reads as a decimal whole number: an optional '+' or '-' and the digits that follow,
//    up to the first other character ("12abc" is 12, "0x10" is 0). A number beyond 32 bits is
//    clamped to INT32_MAX or INT32_MIN. A present, non-empty value with no leading digits reads
//    as 0; a missing or unreadable file, section or key, or an empty value, gives the default.
//  - Files larger than 64 MiB, and anything that is not a regular file, count as unreadable.
//
// Writing changes only the value of the key and keeps every other byte of the file as it was.
// See write_profile_string for the details.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

namespace svc {

// Value of `key` in `section` as a 32-bit signed number, or `def`.
std::int32_t read_profile_int(const std::filesystem::path& file, std::string_view section, std::string_view key,
                              std::int32_t def);

// Stores `value` as the text of `key` in `section`. Returns false on failure, after one line on
// stderr naming the file and the reason ("tarvik: cannot write <path>: <reason>").
//
//  - Missing file, section or key are created. A new key goes right after the last non-blank line
//    of its section; a new section at the end of the file (a line end is added first to a last
//    line that lacks one). A rewritten key line keeps everything up to and including its '=' and
//    its own line end; only the text after the '=' becomes `value`. Lines added use the file's
//    line-end style (that of its first line end; "\n" for a new file).
//  - The file is replaced atomically: the new contents go to a fresh temporary file in the same
//    folder, ".<name>.tmp-<pid>-<n>" (same mode as the old file, 0644 for a new one), which is
//    synced and renamed over the old file. On any failure the temporary file is removed and the
//    old file is left untouched. A writer killed before its rename leaves its temporary file
//    behind: each write removes those of the same file whose writer no longer runs (no process
//    has that id), and nothing else.
//  - Writers of one folder take turns (an advisory lock on the folder, waited for up to a second),
//    so that two writes at once cannot interleave their read and their rename.
//  - If `file` is a symbolic link, the link is followed and its target is replaced; the link stays.
//  - A file that exists but cannot be read is never overwritten (its other contents would be lost).
//    A file that can be read is always rewritten as above, whatever it holds: a value that reads
//    as 0 ("abc") is replaced like any other, and so is everything after the '=' of the key line
//    (a "; comment" there is part of the value).
//  - Section names holding ']', key names holding '=' or starting with '[', ';' or '#', empty or
//    blank-edged names, and any text holding a line break or NUL are refused.
bool write_profile_string(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view value);

// For a best score: stores the number text `value` as write_profile_string does, but only when it
// reads as a larger number than the value stored now (read again at the write, by the rules
// above); otherwise the file is left exactly as it is, and the answer is true as well. A missing
// key or an empty value counts as smaller than any number. A `value` that is not a number is
// refused.
bool raise_profile_number(const std::filesystem::path& file, std::string_view section, std::string_view key,
                          std::string_view value);

}  // namespace svc
