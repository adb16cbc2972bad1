// The game put together: the windows, the picture banks and the rules, on whatever
// back end drives the application. Shared by the game and the headless driver.
#pragma once

#include "play/game.h"
#include "screens/windows.h"

#include <filesystem>
#include <string>
#include <vector>

namespace app {

// Where the pictures and the sounds are.
struct AssetDirs {
    std::filesystem::path pictures;
    std::filesystem::path sounds;
    std::filesystem::path icons;
    tk::PictureDecoder decode = tk::decode_picture_file;  // the headless driver only checks the files
};
AssetDirs asset_dirs(const std::filesystem::path& root);

// The folder the running program lies in (empty when it cannot be told).
std::filesystem::path program_dir();

// Finds the asset folder: the installed one beside the program, the configured install
// prefix, then the source tree. `looked_in` lists every place tried, for the message.
std::filesystem::path find_assets(const std::filesystem::path& exe_dir, std::vector<std::string>& looked_in);

// The hi-score file by bare name in one folder. A name with a folder part is refused.
class ProfileInDir : public play::ProfileFile {
public:
    explicit ProfileInDir(std::filesystem::path dir) : dir_(std::move(dir)) {}
    std::int32_t get_int(std::string_view section, std::string_view key, std::int32_t def,
                         std::string_view file) override;
    bool write_string(std::string_view section, std::string_view key, std::string_view value,
                      std::string_view file) override;
    const std::filesystem::path& dir() const { return dir_; }

    // Every value text written, for the driver's dump.
    std::vector<std::string> writes;

private:
    std::filesystem::path dir_;
};

struct Assembly {
    Assembly(tk::Application& app, const AssetDirs& dirs, play::MediaCommands& media, play::ProfileFile& profile)
        : screens(app, dirs.pictures, dirs.decode), game(screens, media, profile)
    {}
    screens::Screens screens;
    play::Game game;

    // Program start: check every picture file, then load the play field, whose load
    // handler shows the title window. Throws tk::PictureError naming a bad file.
    void start()
    {
        screens.banks.check_files();
        screens.play_field.form.load();
    }
};

}  // namespace app
