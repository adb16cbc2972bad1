// picture_digests: makes the table of the game's own pictures by the digest of their bytes
// (src/screens/known_pictures_table.cpp), which lets the headless driver skip decoding a picture
// the full check has passed before.
//
//   picture_digests [--pictures DIR] --output FILE    write the table
//   picture_digests [--pictures DIR] --check FILE     exit 1 unless FILE holds the table of DIR's
//                                                    pictures (its opening comment aside)
//
// DIR is the source tree's assets/pictures unless given. Every picture of the banks and of the two
// visible windows is read and decoded in full, as the driver checks a picture it does not know;
// one that fails, or is not of its design size, stops the program and goes into no table.
#include "screens/known_pictures.h"
#include "screens/picture_banks.h"

#include <cstring>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>
#include <vector>

#ifndef TARVIK_SOURCE_ASSETS_DIR
#define TARVIK_SOURCE_ASSETS_DIR "assets"
#endif

namespace {

constexpr const char* table_file = "src/screens/known_pictures_table.cpp";

std::string render(const std::filesystem::path& dir)
{
    std::vector<screens::BankFile> files;
    for (const screens::BankDesign& d : screens::bank_designs())
        for (const screens::BankFile& f : d.files) files.push_back(f);
    files.push_back(screens::title_art);
    files.push_back(screens::game_over_art);

    std::ostringstream s;
    s << "// The game's own pictures by the BLAKE2b-256 digest of their bytes (see known_pictures.h; `b2sum -l 256`\n"
      << "// prints the same digests), each decoded and checked in full by tools/picture_digests.cpp when this\n"
      << "// table was made. Do not edit: when the pictures change, make it again with\n"
      << "//   cmake --build build --target picture_digests\n"
      << "//   build/tools/picture_digests --output " << table_file << "\n"
      << "// The test tools.picture_digests_table fails when this is not the table of assets/pictures.\n"
      << "// clang-format off\n"
      << "#include \"screens/known_pictures.h\"\n\n"
      << "namespace screens {\n\nnamespace {\n\n"
      << "constexpr KnownPicture table[] = {\n";
    for (const screens::BankFile& f : files) {
        const std::filesystem::path path = dir / f.file;
        const std::vector<std::uint8_t> bytes = tk::read_picture_file(path);
        const tk::Bitmap checked = tk::decode_gif(bytes, path.string(), false);
        if (checked.width != f.width || checked.height != f.height)
            throw tk::PictureError("picture file " + path.string() + " is " + std::to_string(checked.width) + " x " +
                                   std::to_string(checked.height) + ", not " + std::to_string(f.width) + " x " +
                                   std::to_string(f.height));
        s << "    {\"" << f.file << "\", " << f.width << ", " << f.height << ", \"" << screens::digest_hex(bytes)
          << "\"},\n";
    }
    s << "};\n\n}  // namespace\n\n"
      << "std::span<const KnownPicture> known_pictures() { return table; }\n\n"
      << "}  // namespace screens\n";
    return s.str();
}

// The text from its first line that is not a comment: what --check compares.
std::string body(const std::string& text)
{
    std::size_t at = 0;
    while (at < text.size() && text.compare(at, 2, "//") == 0) {
        const std::size_t end = text.find('\n', at);
        if (end == std::string::npos) return {};
        at = end + 1;
    }
    return text.substr(at);
}

int run(int argc, char** argv)
{
    std::filesystem::path dir = std::filesystem::path(TARVIK_SOURCE_ASSETS_DIR) / "pictures";
    std::string mode, file;
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--pictures") == 0) {
            dir = argv[i + 1];
        } else if (std::strcmp(argv[i], "--output") == 0 || std::strcmp(argv[i], "--check") == 0) {
            mode = argv[i];
            file = argv[i + 1];
        } else {
            mode.clear();
            break;
        }
    }
    if (mode.empty() || argc % 2 == 0) {
        std::cerr << "usage: picture_digests [--pictures DIR] --output FILE | --check FILE\n";
        return 2;
    }
    const std::string text = render(dir);
    if (mode == "--check") {
        std::ifstream in(file, std::ios::binary);
        if (!in) throw std::runtime_error("cannot read " + file);
        std::ostringstream held;
        held << in.rdbuf();
        if (body(held.str()) != body(text)) {
            std::cerr << "picture_digests: " << file << " is not the table of " << dir.string()
                      << "; make it again with picture_digests --output " << file << "\n";
            return 1;
        }
        std::cout << "picture_digests: " << file << " is the table of " << dir.string() << "\n";
        return 0;
    }
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out << text;
    out.close();
    if (!out) throw std::runtime_error("cannot write " + file);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    try {
        return run(argc, argv);
    } catch (const std::exception& e) {
        std::cerr << "picture_digests: " << e.what() << "\n";
        return 1;
    }
}
