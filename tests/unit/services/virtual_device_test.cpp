// The sound device on virtual time: a sound plays for exactly its length, to the millisecond.
#include <algorithm>
#include <cstdint>
#include <iterator>
#include <map>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "services/media.h"
#include "services/virtual_device.h"

namespace {

// A fake clock and a fake set of sound files, with a count of how often a length was asked for.
class VirtualDeviceTest : public ::testing::Test {
protected:
    std::int64_t now = 0;
    std::map<std::string, double> lengths{{"engine.wav", 1234.5}, {"even.wav", 500.0}, {"empty.wav", 0.0}};
    std::map<std::string, int> asked;
    svc::VirtualDevice device{[this] { return now; },
                              [this](const std::string& file) -> std::optional<double> {
                                  ++asked[file];
                                  const auto it = lengths.find(file);
                                  if (it == lengths.end()) return std::nullopt;
                                  return it->second;
                              }};
};

TEST_F(VirtualDeviceTest, StopsExactlyAtPlayPlusLength)
{
    struct Case {
        const char* file;
        std::int64_t start;
        std::int64_t at;
        bool playing;
    };
    const Case cases[] = {
        {"engine.wav", 1000, 1000, true},                                // just started
        {"engine.wav", 1000, 2234, true},                                // 2234 < 2234.5
        {"engine.wav", 1000, 2235, false}, {"even.wav", 40, 539, true},  // 1 ms before the end
        {"even.wav", 40, 540, false},                                    // exactly the end
        {"even.wav", 40, 100000, false},   {"empty.wav", 7, 7, false},   // a sound of no length is over at once
    };
    for (const Case& c : cases) {
        now = c.start;
        ASSERT_TRUE(device.play(c.file));
        now = c.at;
        EXPECT_EQ(device.playing(c.file), c.playing) << c.file << " from " << c.start << " at " << c.at;
    }
}

TEST_F(VirtualDeviceTest, AReplayStartsFromTheBeginning)
{
    now = 0;
    ASSERT_TRUE(device.play("even.wav"));
    now = 400;
    ASSERT_TRUE(device.play("even.wav"));  // still playing: starts again
    now = 899;
    EXPECT_EQ(device.playing("even.wav"), true);
    now = 900;
    EXPECT_EQ(device.playing("even.wav"), false);
    ASSERT_TRUE(device.play("even.wav"));  // finished: starts again
    EXPECT_EQ(device.playing("even.wav"), true);
}

TEST_F(VirtualDeviceTest, CloseStopsAndForgets)
{
    EXPECT_FALSE(device.close("even.wav")) << "never played";
    ASSERT_TRUE(device.play("even.wav"));
    now = 100;
    EXPECT_TRUE(device.close("even.wav"));
    EXPECT_EQ(device.playing("even.wav"), false);
    EXPECT_FALSE(device.close("even.wav")) << "closed already";

    now = 600;  // a finished sound is still open until closed
    ASSERT_TRUE(device.play("even.wav"));
    now = 5000;
    EXPECT_EQ(device.playing("even.wav"), false);
    EXPECT_TRUE(device.close("even.wav"));
}

TEST_F(VirtualDeviceTest, SoundsPlayIndependently)
{
    ASSERT_TRUE(device.play("engine.wav"));
    now = 100;
    ASSERT_TRUE(device.play("even.wav"));
    ASSERT_TRUE(device.close("even.wav"));
    EXPECT_EQ(device.playing("engine.wav"), true);
}

TEST_F(VirtualDeviceTest, ALoadableFileNeverPlayedIsStopped) { EXPECT_EQ(device.playing("engine.wav"), false); }

TEST_F(VirtualDeviceTest, AMissingFileCannotPlayOrAnswer)
{
    EXPECT_FALSE(device.play("missing.wav"));
    EXPECT_EQ(device.playing("missing.wav"), std::nullopt);
    EXPECT_FALSE(device.close("missing.wav"));
}

TEST_F(VirtualDeviceTest, ALengthIsAskedForOncePerFile)
{
    for (int i = 0; i < 5; ++i) {
        now += 100;
        device.play("engine.wav");
        device.playing("engine.wav");
        device.close("engine.wav");
        device.play("missing.wav");
        device.playing("missing.wav");
    }
    EXPECT_EQ(asked, (std::map<std::string, int>{{"engine.wav", 1}, {"missing.wav", 1}}));
}

TEST_F(VirtualDeviceTest, TheEngineWatchdogLoopThroughCommands)
{
    // The engine sound started, then polled every 100 ms and restarted once it has stopped.
    const auto status = [&] {
        char reply[20];
        std::fill(std::begin(reply), std::end(reply), ' ');
        svc::send_media_command(device, R"(status "engine.wav" mode)", reply, sizeof reply);
        return std::string(reply);
    };
    ASSERT_EQ(svc::send_media_command(device, R"(play "engine.wav")", nullptr, 0), 0);
    int restarts = 0;
    for (now = 100; now <= 5000; now += 100) {
        if (status() == "stopped") {
            ASSERT_EQ(svc::send_media_command(device, R"(close "engine.wav")", nullptr, 0), 0);
            ASSERT_EQ(svc::send_media_command(device, R"(play "engine.wav")", nullptr, 0), 0);
            ++restarts;
            EXPECT_EQ(status(), "playing");
        }
    }
    // Passes of 1234.5 ms, each noticed at the next 100 ms poll: restarts at 1300, 2600, 3900.
    EXPECT_EQ(restarts, 3);
}

}  // namespace
