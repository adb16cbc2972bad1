// Files written as they go and put in place whole: the recordings' files.
#include "services/recording_file.h"
#include "test_files.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <memory>
#include <string>

namespace {

using svc_test::read_file;
using svc_test::TempDir;
using svc_test::write_file;

// The temporary files beside `name` in the folder.
std::vector<std::string> temporaries(const TempDir& dir, const std::string& name)
{
    std::vector<std::string> out;
    // A name counts only when it starts with "." + name + ".tmp-", the test rfind(…, 0) == 0 being
    // a prefix match; for "run.script" that is ".run.script.tmp-", so ".other.script.tmp-…" is not
    // returned.
    for (const std::string& n : dir.names())
        if (n.rfind("." + name + ".tmp-", 0) == 0) out.push_back(n);
    return out;
}

TEST(GrowingFile, WritesAsItGoesAndPutsTheFileInPlaceOnlyWhenFinished)
{
    TempDir dir;
    write_file(dir / "run.script", "the old recording\n");
    std::string why;
    // create takes the target and a string that receives the reason when it returns nothing; the
    // old file already at the target must survive until finish.
    auto f = svc::GrowingFile::create(dir / "run.script", why);
    ASSERT_TRUE(f) << why;
    EXPECT_TRUE(f->append("1 down Form1 10 10 2\n"));
    // Already on disk, beside the old file, which is untouched.
    EXPECT_EQ(read_file(f->temporary()), "1 down Form1 10 10 2\n");
    EXPECT_EQ(read_file(dir / "run.script"), "the old recording\n");
    EXPECT_TRUE(f->append("# end {}\n"));
    EXPECT_TRUE(f->finish());
    EXPECT_EQ(read_file(dir / "run.script"), "1 down Form1 10 10 2\n# end {}\n");
    // After finish the folder holds the target alone, so the temporary became the target and no
    // part is left beside it.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"run.script"});
    // Once finished, the writer refuses further appends rather than reopening a file.
    EXPECT_FALSE(f->append("more")) << "nothing is written after the end";
}

TEST(GrowingFile, LeftUnfinishedItKeepsThePartSoFarUnlessThereIsNone)
{
    TempDir dir;
    std::string why;
    {
        // A writer made and dropped at once, with nothing appended, must leave neither its
        // temporary nor the target.
        auto empty = svc::GrowingFile::create(dir / "a.script", why);
        ASSERT_TRUE(empty);
    }
    EXPECT_TRUE(dir.names().empty()) << "an empty temporary file is not left behind";
    std::filesystem::path part;
    {
        auto f = svc::GrowingFile::create(dir / "a.script", why);
        ASSERT_TRUE(f);
        f->append("# header\n5 close Form11\n");
        // The path is taken while f is alive; the closing brace destroys the writer unfinished.
        part = f->temporary();
    }
    EXPECT_EQ(read_file(part), "# header\n5 close Form11\n");
    // An unfinished writer keeps its part under the temporary name only and never creates the
    // target.
    EXPECT_FALSE(std::filesystem::exists(dir / "a.script"));
}

TEST(GrowingFile, TheNextFinishRemovesThePartsOfWritersThatDiedAndNothingElse)
{
    TempDir dir;
    // A process that has ended: its id is free (a child that was waited for).
    const pid_t dead = fork();
    // The child leaves by _exit at once, so it runs no exit handlers and flushes no buffers shared
    // with the test process.
    if (dead == 0) _exit(0);
    ASSERT_GT(dead, 0);
    // Reaping the child means its id names no running process, so a temporary carrying it counts
    // as a dead writer's.
    waitpid(dead, nullptr, 0);
    // Temporaries are named ".<target>.tmp-<pid>-<n>"; this one carries the dead pid.
    const std::string stale = ".run.script.tmp-" + std::to_string(dead) + "-7";
    // getppid() gives the test process's parent, which is still running, so this part must be
    // kept.
    const std::string running = ".run.script.tmp-" + std::to_string(getppid()) + "-7";
    // A dead writer's part, but for another target, so finishing run.script must leave it alone.
    const std::string other = ".other.script.tmp-" + std::to_string(dead) + "-7";
    for (const auto& n : {stale, running, other}) write_file(dir / n, "part\n");
    std::string why;
    auto f = svc::GrowingFile::create(dir / "run.script", why);
    ASSERT_TRUE(f);
    f->append("x\n");
    ASSERT_TRUE(f->finish());
    // The expected list follows the order dir.names() returns, here ".other…", ".run…" and then
    // "run.script".
    EXPECT_EQ(dir.names(), (std::vector<std::string>{other, running, "run.script"}));
}

TEST(GrowingFile, AFailureLeavesTheTargetAsItWasAndNoTemporaryFile)
{
    TempDir dir;
    std::string why;
    // The parent folder is missing, so create fails at once and fills why.
    EXPECT_FALSE(svc::GrowingFile::create(dir / "no such folder" / "run.script", why));
    EXPECT_NE(why, "");

    // A folder at the target lets create succeed but makes putting the finished file in place
    // fail.
    std::filesystem::create_directory(dir / "run.script");  // the target is a folder
    auto f = svc::GrowingFile::create(dir / "run.script", why);
    ASSERT_TRUE(f);
    f->append("x\n");
    // finish reports its failure on stderr, captured here so the message can be checked.
    testing::internal::CaptureStderr();
    EXPECT_FALSE(f->finish());
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_NE(said.find("tarvik: cannot write"), std::string::npos) << said;
    EXPECT_TRUE(std::filesystem::is_directory(dir / "run.script"));
    // The failed finish removes its own temporary and leaves the folder at the target untouched.
    EXPECT_TRUE(temporaries(dir, "run.script").empty());

    // A disk that fills up (a file size limit plays it out): the part is given up at once.
    const auto out = svc_test::in_child([&] {
        // With SIGXFSZ ignored, a write past the size limit fails with an error instead of killing
        // the process.
        std::signal(SIGXFSZ, SIG_IGN);
        // A 64-byte soft and hard limit: the first 40 bytes fit, and the second 40 would reach 80
        // bytes, past the limit.
        const rlimit limit{64, 64};
        ::setrlimit(RLIMIT_FSIZE, &limit);
        std::string w;
        auto g = svc::GrowingFile::create(dir / "full.script", w);
        if (!g) return std::string("not made: ") + w;
        const bool first = g->append(std::string(40, 'a'));
        const bool second = g->append(std::string(40, 'b'));
        const bool third = g->append("c");
        const bool finished = g->finish();
        return std::string(first ? "1" : "0") + (second ? "1" : "0") + (third ? "1" : "0") + (finished ? "1" : "0");
    });
    // Only the first append succeeds; the third and finish fail as well, so a writer that hit the
    // limit stays failed.
    EXPECT_EQ(out, "1000");
    // Neither full.script nor its temporary survives the failed writer.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"run.script"}) << "no part of the full disk's file is left";
}

TEST(ReadSmallFile, ReadsARegularFileAndRefusesTheRest)
{
    TempDir dir;
    write_file(dir / "f", std::string(100, 'x'));
    std::string text, why;
    // Limit 100 on a file of 100 bytes passes, so the limit is inclusive; 99 refuses the same
    // file.
    EXPECT_TRUE(svc::read_small_file(dir / "f", 100, text, why));
    EXPECT_EQ(text.size(), 100u);
    EXPECT_FALSE(svc::read_small_file(dir / "f", 99, text, why));
    EXPECT_FALSE(svc::read_small_file(dir.path(), 100, text, why));
    EXPECT_EQ(why, "a folder, not a file");
    EXPECT_FALSE(svc::read_small_file(dir / "missing", 100, text, why));
    // A named pipe with no writer would block an ordinary open for reading, so it must be refused
    // before any read.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    EXPECT_FALSE(svc::read_small_file(dir / "fifo", 100, text, why)) << "a pipe is refused, never waited on";
}

}  // namespace
