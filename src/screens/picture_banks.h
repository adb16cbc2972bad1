// The picture banks: every picture a sprite of the play field can show, by bank and
// element. A bank is loaded (all its pictures decoded) the first time the game reaches
// for one of its pictures, and stays loaded.
#pragma once

#include "toolkit/picture.h"

#include <array>
#include <filesystem>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace screens {

enum class Bank { Plane, Fighters, Ships, BurningPlane, Bomb, Burst, DamagedShips };

struct BankFile {
    std::string_view file;  // in the pictures folder
    int width;
    int height;
};

struct BankDesign {
    Bank bank;
    std::string_view name;  // "fighters": its pictures are named "fighters/0" ...
    bool indexed;           // false: a single picture, named as the bank
    std::span<const BankFile> files;
};

// Every bank with its pictures, in element order.
std::span<const BankDesign> bank_designs();
// Which bank and element a picture of the banks is, by its name ("fighters/1"; "plane" for
// a single picture, element 0). Nothing for any other picture.
struct BankElement {
    Bank bank;
    int element;
};
std::optional<BankElement> bank_element(const tk::Picture& p);

// Pictures of the visible windows: the title art and the game-over art.
extern const BankFile title_art;
extern const BankFile game_over_art;

class PictureBanks {
public:
    // `decode` turns a file into pixels: the real decoder, or a check of the file alone
    // for a back end that never draws.
    explicit PictureBanks(std::filesystem::path pictures_dir, tk::PictureDecoder decode = tk::decode_picture_file);

    // Checks that every picture file exists and is a GIF of its size, without decoding.
    // Throws tk::PictureError naming the first file that is not.
    void check_files() const;

    // The picture that element `element` of `bank` holds (single banks: element 0).
    // Loads the bank on first use; throws tk::PictureError naming a file that fails.
    const tk::Picture& picture(Bank bank, int element = 0);
    bool loaded(Bank bank) const { return banks_[index(bank)].has_value(); }

    // One of the visible windows' pictures, decoded now.
    tk::Picture window_picture(const BankFile& f) const;

    const std::filesystem::path& folder() const { return dir_; }

private:
    static std::size_t index(Bank b) { return static_cast<std::size_t>(b); }
    tk::Picture load(const BankFile& f, std::string name) const;

    std::filesystem::path dir_;
    tk::PictureDecoder decode_;
    std::array<std::optional<std::vector<tk::Picture>>, 7> banks_;
};

}  // namespace screens
