// The files module: what it reads and refuses to read, files put in place whole or not at all,
// what killed writers leave and who clears it away, and the files a player names for the game to
// write. (The hi-score file's own tests play out a failing disk call by call.)
#include "services/files.h"
#include "services/files_detail.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;
using svc_test::read_file;
using svc_test::TempDir;
using svc_test::write_file;

// The temporary files beside `name` in the folder.
std::vector<std::string> temporaries(const TempDir& dir, const std::string& name)
{
    std::vector<std::string> out;
    for (const std::string& n : dir.names())
        if (n.rfind("." + name + ".tmp-", 0) == 0) out.push_back(n);
    return out;
}

// The id of a process that has ended: a child, run and reaped.
pid_t ended_pid()
{
    const pid_t pid = ::fork();
    // Reaping the child means no process, not even a zombie, keeps this id.
    if (pid == 0) ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    return pid;
}

// A socket bound at `p`, as a program of the player's might leave one.
bool make_socket(const fs::path& p)
{
    const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    // sun_path has a fixed size, so a path that does not fit with its terminating NUL is refused
    // before the copy.
    if (fd < 0 || p.string().size() >= sizeof addr.sun_path) return false;
    std::strcpy(addr.sun_path, p.c_str());
    // bind leaves a socket file at the path. Closing the descriptor does not remove it.
    const bool ok = ::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

// What lies in a place that is no regular file, made for a test; false where it cannot be made
// (a device node needs root).
struct Oddity {
    const char* name;
    std::function<bool(const fs::path&)> make;
    // The reason text expected after "<path>: " when this thing is refused.
    const char* why;
};

std::vector<Oddity> oddities()
{
    return {
        {"folder", [](const fs::path& p) { return fs::create_directory(p); }, "a folder, not a file"},
        {"fifo", [](const fs::path& p) { return ::mkfifo(p.c_str(), 0600) == 0; }, "a FIFO, not a regular file"},
        {"socket", make_socket, "a socket, not a regular file"},
        {"device", [](const fs::path& p) { return ::mknod(p.c_str(), S_IFCHR | 0600, makedev(1, 3)) == 0; },
         "a device, not a regular file"},
        {"link_to_a_device",
         [](const fs::path& p) {
             // create_symlink throws rather than returning on failure. Reading through the link
             // finds /dev/zero, so the expected reason is the device's.
             fs::create_symlink("/dev/zero", p);
             return true;
         },
         "a device, not a regular file"},
    };
}

// ---------------------------------------------------------------- reading

TEST(ReadRegularFile, ReadsARegularFileUpToItsLimitAndRefusesTheRest)
{
    TempDir dir;
    write_file(dir / "f", std::string(100, 'x'));
    // A file of exactly the limit is read.
    const auto whole = svc::read_regular_file(dir / "f", 100);
    ASSERT_TRUE(whole) << whole.error();
    EXPECT_EQ(whole->size(), 100u);
    const auto over = svc::read_regular_file(dir / "f", 99);
    ASSERT_FALSE(over);
    // One byte over the limit is refused.
    EXPECT_EQ(over.error(), (dir / "f").string() + ": larger than 99 bytes");
    EXPECT_EQ(svc::read_regular_file(dir / "f", std::size_t{1} << 20)->size(), 100u);
    const auto missing = svc::read_regular_file(dir / "missing", 100);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(), (dir / "missing").string() + ": No such file or directory");
    // A huge sparse file is refused unread.
    write_file(dir / "huge", "x");
    fs::resize_file(dir / "huge", std::uintmax_t{1} << 40);
    // The limit is given as 64 << 20 bytes, and the expected message states it in MiB, while the
    // 99 above is stated in bytes.
    EXPECT_EQ(svc::read_regular_file(dir / "huge", std::size_t{64} << 20).error(),
              (dir / "huge").string() + ": larger than 64 MiB");

    // Each in a child: a FIFO waited on, or /dev/zero read to its end, fails the case, not the run.
    for (const Oddity& o : oddities()) {
        // Kinds that cannot be made here, such as a device node without root, are skipped.
        if (!o.make(dir / o.name)) continue;
        const auto got = svc_test::in_child([&] {
            const auto r = svc::read_regular_file(dir / o.name, 1 << 20);
            // "read" would mean the oddity was read as a file, so the comparison below would fail.
            return r ? std::string("read") : r.error();
        });
        EXPECT_EQ(got, (dir / o.name).string() + ": " + o.why) << o.name;
    }
}

TEST(LineReader, GivesLineAfterLineHoldingNoLineWhole)
{
    TempDir dir;
    // A long line in the middle, beyond any block, is cut and skipped; the lines around it stay.
    const std::string text = "one\r\n\ntwo\n" + std::string(300'000, 'y') + "\nthree\nlast";
    write_file(dir / "f", text);
    auto reader = svc::LineReader::open(dir / "f");
    ASSERT_TRUE(reader) << reader.error();
    for (int pass = 0; pass < 2; ++pass) {
        std::vector<std::string> lines;
        for (;;) {
            // The outer result carries a failure. An empty inner value means there are no more
            // lines.
            auto line = reader->next(10);
            ASSERT_TRUE(line) << line.error();
            if (!*line) break;
            lines.emplace_back(**line);
        }
        // Only '\n' ends a line, so "one\r" keeps its carriage return. The long line comes back
        // cut short, and the reader goes straight on to "three", passing over the rest of it.
        EXPECT_EQ(lines, (std::vector<std::string>{"one\r", "", "two", "yyyyyyyyyyy", "three", "last"}));
        // rewind starts again from the top, and the second pass must give the same lines.
        ASSERT_TRUE(reader->rewind());
    }
    // A last line of exactly the limit with its line end; nothing at all.
    write_file(dir / "g", "0123456789\n");
    auto g = svc::LineReader::open(dir / "g");
    // A line exactly as long as the limit comes back whole.
    EXPECT_EQ(g->next(10)->value(), "0123456789");
    EXPECT_FALSE(g->next(10)->has_value());
    write_file(dir / "empty", "");
    // An empty file gives no line at all.
    EXPECT_FALSE(svc::LineReader::open(dir / "empty")->next(10)->has_value());
    EXPECT_EQ(svc::LineReader::open(dir.path()).error(), dir.path().string() + ": a folder, not a file");
}

// ---------------------------------------------------------------- writing

TEST(ReplaceFile, PutsTheFileInPlaceWholeThroughALinkAndKeepsItsMode)
{
    TempDir dir;
    fs::create_directory(dir / "real");
    write_file(dir / "real/f", "old");
    ASSERT_EQ(::chmod((dir / "real/f").c_str(), 0640), 0);
    // A relative link; replace_file must write through it, not over it.
    fs::create_symlink("real/f", dir / "link");
    const svc::Status s = svc::replace_file(dir / "link", "new");
    ASSERT_TRUE(s) << s.error();
    EXPECT_TRUE(fs::is_symlink(dir / "link"));
    EXPECT_EQ(read_file(dir / "real/f"), "new");
    struct stat st {};
    ASSERT_EQ(::stat((dir / "real/f").c_str(), &st), 0);
    // The replaced file keeps the mode it had.
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    // The link survives and no temporary file is left beside the target.
    EXPECT_EQ(TempDir::names_under(dir.path()), (std::vector<std::string>{"link", "real", "real/f"}));

    // The first field is the mode given to a file that does not exist yet. The second, as the
    // /dev/null test below shows, decides whether a write through a link to /dev/null is dropped.
    const svc::Status made = svc::replace_file(dir / "new", "x", svc::WriteRules{0600, false});
    ASSERT_TRUE(made) << made.error();
    ASSERT_EQ(::stat((dir / "new").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(ReplaceFile, WhatIsNoRegularFileIsRefusedAndLeftAsItIs)
{
    for (const Oddity& o : oddities()) {
        TempDir dir;
        if (!o.make(dir / "f")) continue;
        // symlink_status looks at the link itself, so a link swapped for something else would show
        // here.
        const fs::file_type type = fs::symlink_status(dir / "f").type();
        // Even with dropping turned on, the link to /dev/zero is refused; only /dev/null is let
        // through, as the next test shows.
        for (const bool drops : {false, true}) {
            const svc::Status s = svc::replace_file(dir / "f", "new", svc::WriteRules{0644, drops});
            ASSERT_FALSE(s) << o.name;
            EXPECT_EQ(s.error(), "cannot write " + (dir / "f").string() + ": " + o.why) << o.name;
            EXPECT_EQ(fs::symlink_status(dir / "f").type(), type) << o.name;
            EXPECT_EQ(dir.names(), std::vector<std::string>{"f"}) << o.name;
        }
    }
}

TEST(ReplaceFile, ALinkToDevNullDropsTheWriteOnlyWhenAsked)
{
    TempDir dir;
    fs::create_symlink("/dev/null", dir / "f");
    // By default a link to /dev/null is refused like any other device.
    EXPECT_FALSE(svc::replace_file(dir / "f", "x"));
    const svc::Status s = svc::replace_file(dir / "f", "x", svc::WriteRules{0644, true});
    EXPECT_TRUE(s) << s.error();
    struct stat st {};
    ASSERT_EQ(::stat("/dev/null", &st), 0);
    // /dev/null is still a character device, so the write was dropped and not made by putting a
    // file in its place.
    EXPECT_TRUE(S_ISCHR(st.st_mode));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"f"});
}

// An update sees the whole file however the system hands it out (a few bytes a call), and writes
// all of its text however little each write takes.
TEST(UpdateFile, ShortReadsAndShortWritesLoseNothing)
{
    TempDir dir;
    const std::string old(10'000, 'a');
    write_file(dir / "f", old);
    // The real system calls, wrapped so that a read passes at most 3 bytes and a write at most 7.
    // The 10000-byte file takes at least 3334 reads, and the 10001 bytes written at least 1429
    // writes.
    svc::detail::FileOps ops = svc::detail::system_file_ops();
    auto real_read = ops.read;
    auto real_write = ops.write;
    ops.read = [real_read](int fd, void* buf, std::size_t n) {
        return real_read(fd, buf, std::min<std::size_t>(n, 3));
    };
    ops.write = [real_write](int fd, const void* buf, std::size_t n) {
        return real_write(fd, buf, std::min<std::size_t>(n, 7));
    };
    std::optional<std::string> seen;
    // The change function gets the current text and returns the new text, an empty value for "no
    // change", or a Failure.
    const svc::Status s = svc::detail::update_file(
        dir / "f", 1 << 20,
        [&](const std::optional<std::string>& now) -> svc::Result<std::optional<std::string>> {
            seen = now;
            return std::optional<std::string>(*now + "b");
        },
        {}, ops);
    ASSERT_TRUE(s) << s.error();
    EXPECT_EQ(seen, old);
    EXPECT_EQ(read_file(dir / "f"), old + "b");
}

TEST(UpdateFile, NothingToChangeOrAChangeRefusedLeavesTheFileAsItIs)
{
    TempDir dir;
    write_file(dir / "f", "keep");
    struct stat before {};
    // A file that is replaced gets a new inode, so comparing inodes shows whether it was replaced.
    ASSERT_EQ(::stat((dir / "f").c_str(), &before), 0);
    // An empty result means there is nothing to write, and it counts as success.
    EXPECT_TRUE(svc::update_file(dir / "f", 100, [](const auto&) -> svc::Result<std::optional<std::string>> {
        return std::optional<std::string>();
    }));
    const svc::Status refused = svc::update_file(
        dir / "f", 100,
        [](const auto&) -> svc::Result<std::optional<std::string>> { return svc::Failure{"invalid value"}; });
    // The Failure's text appears after "cannot write <path>: ".
    EXPECT_EQ(refused.error(), "cannot write " + (dir / "f").string() + ": invalid value");
    struct stat after {};
    ASSERT_EQ(::stat((dir / "f").c_str(), &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino) << "the file was replaced";
    EXPECT_EQ(read_file(dir / "f"), "keep");
    // A file there that cannot be read (too large here) is never replaced.
    const svc::Status too_large = svc::update_file(
        dir / "f", 3,
        [](const auto&) -> svc::Result<std::optional<std::string>> { return std::optional<std::string>("x"); });
    EXPECT_EQ(too_large.error(), "cannot write " + (dir / "f").string() + ": larger than 3 bytes");
    EXPECT_EQ(read_file(dir / "f"), "keep");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"f"});
}

// A full disk, played out on a small tmpfs of our own in a mount namespace of a child (root only):
// the old file stays whole and nothing is left beside it.
TEST(ReplaceFile, AFullDiskLeavesTheOldFileWhole)
{
    if (::geteuid() != 0) GTEST_SKIP() << "mounting a small tmpfs needs root";
    TempDir dir;
    // Run in a child, so that the mount namespace and the mount end with it.
    const auto got = svc_test::in_child([&] {
        // A new mount namespace. / is made private recursively so the mount does not spread
        // outside, and a 64k tmpfs is mounted over the folder.
        if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
            ::mount("tmpfs", dir.path().c_str(), "tmpfs", 0, "size=64k") != 0)
            return std::string("skip: ") + std::strerror(errno);
        const fs::path file = dir / "f";
        if (!svc::replace_file(file, std::string(40'000, 'a'))) return std::string("the old file was not written");
        // The new text needs 40000 bytes beside the old 40000 while the old file stays. 80000
        // bytes do not fit in 64k.
        const svc::Status s = svc::replace_file(file, std::string(40'000, 'b'));
        const auto text = read_file(file);
        std::string out = s ? "written" : s.error();
        out += text == std::string(40'000, 'a') ? "; old file whole" : "; old file changed";
        out += TempDir::names_under(dir.path()) == std::vector<std::string>{"f"} ? "" : "; something left beside";
        return out;
    });
    ASSERT_TRUE(got);
    // Where mounting is not allowed, the test is skipped instead of failing.
    if (got->rfind("skip: ", 0) == 0) GTEST_SKIP() << "no tmpfs to be had: " << *got;
    EXPECT_EQ(*got, "cannot write " + (dir / "f").string() + ": No space left on device; old file whole");
}

// ---------------------------------------------------------------- growing files

TEST(GrowingFile, WritesAsItGoesAndPutsTheFileInPlaceOnlyWhenFinished)
{
    TempDir dir;
    write_file(dir / "run.script", "the old recording\n");
    auto f = svc::GrowingFile::create(dir / "run.script");
    ASSERT_TRUE(f) << f.error();
    // append writes at once to the temporary file beside the target.
    EXPECT_TRUE((*f)->append("1 down Form1 10 10 2\n"));
    // Already on disk, beside the old file, which is untouched.
    EXPECT_EQ(read_file((*f)->temporary()), "1 down Form1 10 10 2\n");
    EXPECT_EQ(read_file(dir / "run.script"), "the old recording\n");
    EXPECT_TRUE((*f)->append("# end {}\n"));
    EXPECT_TRUE((*f)->finish());
    EXPECT_EQ(read_file(dir / "run.script"), "1 down Form1 10 10 2\n# end {}\n");
    // After finish, only the target remains.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"run.script"});
    EXPECT_FALSE((*f)->append("more")) << "nothing is written after the end";
}

TEST(GrowingFile, LeftUnfinishedItKeepsThePartSoFarUnlessThereIsNone)
{
    TempDir dir;
    {
        // Made and dropped with nothing written: no temporary file is left.
        auto empty = svc::GrowingFile::create(dir / "a.script");
        ASSERT_TRUE(empty);
    }
    EXPECT_TRUE(dir.names().empty()) << "an empty temporary file is not left behind";
    fs::path part;
    {
        auto f = svc::GrowingFile::create(dir / "a.script");
        ASSERT_TRUE(f);
        EXPECT_TRUE((*f)->append("# header\n5 close Form11\n"));
        part = (*f)->temporary();
    }
    // The part is kept under its temporary name, and the target is never made.
    EXPECT_EQ(read_file(part), "# header\n5 close Form11\n");
    EXPECT_FALSE(fs::exists(dir / "a.script"));
}

TEST(GrowingFile, TheNextFinishRemovesThePartsOfWritersThatDiedAndNothingElse)
{
    TempDir dir;
    const pid_t dead = ended_pid();
    const std::string stale = ".run.script.tmp-" + std::to_string(dead) + "-7";
    // The parent of the test process is alive while the test runs, so this part has a live writer.
    const std::string running = ".run.script.tmp-" + std::to_string(getppid()) + "-7";
    const std::string other = ".other.script.tmp-" + std::to_string(dead) + "-7";
    for (const auto& n : {stale, running, other}) write_file(dir / n, "part\n");
    auto f = svc::GrowingFile::create(dir / "run.script");
    ASSERT_TRUE(f);
    EXPECT_TRUE((*f)->append("x\n"));
    // Our own part, at work, is never taken for a stale one either.
    svc::detail::remove_stale_temp_files(dir / "run.script");
    EXPECT_TRUE(fs::exists((*f)->temporary()));
    // finish clears the stale part of its own target. Parts of other targets and of live writers
    // stay.
    ASSERT_TRUE((*f)->finish());
    EXPECT_EQ(dir.names(), (std::vector<std::string>{other, running, "run.script"}));
}

TEST(GrowingFile, FollowsALinkAndRefusesWhatIsNoRegularFile)
{
    TempDir dir;
    fs::create_directory(dir / "kept");
    // The link names a file that does not exist yet; create follows it all the same.
    fs::create_symlink("kept/run.script", dir / "run.script");
    auto f = svc::GrowingFile::create(dir / "run.script");
    ASSERT_TRUE(f) << f.error();
    EXPECT_EQ((*f)->temporary().parent_path(), dir / "kept") << "made beside the file the link names";
    EXPECT_TRUE((*f)->append("x\n"));
    ASSERT_TRUE((*f)->finish());
    EXPECT_TRUE(fs::is_symlink(dir / "run.script"));
    EXPECT_EQ(read_file(dir / "kept/run.script"), "x\n");

    for (const Oddity& o : oddities()) {
        TempDir odd;
        if (!o.make(odd / "run.script")) continue;
        const auto refused = svc::GrowingFile::create(odd / "run.script");
        ASSERT_FALSE(refused) << o.name;
        EXPECT_EQ(refused.error(), "cannot write " + (odd / "run.script").string() + ": " + o.why);
        EXPECT_EQ(odd.names(), std::vector<std::string>{"run.script"});
    }
}

TEST(GrowingFile, AFailureLeavesTheTargetAsItWasAndNoTemporaryFile)
{
    TempDir dir;
    EXPECT_FALSE(svc::GrowingFile::create(dir / "no such folder" / "run.script"));

    // Something else put where the file goes while it was written: it stays, the file goes.
    auto f = svc::GrowingFile::create(dir / "run.script");
    ASSERT_TRUE(f);
    EXPECT_TRUE((*f)->append("x\n"));
    // A FIFO put where the target goes after the temporary file was made.
    ASSERT_EQ(::mkfifo((dir / "run.script").c_str(), 0600), 0);
    const svc::Status finished = (*f)->finish();
    ASSERT_FALSE(finished);
    EXPECT_EQ(finished.error(), "cannot write " + (dir / "run.script").string() + ": a FIFO, not a regular file");
    EXPECT_EQ(fs::symlink_status(dir / "run.script").type(), fs::file_type::fifo);
    EXPECT_TRUE(temporaries(dir, "run.script").empty());

    // A disk that fills up (a file size limit plays it out): the part is given up at once.
    const auto out = svc_test::in_child([&] {
        // Ignoring SIGXFSZ makes a write past the limit fail with an error instead of ending the
        // process.
        std::signal(SIGXFSZ, SIG_IGN);
        // A 64-byte limit: the first 40 bytes fit, but the next 40 would reach 80.
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        auto g = svc::GrowingFile::create(dir / "full.script");
        if (!g) return "not made: " + g.error();
        const bool first = (*g)->append(std::string(40, 'a')).ok();
        const svc::Status second = (*g)->append(std::string(40, 'b'));
        const bool third = (*g)->append("c").ok();
        const svc::Status done = (*g)->finish();
        // The flags read 1 for success, so "1000" means only the first append succeeded. The error
        // of finish is added only if it differs from the second append's.
        return std::string(first ? "1" : "0") + (second ? "1" : "0") + (third ? "1" : "0") + (done ? "1" : "0") + " " +
               second.error() + (done.error() == second.error() ? "" : " / " + done.error());
    });
    EXPECT_EQ(out, "1000 cannot write " + (dir / "full.script").string() + ": File too large");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"run.script"}) << "no part of the full disk's file is left";
}

TEST(CopyFile, CopiesAFileBlockByBlockIntoPlace)
{
    TempDir dir;
    std::string big;
    // Lines are added until the text reaches 3 MiB, so the copy spans many blocks.
    for (int i = 0; big.size() < (std::size_t{3} << 20); ++i) big += std::to_string(i) + " move Form1 1 1 0\n";
    write_file(dir / "from", big);
    write_file(dir / "to", "old");
    ASSERT_TRUE(svc::copy_file(dir / "from", dir / "to"));
    EXPECT_EQ(read_file(dir / "to"), big);

    const svc::Status missing = svc::copy_file(dir / "none", dir / "to");
    EXPECT_EQ(missing.error(), (dir / "none").string() + ": No such file or directory");
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // Copying onto a FIFO is refused, and the earlier copy at "to" stays as it was.
    EXPECT_FALSE(svc::copy_file(dir / "from", dir / "fifo"));
    EXPECT_EQ(read_file(dir / "to"), big);
    // No temporary files are left by the copies or the refusal.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"fifo", "from", "to"}));
}

// ---------------------------------------------------------------- a file the player names

TEST(PlayerFileTarget, OnlyAMissingOrRegularFileInAWritableFolderThatIsNoneOfTheGamesOwn)
{
    TempDir dir;
    fs::create_directories(dir / "data/tarvik");
    fs::create_directories(dir / "config/tarvik");
    write_file(dir / "data/tarvik/tarvik.ini", "[SECTION]\nKEY= 500\n");
    write_file(dir / "data/tarvik/last-run.script", "last\n");
    // Each own file is given with the words used for it in a refusal: "that is the game's <words>
    // (<path>)".
    const std::vector<svc::OwnFile> own = {
        {dir / "data/tarvik/tarvik.ini", "best-score file"},
        {dir / "data/tarvik/last-run.script", "recording of the last game"},
        {dir / "data/tarvik/best-run.script", "recording of the best game"},  // not there yet
        {dir / "config/tarvik/settings.conf", "settings file"},               // not there yet
    };
    fs::create_symlink(dir / "data", dir / "linked-data");
    fs::create_symlink("data/tarvik/tarvik.ini", dir / "link-to-ini");
    fs::create_hard_link(dir / "data/tarvik/last-run.script", dir / "hard-link");
    fs::create_symlink("nowhere", dir / "dangling");
    write_file(dir / "mine.script", "an older recording\n");
    fs::create_directory(dir / "read-only");
    ASSERT_EQ(::chmod((dir / "read-only").c_str(), 0555), 0);
    write_file(dir / "plain", "x");

    // Every route to the ini file below must be refused with this same text, naming the file's own
    // path.
    const std::string own_ini =
        "that is the game's best-score file (" + (dir / "data/tarvik/tarvik.ini").string() + ")";
    struct Case {
        fs::path file;
        std::optional<std::string> why;  // nullopt: accepted
    } cases[] = {
        {dir / "new.script", std::nullopt},
        {dir / "mine.script", std::nullopt},
        {"relative.script", std::nullopt},
        {dir / "data/tarvik/tarvik.ini", own_ini},
        {dir / "data/./tarvik/../tarvik/tarvik.ini", own_ini},
        {dir / "linked-data/tarvik/tarvik.ini", own_ini},
        {dir / "link-to-ini", own_ini},
        {dir / "hard-link",
         "that is the game's recording of the last game (" + (dir / "data/tarvik/last-run.script").string() + ")"},
        {dir / "data/tarvik/best-run.script",
         "that is the game's recording of the best game (" + (dir / "data/tarvik/best-run.script").string() + ")"},
        {dir / "config/tarvik/settings.conf",
         "that is the game's settings file (" + (dir / "config/tarvik/settings.conf").string() + ")"},
        {dir / "dangling", "a symbolic link; name the file itself"},
        {dir / "data", "a folder, not a file"},
        {dir / "no-folder/x.script", "its folder " + (dir / "no-folder").string() + ": No such file or directory"},
        {dir / "plain/x.script", "Not a directory"},
        {dir / "sub/", "not a file name"},
    };
    // An empty working folder, so that "relative.script" resolves inside it.
    const svc_test::TempDir cwd_dir;
    const fs::path old_cwd = fs::current_path();
    fs::current_path(cwd_dir.path());
    for (const Case& c : cases) {
        // The expected results show that own files are recognised through ".", "..", a linked
        // folder, a link to the file, and a hard link. Own files that do not exist yet are refused
        // by their path.
        const svc::Status s = svc::check_player_file_target(c.file, own);
        if (!c.why)
            EXPECT_TRUE(s) << c.file << ": " << s.error();
        else
            EXPECT_EQ(s ? "accepted" : s.error(), c.file.string() + ": " + *c.why);
    }
    for (const Oddity& o : oddities()) {
        if (!o.make(dir / o.name)) continue;
        // A link to a device is refused for being a link, before its target is looked at.
        const std::string why = fs::is_symlink(dir / o.name) ? "a symbolic link; name the file itself" : o.why;
        EXPECT_EQ(svc::check_player_file_target(dir / o.name, own).error(), (dir / o.name).string() + ": " + why);
    }
    // A folder the game may not write in (root may write anywhere).
    const svc::Status ro = svc::check_player_file_target(dir / "read-only/x.script", own);
    // Root may write anywhere, so the refusal is checked only for other users.
    if (::geteuid() != 0) {
        EXPECT_EQ(ro.error(), (dir / "read-only/x.script").string() + ": cannot write in its folder " +
                                  (dir / "read-only").string() + ": Permission denied");
    }
    // The working folder is restored for the tests that follow.
    fs::current_path(old_cwd);
    EXPECT_FALSE(fs::exists(dir / "new.script")) << "the check made the file";
}

}  // namespace
