// The player's settings file: what any text reads as (a damaged file never stops the game and
// never costs the good lines), where it lives, and that a write replaces it whole or not at all.
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "services/settings.h"
#include "test_files.h"

namespace {

using svc::Settings;
using svc::WindowGeometry;
using svc_test::read_file;
using svc_test::TempDir;
using svc_test::write_file;
using namespace std::string_literals;

const std::string kWindow = "window_x=320\nwindow_y=156\nwindow_width=900\nwindow_height=600\n";
const WindowGeometry kGeometry{320, 156, 900, 600};

struct ParseCase {
    const char* name;
    std::string text;
    Settings expected;
};

std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.name; }

const ParseCase kParseCases[] = {
    {"empty", "", {}},
    {"as_written", kWindow + "fullscreen=1\nmuted=1\n", {kGeometry, true, true}},
    {"comments_blanks_crlf",
     "# mine\r\n\r\n  window_x = 320 \r\nwindow_y=156\r\n\twindow_width=900\r\nwindow_height=600",
     {kGeometry, false, false}},
    {"negative_place",
     "window_x=-1500\nwindow_y=-20\nwindow_width=900\nwindow_height=600\n",
     {WindowGeometry{-1500, -20, 900, 600}, false, false}},
    {"last_of_twice_counts", "muted=1\nmuted=0\nfullscreen=0\nfullscreen=1\n", {std::nullopt, true, false}},
    // Damaged lines are skipped one by one; the rest still counts.
    {"window_incomplete", "window_x=1\nwindow_y=2\nwindow_width=900\nmuted=1\n", {std::nullopt, false, true}},
    {"width_not_a_number", "window_x=1\nwindow_y=2\nwindow_width=9oo\nwindow_height=600\n", {}},
    {"width_with_junk", "window_x=1\nwindow_y=2\nwindow_width=900px\nwindow_height=600\n", {}},
    {"width_zero", "window_x=1\nwindow_y=2\nwindow_width=0\nwindow_height=600\n", {}},
    {"width_negative", "window_x=1\nwindow_y=2\nwindow_width=-900\nwindow_height=600\n", {}},
    {"width_huge", "window_x=1\nwindow_y=2\nwindow_width=99999999999999999999\nwindow_height=600\n", {}},
    {"place_far_away", "window_x=2000000\nwindow_y=2\nwindow_width=900\nwindow_height=600\n", {}},
    {"plus_sign", "window_x=+1\nwindow_y=2\nwindow_width=900\nwindow_height=600\n", {}},
    {"empty_value", "window_x=\nwindow_y=2\nwindow_width=900\nwindow_height=600\nmuted=\n", {}},
    {"flag_not_0_or_1", "muted=yes\nfullscreen=2\n", {}},
    {"no_equals", "muted\nfullscreen 1\n", {}},
    {"unknown_keys", "volume=11\nMUTED=1\n[settings]\nmuted=1\n", {std::nullopt, false, true}},
    {"good_line_after_junk", "\x01\x02\xff\xfe=\x00\nmuted=1\n"s, {std::nullopt, false, true}},
    {"nul_inside_value", "muted=1\0\n"s, {}},
    {"binary", std::string(300, '\xff') + "\n=\n==\n", {}},
};

class ParseSettings : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseSettings, ReadsWhatItCanAndSkipsTheRest)
{
    EXPECT_EQ(svc::parse_settings(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseSettings, ::testing::ValuesIn(kParseCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Settings, WhatIsWrittenReadsBackTheSame)
{
    for (const Settings& s : {Settings{}, Settings{kGeometry, true, false}, Settings{std::nullopt, true, true},
                              Settings{WindowGeometry{-7, -8, 1, 1}, false, true}})
        EXPECT_EQ(svc::parse_settings(svc::settings_text(s)), s);
    EXPECT_EQ(svc::settings_text({kGeometry, false, true}),
              "# TARVIK's settings, written by the game.\n" + kWindow + "fullscreen=0\nmuted=1\n");
}

TEST(Settings, LiveInTheUsersConfigurationFolderByTheXdgRules)
{
    struct Case {
        const char* xdg;
        const char* home;
        std::optional<std::filesystem::path> expected;
    } cases[] = {
        {"/cfg", "/home/p", "/cfg"},           {nullptr, "/home/p", "/home/p/.config"},
        {"", "/home/p", "/home/p/.config"},     // empty: ignored
        {"cfg", "/home/p", "/home/p/.config"},  // relative: ignored
        {nullptr, "home/p", std::nullopt},      // no absolute home either: nothing kept
        {nullptr, nullptr, std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(svc::config_home(c.xdg, c.home), c.expected) << (c.xdg ? c.xdg : "(unset)");
    EXPECT_EQ(svc::settings_file("/home/p/.config"), "/home/p/.config/tarvik/settings.conf");
}

TEST(SettingsFile, MissingUnreadableOrOddFilesReadAsTheDefaults)
{
    TempDir dir;
    EXPECT_EQ(svc::read_settings(dir / "none.conf"), Settings{});
    EXPECT_EQ(svc::read_settings(dir.path()), Settings{}) << "a folder";
    write_file(dir / "huge.conf", "muted=1\n" + std::string(70 * 1024, '#'));
    EXPECT_EQ(svc::read_settings(dir / "huge.conf"), Settings{}) << "over 64 KiB";
    const auto fifo = dir / "fifo.conf";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_EQ(svc::read_settings(fifo), Settings{}) << "a pipe: no hang";
    write_file(dir / "good.conf", "muted=1\n");
    EXPECT_EQ(svc::read_settings(dir / "good.conf"), (Settings{std::nullopt, false, true}));
}

TEST(SettingsFile, AWriteMakesTheFoldersAndLeavesNothingBeside)
{
    TempDir dir;
    const auto file = dir / "config/tarvik/settings.conf";
    const Settings s{kGeometry, true, true};
    ASSERT_TRUE(svc::write_settings(file, s));
    EXPECT_EQ(svc::read_settings(file), s);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "config/tarvik").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_TRUE(svc::write_settings(file, Settings{}));
    EXPECT_EQ(svc::read_settings(file), Settings{});
    EXPECT_EQ(std::filesystem::directory_iterator(dir / "config/tarvik")->path().filename(), "settings.conf");
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "config/tarvik"), {}), 1);
}

TEST(SettingsFile, ALinkIsFollowedAndStays)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "dotfiles");
    std::filesystem::create_directories(dir / "config/tarvik");
    write_file(dir / "dotfiles/tarvik.conf", "muted=0\n");
    std::filesystem::create_symlink(dir / "dotfiles/tarvik.conf", dir / "config/tarvik/settings.conf");
    ASSERT_TRUE(svc::write_settings(dir / "config/tarvik/settings.conf", {std::nullopt, false, true}));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "config/tarvik/settings.conf"));
    EXPECT_EQ(svc::read_settings(dir / "dotfiles/tarvik.conf"), (Settings{std::nullopt, false, true}));
}

TEST(SettingsFile, AFailedWriteLeavesTheOldFileAndSaysWhy)
{
    TempDir dir;
    const auto file = dir / "tarvik/settings.conf";
    ASSERT_TRUE(svc::write_settings(file, {kGeometry, false, false}));
    const auto before = read_file(file);
    // The fresh file beside it cannot be made: something is in its way (root or not).
    const auto in_the_way = dir / ("tarvik/.settings.conf.tmp-" + std::to_string(::getpid()));
    std::filesystem::create_directories(in_the_way / "x");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(svc::write_settings(file, {std::nullopt, true, true}));
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(read_file(file), before);
    EXPECT_NE(said.find("tarvik: cannot write the settings"), std::string::npos) << said;
    // A folder where the file should be: the rename fails, and the fresh file goes again.
    std::filesystem::remove_all(in_the_way);
    const auto odd = dir / "odd/settings.conf";
    std::filesystem::create_directories(odd / "x");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(svc::write_settings(odd, {}));
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir / "odd"), {}), 1) << "a file left beside";
}

TEST(SettingsFile, AFolderInTheWayIsToldAndNothingIsWritten)
{
    TempDir dir;
    write_file(dir / "tarvik", "a file where the folder should be");
    testing::internal::CaptureStderr();
    EXPECT_FALSE(svc::write_settings(dir / "tarvik/settings.conf", {}));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("tarvik: cannot write the settings"), std::string::npos);
    EXPECT_EQ(read_file(dir / "tarvik"), "a file where the folder should be");
}

}  // namespace
