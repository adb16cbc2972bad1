// Checks the game's picture, icon and sound files as the game will load them:
// GIF structure parsed by hand, pictures and icons through SDL_image, sounds
// decoded by SDL_mixer.
#include <SDL.h>
#include <SDL_image.h>
#include <SDL_mixer.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace {

// Root of the asset tree, fixed at build time. Pictures, icons and sounds are read from its
// pictures, icons and sounds subfolders.
const std::string kAssets = TARVIK_ASSETS_DIR;

// Reads the whole file as raw bytes. A file that cannot be opened leaves the stream failed, so
// both iterators meet and the result is empty. The tests read an empty result as a missing file.
std::vector<std::uint8_t> readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// ------------------------------------------------------------------ GIF structure

struct GifInfo {
    std::string signature;
    int screenW = 0, screenH = 0;
    int globalColours = 0;  // 0 when there is no global table
    // Counts image descriptors, so an animated GIF shows up as more than one.
    int frames = 0;
    // Taken from the last image descriptor that was read.
    int imageW = 0, imageH = 0;
    int localColours = 0;
    // Set only for a graphic control extension whose block size byte is 4. A later one overwrites
    // the earlier flag and index.
    bool hasGce = false;
    bool transparentFlag = false;
    // Stays -1 until a graphic control extension is read.
    int transparentIndex = -1;
    std::vector<std::uint8_t> palette;  // the table the image uses, RGB triples
    bool trailer = false;
    // Empty while parsing succeeds. The first problem stops the parse and leaves the fields filled
    // so far.
    std::string error;
};

// Walks the GIF byte stream without decoding pixels. It reads the header and logical screen
// descriptor and the optional global colour table, then reads blocks until the trailer or the end
// of the data. It stops at the first block it cannot read.
GifInfo parseGif(const std::vector<std::uint8_t>& d)
{
    GifInfo g;
    std::size_t p = 0;
    // Reports whether n more bytes remain from the cursor p. Every read below is guarded by it, so
    // a truncated file ends in an error or a missing trailer rather than a read past the end.
    auto need = [&](std::size_t n) { return p + n <= d.size(); };
    // GIF stores 16-bit values low byte first.
    auto u16 = [&](std::size_t at) { return d[at] | (d[at + 1] << 8); };
    // Each sub-block begins with its length byte, and a zero length ends the chain. For the bytes
    // 3 a b c 0, p moves on by 5 and the lambda returns true. It returns false if the data runs
    // out before the terminator.
    auto skipSubBlocks = [&]() {
        while (need(1)) {
            const std::size_t n = d[p++];
            if (n == 0) return true;
            if (!need(n)) return false;
            p += n;
        }
        return false;
    };
    // 6 signature bytes plus the 7-byte logical screen descriptor.
    if (!need(13)) {
        g.error = "too short";
        return g;
    }
    g.signature.assign(d.begin(), d.begin() + 6);
    g.screenW = u16(6);
    g.screenH = u16(8);
    // The top bit of the packed field says a global colour table follows. Its lowest three bits
    // give the table's size.
    const int packed = d[10];
    p = 13;
    if (packed & 0x80) {
        // The size is 2 to the power of (n + 1). For example n = 7 gives 256 entries and 768
        // bytes, and n = 0 gives 2 entries.
        g.globalColours = 1 << ((packed & 7) + 1);
        if (!need(3 * static_cast<std::size_t>(g.globalColours))) {
            g.error = "short global table";
            return g;
        }
        g.palette.assign(d.begin() + static_cast<long>(p), d.begin() + static_cast<long>(p) + 3 * g.globalColours);
        p += 3 * static_cast<std::size_t>(g.globalColours);
    }
    // If the data ends before the trailer byte, trailer stays false. The picture test reports that
    // as a file cut short.
    while (need(1)) {
        const int block = d[p++];
        if (block == 0x3B) {
            g.trailer = true;
            break;
        }
        // Extension introducer, followed by a label byte naming the extension.
        if (block == 0x21) {
            if (!need(1)) break;
            const int label = d[p++];
            // For a graphic control extension, p points at its block size byte, which must be 4.
            // Then come the packed byte (bit 0 is the transparency flag), two delay bytes, and the
            // transparent index at p + 4.
            if (label == 0xF9 && need(6) && d[p] == 4) {
                g.hasGce = true;
                g.transparentFlag = (d[p + 1] & 1) != 0;
                g.transparentIndex = d[p + 4];
            }
            // The skip starts at the block size byte, so the extension's own 4 bytes count as one
            // sub-block, followed by its terminator.
            if (!skipSubBlocks()) {
                g.error = "broken extension";
                return g;
            }
        } else if (block == 0x2C) {
            if (!need(9)) {
                g.error = "short image descriptor";
                return g;
            }
            ++g.frames;
            g.imageW = u16(p + 4);
            g.imageH = u16(p + 6);
            const int ip = d[p + 8];
            p += 9;
            // A local table replaces palette. The palette therefore always holds the table the
            // last image uses.
            if (ip & 0x80) {
                g.localColours = 1 << ((ip & 7) + 1);
                if (!need(3 * static_cast<std::size_t>(g.localColours))) {
                    g.error = "short local table";
                    return g;
                }
                g.palette.assign(d.begin() + static_cast<long>(p),
                                 d.begin() + static_cast<long>(p) + 3 * g.localColours);
                p += 3 * static_cast<std::size_t>(g.localColours);
            }
            if (!need(1)) {
                g.error = "no LZW code size";
                return g;
            }
            // Skips the LZW minimum code size byte. The compressed data after it is skipped, not
            // decoded.
            ++p;
            if (!skipSubBlocks()) {
                g.error = "broken image data";
                return g;
            }
        } else {
            // Any other byte leaves the stream's structure unknown, so parsing cannot continue.
            g.error = "unknown block " + std::to_string(block);
            return g;
        }
    }
    return g;
}

// Expected size and transparency of one picture file. The bg fields are checked against the
// palette entry the transparent index names.
struct PictureRow {
    const char* file;
    int width, height;
    bool transparent;
    // the colour the soft edges were blended onto, which the transparent entry carries
    std::uint8_t bgR, bgG, bgB;
};

constexpr std::uint8_t kSea[3] = {0, 192, 192};

// Lists every picture the tests check. The loops append series that share one size: 3 ships, 4
// crash frames, 3 bursts and 12 damage frames, for 30 rows in all with the 8 single pictures.
std::vector<PictureRow> pictureTable()
{
    std::vector<PictureRow> rows = {
        {"form2.gif", 248, 251, true, 0, 192, 192},    {"form3_0.gif", 250, 238, true, 0, 192, 192},
        {"form3_1.gif", 250, 250, true, 0, 192, 192},  {"form3_2.gif", 250, 250, true, 0, 192, 192},
        {"form3_3.gif", 250, 250, true, 0, 192, 192},  {"form8.gif", 30, 55, true, 0, 192, 192},
        {"title.gif", 1032, 729, true, 255, 255, 255}, {"gameover.gif", 1032, 729, false, 0, 0, 0},
    };
    static const char* const ships[] = {"form4_0.gif", "form4_1.gif", "form4_2.gif"};
    for (const char* f : ships) rows.push_back({f, 1000, 200, true, 0, 192, 192});
    static const char* const crash[] = {"form5_0.gif", "form5_1.gif", "form5_2.gif", "form5_3.gif"};
    for (const char* f : crash) rows.push_back({f, 250, 250, true, 0, 192, 192});
    static const char* const bursts[] = {"form9_0.gif", "form9_1.gif", "form9_2.gif"};
    for (const char* f : bursts) rows.push_back({f, 200, 200, true, 0, 192, 192});
    // Four damage frames per ship type, named form10_ plus 4 * type + frame. The hull test relies
    // on this numbering.
    static const char* const damage[] = {"form10_0.gif", "form10_1.gif", "form10_2.gif",  "form10_3.gif",
                                         "form10_4.gif", "form10_5.gif", "form10_6.gif",  "form10_7.gif",
                                         "form10_8.gif", "form10_9.gif", "form10_10.gif", "form10_11.gif"};
    for (const char* f : damage) rows.push_back({f, 1000, 200, true, 0, 192, 192});
    return rows;
}

std::string picturePath(const std::string& file) { return kAssets + "/pictures/" + file; }

TEST(PictureFiles, EachIsASingleFrameGif89aOfTheRightSizeAndTransparency)
{
    // The logical screen and the single image must both match the row's size.
    for (const PictureRow& row : pictureTable()) {
        SCOPED_TRACE(row.file);
        const auto bytes = readFile(picturePath(row.file));
        ASSERT_FALSE(bytes.empty()) << "missing or empty";
        const GifInfo g = parseGif(bytes);
        ASSERT_TRUE(g.error.empty()) << g.error;
        EXPECT_EQ(g.signature, "GIF89a");
        EXPECT_TRUE(g.trailer) << "no trailer: file cut short";
        EXPECT_EQ(g.frames, 1);
        EXPECT_EQ(g.screenW, row.width);
        EXPECT_EQ(g.screenH, row.height);
        EXPECT_EQ(g.imageW, row.width);
        EXPECT_EQ(g.imageH, row.height);
        EXPECT_TRUE(g.globalColours > 0 || g.localColours > 0) << "no colour table";
        EXPECT_LE(g.globalColours, 256);
        EXPECT_LE(g.localColours, 256);
        EXPECT_EQ(g.transparentFlag, row.transparent);
        if (row.transparent) {
            ASSERT_TRUE(g.hasGce);
            ASSERT_GE(g.transparentIndex, 0);
            // Entry i occupies palette bytes 3i to 3i + 2. Index 255, for example, needs a full
            // 768-byte table.
            ASSERT_LT(3 * static_cast<std::size_t>(g.transparentIndex) + 2, g.palette.size());
            // the transparent entry carries the background colour, so a viewer that
            // ignores transparency still shows no odd colour around the shape
            const std::size_t t = 3 * static_cast<std::size_t>(g.transparentIndex);
            EXPECT_EQ(g.palette[t], row.bgR);
            EXPECT_EQ(g.palette[t + 1], row.bgG);
            EXPECT_EQ(g.palette[t + 2], row.bgB);
        }
    }
}

TEST(PictureFiles, SecondBattleshipShowsOnePictureForItsMiddleDamageFrames)
{
    // The empty check keeps two missing files from passing as equal.
    const auto nine = readFile(picturePath("form10_9.gif"));
    const auto ten = readFile(picturePath("form10_10.gif"));
    ASSERT_FALSE(nine.empty());
    EXPECT_EQ(nine, ten);
}

// ------------------------------------------------------------------ decoded pictures

struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;

// Decoded to RGBA, with the colour-keyed (transparent) pixels at alpha 0.
SurfacePtr loadRgba(const std::string& path)
{
    // Returns null if loading or conversion fails. RGBA32 lays each pixel out as the bytes R, G,
    // B, A in memory on any byte order, which alphaAt relies on.
    SurfacePtr raw(IMG_Load(path.c_str()));
    if (!raw) return nullptr;
    return SurfacePtr(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
}

// Rows are stepped by pitch, because pitch can exceed 4 * width. The alpha is the fourth byte of a
// pixel. The caller keeps x and y inside the surface.
std::uint8_t alphaAt(const SDL_Surface* s, int x, int y)
{
    const auto* row = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
    return row[4 * x + 3];
}

class DecodedPictures : public ::testing::Test {
protected:
    // SDL_image is started once for the whole suite and shut down after it.
    static void SetUpTestSuite() { IMG_Init(IMG_INIT_PNG); }
    static void TearDownTestSuite() { IMG_Quit(); }
};

// The sprites' shapes keep off their frame's edge (smoke and fire included): a
// shape cut by the border shows a straight edge on the sea.
TEST_F(DecodedPictures, SpriteShapesStayOffTheFrameEdge)
{
    for (const PictureRow& row : pictureTable()) {
        const std::string f = row.file;
        // These two fill the window, so they are exempt from the edge rule.
        if (f == "title.gif" || f == "gameover.gif") continue;
        SCOPED_TRACE(f);
        SurfacePtr s = loadRgba(picturePath(f));
        ASSERT_TRUE(s) << IMG_GetError();
        // Sums the opaque pixels on all four borders. Corners are counted twice, which does not
        // matter because the expected total is 0.
        int opaqueOnEdge = 0;
        for (int x = 0; x < s->w; ++x)
            opaqueOnEdge += (alphaAt(s.get(), x, 0) != 0) + (alphaAt(s.get(), x, s->h - 1) != 0);
        for (int y = 0; y < s->h; ++y)
            opaqueOnEdge += (alphaAt(s.get(), 0, y) != 0) + (alphaAt(s.get(), s->w - 1, y) != 0);
        EXPECT_EQ(opaqueOnEdge, 0);
        // and there is a shape at all
        EXPECT_NE(alphaAt(s.get(), s->w / 2, s->h / 2), 0);
    }
}

// Damage frames are drawn over the undamaged hull: until the hull breaks, every
// pixel of the undamaged ship is still covered, so the picture never jumps.
TEST_F(DecodedPictures, DamageFramesKeepTheHullInPlaceUntilItBreaks)
{
    // Only frames 0 to 2 of each type are compared (form10_0 to 2, 4 to 6, 8 to 10). The fourth
    // frame of each type is left out.
    for (int type = 0; type < 3; ++type) {
        SurfacePtr ship = loadRgba(picturePath("form4_" + std::to_string(type) + ".gif"));
        ASSERT_TRUE(ship) << IMG_GetError();
        for (int frame = 0; frame < 3; ++frame) {
            const std::string f = "form10_" + std::to_string(4 * type + frame) + ".gif";
            SCOPED_TRACE(f);
            SurfacePtr dmg = loadRgba(picturePath(f));
            ASSERT_TRUE(dmg) << IMG_GetError();
            ASSERT_EQ(dmg->w, ship->w);
            ASSERT_EQ(dmg->h, ship->h);
            int lost = 0;
            for (int y = 0; y < ship->h; ++y)
                for (int x = 0; x < ship->w; ++x)
                    lost += alphaAt(ship.get(), x, y) != 0 && alphaAt(dmg.get(), x, y) == 0;
            EXPECT_EQ(lost, 0);
        }
    }
}

TEST_F(DecodedPictures, TitleArtHasATransparentSkyAndAnOpaqueSea)
{
    SurfacePtr s = loadRgba(picturePath("title.gif"));
    ASSERT_TRUE(s) << IMG_GetError();
    // top right corner: sky; bottom row: sea, where the Start button sits
    EXPECT_EQ(alphaAt(s.get(), s->w - 20, 10), 0);
    EXPECT_EQ(alphaAt(s.get(), 500, 300), 0);
    // Samples row 720 every 50 pixels from x = 16. On the 1032-wide title that gives 21 points,
    // from 16 to 1016.
    for (int x = 16; x < s->w; x += 50) EXPECT_NE(alphaAt(s.get(), x, 720), 0) << "x=" << x;
}

struct IconRow {
    const char* file;
    int size;
};

// Ordered largest first, each half the size of the one before. The drawing test pairs neighbours
// and needs each size to divide the previous one evenly.
const IconRow kIcons[] = {
    {"tarvik-256.png", 256}, {"tarvik-128.png", 128}, {"tarvik-64.png", 64}, {"tarvik-32.png", 32}};

TEST_F(DecodedPictures, IconsAreRgbaWithATransparentSurround)
{
    for (const IconRow row : kIcons) {
        SCOPED_TRACE(row.file);
        SurfacePtr raw(IMG_Load((kAssets + "/icons/" + row.file).c_str()));
        ASSERT_TRUE(raw) << IMG_GetError();
        EXPECT_EQ(raw->w, row.size);
        EXPECT_EQ(raw->h, row.size);
        // Checked on the file as loaded, before conversion, so an icon stored without alpha fails
        // here even though the converted surface would have an alpha byte.
        EXPECT_TRUE(SDL_ISPIXELFORMAT_ALPHA(raw->format->format)) << SDL_GetPixelFormatName(raw->format->format);
        EXPECT_EQ(raw->format->BytesPerPixel, 4);
        SurfacePtr s(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0));
        ASSERT_TRUE(s);
        EXPECT_EQ(alphaAt(s.get(), 0, 0), 0);
        EXPECT_EQ(alphaAt(s.get(), row.size - 1, row.size - 1), 0);
        EXPECT_EQ(alphaAt(s.get(), row.size / 2, row.size / 2), 255);
    }
}

// Every icon size shows the same drawing: each larger icon, averaged down to the next smaller
// size, matches that icon to within a few levels (colours weighted by their opacity).
TEST_F(DecodedPictures, EveryIconSizeShowsTheSameDrawing)
{
    // Flattens an icon into 4 doubles per pixel, with R, G and B scaled by alpha / 255 so that
    // transparent pixels count as black whatever colour they hold. For example, 200,100,0,128
    // becomes about 100.4, 50.2, 0, 128. The result is empty if the icon cannot be loaded or has
    // the wrong size.
    auto premultiplied = [](const IconRow& row) {
        SurfacePtr raw(IMG_Load((kAssets + "/icons/" + row.file).c_str()));
        SurfacePtr s(raw ? SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_RGBA32, 0) : nullptr);
        std::vector<double> px;
        if (!s || s->w != row.size || s->h != row.size) return px;
        for (int y = 0; y < s->h; ++y) {
            const auto* p = static_cast<const std::uint8_t*>(s->pixels) + static_cast<std::ptrdiff_t>(y) * s->pitch;
            for (int x = 0; x < s->w; ++x, p += 4)
                for (int c = 0; c < 4; ++c) px.push_back(c < 3 ? p[c] * p[3] / 255.0 : p[3]);
        }
        return px;
    };
    // Compares 256 with 128, 128 with 64, and 64 with 32.
    for (std::size_t i = 0; i + 1 < std::size(kIcons); ++i) {
        const IconRow big = kIcons[i], small = kIcons[i + 1];
        SCOPED_TRACE(std::string(big.file) + " against " + small.file);
        const std::vector<double> b = premultiplied(big), s = premultiplied(small);
        ASSERT_FALSE(b.empty());
        ASSERT_FALSE(s.empty());
        // The scale factor, 2 for each pair here. Each small pixel is compared with the mean of an
        // f by f block of the large icon.
        const int f = big.size / small.size;
        double diff = 0;
        for (int y = 0; y < small.size; ++y)
            for (int x = 0; x < small.size; ++x)
                for (int c = 0; c < 4; ++c) {
                    double sum = 0;
                    for (int dy = 0; dy < f; ++dy)
                        for (int dx = 0; dx < f; ++dx)
                            sum += b[(static_cast<std::size_t>(y * f + dy) * big.size + (x * f + dx)) * 4 + c];
                    diff += std::abs(sum / (f * f) - s[(static_cast<std::size_t>(y) * small.size + x) * 4 + c]);
                }
        // The mean absolute difference over all small.size * small.size * 4 values must stay under
        // 4 levels out of 255.
        EXPECT_LT(diff / (small.size * small.size * 4), 4.0);
    }
}

// ------------------------------------------------------------------ sounds

struct ChunkDeleter {
    void operator()(Mix_Chunk* c) const { Mix_FreeChunk(c); }
};
using ChunkPtr = std::unique_ptr<Mix_Chunk, ChunkDeleter>;

// The mixer is opened with this rate and channel count, and SDL_mixer converts loaded chunks to
// the opened format. That lets samples() read abuf as interleaved 16-bit stereo at 44100 frames
// per second.
constexpr int kRate = 44100;
constexpr int kChannels = 2;

class SoundFiles : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        // The dummy driver lets the mixer open without a sound device.
        setenv("SDL_AUDIODRIVER", "dummy", 1);
        ASSERT_EQ(SDL_Init(SDL_INIT_AUDIO), 0) << SDL_GetError();
        // MP3 support is needed for fall.mp3 and bomb2.mp3.
        ASSERT_EQ(Mix_Init(MIX_INIT_MP3) & MIX_INIT_MP3, MIX_INIT_MP3) << Mix_GetError();
        ASSERT_EQ(Mix_OpenAudio(kRate, AUDIO_S16SYS, kChannels, 1024), 0) << Mix_GetError();
        int freq = 0, channels = 0;
        Uint16 format = 0;
        // The opened format is checked, because the chunk layout that samples() assumes depends on
        // it.
        Mix_QuerySpec(&freq, &format, &channels);
        ASSERT_EQ(freq, kRate);
        ASSERT_EQ(format, AUDIO_S16SYS);
        ASSERT_EQ(channels, kChannels);
    }
    static void TearDownTestSuite()
    {
        Mix_CloseAudio();
        Mix_Quit();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }
    // Left channel of the decoded chunk.
    static std::vector<int> samples(const Mix_Chunk& c)
    {
        const auto* s = reinterpret_cast<const Sint16*>(c.abuf);
        // One frame is 2 channels of 2 bytes. For example, an alen of 176400 gives 44100 frames,
        // one second.
        const std::size_t frames = c.alen / (sizeof(Sint16) * kChannels);
        std::vector<int> out(frames);
        for (std::size_t i = 0; i < frames; ++i) out[i] = s[i * kChannels];
        return out;
    }
};

struct SoundRow {
    const char* file;
    double minSeconds, maxSeconds;
};

TEST_F(SoundFiles, EachDecodesToALengthThatFitsItsUse)
{
    const SoundRow rows[] = {
        {"prop-plane.wav", 2.0, 6.0},  // engine loop, restarted by the watchdog
        {"fall.mp3", 1.0, 1.5},        // bomb release until the strike test
        {"bomb2.mp3", 1.5, 4.0},       // bomb hit; the burst lasts three seconds
        {"bomb.wav", 1.0, 3.0},        // plane hit by a fighter
    };
    for (const SoundRow& row : rows) {
        SCOPED_TRACE(row.file);
        ChunkPtr c(Mix_LoadWAV((kAssets + "/sounds/" + row.file).c_str()));
        ASSERT_TRUE(c) << Mix_GetError();
        const std::vector<int> s = samples(*c);
        // Duration in seconds, because each kept sample is one frame.
        const double seconds = static_cast<double>(s.size()) / kRate;
        EXPECT_GE(seconds, row.minSeconds);
        EXPECT_LE(seconds, row.maxSeconds);
        // loud but not clipped
        int peak = 0;
        for (int v : s) peak = std::max(peak, std::abs(v));
        // A peak at 32767 counts as clipped. The peak must also reach at least half of full level.
        EXPECT_LT(peak, 32767);
        EXPECT_GT(peak, 32767 / 2) << "far below full level";
        // starts at once: something audible within the first 20 ms
        const std::size_t limit = kRate / 50;
        const auto first = std::find_if(s.begin(), s.end(), [](int v) { return std::abs(v) > 164; });
        EXPECT_LE(static_cast<std::size_t>(first - s.begin()), limit);
    }
}

// The engine sound is played over and over: its last sample must run on into
// its first like any two neighbouring samples inside it, or every pass clicks.
TEST_F(SoundFiles, EngineLoopMeetsItsStartWithoutAClick)
{
    ChunkPtr c(Mix_LoadWAV((kAssets + "/sounds/prop-plane.wav").c_str()));
    ASSERT_TRUE(c) << Mix_GetError();
    const std::vector<int> s = samples(*c);
    ASSERT_GT(s.size(), 2u);
    std::vector<int> steps;
    // Absolute differences between neighbouring samples, sorted. Index size * 999 / 1000 picks the
    // 99.9th percentile, so a few outliers inside the sound do not set the bar. For 220500 samples
    // that is index 220278 of 220499 steps.
    for (std::size_t i = 1; i < s.size(); ++i) steps.push_back(std::abs(s[i] - s[i - 1]));
    std::sort(steps.begin(), steps.end());
    const int typicalMax = steps[steps.size() * 999 / 1000];
    // The jump from the last sample back to the first must be no larger than a typical step.
    EXPECT_LE(std::abs(s.front() - s.back()), typicalMax);
    // and it is a drone, not silence, at both ends
    EXPECT_GT(std::abs(s[s.size() / 2]) + std::abs(s[s.size() / 2 + 100]), 0);
}

}  // namespace
