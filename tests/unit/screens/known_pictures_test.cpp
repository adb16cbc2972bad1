// The headless driver's picture check: the game's own pictures known by their digest pass at once,
// and any other file, damaged copies of them included, is refused exactly as the full check
// (tk::check_gif_file, the game's decoder) refuses it, with the same message.
#include "screens/known_pictures.h"
#include "screens/picture_banks.h"

#include <gtest/gtest.h>

#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace {

const std::filesystem::path pictures = TARVIK_PICTURES_DIR;

class Scratch {
public:
    Scratch()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tarvik-pictures-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        dir_ = tmpl;
    }
    ~Scratch()
    {
        std::error_code ec;
        std::filesystem::remove_all(dir_, ec);
    }
    std::filesystem::path write(const std::string& name, const std::vector<std::uint8_t>& bytes) const
    {
        const auto path = dir_ / name;
        std::ofstream f(path, std::ios::binary | std::ios::trunc);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path;
    }

private:
    std::filesystem::path dir_;
};

// What a check gives: the size, or the message it stops with.
std::string outcome(tk::Bitmap (*check)(const std::filesystem::path&), const std::filesystem::path& file)
{
    try {
        const tk::Bitmap b = check(file);
        if (!b.argb.empty()) return "pixels kept";
        return std::to_string(b.width) + " x " + std::to_string(b.height);
    } catch (const tk::PictureError& e) {
        return std::string("refused: ") + e.what();
    }
}

// The digest b2sum -l 256 prints, so that the table can be checked by hand.
TEST(KnownPictures, TheDigestIsBlake2b256)
{
    const std::string abc = "abc";
    EXPECT_EQ(screens::digest_hex({reinterpret_cast<const std::uint8_t*>(abc.data()), abc.size()}),
              "bddd813c634239723171ef3fee98579b94964e3bb1cb3e427262c8c068d52319");
    EXPECT_EQ(screens::digest_hex({}), "0e5751c026e543b2e8ab2eb06099daa1d1e5df47778f7787faab45cdf12fe3a8");
}

// Every picture the game shows is in the table, with its design size.
TEST(KnownPictures, TheTableHoldsEveryPictureOfTheGame)
{
    std::vector<screens::BankFile> files;
    for (const screens::BankDesign& d : screens::bank_designs())
        for (const screens::BankFile& f : d.files) files.push_back(f);
    files.push_back(screens::title_art);
    files.push_back(screens::game_over_art);
    ASSERT_EQ(screens::known_pictures().size(), files.size());
    for (const screens::BankFile& f : files) {
        const std::string digest = screens::digest_hex(tk::read_picture_file(pictures / f.file));
        // Two damage frames are the same picture, so a digest may stand twice, under two names.
        bool found = false;
        for (const screens::KnownPicture& k : screens::known_pictures()) {
            if (k.blake2b != digest) continue;
            found = found || k.file == f.file;
            EXPECT_EQ(k.width, f.width);
            EXPECT_EQ(k.height, f.height);
        }
        EXPECT_TRUE(found) << f.file;
        EXPECT_EQ(outcome(screens::check_picture_file, pictures / f.file),
                  outcome(tk::check_gif_file, pictures / f.file));
    }
}

// Damage anywhere, cuts, bytes added: the known digest no longer matches, the file is decoded in
// full, and the outcome (a size or a refusal and its message) is the full check's.
TEST(KnownPictures, AnyOtherFileIsCheckedInFull)
{
    Scratch scratch;
    std::mt19937 rng(5);
    int refused = 0, cases = 0;
    for (const char* name : {"form8.gif", "form2.gif", "form9_1.gif", "form10_3.gif", "title.gif"}) {
        const std::vector<std::uint8_t> good = tk::read_picture_file(pictures / name);
        for (int i = 0; i < 40; ++i) {
            std::vector<std::uint8_t> b = good;
            switch (i % 4) {
            case 0:  // a byte or a few changed, anywhere
            case 1:
                for (int k = 0; k <= i % 3; ++k) b[rng() % b.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
                break;
            case 2:  // cut short
                b.resize(rng() % b.size());
                break;
            default:  // something after the trailer
                b.push_back(static_cast<std::uint8_t>(rng()));
                break;
            }
            const auto path = scratch.write(name, b);
            const std::string full = outcome(tk::check_gif_file, path);
            EXPECT_EQ(outcome(screens::check_picture_file, path), full) << name << " case " << i;
            refused += full.rfind("refused", 0) == 0;
            ++cases;
        }
    }
    EXPECT_GT(refused, cases / 4);  // the damage mostly shows
}

// A known picture under another picture's name gives its own size, as decoding it would: the
// banks then refuse it for its size, as they refuse a decoded one.
TEST(KnownPictures, AKnownPictureUnderAnotherNameIsWhatItIs)
{
    Scratch scratch;
    const auto path = scratch.write("form2.gif", tk::read_picture_file(pictures / "form8.gif"));
    EXPECT_EQ(outcome(screens::check_picture_file, path), "30 x 55");
    EXPECT_EQ(outcome(screens::check_picture_file, path), outcome(tk::check_gif_file, path));
}

// What is not a picture file at all is refused before any digest, as ever.
TEST(KnownPictures, WhatCannotBeReadIsRefusedAsEver)
{
    Scratch scratch;
    const auto dir = scratch.write("x", {}).parent_path();
    std::filesystem::create_directory(dir / "folder.gif");
    for (const auto& path : {dir / "missing.gif", dir / "folder.gif", dir / "x"})
        EXPECT_EQ(outcome(screens::check_picture_file, path), outcome(tk::check_gif_file, path)) << path;
}

}  // namespace
