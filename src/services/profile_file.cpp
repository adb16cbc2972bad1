/*
 * Puts the text rules of profile_text.h onto the file on disk. Reads go through read_regular_file
 * with the size cap, and any failure becomes the default. Both public writes run through one
 * detail writer with the real system calls. That writer gives update_file a change computed from
 * the file's current text.
 */
#include "services/profile_file.h"

#include "services/files.h"
#include "services/profile_file_detail.h"
#include "services/profile_text.h"

namespace svc {

namespace fs = std::filesystem;

std::int32_t read_profile_int(const fs::path& file, std::string_view section, std::string_view key, std::int32_t def)
{
    // Any failure to read the text gives def, and so does a key for which profile_number finds no
    // number.
    const Result<std::string> text = read_regular_file(file, max_profile_bytes);
    if (!text) return def;
    return profile_number(*text, section, key).value_or(def);
}

Status write_profile_string(const fs::path& file, std::string_view section, std::string_view key,
                            std::string_view value)
{
    return detail::write_profile_string(file, section, key, value, detail::system_file_ops());
}

Status raise_profile_number(const fs::path& file, std::string_view section, std::string_view key,
                            std::string_view value)
{
    return detail::write_profile_string(file, section, key, value, detail::system_file_ops(), true);
}

namespace detail {

Status write_profile_string(const fs::path& file, std::string_view section, std::string_view key,
                            std::string_view value, const FileOps& ops, bool never_lower)
{
    // Names and values that cannot be stored are refused before the file is looked at.
    if (Status s = check_profile_entry(section, key, value); !s)
        return Failure{"cannot write " + file.string() + ": " + s.error()};
    // The change works on the text as it is at write time, so a raise compares against whatever
    // another writer stored since. No current text counts as empty, which makes the writer create
    // both the section and the key.
    const Change change = [&](const std::optional<std::string>& now) -> Result<std::optional<std::string>> {
        const std::string_view text = now ? std::string_view(*now) : std::string_view();
        // A nullopt from this path means the text is to stay as it is; the plain path below always
        // gives new text.
        if (never_lower) return profile_with_higher_value(text, section, key, value);
        Result<std::string> next = profile_with_value(text, section, key, value);
        if (!next) return next.failure();
        return std::optional<std::string>(std::move(*next));
    };
    return update_file(file, max_profile_bytes, change, WriteRules{0644, false}, ops);
}

}  // namespace detail
}  // namespace svc
