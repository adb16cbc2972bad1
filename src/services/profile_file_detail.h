// Inner seam of the hi-score file, for tests and the fuzz target: a write through given system
// calls, so that a failing disk can be played out on demand (files_detail.h).
#pragma once

#include <filesystem>
#include <string_view>

#include "services/files_detail.h"

namespace svc::detail {

// write_profile_string (or with never_lower, raise_profile_number), through the given calls.
Status write_profile_string(const std::filesystem::path& file, std::string_view section, std::string_view key,
                            std::string_view value, const FileOps& ops, bool never_lower = false);

}  // namespace svc::detail
