// Reading a sound file before it is decoded. Only a regular file of a sound's size is read:
// anything else would stop the game (a FIFO blocks its reader until someone writes) or fill its
// memory (a link to /dev/zero never ends). The file is read as files.h reads any file: opened
// without blocking and checked on the opened descriptor, so what is checked is what is read.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

#include "services/result.h"

namespace svc {

// Far beyond any of the game's sounds (the largest is a few hundred KiB), and still small enough
// to hold in memory while it is decoded.
constexpr std::size_t kMaxSoundFileBytes = std::size_t{16} << 20;

// The whole file; failing as read_regular_file does ("PATH: not a regular file", "PATH: larger
// than 16 MiB", ...).
Result<std::string> read_sound_file(const std::filesystem::path& path);

// The same, with `why` the reason alone ("No such file or directory", "not a regular file", ...).
std::optional<std::string> read_sound_file(const std::filesystem::path& path, std::string& why);

}  // namespace svc
