// The hi-score file's rules, on its text alone: what number a text holds, and the text that
// storing a number makes of it. The desktop game keeps the text in "tarvik.ini" (profile_file.h
// puts the file handling around these); a host without files keeps the same text where it can
// and applies the same rules to it.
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
//    as 0; a missing section or key, or an empty value, is no number.
//
// Writing rules: storing a value changes only the value of the key and keeps every other byte of
// the text as it was.
//  - A missing section or key is created. A new key goes right after the last non-blank line of
//    its section; a new section at the end of the text (a line end is added first to a last line
//    that lacks one). A rewritten key line keeps everything up to and including its '=' and its
//    own line end; only the text after the '=' becomes the value, whatever was there (a value
//    that reads as 0, "abc", is replaced like any other, and so is a "; comment" after the
//    number, which is part of the value). Lines added use the text's line-end style (that of its
//    first line end; "\n" for an empty text).
//  - Section names holding ']', key names holding '=' or starting with '[', ';' or '#', empty or
//    blank-edged names, and any text holding a line break or NUL are refused.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "services/result.h"

namespace svc {

// The number stored as `key` in `section`; nullopt when the section or the key is missing or the
// value is empty.
std::optional<std::int32_t> profile_number(std::string_view text, std::string_view section, std::string_view key);

// Whether `value` can be stored as `key` in `section`: the refusal ("invalid section name",
// "invalid key name", "invalid value") otherwise.
Status check_profile_entry(std::string_view section, std::string_view key, std::string_view value);

// The text with `value` stored as `key` in `section`, every other byte kept; the refusal of
// check_profile_entry otherwise.
Result<std::string> profile_with_value(std::string_view text, std::string_view section, std::string_view key,
                                       std::string_view value);

// For a best score: the text with the number text `value` stored, when it reads as a larger
// number than the one stored in the text now (a missing key or an empty value counts as smaller
// than any number); nullopt when the text is to stay exactly as it is, byte for byte (an equal
// number is not stored again either: its text may carry more than the number). A `value` that
// is no number is refused ("invalid value"), as are the names check_profile_entry refuses.
Result<std::optional<std::string>> profile_with_higher_value(std::string_view text, std::string_view section,
                                                             std::string_view key, std::string_view value);

}  // namespace svc
