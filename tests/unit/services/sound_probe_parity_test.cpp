// The driver's sound lengths are the lengths the game's own sound device gives: the probe, which
// knows no SDL, against SDL's WAV loader and SDL_mixer's decode (what the driver measured with
// before, kept here as the reference) for the game's sounds, for WAVs of every kind SDL takes, and
// for damaged and odd files. Each length must be the same double, and a file one refuses the
// other must refuse too.
#include <SDL.h>
#include <SDL_mixer.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/sound_probe.h"
#include "test_files.h"

namespace {

using svc_test::put_le;
using svc_test::read_file;
using svc_test::wav_bytes;

// ---------------------------------------------------------------- the reference

struct RwCloser {
    void operator()(SDL_RWops* rw) const { SDL_RWclose(rw); }
};

double reference_frames_ms(Uint32 bytes, SDL_AudioFormat format, int channels, int rate)
{
    const Uint32 frame_bytes = static_cast<Uint32>(SDL_AUDIO_BITSIZE(format) / 8 * channels);
    return static_cast<double>(bytes / frame_bytes) * 1000.0 / static_cast<double>(rate);
}

// What the driver did before: WAVs through SDL_LoadWAV_RW at their own rate, everything else
// through SDL_mixer open on the dummy audio driver at 44100 Hz. The stream is closed here: SDL_mixer
// 2.6 leaves it open when a file is too short to tell its kind, even when asked to close it.
std::optional<double> reference_length_ms(const std::string& bytes)
{
    const bool wav = bytes.size() >= 12 && bytes.compare(0, 4, "RIFF") == 0 && bytes.compare(8, 4, "WAVE") == 0;
    const std::unique_ptr<SDL_RWops, RwCloser> rw(SDL_RWFromConstMem(bytes.data(), static_cast<int>(bytes.size())));
    if (wav) {
        SDL_AudioSpec spec{};
        Uint8* buf = nullptr;
        Uint32 len = 0;
        if (SDL_LoadWAV_RW(rw.get(), 0, &spec, &buf, &len) == nullptr) return std::nullopt;
        SDL_FreeWAV(buf);
        return reference_frames_ms(len, spec.format, spec.channels, spec.freq);
    }
    int rate = 0, channels = 0;
    Uint16 format = 0;
    if (Mix_QuerySpec(&rate, &format, &channels) == 0) return std::nullopt;
    // SDL_mixer's libmpg123 tells stderr of every damaged frame.
    ::testing::internal::CaptureStderr();
    Mix_Chunk* chunk = Mix_LoadWAV_RW(rw.get(), 0);
    (void)::testing::internal::GetCapturedStderr();
    if (!chunk) return std::nullopt;
    const double ms = reference_frames_ms(chunk->alen, format, channels, rate);
    Mix_FreeChunk(chunk);
    return ms;
}

class SoundParity : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, "dummy");
        ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO), 0) << SDL_GetError();
        ASSERT_EQ(Mix_OpenAudio(44100, AUDIO_S16SYS, 2, 64), 0) << Mix_GetError();
    }
    static void TearDownTestSuite()
    {
        Mix_CloseAudio();
        SDL_QuitSubSystem(SDL_INIT_AUDIO);
    }

    // Both ways; true when they agree.
    static bool same(const std::string& name, const std::string& bytes)
    {
        const std::optional<double> want = reference_length_ms(bytes);
        const svc::Result<double> got = svc::sound_length_ms(bytes, name);
        if (want.has_value() != got.ok() || (want && *want != *got)) {
            ADD_FAILURE() << name << ": the game's device gives " << (want ? std::to_string(*want) : "no sound")
                          << ", the probe " << (got ? std::to_string(*got) : got.error());
            return false;
        }
        return true;
    }
};

const std::filesystem::path sounds = std::filesystem::path(TARVIK_SOURCE_ASSETS_DIR) / "sounds";

std::string game_sound(const char* name)
{
    const std::optional<std::string> bytes = read_file(sounds / name);
    if (!bytes) ADD_FAILURE() << "no " << (sounds / name);
    return bytes.value_or("");
}

// ---------------------------------------------------------------- WAVs made to measure

struct Fmt {
    std::uint16_t tag = 1;
    std::uint16_t channels = 2;
    std::uint32_t rate = 44100;
    std::uint16_t block = 4;
    std::uint16_t bits = 16;
    std::uint32_t size = 16;      // of the fmt chunk as written (14, 16, 18, 40)
    std::uint16_t sub_tag = 0;    // extensible: the subformat's tag
    bool sub_guid_known = true;   // extensible: a GUID of the usual family
    std::uint16_t ext_size = 22;  // extensible: cbSize
};

std::string chunk(const char* id, const std::string& body, std::optional<std::uint32_t> length = {})
{
    std::string s = id;
    put_le(s, length.value_or(static_cast<std::uint32_t>(body.size())), 4);
    s += body;
    if (body.size() % 2) s += '\0';
    return s;
}

std::string fmt_body(const Fmt& f)
{
    std::string b;
    put_le(b, f.tag, 2);
    put_le(b, f.channels, 2);
    put_le(b, f.rate, 4);
    put_le(b, f.rate * f.block, 4);
    put_le(b, f.block, 2);
    put_le(b, f.bits, 2);
    put_le(b, f.ext_size, 2);
    put_le(b, f.bits, 2);     // valid bits
    put_le(b, 3, 4);          // channel mask
    put_le(b, f.sub_tag, 2);  // the subformat GUID
    const unsigned char tail[14] = {0, 0, 0, 0, 16, 0, 128, 0, 0, 170, 0, 56, 155, 113};
    b.append(reinterpret_cast<const char*>(tail), sizeof tail);
    if (!f.sub_guid_known) b[b.size() - 1] = 0x42;
    b.resize(f.size);
    return b;
}

std::string riff(const std::string& chunks, std::optional<std::uint32_t> length = {})
{
    std::string s = "RIFF";
    put_le(s, length.value_or(static_cast<std::uint32_t>(4 + chunks.size())), 4);
    return s + "WAVE" + chunks;
}

std::string samples(std::size_t n, std::uint32_t seed = 1)
{
    std::mt19937 rng(seed);
    std::string s(n, '\0');
    for (char& c : s) c = static_cast<char>(rng());
    return s;
}

TEST_F(SoundParity, TheGamesSoundsLastExactlyAsLongAsTheGamePlaysThem)
{
    for (const char* name : {"prop-plane.wav", "fall.mp3", "bomb2.mp3", "bomb.wav"}) {
        const std::string bytes = game_sound(name);
        EXPECT_TRUE(same(name, bytes));
        const svc::Result<double> from_file = svc::sound_length_ms(sounds / name);
        ASSERT_TRUE(from_file) << from_file.error();
        EXPECT_GT(*from_file, 100.0) << name;
        RecordProperty(name, std::to_string(*from_file));
    }
}

TEST_F(SoundParity, WavsOfEveryKindSdlTakesAndRefuses)
{
    struct Case {
        const char* name;
        std::string bytes;
    };
    std::vector<Case> cases;
    const std::string data = samples(4410 * 4 + 2);
    auto plain = [&](Fmt f, std::string d) { return riff(chunk("fmt ", fmt_body(f)) + chunk("data", d)); };
    for (const std::uint16_t bits : {std::uint16_t{8}, std::uint16_t{16}, std::uint16_t{24}, std::uint16_t{32}})
        for (const std::uint16_t channels : {std::uint16_t{1}, std::uint16_t{2}, std::uint16_t{6}}) {
            const Fmt f{1, channels, 22050, static_cast<std::uint16_t>(channels * bits / 8), bits};
            cases.push_back({"pcm", plain(f, data)});
        }
    cases.push_back({"float 32", plain(Fmt{3, 2, 48000, 8, 32}, data)});
    cases.push_back({"float 64", plain(Fmt{3, 2, 48000, 16, 64}, data)});
    cases.push_back({"a-law", plain(Fmt{6, 1, 8000, 1, 8}, data)});
    cases.push_back({"mu-law stereo", plain(Fmt{7, 2, 8000, 2, 8}, data)});
    cases.push_back({"mu-law 16 bits", plain(Fmt{7, 1, 8000, 2, 16}, data)});
    cases.push_back({"a-law odd block", plain(Fmt{6, 2, 8000, 4, 8}, data)});
    cases.push_back({"extensible pcm", plain(Fmt{0xFFFE, 2, 44100, 4, 16, 40, 1}, data)});
    cases.push_back({"extensible float", plain(Fmt{0xFFFE, 2, 44100, 8, 32, 40, 3}, data)});
    cases.push_back({"extensible mu-law", plain(Fmt{0xFFFE, 1, 8000, 1, 8, 40, 7}, data)});
    cases.push_back({"extensible unknown guid", plain(Fmt{0xFFFE, 2, 44100, 4, 16, 40, 1, false}, data)});
    cases.push_back({"extensible unknown tag", plain(Fmt{0xFFFE, 2, 44100, 4, 16, 40, 0x55}, data)});
    cases.push_back({"extensible too short", plain(Fmt{0xFFFE, 2, 44100, 4, 16, 38, 1}, data)});
    cases.push_back({"extensible small cbSize", plain(Fmt{0xFFFE, 2, 44100, 4, 16, 40, 1, true, 20}, data)});
    cases.push_back({"fmt of 18 bytes", plain(Fmt{1, 2, 44100, 4, 16, 18}, data)});
    cases.push_back({"fmt of 14 bytes", plain(Fmt{1, 2, 44100, 4, 16, 14}, data)});
    cases.push_back({"float fmt of 14 bytes", plain(Fmt{3, 2, 44100, 8, 32, 14}, data)});
    cases.push_back({"fmt of 12 bytes", plain(Fmt{1, 2, 44100, 4, 16, 12}, data)});
    cases.push_back({"mp3 in a wav", plain(Fmt{0x55, 2, 44100, 1, 0}, data)});
    cases.push_back({"unknown tag", plain(Fmt{0x1234, 2, 44100, 4, 16}, data)});
    cases.push_back({"no channels", plain(Fmt{1, 0, 44100, 4, 16}, data)});
    cases.push_back({"no rate", plain(Fmt{1, 2, 0, 4, 16}, data)});
    cases.push_back({"rate past int", plain(Fmt{1, 2, 0x80000000u, 4, 16}, data)});
    cases.push_back({"no bits", plain(Fmt{1, 2, 44100, 4, 0}, data)});
    cases.push_back({"12 bits", plain(Fmt{1, 2, 44100, 4, 12}, data)});
    cases.push_back({"no block", plain(Fmt{1, 2, 44100, 0, 16}, data)});
    cases.push_back({"block of half a frame", plain(Fmt{1, 2, 44100, 2, 16}, data)});
    cases.push_back({"block of three", plain(Fmt{1, 2, 44100, 3, 16}, data)});
    cases.push_back({"odd data length", plain(Fmt{1, 1, 44100, 2, 16}, samples(1001))});
    cases.push_back({"empty data", plain(Fmt{}, "")});
    cases.push_back({"one byte of data", plain(Fmt{}, "x")});
    const std::string head = chunk("fmt ", fmt_body(Fmt{}));
    cases.push_back({"data cut short", riff(head + chunk("data", "", 100000) + data)});
    cases.push_back({"data cut short, riff too", riff(head + chunk("data", "", 100000) + data, 100036)});
    cases.push_back({"list before data", riff(head + chunk("LIST", "INFOISFT\x04\0\0\0abc") + chunk("data", data))});
    cases.push_back({"odd chunk padded", riff(head + chunk("junk", "abc") + chunk("data", data))});
    cases.push_back({"fact chunk", riff(head + chunk("fact", "\x10\0\0\0") + chunk("data", data))});
    cases.push_back(
        {"two fmt chunks", riff(head + chunk("fmt ", fmt_body(Fmt{1, 1, 8000, 1, 8})) + chunk("data", data))});
    cases.push_back({"two data chunks", riff(head + chunk("data", data.substr(0, 100)) + chunk("data", data))});
    cases.push_back({"fmt after data", riff(chunk("data", data) + head)});
    cases.push_back({"no fmt", riff(chunk("data", data))});
    cases.push_back({"no data", riff(head)});
    cases.push_back({"riff of zero", riff(head + chunk("data", data), 0)});
    cases.push_back({"riff of four", riff(head + chunk("data", data), 4)});
    cases.push_back({"riff ends in the data header", riff(head + chunk("data", data), 4 + 24 + 4)});
    cases.push_back(
        {"riff ends before the data", riff(head + chunk("LIST", "abcd") + chunk("data", data), 4 + 24 + 6)});
    cases.push_back({"riff past the end", riff(head + chunk("data", data), 1u << 30)});
    cases.push_back({"chunk past the end", riff(head + chunk("LIST", "abcd", 1u << 20) + chunk("data", data))});
    cases.push_back({"data header cut", riff(head + "dat")});
    cases.push_back({"fmt cut", riff(head.substr(0, 20))});
    cases.push_back({"header only", wav_bytes(44100, 2, 16, 22050).substr(0, 20)});
    cases.push_back({"riff of another form", "RIFF\x20\0\0\0AVI " + head});
    cases.push_back({"riff, short", "RIFF\x04\0\0\0WAV"});
    std::string many;
    for (int i = 0; i < 10001; ++i) many += chunk("junk", "");
    cases.push_back({"10001 chunks", riff(many + head + chunk("data", data))});
    cases.push_back({"9998 chunks", riff(many.substr(0, 8 * 9998) + head + chunk("data", data))});
    for (const Case& c : cases) same(c.name, c.bytes);
}

// A header of random damage: every kind of chunk length, size and field the walk can meet.
TEST_F(SoundParity, DamagedWavHeaders)
{
    std::vector<std::string> bases = {
        wav_bytes(44100, 2, 16, 4410, 0.5, true), game_sound("bomb.wav").substr(0, 20000),
        riff(chunk("fmt ", fmt_body(Fmt{0xFFFE, 2, 44100, 4, 16, 40, 1})) + chunk("data", samples(8000)))};
    std::mt19937 rng(17);
    int cases = 0;
    for (const std::string& base : bases) {
        for (int i = 0; i < 400; ++i) {
            std::string b = base;
            const int flips = 1 + static_cast<int>(rng() % 3);
            for (int k = 0; k < flips; ++k) {
                const std::size_t at = rng() % std::min<std::size_t>(b.size(), 80);
                b[at] = static_cast<char>(rng() % 4 == 0 ? b[at] ^ (1 << (rng() % 8)) : static_cast<int>(rng()));
            }
            // A mutation that makes a 24-bit block smaller than its frame makes SDL read past its
            // own buffer; that is no behaviour to compare with.
            if (b.size() >= 36 && b.compare(12, 4, "fmt ") == 0 && b[34] == 24) continue;
            ++cases;
            if (!same("damaged wav " + std::to_string(i), b)) break;
        }
    }
    EXPECT_GT(cases, 1000);
}

// ---------------------------------------------------------------- MP3s

std::string id3v2(std::size_t body)
{
    std::string s("ID3\x03\0\0", 6);  // version 2.3, no flags
    for (int shift = 21; shift >= 0; shift -= 7) s += static_cast<char>((body >> shift) & 0x7F);
    std::string frame("TIT2\0\0\0\x07\0\0\0TARVIK", 17);  // a title, then padding
    frame.resize(body, '\0');
    return s + frame;
}

std::string id3v1()
{
    std::string t = "TAGbomb";
    t.resize(128, ' ');
    return t;
}

std::string ape_tag()
{
    std::string items;
    put_le(items, 6, 4);
    put_le(items, 0, 4);
    items += std::string("Title\0TARVIK", 12);
    auto block = [&](bool header) {
        std::string s = "APETAGEX";
        put_le(s, 2000, 4);
        put_le(s, static_cast<std::uint32_t>(items.size() + 32), 4);
        put_le(s, 1, 4);
        put_le(s, 0x80000000u | (header ? 0x20000000u : 0), 4);
        s += std::string(8, '\0');
        return s;
    };
    return block(true) + items + block(false);
}

std::string lyrics3v2()
{
    const std::string body =
        "LYRICSBEGININD00002"
        "10"
        "LYR00006TARVIK";
    char size[7];
    std::snprintf(size, sizeof size, "%06zu", body.size());
    return body + size + "LYRICS200";
}

TEST_F(SoundParity, OddAndDamagedMp3s)
{
    const std::string fall = game_sound("fall.mp3"), hit = game_sound("bomb2.mp3");
    struct Case {
        std::string name;
        std::string bytes;
    };
    std::vector<Case> cases = {
        {"tagged at the start", id3v2(300) + fall},
        {"tagged at the end", hit + id3v1()},
        {"both tags", id3v2(64) + hit + id3v1()},
        {"ape tag", fall + ape_tag()},
        {"ape tag and id3v1", fall + ape_tag() + id3v1()},
        {"lyrics", hit + lyrics3v2() + id3v1()},
        {"two sounds in one", fall + hit},
        {"junk after", fall + samples(1000, 3)},
        {"junk before", samples(500, 4) + fall},
        {"a tag claiming everything", id3v2(fall.size() + 100).substr(0, 10) + fall},
        {"a tag and nothing else", id3v2(100)},
        {"eleven bytes", fall.substr(0, 11)},
        {"twelve bytes", fall.substr(0, 12)},
        {"one frame", fall.substr(0, 600)},
    };
    for (const std::size_t percent : {5, 30, 50, 77, 99}) {
        cases.push_back({"cut at " + std::to_string(percent) + " %", fall.substr(0, fall.size() * percent / 100)});
        cases.push_back({"hit cut at " + std::to_string(percent) + " %", hit.substr(0, hit.size() * percent / 100)});
    }
    for (const Case& c : cases) same(c.name, c.bytes);

    // Damage can make a frame claim another sample rate. SDL_mixer plays such a stretch through a
    // resampling stream that it drops at the next change of rate, losing what the stream still
    // held, and it gives up decoding when ten reads in a row bring no output (a resampler filling
    // up), so the game's device then has the sound shorter than it is; the probe counts every
    // stretch at its own rate. Every other damaged file measures exactly the same.
    std::mt19937 rng(29);
    int exact = 0, longer = 0;
    const int count = 300;
    for (int i = 0; i < count; ++i) {
        std::string b = i % 2 ? hit : fall;
        const int flips = 1 + static_cast<int>(rng() % 4);
        for (int k = 0; k < flips; ++k) {
            // Half the damage in the first frames, where the headers and the gapless tag are.
            const std::size_t at = rng() % (rng() % 2 ? std::min<std::size_t>(b.size(), 2000) : b.size());
            b[at] = static_cast<char>(rng());
        }
        const std::optional<double> want = reference_length_ms(b);
        const svc::Result<double> got = svc::sound_length_ms(b, "damaged mp3");
        if (want && got && *got > *want) {
            ++longer;
            continue;
        }
        if (same("damaged mp3 " + std::to_string(i), b)) ++exact;
    }
    EXPECT_EQ(exact + longer, count);
    EXPECT_LE(longer, count / 100) << "the probe is longer than the game's device on " << longer << " damaged files";
}

}  // namespace
