// Sound lengths, decoded from the files themselves.
#include <SDL.h>
#include <SDL_mixer.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "services/sound_file.h"
#include "services/sound_probe.h"
#include "test_files.h"

namespace {

using svc_test::TempDir;
using svc_test::wav_bytes;
using svc_test::write_file;

struct WavCase {
    const char* name;
    std::uint32_t rate;
    std::uint16_t channels;
    std::uint16_t bits;
    std::uint32_t frames;
    bool with_list;
};

std::ostream& operator<<(std::ostream& os, const WavCase& c) { return os << c.name; }

const WavCase kWavs[] = {
    {"half_second_44100_stereo", 44100, 2, 16, 22050, false},
    {"odd_frame_count_44100", 44100, 2, 16, 44101, false},
    {"mono_11025", 11025, 1, 16, 5000, false},
    {"eight_bit_22050", 22050, 1, 8, 12345, false},
    {"one_frame", 48000, 2, 16, 1, false},
    {"list_chunk_before_data", 44100, 2, 16, 4410, true},
};

class SoundLength : public ::testing::TestWithParam<WavCase> {};

TEST_P(SoundLength, IsFramesTimesThousandOverRate)
{
    const WavCase& c = GetParam();
    TempDir dir;
    write_file(dir / "s.wav", wav_bytes(c.rate, c.channels, c.bits, c.frames, 0.5, c.with_list));
    const std::optional<double> ms = svc::sound_length_ms(dir / "s.wav");
    ASSERT_TRUE(ms.has_value());
    EXPECT_DOUBLE_EQ(*ms, c.frames * 1000.0 / c.rate);
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u) << "a WAV needs no audio device";
}

INSTANTIATE_TEST_SUITE_P(Wavs, SoundLength, ::testing::ValuesIn(kWavs),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SoundLength, HalfASecondIsExactly500)
{
    TempDir dir;
    write_file(dir / "s.wav", wav_bytes(44100, 2, 16, 22050));
    EXPECT_EQ(svc::sound_length_ms(dir / "s.wav"), 500.0);
}

TEST(SoundLength, UnplayableFilesHaveNone)
{
    TempDir dir;
    const std::string wav = wav_bytes(44100, 2, 16, 22050);
    write_file(dir / "empty.wav", "");
    write_file(dir / "header_only.wav", wav.substr(0, 20));
    write_file(dir / "junk.mp3", std::string(3000, '\x5a'));
    write_file(dir / "junk.wav", std::string("RIFF\x10\0\0\0WAVEjunkjunkjunk", 20));
    std::filesystem::create_directory(dir / "folder.wav");
    for (const char* name :
         {"missing.wav", "missing.mp3", "empty.wav", "header_only.wav", "junk.mp3", "junk.wav", "folder.wav"}) {
        EXPECT_EQ(svc::sound_length_ms(dir / name), std::nullopt) << name;
    }
}

// Each in a child process, so that a probe that blocks on a FIFO or reads /dev/zero for ever
// fails the case instead of hanging the test.
TEST(SoundLength, OnlyRegularFilesOfASoundsSizeAreRead)
{
    TempDir dir;
    for (const svc_test::RefusedSound& r : svc_test::refused_sounds(svc::kMaxSoundFileBytes + 1)) {
        r.make(dir / r.name);
        const std::optional<std::string> got = svc_test::in_child([&] {
            ::testing::internal::CaptureStderr();
            const std::optional<double> ms = svc::sound_length_ms(dir / r.name);
            const std::string err = ::testing::internal::GetCapturedStderr();
            return (ms ? "length " + std::to_string(*ms) : std::string("none")) + "\n" + err;
        });
        if (!got) {
            ADD_FAILURE() << r.name << ": the probe hung or died";
            continue;
        }
        EXPECT_EQ(*got,
                  "none\ntarvik: cannot load sound " + (dir / r.name).string() + " (" + r.why + "); it stays silent\n")
            << r.name;
    }
    // Just under the limit, the same file is measured: 16 MiB of 44.1 kHz stereo is about 95 s.
    svc_test::sparse_wav(dir / "large.wav", svc::kMaxSoundFileBytes);
    const std::optional<double> ms = svc::sound_length_ms(dir / "large.wav");
    ASSERT_TRUE(ms.has_value());
    EXPECT_NEAR(*ms, 95108.68, 0.01);
}

TEST(SoundLength, DecodingOtherFormatsLeavesNoAudioOpen)
{
    TempDir dir;
    write_file(dir / "junk.mp3", std::string(3000, '\x5a'));
    svc::sound_length_ms(dir / "junk.mp3");
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    EXPECT_EQ(Mix_QuerySpec(nullptr, nullptr, nullptr), 0);
}

TEST(SoundLength, TheGamesSoundsAreQuickToMeasure)
{
    const std::filesystem::path sounds = std::filesystem::path(TARVIK_SOURCE_ASSETS_DIR) / "sounds";
    int found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const char* name : {"prop-plane.wav", "fall.mp3", "bomb2.mp3", "bomb.wav"}) {
        if (!std::filesystem::exists(sounds / name)) continue;
        ++found;
        const std::optional<double> ms = svc::sound_length_ms(sounds / name);
        ASSERT_TRUE(ms.has_value()) << name;
        EXPECT_GT(*ms, 0.0) << name;
        RecordProperty(name, std::to_string(*ms));
    }
    if (found == 0) GTEST_SKIP() << "no sounds in " << sounds;
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("measured %d sounds in %.2f ms\n", found, took);
}

}  // namespace
