/*
 * Describes each sprite bank as a fixed list of picture files with their design sizes, and loads
 * those pictures through PictureBanks. bank_element reads a picture's name back into its bank and
 * element, the reverse of the names picture() gives when it loads a bank. check_files compares
 * only GIF headers with the designs, while load decodes through the injected decoder and checks
 * the decoded size again. Loaded banks are cached in banks_, one slot per Bank, so designs and
 * banks_ are both indexed by the enum's value.
 */
#include "screens/picture_banks.h"

#include <charconv>
#include <stdexcept>
#include <string>

namespace screens {

namespace {

constexpr BankFile plane[] = {{"form2.gif", 248, 251}};
constexpr BankFile fighters[] = {
    {"form3_0.gif", 250, 238}, {"form3_1.gif", 250, 250}, {"form3_2.gif", 250, 250}, {"form3_3.gif", 250, 250}};
constexpr BankFile ships[] = {{"form4_0.gif", 1000, 200}, {"form4_1.gif", 1000, 200}, {"form4_2.gif", 1000, 200}};
constexpr BankFile plane_on_fire[] = {
    {"form5_0.gif", 250, 250}, {"form5_1.gif", 250, 250}, {"form5_2.gif", 250, 250}, {"form5_3.gif", 250, 250}};
constexpr BankFile bomb[] = {{"form8.gif", 30, 55}};
constexpr BankFile burst[] = {{"form9_0.gif", 200, 200}, {"form9_1.gif", 200, 200}, {"form9_2.gif", 200, 200}};
constexpr BankFile damaged_ships[] = {
    {"form10_0.gif", 1000, 200}, {"form10_1.gif", 1000, 200},  {"form10_2.gif", 1000, 200},
    {"form10_3.gif", 1000, 200}, {"form10_4.gif", 1000, 200},  {"form10_5.gif", 1000, 200},
    {"form10_6.gif", 1000, 200}, {"form10_7.gif", 1000, 200},  {"form10_8.gif", 1000, 200},
    {"form10_9.gif", 1000, 200}, {"form10_10.gif", 1000, 200}, {"form10_11.gif", 1000, 200}};

// Kept in the order of the Bank enumerators: picture() takes designs[index(bank)], so reordering
// either one would pair a bank with another bank's files.
constexpr BankDesign designs[] = {
    {Bank::Plane, "plane", false, plane},
    {Bank::Fighters, "fighters", true, fighters},
    {Bank::Ships, "ships", true, ships},
    {Bank::BurningPlane, "burning plane", true, plane_on_fire},
    {Bank::Bomb, "bomb", false, bomb},
    {Bank::Burst, "burst", true, burst},
    {Bank::DamagedShips, "damaged ships", true, damaged_ships},
};

}  // namespace

const BankFile title_art{"title.gif", 1032, 729};
const BankFile game_over_art{"gameover.gif", 1032, 729};

std::span<const BankDesign> bank_designs() { return designs; }

std::optional<BankElement> bank_element(const tk::Picture& p)
{
    const std::string_view name = p.name;
    const std::size_t slash = name.find('/');
    const std::string_view bank = name.substr(0, slash);
    for (const BankDesign& d : designs) {
        // The slash must agree with the design, so "plane/0" and a bare "fighters" both fall
        // through to nothing.
        if (d.name != bank || d.indexed != (slash != std::string_view::npos)) continue;
        if (!d.indexed) return BankElement{d.bank, 0};
        const std::string_view number = name.substr(slash + 1);
        int element = 0;
        // The whole rest must parse as the number: "fighters/2" gives element 2, while
        // "fighters/2x", "fighters/-1" and "fighters/4" (fighters has four files) all give
        // nothing.
        const auto r = std::from_chars(number.data(), number.data() + number.size(), element);
        if (r.ec != std::errc() || r.ptr != number.data() + number.size() || element < 0 ||
            static_cast<std::size_t>(element) >= d.files.size())
            return std::nullopt;
        return BankElement{d.bank, element};
    }
    return std::nullopt;
}

PictureBanks::PictureBanks(std::filesystem::path pictures_dir, tk::PictureDecoder decode)
    : dir_(std::move(pictures_dir)), decode_(decode)
{}

void PictureBanks::check_files() const
{
    auto check = [&](const BankFile& f) {
        const auto path = dir_ / f.file;
        const tk::GifSize s = tk::read_gif_size(path);
        if (s.width != f.width || s.height != f.height)
            throw tk::PictureError("picture file " + path.string() + " is " + std::to_string(s.width) + " x " +
                                   std::to_string(s.height) + ", not " + std::to_string(f.width) + " x " +
                                   std::to_string(f.height));
    };
    for (const BankDesign& d : designs)
        for (const BankFile& f : d.files) check(f);
    check(title_art);
    check(game_over_art);
}

tk::Picture PictureBanks::load(const BankFile& f, std::string name) const
{
    const auto path = dir_ / f.file;
    auto bm = std::make_shared<tk::Bitmap>(decode_(path));
    if (bm->width != f.width || bm->height != f.height)
        throw tk::PictureError("picture file " + path.string() + " does not have the size " + std::to_string(f.width) +
                               " x " + std::to_string(f.height));
    return tk::Picture{std::move(name), f.width, f.height, std::move(bm)};
}

const tk::Picture& PictureBanks::picture(Bank bank, int element)
{
    const BankDesign& d = designs[index(bank)];
    auto& slot = banks_[index(bank)];
    // The bank is decoded into a local vector and stored only once every file has loaded, so a
    // file that throws leaves the slot empty and the next call tries the whole bank again.
    if (!slot) {
        std::vector<tk::Picture> pics;
        for (std::size_t i = 0; i < d.files.size(); ++i) {
            std::string name(d.name);
            if (d.indexed) name += "/" + std::to_string(i);
            pics.push_back(load(d.files[i], std::move(name)));
        }
        slot = std::move(pics);
    }
    // The element is checked after loading, so an out-of-range request still loads its bank before
    // it throws.
    if (element < 0 || static_cast<std::size_t>(element) >= slot->size())
        throw std::out_of_range(std::string(d.name) + " has no picture element " + std::to_string(element));
    // A slot is never refilled once set, so the returned reference stays valid for as long as this
    // PictureBanks lives.
    return (*slot)[static_cast<std::size_t>(element)];
}

// Not cached: each call decodes the file again. The picture is named by its file, such as
// "title.gif", which bank_element maps to nothing.
tk::Picture PictureBanks::window_picture(const BankFile& f) const { return load(f, std::string(f.file)); }

}  // namespace screens
