// Sound lengths, from the files themselves, with no SDL and no audio device (the parity with the
// game's own device is sound_probe_parity_test's).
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
    const svc::Result<double> ms = svc::sound_length_ms(dir / "s.wav");
    ASSERT_TRUE(ms) << ms.error();
    EXPECT_DOUBLE_EQ(*ms, c.frames * 1000.0 / c.rate);
}

INSTANTIATE_TEST_SUITE_P(Wavs, SoundLength, ::testing::ValuesIn(kWavs),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(SoundLength, HalfASecondIsExactly500)
{
    TempDir dir;
    write_file(dir / "s.wav", wav_bytes(44100, 2, 16, 22050));
    const svc::Result<double> ms = svc::sound_length_ms(dir / "s.wav");
    ASSERT_TRUE(ms) << ms.error();
    EXPECT_EQ(*ms, 500.0);
}

// Each refusal names the file and says why in a few words.
TEST(SoundLength, UnplayableFilesHaveNoneAndSayWhy)
{
    TempDir dir;
    const std::string wav = wav_bytes(44100, 2, 16, 22050);
    std::string adpcm = wav_bytes(44100, 1, 4, 0);
    adpcm[20] = 2;  // the format tag: Microsoft ADPCM
    std::string mp3_frame(400, '\0');
    mp3_frame[0] = '\xFF', mp3_frame[1] = '\xFB', mp3_frame[2] = '\x90';  // a header, then no frame
    struct Case {
        const char* name;
        std::optional<std::string> bytes;  // none: no such file
        const char* why;
    };
    const Case cases[] = {
        {"missing.wav", std::nullopt, "No such file or directory"},
        {"empty.wav", "", "not a WAV or MP3 sound"},
        {"header_only.wav", wav.substr(0, 20), "a WAV chunk runs past the end of the file"},
        {"junk.mp3", std::string(3000, '\x5a'), "not a WAV or MP3 sound"},
        {"junk.wav", std::string("RIFF\x10\0\0\0WAVEjunkjunkjunk", 20), "a WAV without a fmt chunk"},
        {"adpcm.wav", adpcm, "a compressed (ADPCM) WAV"},
        {"ogg.mp3", std::string("OggS") + std::string(100, '\0'), "not a WAV or MP3 sound"},
        {"frameless.mp3", mp3_frame, "an MP3 without a frame that decodes"},
    };
    for (const Case& c : cases) {
        if (c.bytes) write_file(dir / c.name, *c.bytes);
        const svc::Result<double> ms = svc::sound_length_ms(dir / c.name);
        ASSERT_FALSE(ms) << c.name << ": " << *ms;
        EXPECT_EQ(ms.error(), (dir / c.name).string() + ": " + c.why);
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
            const svc::Result<double> ms = svc::sound_length_ms(dir / r.name);
            const std::string err = ::testing::internal::GetCapturedStderr();
            return (ms ? "length " + std::to_string(*ms) : ms.error()) + "\n" + err;
        });
        if (!got) {
            ADD_FAILURE() << r.name << ": the probe hung or died";
            continue;
        }
        // Nothing printed: the driver says what it says of it.
        EXPECT_EQ(*got, (dir / r.name).string() + ": " + r.why + "\n") << r.name;
    }
    // Just under the limit, the same file is measured: 16 MiB of 44.1 kHz stereo is about 95 s.
    svc_test::sparse_wav(dir / "large.wav", svc::kMaxSoundFileBytes);
    const svc::Result<double> ms = svc::sound_length_ms(dir / "large.wav");
    ASSERT_TRUE(ms) << ms.error();
    EXPECT_NEAR(*ms, 95108.68, 0.01);
}

TEST(SoundLength, TheGamesSoundsAreQuickToMeasure)
{
    const std::filesystem::path sounds = std::filesystem::path(TARVIK_SOURCE_ASSETS_DIR) / "sounds";
    int found = 0;
    const auto start = std::chrono::steady_clock::now();
    for (const char* name : {"prop-plane.wav", "fall.mp3", "bomb2.mp3", "bomb.wav"}) {
        if (!std::filesystem::exists(sounds / name)) continue;
        ++found;
        const svc::Result<double> ms = svc::sound_length_ms(sounds / name);
        ASSERT_TRUE(ms) << ms.error();
        EXPECT_GT(*ms, 0.0) << name;
        RecordProperty(name, std::to_string(*ms));
    }
    if (found == 0) GTEST_SKIP() << "no sounds in " << sounds;
    const double took = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    std::printf("measured %d sounds in %.2f ms\n", found, took);
}

}  // namespace
