// Picture files: giflib's decoding against what SDL_image drew for the same files (every
// game picture, and small pictures made here), and every way a file can be bad: each is a
// PictureError naming the file, for the game's decoder and the driver's check alike.
#include "toolkit/picture.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gif_lib.h>
#include <gtest/gtest.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The folder of the game's GIF pictures. The first test expects exactly 30 of them, and the
// damaged-file test reads form8.gif, form9_1.gif and title.gif from it.
const fs::path game_pictures = TARVIK_PICTURES_DIR;

// A fresh folder for one test, removed with everything in it afterwards.
class Scratch {
public:
    Scratch()
    {
        // mkdtemp replaces the XXXXXX in place, so tmpl ends up holding the created folder's path.
        // On failure the test is marked failed and dir_ keeps the unfilled template.
        std::string tmpl = (fs::temp_directory_path() / "tarvik-picture-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        dir_ = tmpl;
    }
    ~Scratch()
    {
        // The error_code overload keeps a failed removal from throwing out of the destructor.
        std::error_code ec;
        fs::remove_all(dir_, ec);
    }
    // Not copyable, so no two objects ever remove the same folder.
    Scratch(const Scratch&) = delete;
    Scratch& operator=(const Scratch&) = delete;

    // Truncates first, so writing a name again replaces its earlier bytes; the loops reuse one
    // name for every case and rely on this.
    fs::path write(const std::string& name, const std::string& bytes) const
    {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary | std::ios::trunc)
            .write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
        return p;
    }
    // Only joins the path and creates nothing, which the pipe, folder and missing-file cases need.
    fs::path operator/(const std::string& name) const { return dir_ / name; }

private:
    fs::path dir_;
};

std::string read_all(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ------------------------------------------------------------------ the reference: SDL_image

// The pixels as the game drew them before, through SDL_image: 0xAARRGGBB, the colour key
// see-through (0). None when SDL_image cannot load the file.
std::optional<tk::Bitmap> sdl_image_pixels(const fs::path& file)
{
    struct SurfaceDeleter {
        void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
    };
    using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
    // The deleter frees each surface on every return path, including the early ones.
    SurfacePtr raw(IMG_Load(file.c_str()));
    if (!raw) return std::nullopt;
    std::uint32_t key = 0;
    // SDL_GetColorKey returns 0 when a key is set. On a palette surface the keyed entry's alpha
    // goes to 0 and the key is turned off, so the conversion below carries see-through as alpha.
    if (SDL_GetColorKey(raw.get(), &key) == 0 && raw->format->palette) {
        SDL_Palette* pal = raw->format->palette;
        if (key < static_cast<std::uint32_t>(pal->ncolors)) pal->colors[key].a = 0;
        SDL_SetColorKey(raw.get(), SDL_FALSE, 0);
    }
    // ARGB8888 puts each pixel in one 32-bit word as 0xAARRGGBB, the layout of Bitmap::argb.
    SurfacePtr conv(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!conv) return std::nullopt;
    tk::Bitmap bm;
    bm.width = conv->w;
    bm.height = conv->h;
    // Rows are stepped by pitch rather than by width times four, since a surface row may be
    // padded.
    for (int y = 0; y < bm.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(conv->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * conv->pitch);
        // Alpha below 128 becomes 0 and anything else is forced opaque: 0x7F112233 gives 0, and
        // 0x80112233 gives 0xFF112233.
        for (int x = 0; x < bm.width; ++x) bm.argb.push_back((row[x] >> 24) < 128 ? 0 : (row[x] | 0xFF000000u));
    }
    return bm;
}

// Where two bitmaps first differ, or nothing.
std::string first_difference(const tk::Bitmap& got, const tk::Bitmap& want)
{
    // Sizes are compared first, so the index arithmetic below never runs on mismatched bitmaps.
    if (got.width != want.width || got.height != want.height)
        return "size " + std::to_string(got.width) + " x " + std::to_string(got.height) + ", want " +
               std::to_string(want.width) + " x " + std::to_string(want.height);
    if (got.argb.size() != want.argb.size()) return "pixel count " + std::to_string(got.argb.size());
    for (std::size_t i = 0; i < got.argb.size(); ++i)
        if (got.argb[i] != want.argb[i]) {
            char text[96];
            // The flat index splits into x = i % width and y = i / width: with width 5, index 12
            // is pixel 2, 2.
            std::snprintf(text, sizeof text, "pixel %zu, %zu: %08x, want %08x", i % static_cast<std::size_t>(got.width),
                          i / static_cast<std::size_t>(got.width), got.argb[i], want.argb[i]);
            return text;
        }
    // The empty string means equal, which is what every caller expects.
    return "";
}

// ------------------------------------------------------------------ small GIFs made here

std::uint32_t test_colour(int i)
{
    // Always opaque, with a colour that follows from i: 0 gives 0xFF07FF00 and 1 gives 0xFF3CE265.
    // Both encode and expected use it, so the file and the expectation share one table.
    return 0xFF000000u | static_cast<std::uint32_t>((i * 53 + 7) % 256) << 16 |
           static_cast<std::uint32_t>((255 - i * 29) % 256) << 8 | static_cast<std::uint32_t>((i * 101) % 256);
}

// Plans are brace-built positionally: screen size; block left, top, width and height; then
// interlace, local table, colours, see-through index, GIF89a and the index function.
struct GifPlan {
    int screen_w, screen_h;
    int left, top, w, h;
    bool interlace = false;
    bool local_table = false;
    int colours = 4;  // a power of two, 2 to 256
    // Below zero means no see-through index and no graphic control block in the file.
    int transparent = -1;
    bool gif89 = true;
    std::function<int(int x, int y)> index = [](int x, int y) { return x + 2 * y; };  // taken modulo `colours`

    // With the default index and 4 colours, pixel 1, 2 is 1 + 4 = 5, which becomes index 1.
    int at(int x, int y) const { return index(x, y) % colours; }

    // The pixels the game must show: the image on its logical screen, see-through around it.
    tk::Bitmap expected() const
    {
        // The vector starts zeroed, so the screen outside the block stays see-through.
        tk::Bitmap bm{screen_w, screen_h, std::vector<std::uint32_t>(static_cast<std::size_t>(screen_w * screen_h))};
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                const int i = at(x, y);
                // Block pixel x, y lands at screen row top + y, column left + x. In a 9-wide
                // screen with the block at 2, 3, its first pixel is entry 3 * 9 + 2 = 29.
                bm.argb[static_cast<std::size_t>((top + y) * screen_w + left + x)] =
                    i == transparent ? 0 : test_colour(i);
            }
        return bm;
    }

    // The file, written with giflib's encoder; interlaced rows go out in the four passes' order.
    std::string encode() const
    {
        std::string out;
        // giflib hands back the pointer given to EGifOpen as UserData. The callback appends there
        // and returns n to report every byte as taken.
        auto write = [](GifFileType* gif, const GifByteType* bytes, int n) {
            static_cast<std::string*>(gif->UserData)
                ->append(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(n));
            return n;
        };
        int error = 0;
        GifFileType* gif = EGifOpen(&out, write, &error);
        EXPECT_NE(gif, nullptr);
        // On an open failure the expectation above has already failed, and the empty string is
        // returned.
        if (gif == nullptr) return out;
        // true writes a GIF89a signature, false a GIF87a one.
        EGifSetGifVersion(gif, gif89);
        std::vector<GifColorType> table;
        for (int i = 0; i < colours; ++i) {
            const std::uint32_t c = test_colour(i);
            table.push_back(
                {static_cast<GifByteType>(c >> 16), static_cast<GifByteType>(c >> 8), static_cast<GifByteType>(c)});
        }
        ColorMapObject* map = GifMakeMapObject(colours, table.data());
        // The one table goes either here, as the screen's global table, or to the image descriptor
        // as a local one, never to both. 8 and 0 are the colour resolution and the background
        // index.
        EXPECT_EQ(EGifPutScreenDesc(gif, screen_w, screen_h, 8, 0, local_table ? nullptr : map), GIF_OK);
        // The graphic control block is written before the image descriptor, so its see-through
        // index applies to that image.
        if (transparent >= 0) {
            GraphicsControlBlock gcb{};
            gcb.TransparentColor = transparent;
            GifByteType ext[4];
            const std::size_t n = EGifGCBToExtension(&gcb, ext);
            EXPECT_EQ(EGifPutExtension(gif, GRAPHICS_EXT_FUNC_CODE, static_cast<int>(n), ext), GIF_OK);
        }
        EXPECT_EQ(EGifPutImageDesc(gif, left, top, w, h, interlace, local_table ? map : nullptr), GIF_OK);
        std::vector<int> rows;
        // The four passes send rows in interlaced order; for a height of 5 that is 0, 4, 2, 1, 3.
        if (interlace) {
            const struct {
                int start, step;
            } passes[] = {{0, 8}, {4, 8}, {2, 4}, {1, 2}};
            for (const auto& pass : passes)
                for (int y = pass.start; y < h; y += pass.step) rows.push_back(y);
        } else {
            for (int y = 0; y < h; ++y) rows.push_back(y);
        }
        std::vector<GifPixelType> line(static_cast<std::size_t>(w));
        for (int y : rows) {
            for (int x = 0; x < w; ++x) line[static_cast<std::size_t>(x)] = static_cast<GifPixelType>(at(x, y));
            EXPECT_EQ(EGifPutLine(gif, line.data(), w), GIF_OK);
        }
        EXPECT_EQ(EGifCloseFile(gif, &error), GIF_OK);
        GifFreeMapObject(map);
        return out;
    }
};

// A 2 x 1 GIF89a: a four-colour table, index 0 see-through, one image of indices 0 and 1.
const std::string tiny(
    "\x47\x49\x46\x38\x39\x61\x02\x00\x01\x00\x81\x00\x00\x00\xc0\xc0\xff\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x21\xf9\x04\x01\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x02\x00\x01\x00\x00\x08\x05\x00\x01\x04"
    "\x08\x08\x00\x3b",
    52);

std::string with_byte(std::string bytes, std::size_t at, unsigned char value)
{
    // at() throws std::out_of_range for a position past the end.
    bytes.at(at) = static_cast<char>(value);
    return bytes;
}

// ------------------------------------------------------------------ good pictures

TEST(GamePictures, EachDecodesPixelForPixelAsSdlImageDrewIt)
{
    // Counting catches a wrong or emptied folder, which would otherwise pass with no files
    // checked.
    int files = 0;
    for (const auto& entry : fs::directory_iterator(game_pictures)) {
        if (entry.path().extension() != ".gif") continue;
        ++files;
        SCOPED_TRACE(entry.path().string());
        const std::optional<tk::Bitmap> want = sdl_image_pixels(entry.path());
        // Stops at the first file SDL_image cannot load, printing its reason.
        ASSERT_TRUE(want) << IMG_GetError();
        const tk::Bitmap got = tk::decode_picture_file(entry.path());
        EXPECT_EQ(first_difference(got, *want), "");
        // The driver's check: the same size, no pixels kept.
        const tk::Bitmap checked = tk::check_gif_file(entry.path());
        EXPECT_EQ(checked.width, got.width);
        EXPECT_EQ(checked.height, got.height);
        EXPECT_TRUE(checked.argb.empty());
    }
    EXPECT_EQ(files, 30);
}

TEST(MadePictures, DecodeAsPlannedAndAsSdlImageDrawsThem)
{
    auto stripes = [](int, int y) { return y; };  // one colour per row: a misplaced row shows
    struct Case {
        const char* what;
        GifPlan plan;
    };
    // For example, the first plan is a 5 x 3 screen filled by its block, with 4 colours and index
    // 2 see-through.
    std::vector<Case> cases = {
        {"plain rows, see-through index", {5, 3, 0, 0, 5, 3, false, false, 4, 2}},
        {"a local colour table, no see-through", {4, 4, 0, 0, 4, 4, false, true, 8, -1}},
        {"a 256-colour table, GIF87a", {16, 16, 0, 0, 16, 16, false, false, 256, -1, false}},
        {"an image block inside its screen", {9, 7, 2, 3, 4, 2, false, false, 4, 1}},
        {"an interlaced block inside its screen", {9, 20, 1, 2, 6, 17, true, false, 32, 5, true, stripes}},
    };
    // Interlaced images of every height up to two full rounds of eight rows.
    for (int h = 1; h <= 17; ++h)
        cases.push_back({"interlaced", {3, h, 0, 0, 3, h, true, false, 32, 0, true, stripes}});

    Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", height " + std::to_string(c.plan.h));
        // Every case rewrites one file name, so each decode reads only this case's bytes.
        const fs::path file = scratch.write("made.gif", c.plan.encode());
        const tk::Bitmap got = tk::decode_picture_file(file);
        EXPECT_EQ(first_difference(got, c.plan.expected()), "");
        EXPECT_TRUE(tk::check_gif_file(file).argb.empty());
        // SDL_image gives the image block alone: compare it with that part of the screen. It
        // misplaces the rows of interlaced images of 2 to 4 rows; none of the game's is so small.
        if (c.plan.interlace && c.plan.h > 1 && c.plan.h < 5) continue;
        const std::optional<tk::Bitmap> sdl = sdl_image_pixels(file);
        ASSERT_TRUE(sdl) << IMG_GetError();
        // The full-screen decode is cut down to the block. With the block at 2, 3 on a 9-wide
        // screen, its pixel 1, 1 is got.argb[4 * 9 + 3], entry 39.
        tk::Bitmap block{c.plan.w, c.plan.h, {}};
        for (int y = 0; y < c.plan.h; ++y)
            for (int x = 0; x < c.plan.w; ++x)
                block.argb.push_back(
                    got.argb[static_cast<std::size_t>((c.plan.top + y) * got.width + c.plan.left + x)]);
        EXPECT_EQ(first_difference(block, *sdl), "");
    }
}

TEST(MadePictures, FromMemoryAsFromTheFile)
{
    // A 7 x 9 interlaced plan with 8 colours and index 3 see-through.
    const GifPlan plan{7, 9, 0, 0, 7, 9, true, false, 8, 3};
    const std::string bytes = plan.encode();
    // The span views the string's bytes without copying; the name is used only in messages.
    const std::span<const std::uint8_t> span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size());
    EXPECT_EQ(first_difference(tk::decode_gif(span, "made.gif"), plan.expected()), "");
    // With false only the size comes back, as check_gif_file does for files.
    const tk::Bitmap checked = tk::decode_gif(span, "made.gif", false);
    EXPECT_EQ(checked.width, 7);
    EXPECT_EQ(checked.height, 9);
    EXPECT_TRUE(checked.argb.empty());
    // The smallest hand-made one: index 0 see-through, index 1 red.
    const std::span<const std::uint8_t> two(reinterpret_cast<const std::uint8_t*>(tiny.data()), tiny.size());
    EXPECT_EQ(first_difference(tk::decode_gif(two, "tiny.gif"), tk::Bitmap{2, 1, {0u, 0xFFFF0000u}}), "");
}

// ------------------------------------------------------------------ bad files

// The message of the PictureError thrown, or why there was none.
std::string refusal(const std::function<void()>& load)
{
    // Only PictureError is caught; any other exception leaves here and fails the test.
    try {
        load();
    } catch (const tk::PictureError& e) {
        return e.what();
    }
    return "(no error)";
}

TEST(DamagedPictures, EachIsRefusedByGameAndDriverWithTheFileNamed)
{
    const std::string form8 = read_all(game_pictures / "form8.gif");
    const std::string form9_1 = read_all(game_pictures / "form9_1.gif");
    const std::string title = read_all(game_pictures / "title.gif");
    const std::string header = tiny.substr(0, 25);  // signature, screen, colour table
    // 35 bytes: a 30 x 55 screen with a two-colour table, and an image block of 12000 x 12000.
    const std::string huge_block(
        "GIF89a\x1e\x00\x37\x00\x80\x00\x00"
        "\x00\x00\x00\xff\xff\xff"
        "\x2c\x00\x00\x00\x00\xe0\x2e\xe0\x2e\x00"
        "\x02\x02\x4c\x01\x00\x3b",
        35);
    // Pictures made here, then damaged. Without a graphic control block their image
    // descriptor follows the screen (13 bytes) and its table (3 bytes a colour) directly.
    const std::string four_by_four = GifPlan{4, 4, 0, 0, 4, 4}.encode();
    // The default plan has 4 colours, so its table takes 12 bytes. 13 + 12 + 10 keeps the screen,
    // table and image descriptor, and noise takes the place of the data.
    const std::string noise_for_data = four_by_four.substr(0, 13 + 12 + 10) +  // up to the image data
                                       std::string("\x02\x06\xff\xff\xff\xff\xff\xff\x00\x3b", 10);
    std::string no_table = GifPlan{2, 1, 0, 0, 2, 1}.encode();
    // Byte 10 is the screen descriptor's packed field. Clearing its top bit drops the global table
    // flag, and the erase removes the 12 table bytes so the image descriptor follows the screen.
    no_table[10] = static_cast<char>(static_cast<unsigned char>(no_table[10]) & 0x7F);  // no global table
    no_table.erase(13, 12);
    // Indices 0 to 3, while the screen's table is cut to two colours.
    GifPlan indices_to_3{2, 2, 0, 0, 2, 2};
    indices_to_3.index = [](int x, int y) { return 2 * y + x; };
    const std::string four_colours = indices_to_3.encode();
    // 0x80 sets only the global table flag with size bits 0, which the GIF format reads as 2
    // entries. Bytes 11 and 12 stay, 6 bytes keep two colours and the other 6 are skipped, so
    // indices 2 and 3 fall past the table.
    const std::string past_table =
        four_colours.substr(0, 10) + '\x80' + four_colours.substr(11, 2 + 6) + four_colours.substr(13 + 12);

    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    const Case cases[] = {
        {"zero length", "", "is empty"},
        {"title.gif cut at half its length", title.substr(0, title.size() / 2), "is cut short"},
        {"the tiny picture without its trailer", tiny.substr(0, tiny.size() - 1), "is cut short"},
        {"form8.gif with byte 801 set to 0xFF", with_byte(form8, 801, 0xFF), "cannot be decoded"},
        {"form9_1.gif with byte 15196 set to 0x67", with_byte(form9_1, 15196, 0x67), "cannot be decoded"},
        {"an image block of 12000 x 12000 on a 30 x 55 screen", huge_block, "outside its logical screen of 30 x 55"},
        {"a logical screen of 60000 x 60000", with_byte(with_byte(tiny, 7, 0xEA), 9, 0xEA), "claims a logical screen"},
        {"noise for image data", noise_for_data, "cannot be decoded"},
        {"no colour table", no_table, "no colour table"},
        {"an index past the colour table", past_table, "outside its 2-colour table"},
        {"no image at all", header + "\x3b", "no image"},
        {"an unknown block", header + "\x99" + tiny.substr(25), "an unknown block"},
        {"LZW code size 0",
         header + tiny.substr(25, 8) + std::string("\x2c\x00\x00\x00\x00\x02\x00\x01\x00\x00\x00\x00\x3b", 13),
         "LZW code size"},
        {"not a GIF signature", "GIF90a" + tiny.substr(6), "is not a GIF"},
        {"a PNG", "\x89PNG\r\n\x1a\n", "is not a GIF"},
    };
    // Each case is written under one picture name and overwrites the previous case's bytes.
    Scratch scratch;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path file = scratch.write("form8.gif", c.bytes);
        // Both loaders must refuse each file, with a message that names the path right after
        // "picture file ".
        for (const auto& load : {tk::decode_picture_file, tk::check_gif_file}) {
            const std::string message = refusal([&] { load(file); });
            EXPECT_NE(message.find("picture file " + file.string() + " "), std::string::npos) << message;
            EXPECT_NE(message.find(c.says), std::string::npos) << message;
        }
    }
}

TEST(DamagedPictures, EveryCutOfAPictureIsRefusedAsCutShort)
{
    Scratch scratch;
    for (const std::string& whole : {tiny, GifPlan{5, 11, 0, 0, 5, 11, true, false, 16, 3}.encode()}) {
        // Cuts run from 1 byte to one short of the whole. Zero bytes is reported as empty instead,
        // as the zero length case shows.
        for (std::size_t n = 1; n < whole.size(); ++n) {
            const fs::path file = scratch.write("cut.gif", whole.substr(0, n));
            for (const auto& load : {tk::decode_picture_file, tk::check_gif_file}) {
                const std::string message = refusal([&] { load(file); });
                EXPECT_NE(message.find(file.string() + " is cut short"), std::string::npos)
                    << "cut at " << n << ": " << message;
            }
        }
    }
}

TEST(DamagedPictures, AFileOverTheSizeLimitIsRefusedUnread)
{
    Scratch scratch;
    const fs::path file = scratch.write("title.gif", tiny);
    // resize_file pads the file to one byte past the limit, and both loaders must refuse it on its
    // size.
    fs::resize_file(file, tk::max_picture_file_bytes + 1);
    for (const auto& load : {tk::decode_picture_file, tk::check_gif_file}) {
        const std::string message = refusal([&] { load(file); });
        EXPECT_NE(message.find(file.string() + " is larger than 8 MB"), std::string::npos) << message;
    }
}

// What is not a regular file is refused at once, even a named pipe no one writes to. Each
// case runs in a child with an alarm, so that a decoder that waits fails the test instead
// of hanging it.
TEST(NotPictureFiles, AreRefusedAtOnceWithTheFileNamed)
{
    Scratch scratch;
    const fs::path pipe = scratch / "form2.gif";
    // Opening a FIFO that has no writer blocks the reader, which is why each case runs in a child.
    ASSERT_EQ(::mkfifo(pipe.c_str(), 0600), 0);
    const fs::path folder = scratch / "form3_0.gif";
    fs::create_directory(folder);
    struct Case {
        fs::path file;
        const char* says;
    };
    const Case cases[] = {
        {pipe, "is not a regular file but a named pipe"},
        {folder, "is not a regular file but a folder"},
        {"/dev/zero", "is not a regular file but a device"},
        {scratch / "form4_0.gif", "is missing or cannot be read"},
    };
    // The threadsafe style re-runs the test binary for each death test rather than forking this
    // process as it stands.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string());
        const std::string wanted = "picture file " + c.file.string() + " " + c.says;
        for (const auto& load : {tk::decode_picture_file, tk::check_gif_file}) {
            // The alarm ends a child still waiting after 5 seconds, which is not exit code 0.
            // _Exit ends it at once, with 0 only when the message holds the wanted text; the
            // message is printed first so a mismatch shows.
            EXPECT_EXIT(
                {
                    ::alarm(5);
                    const std::string message = refusal([&] { load(c.file); });
                    std::fprintf(stderr, "%s\n", message.c_str());
                    std::_Exit(message.find(wanted) == std::string::npos ? 1 : 0);
                },
                testing::ExitedWithCode(0), "");
        }
        // The size check at start-up opens the files the same way.
        EXPECT_EXIT(
            {
                ::alarm(5);
                const std::string message = refusal([&] { tk::read_gif_size(c.file); });
                std::fprintf(stderr, "%s\n", message.c_str());
                std::_Exit(message.find(wanted) == std::string::npos ? 1 : 0);
            },
            testing::ExitedWithCode(0), "");
    }
}

TEST(GifSizes, ComeFromTheScreenDescriptorOfAGif89a)
{
    Scratch scratch;
    // The width and height come straight from the tiny file's screen descriptor.
    const tk::GifSize s = tk::read_gif_size(scratch.write("a.gif", tiny));
    EXPECT_EQ(s.width, 2);
    EXPECT_EQ(s.height, 1);
    // An empty file, a file cut at 9 bytes so the screen height is incomplete, and a GIF87a
    // signature are all refused as not GIF89a.
    for (const std::string& bad : {std::string(), tiny.substr(0, 9), "GIF87a" + tiny.substr(6)}) {
        const fs::path file = scratch.write("b.gif", bad);
        EXPECT_NE(refusal([&] { tk::read_gif_size(file); }).find(file.string() + " is not a GIF89a picture"),
                  std::string::npos);
    }
}

}  // namespace
