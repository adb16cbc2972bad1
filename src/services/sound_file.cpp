/*
 * Reads sound files through read_regular_file under kMaxSoundFileBytes; the second overload
 * returns the bytes, or nullopt with only the failure's reason.
 */
#include "services/sound_file.h"

#include "services/files.h"

namespace svc {

Result<std::string> read_sound_file(const std::filesystem::path& path)
{
    return read_regular_file(path, kMaxSoundFileBytes);
}

std::optional<std::string> read_sound_file(const std::filesystem::path& path, std::string& why)
{
    Result<std::string> bytes = read_sound_file(path);
    if (bytes) return std::move(*bytes);
    // The message is "PATH: why".
    const std::string prefix = path.string() + ": ";
    // rfind at position 0 tests for the prefix; an error without it goes to why whole.
    why = bytes.error().rfind(prefix, 0) == 0 ? bytes.error().substr(prefix.size()) : bytes.error();
    return std::nullopt;
}

}  // namespace svc
