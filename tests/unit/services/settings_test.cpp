// The player's settings file: what any text reads as (a damaged file never stops the game and
// never costs the good lines), where it lives, and that a write replaces it whole or not at all.
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <functional>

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

// Tests for the settings service in four groups. A table of texts goes through parse_settings.
// Written text is read back through settings_text. The folder and file are located with
// config_home and settings_file. read_settings and write_settings are run against real files,
// links, FIFOs, devices and size limits inside a fresh TempDir for each test. The file tests use
// only a Status and its error() text, plus the folder's listing, to see what a write left behind.
const std::string kWindow = "window_x=320\nwindow_y=156\nwindow_width=900\nwindow_height=600\n";
// The geometry that kWindow's four lines parse to; cases built from kWindow expect exactly this.
const WindowGeometry kGeometry{320, 156, 900, 600};

struct ParseCase {
    const char* name;
    std::string text;
    // Brace order is geometry, fullscreen, muted: "muted=1" alone gives {std::nullopt, false,
    // true}, and {} is the defaults.
    Settings expected;
};

// Lets gtest name a failing case by its name instead of printing its raw bytes.
std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.name; }

// The geometry counts only when all four window lines are valid, so one bad window line (zero,
// negative, overflowing, signed, far away or empty) gives {}. Yet -1500 and -20 are valid places.
// Flags take only 0 or 1, keys match case exactly, and spaces, tabs and CR around keys and values
// are trimmed. Texts with a NUL use the ""s literal so the string keeps the bytes after it.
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
    // Compares the whole Settings at once, so any field parsed wrongly fails the case.
    EXPECT_EQ(svc::parse_settings(GetParam().text), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Texts, ParseSettings, ::testing::ValuesIn(kParseCases),
                         [](const auto& test) { return std::string(test.param.name); });

TEST(Settings, WhatIsWrittenReadsBackTheSame)
{
    // Covers no geometry, both flags in each state and the smallest size (1 by 1) at a negative
    // place, so that settings_text writes everything parse_settings accepts.
    for (const Settings& s : {Settings{}, Settings{kGeometry, true, false}, Settings{std::nullopt, true, true},
                              Settings{WindowGeometry{-7, -8, 1, 1}, false, true}})
        EXPECT_EQ(svc::parse_settings(svc::settings_text(s)), s);
    // Pins the exact text: a comment line first, the window keys in kWindow's order, then
    // fullscreen and muted, each written as 0 or 1 even when false.
    EXPECT_EQ(svc::settings_text({kGeometry, false, true}),
              "# TARVIK's settings, written by the game.\n" + kWindow + "fullscreen=0\nmuted=1\n");
}

TEST(Settings, LiveInTheUsersConfigurationFolderByTheXdgRules)
{
    // xdg and home stand for the two environment values. A null pointer means unset, which differs
    // from the empty string.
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
    // The streamed name tells which row failed; a null xdg prints as "(unset)".
    for (const Case& c : cases) EXPECT_EQ(svc::config_home(c.xdg, c.home), c.expected) << (c.xdg ? c.xdg : "(unset)");
    // The file is always tarvik/settings.conf under the configuration folder.
    EXPECT_EQ(svc::settings_file("/home/p/.config"), "/home/p/.config/tarvik/settings.conf");
}

// Every read failure gives the defaults, never an error, so a bad file cannot stop start-up.
TEST(SettingsFile, MissingUnreadableOrOddFilesReadAsTheDefaults)
{
    TempDir dir;
    EXPECT_EQ(svc::read_settings(dir / "none.conf"), Settings{});
    EXPECT_EQ(svc::read_settings(dir.path()), Settings{}) << "a folder";
    // 8 good bytes plus 71680 '#' bytes pass the 64 KiB cap, so even the valid first line is
    // dropped.
    write_file(dir / "huge.conf", "muted=1\n" + std::string(70 * 1024, '#'));
    EXPECT_EQ(svc::read_settings(dir / "huge.conf"), Settings{}) << "over 64 KiB";
    const auto fifo = dir / "fifo.conf";
    // A FIFO with no writer would block a plain open for reading; the case passes only if
    // read_settings returns.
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
    // The parent folders do not exist yet; the write must create them.
    const svc::Status first = svc::write_settings(file, s);
    ASSERT_TRUE(first) << first.error();
    EXPECT_EQ(svc::read_settings(file), s);
    struct stat st {};
    ASSERT_EQ(::stat((dir / "config/tarvik").c_str(), &st), 0);
    // Only the tarvik folder is checked; a new folder is for the player alone.
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << "a new settings file is the player's alone";
    // A second write replaces an existing file, here going back to the defaults.
    ASSERT_TRUE(svc::write_settings(file, Settings{}));
    EXPECT_EQ(svc::read_settings(file), Settings{});
    // Only settings.conf remains, so no temporary file is left beside it after replacing.
    EXPECT_EQ(TempDir::names_under(dir / "config/tarvik"), std::vector<std::string>{"settings.conf"});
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
    // The target behind the link got the new text, read from its own path.
    EXPECT_EQ(svc::read_settings(dir / "dotfiles/tarvik.conf"), (Settings{std::nullopt, false, true}));
}

// Only a missing or a regular file is replaced; anything else stays as it is and the write fails,
// saying why. A node made as the null device is refused like any device: only the system's own
// /dev/null stops the saving without a word (next test).
TEST(SettingsFile, WhatIsNoRegularFileIsRefusedAndLeftAsItIs)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "tarvik");
    const auto file = dir / "tarvik/settings.conf";
    struct Case {
        const char* name;
        // Returns false when the node cannot be made, which happens for a device node without
        // root.
        std::function<bool(const std::filesystem::path&)> make;  // false: cannot be made here
        const char* why;
        std::filesystem::file_type type;
    } cases[] = {
        {"a folder", [](const auto& p) { return std::filesystem::create_directory(p); }, "a folder, not a file",
         std::filesystem::file_type::directory},
        {"a FIFO", [](const auto& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, "a FIFO, not a regular file",
         std::filesystem::file_type::fifo},
        {"a null device node of its own",
         [](const auto& p) { return ::mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3)) == 0; },
         "a device, not a regular file", std::filesystem::file_type::character},
    };
    for (const Case& c : cases) {
        // As a link to it, as a player sets it up, and in the file's very place.
        for (const bool linked : {true, false}) {
            // Each pass starts from an empty tarvik folder so the node from the pass before cannot
            // linger.
            std::filesystem::remove_all(dir / "tarvik");
            std::filesystem::create_directories(dir / "tarvik");
            // When linked, the node lives outside tarvik, so tarvik holds only the link.
            const auto node = linked ? dir / "node" : file;
            // Clears a dir/node left by an earlier pass, since it lies outside the folder removed
            // above.
            std::filesystem::remove_all(node);
            if (!c.make(node)) {
                // Failing to make the node is accepted only when not running as root.
                EXPECT_NE(::geteuid(), 0u) << c.name << " cannot be made";
                continue;  // a device node needs root
            }
            if (linked) std::filesystem::create_symlink(node, file);
            ::testing::internal::CaptureStderr();
            const svc::Status s = svc::write_settings(file, {kGeometry, true, true});
            // The refusal must come only through the Status; nothing may be printed.
            EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
            ASSERT_FALSE(s) << c.name;
            EXPECT_EQ(s.error(), "cannot write " + file.string() + ": " + c.why) << c.name;
            // symlink_status looks at the node itself, which must keep its type and not become a
            // file.
            EXPECT_EQ(std::filesystem::symlink_status(node).type(), c.type) << c.name;
            EXPECT_EQ(std::filesystem::is_symlink(file), linked) << c.name;
            // No temporary file is left behind after a refused write.
            EXPECT_EQ(TempDir::names_under(dir / "tarvik"), std::vector<std::string>{"settings.conf"}) << c.name;
        }
    }
}

TEST(SettingsFile, ALinkToDevNullKeepsNothingAndIsNoFailure)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "tarvik");
    const auto file = dir / "tarvik/settings.conf";
    std::filesystem::create_symlink("/dev/null", file);
    struct stat before {};
    ASSERT_EQ(::stat("/dev/null", &before), 0);
    // Writing twice shows that the first write left the link in place, so the second also lands on
    // /dev/null.
    for (int i = 0; i < 2; ++i) {
        const svc::Status s = svc::write_settings(file, {kGeometry, true, true});
        EXPECT_TRUE(s) << s.error();
    }
    // The text read through the link is empty, which parses to the defaults.
    EXPECT_EQ(svc::read_settings(file), Settings{});
    EXPECT_EQ(std::filesystem::read_symlink(file), "/dev/null");
    struct stat after {};
    ASSERT_EQ(::stat("/dev/null", &after), 0);
    // The same inode, still a character device, means /dev/null itself was never replaced.
    EXPECT_TRUE(S_ISCHR(after.st_mode) && after.st_ino == before.st_ino) << "/dev/null was replaced";
    EXPECT_EQ(TempDir::names_under(dir / "tarvik"), std::vector<std::string>{"settings.conf"});
}

TEST(SettingsFile, AFailedWriteLeavesTheOldFileAndNothingBeside)
{
    TempDir dir;
    const auto file = dir / "tarvik/settings.conf";
    // A first good write provides the old file that the failed write must keep.
    ASSERT_TRUE(svc::write_settings(file, {kGeometry, false, false}));
    const auto before = read_file(file);
    // A disk that fills up (a file size limit plays it out), in a child of its own.
    const auto out = svc_test::in_child([&] {
        // With SIGXFSZ ignored, passing the size limit makes the write fail with EFBIG instead of
        // killing the child.
        std::signal(SIGXFSZ, SIG_IGN);
        // An 8-byte limit, set in the child so the test process keeps its own limits.
        const rlimit limit{8, 8};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        const svc::Status s = svc::write_settings(file, {std::nullopt, true, true});
        return s ? std::string("written") : s.error();
    });
    // The error text is the system's message for EFBIG.
    EXPECT_EQ(out, "cannot write " + file.string() + ": File too large");
    // The old file is byte for byte unchanged.
    EXPECT_EQ(read_file(file), before);
    EXPECT_EQ(TempDir::names_under(dir / "tarvik"), std::vector<std::string>{"settings.conf"});
}

TEST(SettingsFile, WhatKilledWritersLeftIsClearedAway)
{
    TempDir dir;
    std::filesystem::create_directories(dir / "tarvik");
    // A child that exits at once and is reaped leaves a pid of a process that has ended.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    // A temporary name of the form .settings.conf.tmp-<pid>-<n>, here from the ended writer.
    const std::string stale = ".settings.conf.tmp-" + std::to_string(ended) + "-1";
    // The pid of this process's parent, which is still running, so its temporary file must be
    // kept.
    const std::string at_work = ".settings.conf.tmp-" + std::to_string(::getppid()) + "-1";
    write_file(dir / "tarvik" / stale, "muted=1\n");
    write_file(dir / "tarvik" / at_work, "muted=1\n");
    ASSERT_TRUE(svc::write_settings(dir / "tarvik/settings.conf", {}));
    // Only the dead writer's file is removed; the live one and the settings file remain.
    EXPECT_EQ(TempDir::names_under(dir / "tarvik"), (std::vector<std::string>{at_work, "settings.conf"}));
}

TEST(SettingsFile, AFolderInTheWayIsToldAndNothingIsWritten)
{
    TempDir dir;
    // A regular file where the tarvik folder should go makes creating the folder fail.
    write_file(dir / "tarvik", "a file where the folder should be");
    const svc::Status s = svc::write_settings(dir / "tarvik/settings.conf", {});
    ASSERT_FALSE(s);
    // rfind(..., 0) == 0 checks only the prefix; the system's reason that follows is not pinned.
    EXPECT_EQ(s.error().rfind("cannot write " + (dir / "tarvik/settings.conf").string() + ": ", 0), 0u) << s.error();
    // The file in the way is left untouched.
    EXPECT_EQ(read_file(dir / "tarvik"), "a file where the folder should be");
}

}  // namespace
