// The game put together: the windows, the picture banks and the rules, on whatever
// back end drives the application. Shared by the game and the headless driver.
#pragma once

#include "play/game.h"
#include "screens/windows.h"

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>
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

// The note CMake leaves beside the programs in a build folder: the source tree's asset
// folder, on one line. It is never installed.
inline constexpr const char* build_tree_note = "tarvik-source-assets";

// Finds the asset folder: the installed one beside the program (../share/tarvik), the
// source tree when the program runs from its build folder (it has the note beside it),
// then the configured install prefix. `looked_in` lists every place tried, for the message.
std::filesystem::path find_assets(const std::filesystem::path& exe_dir, std::vector<std::string>& looked_in);

// Sound command texts to a sound device (see services/media.h): a command, a reply buffer and
// its length; returns the command's result code.
class MediaCommands {
public:
    virtual ~MediaCommands() = default;
    virtual int send(std::string_view command, char* reply, std::size_t reply_length) = 0;
};

// The game's sounds as sound command texts: `play "F"`, `close "F"` and `status "F" mode`, the
// last with a reply buffer of 20 characters.
class SoundCommands final : public play::Sounds {
public:
    explicit SoundCommands(MediaCommands& media) : media_(media) {}
    void play(std::string_view file) override;
    void close(std::string_view file) override;
    play::SoundState state(std::string_view file) override;

private:
    MediaCommands& media_;
};

// The best score in the hi-score file "tarvik.ini" of one folder: key "KEY" of section
// "SECTION", its value a number text (" 120"). A save never lowers what the file holds at
// that moment (another game may have stored a higher score since this one started).
// The hi-score file, and where in it the best score is (a host without files keeps the same text).
inline constexpr std::string_view best_score_file_name = "tarvik.ini";
inline constexpr std::string_view best_score_section = "SECTION";
inline constexpr std::string_view best_score_key = "KEY";

class BestScoreFile final : public play::BestScore {
public:
    explicit BestScoreFile(std::filesystem::path dir);
    std::int32_t load() override;
    void save(std::int32_t best) override;
    const std::filesystem::path& file() const { return file_; }

    // Every value text the game saved, for the driver's dump.
    std::vector<std::string> writes;

private:
    std::filesystem::path file_;
};

struct Assembly {
    Assembly(tk::Application& app, const AssetDirs& dirs, MediaCommands& media, play::BestScore& best)
        : sounds(media), screens(app, dirs.pictures, dirs.decode), game(screens, sounds, best)
    {}
    SoundCommands sounds;
    screens::Screens screens;
    play::Game game;

    // Program start: check every picture file, then load the play field, whose load
    // handler shows the title window. Throws tk::PictureError naming a bad file.
    void start()
    {
        screens.banks.check_files();
        screens.play_field.form.load();
    }

    // `then` runs each time Start has set up a game (after the rules' own handler).
    void when_started(std::function<void()> then)
    {
        auto& click = screens.title.start_button.on_click;
        click = [rules = std::move(click), then = std::move(then)] {
            if (rules) rules();
            then();
        };
    }
};

}  // namespace app
