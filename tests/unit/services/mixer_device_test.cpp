// The SDL_mixer sound device, on SDL's "dummy" and "disk" audio drivers (no sound card needed).
#include <SDL.h>
#include <stdlib.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include "services/media.h"
#include "services/mixer_device.h"
#include "services/report.h"
#include "services/sound_file.h"
#include "test_files.h"

namespace {

using svc_test::read_file;
using svc_test::TempDir;
using svc_test::wav_bytes;
using svc_test::write_file;

// Sets an environment variable for one test and puts the old value back.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::string& value) : name_(name)
    {
        if (const char* old = std::getenv(name)) old_ = old;
        ::setenv(name, value.c_str(), 1);
    }
    ~ScopedEnv()
    {
        if (old_) {
            ::setenv(name_, old_->c_str(), 1);
        } else {
            ::unsetenv(name_);
        }
    }
    ScopedEnv(const ScopedEnv&) = delete;
    ScopedEnv& operator=(const ScopedEnv&) = delete;

private:
    const char* name_;
    std::optional<std::string> old_;
};

// Polls until `done` or a generous deadline; real audio runs on real time.
template <typename Fn>
bool eventually(Fn done)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::size_t line_count(const std::string& s) { return static_cast<std::size_t>(std::count(s.begin(), s.end(), '\n')); }

class MixerDeviceTest : public ::testing::Test {
protected:
    MixerDeviceTest()
    {
        write_file(dir / "long.wav", wav_bytes(44100, 2, 16, 44100 * 5));  // 5 s
        write_file(dir / "other.wav", wav_bytes(44100, 2, 16, 44100 * 5));
        write_file(dir / "short.wav", wav_bytes(44100, 2, 16, 441));  // 10 ms
        write_file(dir / "junk.mp3", std::string(2000, '\x5a'));
    }
    TempDir dir;
    ScopedEnv driver{"SDL_AUDIODRIVER", "dummy"};
};

TEST_F(MixerDeviceTest, PlaysAGeneratedWav)
{
    svc::MixerDevice device(dir.path(), svc::note);
    ASSERT_TRUE(device.has_audio());
    EXPECT_EQ(device.playing("long.wav"), false) << "loadable, never played";
    EXPECT_TRUE(device.play("long.wav"));
    EXPECT_EQ(device.playing("long.wav"), true);
}

TEST_F(MixerDeviceTest, CloseStopsItAndPlayStartsItAgain)
{
    svc::MixerDevice device(dir.path(), svc::note);
    EXPECT_FALSE(device.close("long.wav")) << "never played";
    ASSERT_TRUE(device.play("long.wav"));
    EXPECT_TRUE(device.close("long.wav"));
    EXPECT_EQ(device.playing("long.wav"), false);
    EXPECT_FALSE(device.close("long.wav")) << "closed already";
    ASSERT_TRUE(device.play("long.wav"));
    EXPECT_EQ(device.playing("long.wav"), true);
}

TEST_F(MixerDeviceTest, EachFileHasItsOwnChannel)
{
    svc::MixerDevice device(dir.path(), svc::note);
    ASSERT_TRUE(device.play("long.wav"));
    ASSERT_TRUE(device.play("other.wav"));
    ASSERT_TRUE(device.play("other.wav"));  // replaying an effect does not cut the engine
    ASSERT_TRUE(device.close("other.wav"));
    EXPECT_EQ(device.playing("long.wav"), true);
    EXPECT_EQ(device.playing("other.wav"), false);
}

TEST_F(MixerDeviceTest, AFinishedSoundIsStoppedAndPlaysAgain)
{
    svc::MixerDevice device(dir.path(), svc::note);
    ASSERT_TRUE(device.play("short.wav"));
    ASSERT_TRUE(eventually([&] { return device.playing("short.wav") == false; }));
    ASSERT_TRUE(device.play("short.wav"));
    EXPECT_EQ(device.playing("short.wav"), true);
    EXPECT_TRUE(device.close("short.wav"));
}

TEST_F(MixerDeviceTest, AnsweresTheCommandLayer)
{
    svc::MixerDevice device(dir.path(), svc::note);
    char reply[20];
    ASSERT_EQ(svc::send_media_command(device, R"(play "long.wav")", nullptr, 0), 0);
    ASSERT_EQ(svc::send_media_command(device, R"(status "long.wav" mode)", reply, sizeof reply), 0);
    EXPECT_STREQ(reply, "playing");
    ASSERT_EQ(svc::send_media_command(device, R"(close "long.wav")", nullptr, 0), 0);
    ASSERT_EQ(svc::send_media_command(device, R"(status "long.wav" mode)", reply, sizeof reply), 0);
    EXPECT_STREQ(reply, "stopped");
}

TEST_F(MixerDeviceTest, MissingOrUndecodableFilesAreSilentWithOneLineEach)
{
    svc::MixerDevice device(dir.path(), svc::note);
    ASSERT_TRUE(device.play("long.wav"));
    for (const char* name : {"missing.wav", "junk.mp3"}) {
        ::testing::internal::CaptureStderr();
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(device.play(name)) << name;
            EXPECT_EQ(device.playing(name), std::nullopt) << name;
            EXPECT_FALSE(device.close(name)) << name;
        }
        const std::string err = ::testing::internal::GetCapturedStderr();
        // libmpg123 may add notes of its own about junk; ours is the one line naming the file.
        EXPECT_EQ(line_count(err.substr(err.find("tarvik:"))), 1u) << err;
        EXPECT_NE(err.find(name), std::string::npos) << err;
    }
    EXPECT_EQ(device.playing("long.wav"), true) << "other sounds go on";
}

// Each in a child process: a device that opens a FIFO waits for a writer for ever, and one that
// reads /dev/zero fills its memory; either fails the case instead of hanging the test.
TEST_F(MixerDeviceTest, OnlyRegularFilesOfASoundsSizeAreLoaded)
{
    for (const svc_test::RefusedSound& r : svc_test::refused_sounds(svc::kMaxSoundFileBytes + 1)) {
        r.make(dir / r.name);
        const std::optional<std::string> got = svc_test::in_child([&] {
            svc::MixerDevice device(dir.path(), svc::note);
            ::testing::internal::CaptureStderr();
            const bool played = device.play(r.name);
            const bool answered = device.playing(r.name).has_value();
            const std::string err = ::testing::internal::GetCapturedStderr();
            const bool others_play = device.play("long.wav");
            return std::string(played ? "played" : "silent") + (answered ? ", answered" : "") +
                   (others_play ? ", others play" : "") + "\n" + err;
        });
        if (!got) {
            ADD_FAILURE() << r.name << ": the device hung or died";
            continue;
        }
        EXPECT_EQ(*got, "silent, others play\ntarvik: cannot load sound " + (dir / r.name).string() + ": " + r.why +
                            "; it stays silent\n")
            << r.name;
    }
}

TEST_F(MixerDeviceTest, NamesOutsideTheSoundFolderAreRefused)
{
    write_file(dir / "outside.wav", wav_bytes(44100, 2, 16, 4410));
    std::filesystem::create_directory(dir / "sounds");
    svc::MixerDevice device(dir / "sounds");
    EXPECT_FALSE(device.play("../outside.wav"));
    EXPECT_EQ(device.playing("../outside.wav"), std::nullopt);
}

TEST(MixerDeviceWithoutAudio, RunsSilentAfterOneLine)
{
    TempDir dir;
    write_file(dir / "long.wav", wav_bytes(44100, 2, 16, 44100));
    ScopedEnv driver("SDL_AUDIODRIVER", "no-such-driver");
    ::testing::internal::CaptureStderr();
    {
        svc::MixerDevice device(dir.path(), svc::note);
        EXPECT_FALSE(device.has_audio());
        for (int i = 0; i < 3; ++i) {
            EXPECT_FALSE(device.play("long.wav"));
            EXPECT_EQ(device.playing("long.wav"), std::nullopt);
            EXPECT_FALSE(device.close("long.wav"));
        }
        char reply[20] = "xxxxxxxxxxxxxxxxxxx";
        EXPECT_EQ(svc::send_media_command(device, R"(status "long.wav" mode)", reply, sizeof reply),
                  static_cast<int>(svc::MediaError::CannotAnswer));
        EXPECT_STREQ(reply, "");
    }
    const std::string err = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(line_count(err), 1u) << err;
    EXPECT_EQ(err.rfind("tarvik: no audio device (", 0), 0u) << err;
    EXPECT_NE(err.find("; playing silent"), std::string::npos) << err;
    EXPECT_EQ(SDL_WasInit(SDL_INIT_AUDIO), 0u);
    // The device itself prints nothing: the line went to what it was told to tell.
    ::testing::internal::CaptureStderr();
    {
        std::vector<std::string> told;
        svc::MixerDevice device(dir.path(), [&](std::string_view line) { told.emplace_back(line); });
        EXPECT_FALSE(device.play("long.wav"));
        ASSERT_EQ(told.size(), 1u);
        EXPECT_EQ(told[0].rfind("no audio device (", 0), 0u) << told[0];
    }
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
}

// What is really mixed, written to a file by SDL's "disk" driver: a square wave at 80 % of full
// scale comes out at the file's volume share.
struct LoudnessCase {
    const char* file;
    int percent;
};

class MixerLoudness : public ::testing::TestWithParam<LoudnessCase> {};

TEST_P(MixerLoudness, PeakFollowsTheVolumeOfTheFile)
{
    const LoudnessCase& c = GetParam();
    TempDir dir;
    constexpr double kAmplitude = 0.8;
    write_file(dir / c.file, wav_bytes(44100, 2, 16, 4410, kAmplitude));  // 100 ms
    const auto raw = dir / "out.raw";
    ScopedEnv driver("SDL_AUDIODRIVER", "disk");
    ScopedEnv out("SDL_DISKAUDIOFILE", raw.string());
    {
        svc::MixerDevice device(dir.path(), svc::note);
        ASSERT_TRUE(device.has_audio());
        ASSERT_TRUE(device.play(c.file));
        ASSERT_TRUE(eventually([&] { return device.playing(c.file) == false; }));
    }
    const std::optional<std::string> bytes = read_file(raw);
    ASSERT_TRUE(bytes.has_value());
    int peak = 0;
    for (std::size_t i = 0; i + 1 < bytes->size(); i += 2) {
        std::int16_t s = 0;
        std::memcpy(&s, bytes->data() + i, 2);
        peak = std::max(peak, std::abs(int{s}));
    }
    const double expected = 32767.0 * kAmplitude * (c.percent * 128 / 100) / 128.0;
    EXPECT_NEAR(peak, expected, 32767.0 * 0.02) << "peak " << peak;
}

INSTANTIATE_TEST_SUITE_P(Files, MixerLoudness,
                         ::testing::Values(LoudnessCase{"prop-plane.wav", 60}, LoudnessCase{"bomb.wav", 90}),
                         [](const auto& p) {
                             std::string n = p.param.file;
                             std::replace_if(
                                 n.begin(), n.end(),
                                 [](char ch) { return !std::isalnum(static_cast<unsigned char>(ch)); }, '_');
                             return n;
                         });

// ------------------------------------------------------------------ the drone's run-on

// A sound the game plays again as soon as a pass has ended (the engine drone) runs on past the end
// of each pass, while its status answers "stopped" all the same; what is really mixed is read back
// from SDL's "disk" driver (16-bit stereo at 44.1 kHz, paced like a sound card).
class MixerRunOn : public ::testing::Test {
protected:
    static constexpr int kRate = 44100;
    static constexpr int kLoud = 15000;  // the test tones' loud part, at the default 90 % volume
    static constexpr int kQuiet = 100;   // at or below: silence

    // A WAV of `loud_frames` of a square wave at 0.8 of full scale, then `soft_frames` at 0.2.
    static std::string tone(std::uint32_t loud_frames, std::uint32_t soft_frames = 0)
    {
        std::string out = wav_bytes(kRate, 2, 16, loud_frames, 0.8);
        const std::string soft = wav_bytes(kRate, 2, 16, soft_frames, 0.2);
        out += soft.substr(44);  // both have the plain 44-byte header
        const std::uint32_t data = (loud_frames + soft_frames) * 4;
        std::string sizes;
        svc_test::put_le(sizes, 36 + data, 4);
        svc_test::put_le(sizes, data, 4);
        out.replace(4, 4, sizes.substr(0, 4));
        out.replace(40, 4, sizes.substr(4, 4));
        return out;
    }

    svc::MixerDevice::Options options(bool run_on) const
    {
        svc::MixerDevice::Options o;
        o.run_on = run_on ? std::set<std::string>{"tone.wav"} : std::set<std::string>{};
        return o;
    }

    // The left channel of what was mixed, once the device has gone.
    std::vector<int> output() const
    {
        std::vector<int> left;
        const std::optional<std::string> bytes = read_file(raw);
        if (!bytes) return left;
        for (std::size_t i = 0; i + 3 < bytes->size(); i += 4) {
            std::int16_t v = 0;
            std::memcpy(&v, bytes->data() + i, 2);
            left.push_back(v);
        }
        return left;
    }
    static std::size_t first_above(const std::vector<int>& s, int level)
    {
        const auto it = std::find_if(s.begin(), s.end(), [&](int v) { return std::abs(v) > level; });
        return static_cast<std::size_t>(it - s.begin());
    }
    static std::size_t last_above(const std::vector<int>& s, int level)
    {
        const auto it = std::find_if(s.rbegin(), s.rend(), [&](int v) { return std::abs(v) > level; });
        return it == s.rend() ? 0 : static_cast<std::size_t>(s.rend() - it) - 1;
    }
    // The longest run of frames at or below `level` in [from, to).
    static std::size_t longest_run_at_or_below(const std::vector<int>& s, std::size_t from, std::size_t to, int level)
    {
        std::size_t best = 0, run = 0;
        for (std::size_t i = from; i < to && i < s.size(); ++i) {
            run = std::abs(s[i]) <= level ? run + 1 : 0;
            best = std::max(best, run);
        }
        return best;
    }

    TempDir dir;
    std::filesystem::path raw = dir / "out.raw";
    ScopedEnv driver{"SDL_AUDIODRIVER", "disk"};
    ScopedEnv out{"SDL_DISKAUDIOFILE", raw.string()};
};

// The game's watchdog, made quicker: every 10 ms, a stopped sound is closed and played again.
// Each pass still ends as the status says; only a sound named to run on carries on without a gap.
TEST_F(MixerRunOn, RestartsAfterEachPassAreSeamlessOnlyForARunOnSound)
{
    struct Case {
        bool run_on;
        std::size_t min_gap, max_gap;  // the longest silence between the first and the last sound
    };
    for (const Case c : {Case{true, 0, kRate / 1000}, Case{false, kRate / 200, kRate}}) {
        SCOPED_TRACE(c.run_on ? "run-on" : "plain");
        write_file(dir / "tone.wav", tone(kRate / 5));  // 200 ms
        int restarts = 0;
        {
            svc::MixerDevice device(dir.path(), options(c.run_on));
            ASSERT_TRUE(device.play("tone.wav"));
            const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(1300);
            while (std::chrono::steady_clock::now() < end) {
                if (device.playing("tone.wav") == false) {
                    ++restarts;
                    EXPECT_TRUE(device.close("tone.wav"));
                    ASSERT_TRUE(device.play("tone.wav"));
                    EXPECT_EQ(device.playing("tone.wav"), true);
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        }
        EXPECT_GE(restarts, 4) << "the status did not answer stopped once a pass";
        EXPECT_LE(restarts, 7);
        const std::vector<int> s = output();
        const std::size_t gap = longest_run_at_or_below(s, first_above(s, kQuiet), last_above(s, kQuiet), kQuiet);
        EXPECT_GE(gap, c.min_gap);
        EXPECT_LE(gap, c.max_gap);
    }
}

// A play while a pass is still sounding (as at the start of a game) starts it from the beginning:
// the loud first half comes back before the soft second half has ended.
TEST_F(MixerRunOn, APlayDuringAPassStartsItFromTheBeginning)
{
    write_file(dir / "tone.wav", tone(kRate * 3 / 10, kRate * 3 / 10));  // 300 ms loud, 300 ms soft
    {
        svc::MixerDevice device(dir.path(), options(true));
        ASSERT_TRUE(device.play("tone.wav"));
        std::this_thread::sleep_for(std::chrono::milliseconds(450));
        ASSERT_EQ(device.playing("tone.wav"), true);
        ASSERT_TRUE(device.play("tone.wav"));
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    const std::vector<int> s = output();
    const std::size_t loud = first_above(s, kLoud);
    ASSERT_LT(loud, s.size());
    std::size_t soft_from = loud;
    while (soft_from < s.size() && std::abs(s[soft_from]) > kLoud) ++soft_from;
    const std::size_t soft_to =
        std::find_if(s.begin() + static_cast<long>(soft_from), s.end(), [](int v) { return std::abs(v) > kLoud; }) -
        s.begin();
    ASSERT_LT(soft_to, s.size()) << "the beginning did not come back";
    EXPECT_LT(soft_to - soft_from, static_cast<std::size_t>(kRate / 4)) << "it ran on through the soft half";
}

// Played once and left alone, a run-on sound answers stopped at the end of its pass, sounds on for
// the run-on and its fade, and then falls silent for good.
TEST_F(MixerRunOn, WithoutARestartTheRunOnFadesOut)
{
    write_file(dir / "tone.wav", tone(kRate / 10));  // 100 ms
    const svc::MixerDevice::Options o = options(true);
    {
        svc::MixerDevice device(dir.path(), o);
        ASSERT_TRUE(device.play("tone.wav"));
        ASSERT_TRUE(eventually([&] { return device.playing("tone.wav") == false; }));
        std::this_thread::sleep_for(std::chrono::milliseconds(600));
        EXPECT_EQ(device.playing("tone.wav"), false);
        EXPECT_TRUE(device.close("tone.wav"));
    }
    const std::vector<int> s = output();
    const std::size_t first = first_above(s, kQuiet);
    const std::size_t last = last_above(s, kQuiet);
    ASSERT_LT(first, s.size());
    const std::size_t pass = kRate / 10;
    const std::size_t hold = static_cast<std::size_t>(o.run_on_ms) * kRate / 1000;
    const std::size_t fade = static_cast<std::size_t>(o.run_on_fade_ms) * kRate / 1000;
    EXPECT_GE(last - first, pass + hold) << "sounded " << last - first << " frames";
    EXPECT_LE(last - first, pass + hold + fade) << "sounded " << last - first << " frames";
    EXPECT_GT(s.size() - last, static_cast<std::size_t>(kRate / 10)) << "not silent after the fade";
    EXPECT_EQ(longest_run_at_or_below(s, first, last, kQuiet), 0u);
}

}  // namespace
