// Picture files: the block walk the headless driver uses in place of decoding, checked
// against the real decoder on the same bytes.
#include "toolkit/picture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <string>

namespace {

// A 2 x 1 GIF89a: a four-colour table, index 0 see-through, one image of indices 0 and 1.
const std::string tiny(
    "\x47\x49\x46\x38\x39\x61\x02\x00\x01\x00\x81\x00\x00\x00\xc0\xc0\xff\x00\x00\x00\x00\x00\x00\x00"
    "\x00\x21\xf9\x04\x01\x00\x00\x00\x00\x2c\x00\x00\x00\x00\x02\x00\x01\x00\x00\x08\x05\x00\x01\x04"
    "\x08\x08\x00\x3b",
    52);

struct File {
    std::string path = testing::TempDir() + "/picture_test.gif";
    explicit File(const std::string& bytes) { std::ofstream(path, std::ios::binary) << bytes; }
    ~File() { std::remove(path.c_str()); }
};

TEST(GifCheck, AValidFileGivesItsSizeLikeTheDecoder)
{
    File f(tiny);
    const tk::Bitmap checked = tk::check_gif_file(f.path);
    const tk::Bitmap decoded = tk::decode_picture_file(f.path);
    EXPECT_EQ(checked.width, 2);
    EXPECT_EQ(checked.height, 1);
    EXPECT_TRUE(checked.argb.empty());
    EXPECT_EQ(decoded.width, 2);
    ASSERT_EQ(decoded.argb.size(), 2u);
    EXPECT_EQ(decoded.argb[0], 0u);  // index 0 is see-through
    EXPECT_EQ(decoded.argb[1], 0xFFFF0000u);
}

TEST(GifCheck, EveryTruncationIsRefusedWithTheFileNamed)
{
    for (std::size_t n = 0; n < tiny.size(); ++n) {
        File f(tiny.substr(0, n));
        try {
            tk::check_gif_file(f.path);
            ADD_FAILURE() << "a file cut at " << n << " bytes passed";
        } catch (const tk::PictureError& e) {
            EXPECT_NE(std::string(e.what()).find(f.path), std::string::npos);
        }
    }
}

TEST(GifCheck, BrokenStructuresAreRefused)
{
    const std::string header = tiny.substr(0, 25);  // signature, screen, colour table
    const std::string cases[] = {
        header + "\x3b",                    // no image at all
        header + "\x99" + tiny.substr(25),  // an unknown block
        header + tiny.substr(25, 8) +
            std::string("\x2c\x00\x00\x00\x00\x02\x00\x01\x00\x00\x00\x00\x3b", 13),  // code size 0
        "GIF90a" + tiny.substr(6),                                                    // not a GIF signature
    };
    for (const std::string& bytes : cases) {
        File f(bytes);
        EXPECT_THROW(tk::check_gif_file(f.path), tk::PictureError);
    }
    EXPECT_THROW(tk::check_gif_file("/nonexistent/form2.gif"), tk::PictureError);
}

}  // namespace
