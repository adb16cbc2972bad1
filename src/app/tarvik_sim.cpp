// tarvik-sim: the game's own code on virtual time, with no screen and a virtual sound
// device, driven by a script and printing its state as JSON lines.
//
//   tarvik-sim [--assets DIR] [--data-dir DIR] [SCRIPT]
#include "app/assembly.h"
#include "app/dump.h"
#include "app/script.h"
#include "app/text_names.h"
#include "services/media.h"
#include "services/sound_probe.h"
#include "services/virtual_device.h"
#include "toolkit/sdl/fonts.h"

#include <SDL_ttf.h>

#include <unistd.h>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <iterator>
#include <sstream>

namespace {

// Every command sent goes into the dump, then to the virtual device.
class RecordingMedia : public play::MediaCommands {
public:
    explicit RecordingMedia(svc::MediaDevice& device) : device_(device) {}
    int send(std::string_view command, char* reply, std::size_t reply_length) override
    {
        sent.emplace_back(command);
        return svc::send_media_command(device_, command, reply, reply_length);
    }
    std::vector<std::string> sent;

private:
    svc::MediaDevice& device_;
};

// A folder of our own when the caller gives none; removed at exit.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tarvik-sim-XXXXXX").string();
        if (mkdtemp(tmpl.data())) path_ = tmpl;
    }
    ~TempDir()
    {
        std::error_code ec;
        if (!path_.empty()) std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;
    const std::filesystem::path& path() const { return path_; }

private:
    std::filesystem::path path_;
};

// Labels take the size of their text in the game's own font, so that a press lands on the
// same control as in the game. The font is opened the first time a size is needed.
class LazyFonts : public tk::TextMeasurer {
public:
    LazyFonts() = default;
    LazyFonts(const LazyFonts&) = delete;
    LazyFonts& operator=(const LazyFonts&) = delete;
    ~LazyFonts() override
    {
        fonts_.reset();
        if (ttf_) TTF_Quit();
    }
    Size measure(const tk::FontSpec& font, std::string_view text) override
    {
        if (!fonts_) {
            if (!ttf_ && TTF_Init() != 0)
                throw tk::sdl::FontError(std::string("cannot start SDL_ttf: ") + TTF_GetError());
            ttf_ = true;
            fonts_.emplace();
        }
        return fonts_->measure(font, text);
    }

private:
    bool ttf_ = false;
    std::optional<tk::sdl::FontLibrary> fonts_;
};

int usage()
{
    std::cerr << "usage: tarvik-sim [--assets DIR] [--data-dir DIR] [SCRIPT]\n";
    return 2;
}

tk::Form& window(app::Assembly& a, app::Window w) { return app::window_form(a.screens, w); }

}  // namespace

int main(int argc, char** argv)
{
    std::filesystem::path assets_root, data_dir, script_path;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if ((arg == "--assets" || arg == "--data-dir") && i + 1 < argc) {
            (arg == "--assets" ? assets_root : data_dir) = argv[++i];
        } else if (arg == "-h" || arg == "--help") {
            usage();
            return 0;
        } else if (!arg.empty() && arg[0] == '-' && arg != "-") {
            return usage();
        } else if (script_path.empty()) {
            script_path = arg;
        } else {
            return usage();
        }
    }

    // The whole script is read and checked before anything runs.
    std::string text;
    if (script_path.empty() || script_path == "-") {
        text.assign(std::istreambuf_iterator<char>(std::cin), std::istreambuf_iterator<char>());
    } else {
        std::ifstream in(script_path, std::ios::binary);
        if (!in) {
            std::cerr << "tarvik-sim: cannot read " << script_path.string() << "\n";
            return 2;
        }
        text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
    app::ScriptError error{};
    const auto script = app::parse_script(text, error);
    if (!script) {
        std::cerr << "tarvik-sim: line " << error.line << ": " << error.message << "\n";
        return 2;
    }

    if (assets_root.empty()) {
        std::vector<std::string> looked;
        assets_root = app::find_assets(app::program_dir(), looked);
        if (assets_root.empty()) {
            std::cerr << "tarvik-sim: no assets folder found; looked in:";
            for (const auto& l : looked) std::cerr << " " << l;
            std::cerr << "; give one with --assets DIR\n";
            return 1;
        }
    }
    app::AssetDirs dirs = app::asset_dirs(assets_root);
    dirs.decode = tk::check_gif_file;  // nothing is drawn here: the files are checked, not decoded

    TempDir own_data;
    if (data_dir.empty()) data_dir = own_data.path();

    tk::Application application;
    LazyFonts fonts;
    application.set_text_measurer(&fonts);
    // The device asks each sound's length once, the first time the sound is used.
    svc::VirtualDevice device([&] { return application.now(); },
                              [&](const std::string& file) { return svc::sound_length_ms(dirs.sounds / file); });
    RecordingMedia media(device);
    app::ProfileInDir profile(data_dir);
    app::Assembly game(application, dirs, media, profile);

    std::string out;
    auto flush = [&] {
        std::fwrite(out.data(), 1, out.size(), stdout);
        out.clear();
    };
    auto dump = [&](std::int64_t t) {
        out += app::dump_json(t, game, media.sent, profile.writes, application.ended());
        out += '\n';
        media.sent.clear();
        profile.writes.clear();
    };

    try {
        game.start();  // the load of the play field, at virtual time 0
        for (const app::ScriptLine& l : *script) {
            if (application.ended()) break;
            application.advance_to(l.t);
            if (application.ended()) break;
            tk::Form& w = window(game, l.window);
            const auto x = static_cast<float>(l.x);
            const auto y = static_cast<float>(l.y);
            switch (l.verb) {
            case app::Verb::Down: application.mouse_down(w, x, y, l.b); break;
            case app::Verb::Up: application.mouse_up(w, x, y, l.b); break;
            case app::Verb::Move: application.mouse_move(w, x, y, l.b); break;
            case app::Verb::Click:
                application.mouse_down(w, x, y, tk::LeftButton);
                application.mouse_up(w, x, y, tk::LeftButton);
                break;
            case app::Verb::DblClick:
                application.mouse_down(w, x, y, tk::LeftButton);
                application.mouse_up(w, x, y, tk::LeftButton);
                application.mouse_down(w, x, y, tk::LeftButton, true);
                application.mouse_up(w, x, y, tk::LeftButton);
                break;
            case app::Verb::Close: application.close(w); break;
            case app::Verb::Dump: dump(l.t); break;
            }
            if (out.size() > (1u << 16)) flush();
        }
        if (application.ended()) dump(application.now());
    } catch (const tk::sdl::FontError& e) {
        flush();
        std::cerr << "tarvik-sim: " << e.what() << "\n";
        return 1;
    } catch (const tk::PictureError& e) {
        // Keep the best score, then stop with a message naming the file.
        game.game.save_best_score();
        flush();
        std::cerr << "tarvik-sim: " << e.what() << "\n";
        return 1;
    }
    flush();
    return 0;
}
