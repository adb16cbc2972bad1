#include "app/assembly.h"

#include "services/profile_file.h"

#include <fstream>
#include <system_error>

#ifndef TARVIK_INSTALL_ASSETS_DIR
#define TARVIK_INSTALL_ASSETS_DIR ""
#endif

namespace app {

AssetDirs asset_dirs(const std::filesystem::path& root) { return {root / "pictures", root / "sounds", root / "icons"}; }

std::filesystem::path program_dir()
{
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : exe.parent_path();
}

namespace {
// The source tree's asset folder, when the program runs from its build folder.
std::filesystem::path source_assets_of_build(const std::filesystem::path& exe_dir)
{
    std::error_code ec;
    const auto note = exe_dir / build_tree_note;
    if (!std::filesystem::is_regular_file(note, ec) || std::filesystem::file_size(note, ec) > 4096 || ec) return {};
    std::ifstream in(note);
    std::string line;
    if (!std::getline(in, line)) return {};
    const std::filesystem::path dir(line);
    return dir.is_absolute() ? dir : std::filesystem::path();
}
}  // namespace

std::filesystem::path find_assets(const std::filesystem::path& exe_dir, std::vector<std::string>& looked_in)
{
    std::vector<std::filesystem::path> candidates;
    if (!exe_dir.empty()) {
        candidates.push_back(exe_dir / ".." / "share" / "tarvik");
        if (auto source = source_assets_of_build(exe_dir); !source.empty()) candidates.push_back(std::move(source));
    }
    if (*TARVIK_INSTALL_ASSETS_DIR) candidates.emplace_back(TARVIK_INSTALL_ASSETS_DIR);
    for (const auto& c : candidates) {
        std::error_code ec;
        const auto p = std::filesystem::weakly_canonical(c, ec);
        const auto& shown = ec ? c : p;
        looked_in.push_back(shown.string());
        if (std::filesystem::is_directory(shown / "pictures", ec)) return shown;
    }
    return {};
}

namespace {
// Only a bare file name may be used: nothing in a name can lead out of the folder.
bool bare_name(std::string_view file)
{
    return !file.empty() && file != "." && file != ".." && file.find('/') == std::string_view::npos &&
           file.find('\0') == std::string_view::npos;
}
}  // namespace

std::int32_t ProfileInDir::get_int(std::string_view section, std::string_view key, std::int32_t def,
                                   std::string_view file)
{
    if (!bare_name(file)) return def;
    return svc::read_profile_int(dir_ / std::string(file), section, key, def);
}

bool ProfileInDir::write_string(std::string_view section, std::string_view key, std::string_view value,
                                std::string_view file)
{
    writes.emplace_back(value);
    if (!bare_name(file)) return false;
    return svc::write_profile_string(dir_ / std::string(file), section, key, value);
}

}  // namespace app
