// The hi-score file: what a file reads as, what a write leaves behind, and that a failing disk
// never costs the stored score.
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdint>
#include <functional>
#include <optional>
#include <random>
#include <string>

#include "services/profile_file.h"
#include "services/profile_file_detail.h"
#include "services/profile_text.h"
#include "test_files.h"

namespace {

using svc_test::read_file;
using svc_test::TempDir;
using svc_test::write_file;
using namespace std::string_literals;

// Passed both as the fallback to read_profile_int and to value_or on profile_number. Cases
// expecting kDefault find no usable KEY entry at all. Cases expecting 0 find an entry whose value
// has no leading decimal digits, such as "abc" or "0x10", which stops at the x after one 0.
constexpr std::int32_t kDefault = 42;  // distinct from 0, so "default" and "read as 0" differ
const std::string kBom = "\xEF\xBB\xBF";
// 5u << 20 is 5,242,880 bytes of 'x'. The read and write tables share it to show that one very
// long line neither stops the search for later lines nor gets cut short when the file is
// rewritten.
const std::string kHugeLine(5u << 20, 'x');

// ---------------------------------------------------------------- reading

struct ReadCase {
    const char* name;
    // An empty string is a different case from nullopt: an empty file exists on disk, while
    // nullopt means no file is created before the read.
    std::optional<std::string> contents;  // nullopt: no file at all
    std::int32_t expected;
};

// Lets gtest print a failing case by its name instead of dumping its contents, which can run to
// megabytes.
std::ostream& operator<<(std::ostream& os, const ReadCase& c) { return os << c.name; }

// Gives the same bytes on every run for a given seed, so a failing binary_junk case can be
// repeated. Each byte is the low 8 bits of one mt19937 draw, so the text can hold NULs, line ends,
// brackets and equals signs anywhere.
std::string random_junk(std::size_t n, unsigned seed)
{
    std::mt19937 gen(seed);
    std::string s(n, '\0');
    for (char& ch : s) ch = static_cast<char>(gen() & 0xff);
    return s;
}

// Taken together, the cases pin down the read rules. Section and key names match without regard to
// case and with blanks trimmed. Only the first [SECTION] block and its first KEY line count. A
// value is an optional sign followed by decimal digits, read up to the first other byte. Results
// past the int32 range clamp to INT32_MAX or INT32_MIN. An empty or blank value gives the default.
// A lone CR does not end a line, so in lone_cr_line_ends KEY=5 shares the header's line and is
// never seen as a key.
const ReadCase kReadCases[] = {
    {"no_file", std::nullopt, kDefault},
    {"empty_file", ""s, kDefault},
    {"games_own_file", "[SECTION]\nKEY= 120\n"s, 120},
    {"zero", "[SECTION]\nKEY= 0\n"s, 0},
    {"crlf", "[SECTION]\r\nKEY= 120\r\n"s, 120},
    {"bom", kBom + "[SECTION]\nKEY= 120\n", 120},
    {"no_trailing_line_end", "[SECTION]\nKEY= 120"s, 120},
    {"lower_case_names", "[section]\nkey= 7\n"s, 7},
    {"mixed_case_names", "[SeCtIoN]\nkEy=7\n"s, 7},
    {"blanks_everywhere", "  \t[ SECTION \t]  \n \t KEY \t= \t 33 \t\n"s, 33},
    {"no_blank_after_equals", "[SECTION]\nKEY=120\n"s, 120},
    {"negative", "[SECTION]\nKEY=-5\n"s, -5},
    {"plus_sign", "[SECTION]\nKEY=+9\n"s, 9},
    {"sign_then_blank", "[SECTION]\nKEY=- 5\n"s, 0},
    {"digits_then_junk", "[SECTION]\nKEY=12abc\n"s, 12},
    {"digits_then_comment", "[SECTION]\nKEY= 12 ; best so far\n"s, 12},
    {"hex_is_not_read", "[SECTION]\nKEY=0x10\n"s, 0},
    {"no_digits", "[SECTION]\nKEY=abc\n"s, 0},
    {"empty_value", "[SECTION]\nKEY=\n"s, kDefault},
    {"blank_value", "[SECTION]\nKEY= \t \n"s, kDefault},
    {"quoted_value", "[SECTION]\nKEY=\" 120\"\n"s, 120},
    {"single_quoted_value", "[SECTION]\nKEY='77'\n"s, 77},
    {"int32_max", "[SECTION]\nKEY=2147483647\n"s, INT32_MAX},
    {"int32_min", "[SECTION]\nKEY=-2147483648\n"s, INT32_MIN},
    {"just_past_int32_max", "[SECTION]\nKEY=2147483648\n"s, INT32_MAX},
    {"just_past_int32_min", "[SECTION]\nKEY=-2147483649\n"s, INT32_MIN},
    {"huge_number", "[SECTION]\nKEY=99999999999999999999999999\n"s, INT32_MAX},
    {"huge_negative", "[SECTION]\nKEY=-99999999999999999999999999\n"s, INT32_MIN},
    {"leading_zeros", "[SECTION]\nKEY=000000000000000000000000120\n"s, 120},
    {"five_mb_of_digits", "[SECTION]\nKEY=" + std::string(5u << 20, '9') + "\n", INT32_MAX},
    {"five_mb_line_before_key", "[SECTION]\nJUNK=" + kHugeLine + "\nKEY= 9\n", 9},
    {"five_mb_without_line_ends", kHugeLine, kDefault},
    {"missing_key", "[SECTION]\nOTHER=5\n"s, kDefault},
    {"missing_section", "[OTHER]\nKEY=5\n"s, kDefault},
    {"key_before_any_section", "KEY=5\n[SECTION]\n"s, kDefault},
    {"key_in_next_section_only", "[SECTION]\nA=1\n[OTHER]\nKEY=5\n"s, kDefault},
    {"among_other_sections", "; scores\n[A]\nKEY=1\n\n[SECTION]\nX=2\nKEY=3\n[B]\nKEY=4\n"s, 3},
    {"first_duplicate_section_wins", "[SECTION]\nKEY=1\n[SECTION]\nKEY=2\n"s, 1},
    {"later_duplicate_section_ignored", "[SECTION]\nA=1\n[SECTION]\nKEY=2\n"s, kDefault},
    {"duplicate_section_further_down", "[SECTION]\nA=1\n[B]\nb=1\n[SECTION]\nKEY=2\n"s, kDefault},
    {"first_duplicate_key_wins", "[SECTION]\nKEY=1\nKEY=2\n"s, 1},
    {"comment_lines", "[SECTION]\n;KEY=5\n  #KEY=6\nKEY=7\n"s, 7},
    {"commented_header", ";[SECTION]\nKEY=5\n"s, kDefault},
    {"unclosed_header", "[SECTION\nKEY=5\n"s, kDefault},
    {"text_after_header", "[SECTION] ; scores\nKEY=5\n"s, 5},
    {"key_without_equals", "[SECTION]\nKEY\n"s, kDefault},
    {"key_name_prefix_only", "[SECTION]\nKEYS=5\nKE=6\n"s, kDefault},
    {"section_name_prefix_only", "[SECTIONS]\nKEY=5\n"s, kDefault},
    {"lone_cr_line_ends", "[SECTION]\rKEY=5\r"s, kDefault},
    {"nul_in_value", "[SECTION]\nKEY=1\0 2\n"s, 1},
    {"nul_before_header", "\0\0[SECTION]\nKEY=3\n"s, kDefault},
    {"nul_lines_around", "\0\0\n[SECTION]\n\0=\0\nKEY=4\n"s, 4},
    {"binary_junk", random_junk(1 << 16, 7), kDefault},
    {"junk_then_section", random_junk(4096, 11) + "\n[SECTION]\nKEY= 8\n", 8},
};

// Carries no state of its own; each instance gets one ReadCase through GetParam.
class ReadProfile : public ::testing::TestWithParam<ReadCase> {};

TEST_P(ReadProfile, ReadsTheNumberOrTheDefault)
{
    const ReadCase& c = GetParam();
    // A fresh folder for each case, so one case's file never leaks into another.
    TempDir dir;
    const auto file = dir / "tarvik.ini";
    // With nullopt nothing is written, which tests the path where the file is missing.
    if (c.contents) write_file(file, *c.contents);
    EXPECT_EQ(svc::read_profile_int(file, "SECTION", "KEY", kDefault), c.expected);
    // Checked for every case, junk and huge lines included: a read must leave the bytes exactly as
    // they were.
    if (c.contents) {
        EXPECT_EQ(read_file(file), c.contents) << "reading changed the file";
    }
    // A host without files applies the same rule to the text it keeps (none: empty).
    EXPECT_EQ(svc::profile_number(c.contents.value_or(""), "SECTION", "KEY").value_or(kDefault), c.expected);
}

// The generator turns each case's name into the test name's suffix. This works only because every
// name is letters, digits and underscores, which gtest requires.
INSTANTIATE_TEST_SUITE_P(Contents, ReadProfile, ::testing::ValuesIn(kReadCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(ReadProfileSpecialFiles, AnythingButARegularFileGivesTheDefault)
{
    TempDir dir;
    // A folder where the file should be.
    std::filesystem::create_directory(dir / "folder.ini");
    // A directory at the file's path gives the default rather than an error.
    EXPECT_EQ(svc::read_profile_int(dir / "folder.ini", "SECTION", "KEY", kDefault), kDefault);
    // A FIFO would block a plain open for ever.
    ASSERT_EQ(::mkfifo((dir / "fifo.ini").c_str(), 0644), 0);
    // The test finishing at all shows the read did not wait for a writer on the FIFO.
    EXPECT_EQ(svc::read_profile_int(dir / "fifo.ini", "SECTION", "KEY", kDefault), kDefault);
    // A file whose folder is a file.
    write_file(dir / "plain", "x");
    // The path runs through a regular file used as a folder. The lookup fails, and the default
    // comes back.
    EXPECT_EQ(svc::read_profile_int(dir / "plain" / "tarvik.ini", "SECTION", "KEY", kDefault), kDefault);
}

TEST(ReadProfileSpecialFiles, AHugeFileIsNotReadIn)
{
    TempDir dir;
    const auto file = dir / "tarvik.ini";
    write_file(file, "[SECTION]\nKEY= 5\n");
    // 1 << 32 makes the file 4 GiB long while its first bytes still hold a valid KEY= 5. Getting
    // kDefault rather than 5 shows that the file's size alone makes the reader give up.
    std::filesystem::resize_file(file, std::uintmax_t{1} << 32);  // sparse: costs no disk
    EXPECT_EQ(svc::read_profile_int(file, "SECTION", "KEY", kDefault), kDefault);
}

// ---------------------------------------------------------------- writing

struct WriteCase {
    const char* name;
    std::optional<std::string> before;  // nullopt: no file yet
    // The exact text placed right after '='. The writer adds no blank of its own, which is why
    // most cases pass " 120" and expect "KEY= 120".
    std::string value;
    // The full file contents expected afterwards, compared byte for byte.
    std::string after;
};

std::ostream& operator<<(std::ostream& os, const WriteCase& c) { return os << c.name; }

// The write rules these cases fix. Only the value part of the first KEY line in the first
// [SECTION] block is replaced, and anything after the old value on that line, such as "; note",
// goes with it. The names keep their own case and blanks, and the line keeps its own line end. A
// new key goes right after the section's last non-blank line, even a comment line. A new section
// is added at the end of the file, after a line end is added where the file lacks one. Unrelated
// bytes, NULs and the kBom prefix stay as they were.
const WriteCase kWriteCases[] = {
    {"new_file", std::nullopt, " 120", "[SECTION]\nKEY= 120\n"},
    {"empty_file", ""s, " 120", "[SECTION]\nKEY= 120\n"},
    {"games_own_file", "[SECTION]\nKEY= 5\n"s, " 120", "[SECTION]\nKEY= 120\n"},
    {"same_value_again", "[SECTION]\nKEY= 120\n"s, " 120", "[SECTION]\nKEY= 120\n"},
    {"negative", "[SECTION]\nKEY= 5\n"s, "-5", "[SECTION]\nKEY=-5\n"},
    {"everything_else_kept", "; scores\n[A]\nx = 1\n\n[SECTION]\nOTHER = keep\n# note\nKEY= 5\nZ=9\n\n[B]\ny=2\n"s,
     " 120", "; scores\n[A]\nx = 1\n\n[SECTION]\nOTHER = keep\n# note\nKEY= 120\nZ=9\n\n[B]\ny=2\n"},
    {"names_keep_their_case_and_blanks", "[ section ]\n  key\t=  7  ; note\n"s, " 120", "[ section ]\n  key\t= 120\n"},
    {"crlf_key_line", "[SECTION]\r\nKEY= 5\r\nZ=1\r\n"s, " 120", "[SECTION]\r\nKEY= 120\r\nZ=1\r\n"},
    {"crlf_new_key", "[SECTION]\r\nA=1\r\n\r\n[B]\r\n"s, " 120", "[SECTION]\r\nA=1\r\nKEY= 120\r\n\r\n[B]\r\n"},
    {"crlf_new_section_no_last_line_end", "[A]\r\nx=1"s, " 120", "[A]\r\nx=1\r\n[SECTION]\r\nKEY= 120\r\n"},
    {"key_line_keeps_its_own_line_end", "[SECTION]\r\nKEY=5\n[B]\r\n"s, " 120", "[SECTION]\r\nKEY= 120\n[B]\r\n"},
    {"bom_kept", kBom + "[SECTION]\nKEY=5\n", " 120", kBom + "[SECTION]\nKEY= 120\n"},
    {"only_a_bom", kBom, " 120", kBom + "[SECTION]\nKEY= 120\n"},
    {"new_key_after_last_line_of_section", "[SECTION]\nA=1\n\n\n[B]\nb=2\n"s, " 120",
     "[SECTION]\nA=1\nKEY= 120\n\n\n[B]\nb=2\n"},
    {"new_key_after_a_comment", "[SECTION]\n;KEY=1\n"s, " 120", "[SECTION]\n;KEY=1\nKEY= 120\n"},
    {"new_key_in_empty_last_section", "[A]\n[SECTION]"s, " 120", "[A]\n[SECTION]\nKEY= 120\n"},
    {"new_key_no_last_line_end", "[SECTION]\nA=1"s, " 120", "[SECTION]\nA=1\nKEY= 120\n"},
    {"new_section", "[A]\nx=1\n"s, " 120", "[A]\nx=1\n[SECTION]\nKEY= 120\n"},
    {"new_section_no_last_line_end", "[A]\nx=1"s, " 120", "[A]\nx=1\n[SECTION]\nKEY= 120\n"},
    {"first_duplicate_section_changed", "[SECTION]\nKEY=1\n[SECTION]\nKEY=2\n"s, " 120",
     "[SECTION]\nKEY= 120\n[SECTION]\nKEY=2\n"},
    {"new_key_goes_to_the_first_duplicate", "[SECTION]\nA=1\n[B]\n[SECTION]\nC=1\n"s, " 120",
     "[SECTION]\nA=1\nKEY= 120\n[B]\n[SECTION]\nC=1\n"},
    {"first_duplicate_key_changed", "[SECTION]\nKEY=1\nKEY=2\n"s, " 120", "[SECTION]\nKEY= 120\nKEY=2\n"},
    {"unclosed_header_is_not_the_section", "[SECTION\nKEY=1\n"s, " 120", "[SECTION\nKEY=1\n[SECTION]\nKEY= 120\n"},
    {"junk_with_nuls_kept", "ab\0cd\n\xff\xfe"s, " 120", "ab\0cd\n\xff\xfe\n[SECTION]\nKEY= 120\n"s},
    {"five_mb_line_kept", "[SECTION]\nJUNK=" + kHugeLine + "\nKEY=1\n", " 120",
     "[SECTION]\nJUNK=" + kHugeLine + "\nKEY= 120\n"},
};

class WriteProfile : public ::testing::TestWithParam<WriteCase> {};

TEST_P(WriteProfile, ChangesOnlyTheValue)
{
    const WriteCase& c = GetParam();
    TempDir dir;
    const auto file = dir / "tarvik.ini";
    if (c.before) write_file(file, *c.before);
    // ASSERT, so the checks on the contents do not run against a write that already failed.
    ASSERT_TRUE(svc::write_profile_string(file, "SECTION", "KEY", c.value));
    EXPECT_EQ(read_file(file), c.after);
    // The write goes through a temporary file in the same folder, as the fault cases show. Any
    // such file still present after a successful write would show up in this listing.
    EXPECT_EQ(dir.names(), std::vector<std::string>{"tarvik.ini"}) << "a temporary file was left";
    // Whatever the game writes reads back as the same number.
    EXPECT_EQ(svc::read_profile_int(file, "SECTION", "KEY", kDefault), std::stoi(c.value));
    // The same text from the rules alone.
    const svc::Result<std::string> text = svc::profile_with_value(c.before.value_or(""), "SECTION", "KEY", c.value);
    // The text-only function returns a Result. Its error text is printed if it refuses, which
    // explains a failure before the comparison runs.
    ASSERT_TRUE(text) << text.error();
    // Matching the file writer's output shows that the disk path and the text-only rules agree on
    // every case.
    EXPECT_EQ(*text, c.after);
}

INSTANTIATE_TEST_SUITE_P(Contents, WriteProfile, ::testing::ValuesIn(kWriteCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(WriteProfileFile, RoundTripsTheWholeNumberRange)
{
    TempDir dir;
    const auto file = dir / "tarvik.ini";
    // All six writes go to the same file. The first creates it, and each later one replaces the
    // previous value. For example, INT32_MIN goes in as "-2147483648", with no leading blank, and
    // must read back exactly.
    for (const std::int32_t n : {0, 1, 120, -5, INT32_MAX, INT32_MIN}) {
        ASSERT_TRUE(svc::write_profile_string(file, "SECTION", "KEY", std::to_string(n)));
        EXPECT_EQ(svc::read_profile_int(file, "SECTION", "KEY", kDefault), n);
    }
}

TEST(WriteProfileFile, KeepsTheModeOfTheOldFileAndGivesANewOne0644)
{
    TempDir dir;
    const auto file = dir / "tarvik.ini";
    // Fixing umask at 022 makes the expected 0644 independent of the umask the test run inherited.
    // The old mask is restored straight after the write, so later tests see it again.
    const mode_t old_mask = ::umask(022);
    ASSERT_TRUE(svc::write_profile_string(file, "SECTION", "KEY", " 1"));
    ::umask(old_mask);
    struct stat st {};
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    // Masking with 07777 keeps the permission bits and the setuid, setgid and sticky bits, and
    // drops the file-type bits of st_mode.
    EXPECT_EQ(st.st_mode & 07777, 0644u);

    // A later write puts its text in a new file and renames it over this one, so 0600 can survive
    // only if the writer carries the old mode across.
    ASSERT_EQ(::chmod(file.c_str(), 0600), 0);
    ASSERT_TRUE(svc::write_profile_string(file, "SECTION", "KEY", " 2"));
    ASSERT_EQ(::stat(file.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0600u);
}

TEST(WriteProfileFile, WritesThroughASymbolicLink)
{
    TempDir dir;
    std::filesystem::create_directory(dir / "real");
    write_file(dir / "real" / "scores.ini", "[A]\nx=1\n");
    // A relative link is resolved against the folder the link sits in, so it points at
    // dir/real/scores.ini.
    std::filesystem::create_symlink("real/scores.ini", dir / "tarvik.ini");  // relative link
    std::filesystem::create_symlink("tarvik.ini", dir / "chain.ini");        // a link to the link

    // Writing through two levels of links.
    ASSERT_TRUE(svc::write_profile_string(dir / "chain.ini", "SECTION", "KEY", " 7"));
    // A rename onto the link's own path would turn the link into a regular file. Both paths still
    // being links shows the new text landed on the final target instead.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "tarvik.ini"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "chain.ini"));
    // The target had no [SECTION], so one is added after its last line.
    EXPECT_EQ(read_file(dir / "real" / "scores.ini"), "[A]\nx=1\n[SECTION]\nKEY= 7\n");
    EXPECT_EQ(svc::read_profile_int(dir / "tarvik.ini", "SECTION", "KEY", kDefault), 7);

    // A dangling link gets its target created.
    std::filesystem::create_symlink("real/new.ini", dir / "dangling.ini");
    // The link points at real/new.ini, which does not exist yet. The write creates it in real/ and
    // leaves the link in place.
    ASSERT_TRUE(svc::write_profile_string(dir / "dangling.ini", "SECTION", "KEY", " 3"));
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "dangling.ini"));
    EXPECT_EQ(read_file(dir / "real" / "new.ini"), "[SECTION]\nKEY= 3\n");
}

TEST(WriteProfileFile, ALinkLoopIsRefused)
{
    TempDir dir;
    // The two links point at each other, so resolving either one never reaches a file.
    std::filesystem::create_symlink("b.ini", dir / "a.ini");
    std::filesystem::create_symlink("a.ini", dir / "b.ini");
    const svc::Status s = svc::write_profile_string(dir / "a.ini", "SECTION", "KEY", " 1");
    ASSERT_FALSE(s);
    // The reason after the path is the system's text for ELOOP.
    EXPECT_EQ(s.error(), "cannot write " + (dir / "a.ini").string() + ": Too many levels of symbolic links");
    // The refused write leaves the link as it was.
    EXPECT_TRUE(std::filesystem::is_symlink(dir / "a.ini"));
}

// ---------------------------------------------------------------- failures

const std::string kOld = "; mine\n[SECTION]\nKEY= 4321\n[OTHER]\nx=1\n";

// Expects a failed write: the failure naming the file and the reason, the old file byte for byte
// (or still no file), nothing else left in the folder, and nothing printed.
void expect_failed_write(const TempDir& dir, const std::filesystem::path& file,
                         const std::function<svc::Status()>& write, const std::optional<std::string>& old,
                         const std::string& reason)
{
    // Compares against what was there before the call, not against an empty folder, because some
    // callers place other files in the folder first.
    const std::vector<std::string> names_before = dir.names();
    ::testing::internal::CaptureStderr();
    const svc::Status written = write();
    // Stops capturing whether or not the write printed, so gtest's own output is back to normal
    // before any check runs.
    const std::string err = ::testing::internal::GetCapturedStderr();
    ASSERT_FALSE(written);
    // The reason is either the system's error text or one of the service's own messages, such as
    // "invalid value".
    EXPECT_EQ(written.error(), "cannot write " + file.string() + ": " + reason);
    // read_file gives nullopt for a missing file. Passing nullopt as old therefore checks that a
    // failed write created no file.
    EXPECT_EQ(read_file(file), old);
    EXPECT_EQ(dir.names(), names_before) << "a temporary file was left";
    EXPECT_EQ(err, "") << "a service printed";
}

struct Fault {
    const char* name;
    // Replaces one or more of the function members of a FileOps copy. The real calls stay inside
    // the wrappers.
    std::function<void(svc::detail::FileOps&)> inject;
    // The text expected after "cannot write <path>: " in the error.
    const char* reason;
    bool needs_old_file = false;  // the failing call is only made when a file exists already
};

// Lets gtest print a failing fault case by its name.
std::ostream& operator<<(std::ostream& os, const Fault& f) { return os << f.name; }

// Wraps one call so that it fails with `err` once it has been made `after` times.
template <typename Fn>
void fail_after(Fn& fn, int after, int err)
{
    // A copy of the real call, kept inside the wrapper so calls before the failure still reach the
    // system.
    auto real = fn;
    // A shared counter, because std::function copies its target. Every copy of the wrapper must
    // count the same calls.
    auto calls = std::make_shared<int>(0);
    // A generic variadic lambda fits any of the FileOps signatures it replaces.
    fn = [real, calls, after, err](auto... args) {
        // The count is tested before it is raised. With after 0, the very first call fails; with
        // after 2, two calls go through and the third fails.
        if ((*calls)++ >= after) {
            errno = err;
            // Returns -1 in the wrapped call's own return type. The same template then works for
            // write, which returns ssize_t, and for fsync or rename, which return int.
            return static_cast<decltype(real(args...))>(-1);
        }
        return real(args...);
    };
}

// One case for each step of a write that can fail: reading the old file, creating the temporary
// file, writing, fsync, fchmod, close and rename. Each case names the errno text it expects to
// see.
const Fault kFaults[] = {
    {"disk_full", [](svc::detail::FileOps& ops) { fail_after(ops.write, 0, ENOSPC); }, "No space left on device"},
    {"write_fails_midway",
     [](svc::detail::FileOps& ops) {
         // The first write gets half the text out, the next one fails.
         auto real = ops.write;
         auto calls = std::make_shared<int>(0);
         ops.write = [real, calls](int fd, const void* buf, std::size_t n) -> ssize_t {
             // The first call writes only n / 2 bytes and reports that short count. The expected
             // EIO can come only from a second call, so this case also needs the writer to go on
             // writing after a short count.
             if ((*calls)++ == 0) return real(fd, buf, n / 2);
             errno = EIO;
             return -1;
         };
     },
     "Input/output error"},
    {"fsync_fails", [](svc::detail::FileOps& ops) { fail_after(ops.fsync, 0, EIO); }, "Input/output error"},
    {"close_fails",
     [](svc::detail::FileOps& ops) {
         auto real = ops.close;
         auto calls = std::make_shared<int>(0);
         // The first close is the one of the old file after reading it; fail the temp file's.
         ops.close = [real, calls](int fd) {
             // The real close always runs, so the descriptor is released even when failure is
             // reported.
             const int r = real(fd);
             // The count is 0 on the first call. The failure is reported on the second close,
             // which the comment above identifies as the temporary file's close.
             if ((*calls)++ == 1) {
                 errno = EDQUOT;
                 return -1;
             }
             return r;
         };
     },
     "Disk quota exceeded", true},
    {"rename_fails", [](svc::detail::FileOps& ops) { fail_after(ops.rename, 0, EXDEV); }, "Invalid cross-device link"},
    {"fchmod_fails", [](svc::detail::FileOps& ops) { fail_after(ops.fchmod, 0, EPERM); }, "Operation not permitted",
     true},
    {"temp_file_cannot_be_made",
     [](svc::detail::FileOps& ops) {
         auto real = ops.open;
         ops.open = [real](const char* path, int flags, mode_t mode) {
             // Only opens that may create a file are refused. Reading the old file without O_CREAT
             // still works, so the failure lands on making the temporary file.
             if ((flags & O_CREAT) != 0) {
                 errno = EACCES;
                 return -1;
             }
             return real(path, flags, mode);
         };
     },
     "Permission denied"},
    {"old_file_unreadable", [](svc::detail::FileOps& ops) { fail_after(ops.read, 0, EIO); }, "Input/output error",
     true},
};

class WriteFault : public ::testing::TestWithParam<Fault> {};

TEST_P(WriteFault, LeavesTheOldFileWhole)
{
    TempDir dir;
    const auto file = dir / "tarvik.ini";
    write_file(file, kOld);
    // system_file_ops gives the real calls. The copy is changed, not anything shared.
    svc::detail::FileOps ops = svc::detail::system_file_ops();
    GetParam().inject(ops);
    expect_failed_write(
        dir, file, [&] { return svc::detail::write_profile_string(file, "SECTION", "KEY", " 99999", ops); }, kOld,
        GetParam().reason);
    // After the failed attempt the old value 4321 still reads back, not 99999 or the default.
    EXPECT_EQ(svc::read_profile_int(file, "SECTION", "KEY", kDefault), 4321);
}

class WriteFaultNoFile : public ::testing::TestWithParam<Fault> {};

TEST_P(WriteFaultNoFile, LeavesNoFile)
{
    TempDir dir;
    const auto file = dir / "tarvik.ini";
    svc::detail::FileOps ops = svc::detail::system_file_ops();
    GetParam().inject(ops);
    // Passing nullopt as the old contents means no file may appear after the failed write.
    expect_failed_write(
        dir, file, [&] { return svc::detail::write_profile_string(file, "SECTION", "KEY", " 1", ops); }, std::nullopt,
        GetParam().reason);
}

// Leaves out the cases marked needs_old_file. Their failing call is never made when no file
// exists, so the write would succeed and the no-file test would fail for the wrong reason.
std::vector<Fault> faults_without_old_file()
{
    std::vector<Fault> out;
    for (const Fault& f : kFaults) {
        if (!f.needs_old_file) out.push_back(f);
    }
    return out;
}

// Both suites use the same fault names, so a fault shows up under each with the same suffix.
INSTANTIATE_TEST_SUITE_P(Injected, WriteFault, ::testing::ValuesIn(kFaults),
                         [](const auto& p) { return std::string(p.param.name); });
INSTANTIATE_TEST_SUITE_P(Injected, WriteFaultNoFile, ::testing::ValuesIn(faults_without_old_file()),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(WriteProfileFailures, FolderIsAFile)
{
    TempDir dir;
    write_file(dir / "plain", kOld);
    // The folder part of the path is a regular file, so the system reports ENOTDIR.
    const auto file = dir / "plain" / "tarvik.ini";
    expect_failed_write(
        dir, file, [&] { return svc::write_profile_string(file, "SECTION", "KEY", " 1"); }, std::nullopt,
        "Not a directory");
    // The file standing where the folder should be is not touched.
    EXPECT_EQ(read_file(dir / "plain"), kOld);
}

TEST(WriteProfileFailures, FolderMissing)
{
    TempDir dir;
    // The folder does not exist, and the writer does not create it.
    const auto file = dir / "nope" / "tarvik.ini";
    expect_failed_write(
        dir, file, [&] { return svc::write_profile_string(file, "SECTION", "KEY", " 1"); }, std::nullopt,
        "No such file or directory");
}

TEST(WriteProfileFailures, TargetIsAFolder)
{
    TempDir dir;
    const auto file = dir / "tarvik.ini";
    std::filesystem::create_directory(file);
    // Called directly rather than through expect_failed_write, with the service's own message
    // instead of a system one.
    const svc::Status s = svc::write_profile_string(file, "SECTION", "KEY", " 1");
    ASSERT_FALSE(s);
    EXPECT_EQ(s.error(), "cannot write " + file.string() + ": a folder, not a file");
    // The folder at the target path is left in place.
    EXPECT_TRUE(std::filesystem::is_directory(file));
}

struct BadArgs {
    const char* name;
    std::string section, key, value;
    const char* reason;
};

std::ostream& operator<<(std::ostream& os, const BadArgs& b) { return os << b.name; }

// The names and value must be writable as one line each. A section must be non-empty, with no ']',
// no line end and no blank at either edge. A key must be non-empty, with no '=', no leading ';' or
// '[', and no edge blanks. A value may hold no CR, LF or NUL. The s suffix on " 1\0"s keeps the
// NUL inside the string; a plain literal would stop before it.
const BadArgs kBadArgs[] = {
    {"empty_section", "", "KEY", " 1", "invalid section name"},
    {"bracket_in_section", "SEC]TION", "KEY", " 1", "invalid section name"},
    {"blank_edged_section", " SECTION", "KEY", " 1", "invalid section name"},
    {"line_end_in_section", "SEC\nTION", "KEY", " 1", "invalid section name"},
    {"empty_key", "SECTION", "", " 1", "invalid key name"},
    {"equals_in_key", "SECTION", "K=Y", " 1", "invalid key name"},
    {"key_like_a_comment", "SECTION", ";KEY", " 1", "invalid key name"},
    {"key_like_a_header", "SECTION", "[KEY", " 1", "invalid key name"},
    {"blank_edged_key", "SECTION", "KEY ", " 1", "invalid key name"},
    {"line_end_in_value", "SECTION", "KEY", " 1\n[X]", "invalid value"},
    {"cr_in_value", "SECTION", "KEY", " 1\r", "invalid value"},
    {"nul_in_value", "SECTION", "KEY", " 1\0"s, "invalid value"},
};

class WriteBadArgs : public ::testing::TestWithParam<BadArgs> {};

TEST_P(WriteBadArgs, AreRefusedAndTouchNothing)
{
    const BadArgs& b = GetParam();
    TempDir dir;
    const auto file = dir / "tarvik.ini";
    // kOld is in place, so a refused call must leave those exact bytes and create nothing beside
    // them.
    write_file(file, kOld);
    expect_failed_write(
        dir, file, [&] { return svc::write_profile_string(file, b.section, b.key, b.value); }, kOld, b.reason);
}

INSTANTIATE_TEST_SUITE_P(Refused, WriteBadArgs, ::testing::ValuesIn(kBadArgs),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- the best score

// What the file holds at the moment of a best-score write (whatever the game read at start-up),
// the game's value, and the file afterwards (nullopt: exactly as it was). Only a higher score is
// written.
struct RaiseCase {
    const char* name;
    std::optional<std::string> stored;  // nullopt: no file
    std::string value;
    // A non-nullopt value holds the full expected bytes after the write.
    std::optional<std::string> after;
};

std::ostream& operator<<(std::ostream& os, const RaiseCase& c) { return os << c.name; }

// Lines that belong to neither the game's section nor its key. They must come through every raise
// untouched.
const std::string kNotes = "; mine\n[OTHER]\nx=1\n";

// The stored value is read with the same rules as read_profile_int, and the file changes only when
// the new number is strictly greater. A damaged value reads as 0. An empty value counts as no
// value, so even -5 goes in. 99999999999 clamps to 2147483647, which is above 2147483646, so the
// file stays. "60" read from quotes beats 50.
const RaiseCase kRaiseCases[] = {
    {"no_file", std::nullopt, " 38", "[SECTION]\nKEY= 38\n"},
    // Another game (or the player) stored more since this game read the file: it stays.
    {"raised_meanwhile_stays", kNotes + "[SECTION]\nKEY= 40\n", " 38", std::nullopt},
    {"lower_stored_is_replaced", kNotes + "[SECTION]\nKEY= 7\n", " 38", kNotes + "[SECTION]\nKEY= 38\n"},
    {"equal_stored_is_left_as_it_is", "[SECTION]\nKEY=38\n", " 38", std::nullopt},
    // A damaged value reads as 0, so any score above 0 replaces it.
    {"damaged_value_is_replaced", "[SECTION]\nKEY= abc\n", " 1", "[SECTION]\nKEY= 1\n"},
    {"damaged_value_stays_with_a_score_of_0", "[SECTION]\nKEY= abc\n", " 0", std::nullopt},
    {"damaged_file_gets_the_key_added", "\x01\x02junk", " 38", "\x01\x02junk\n[SECTION]\nKEY= 38\n"},
    // The value runs to the end of its line: a comment there goes with a higher score only.
    {"comment_after_the_value_stays_with_a_lower_score", "[SECTION]\nKEY= 120 ; my best\n", " 119", std::nullopt},
    {"comment_after_the_value_stays_with_an_equal_score", "[SECTION]\nKEY= 120 ; my best\n", " 120", std::nullopt},
    {"comment_after_the_value_goes_with_a_higher_score", "[SECTION]\nKEY= 120 ; my best\n", " 121",
     "[SECTION]\nKEY= 121\n"},
    {"empty_value_counts_as_none", "[SECTION]\nKEY=\n", "-5", "[SECTION]\nKEY=-5\n"},
    {"negative_stored", "[SECTION]\nKEY=-5\n", " 0", "[SECTION]\nKEY= 0\n"},
    {"quoted_stored", "[SECTION]\nKEY=\"60\"\n", " 50", std::nullopt},
    {"huge_stored_reads_as_the_largest", "[SECTION]\nKEY=99999999999\n", " 2147483646", std::nullopt},
    {"only_the_games_key_counts", "[SECTION]\nKEYS= 99\n[OTHER]\nKEY= 99\n", " 38",
     "[SECTION]\nKEYS= 99\nKEY= 38\n[OTHER]\nKEY= 99\n"},
    {"only_the_first_section_counts", "[SECTION]\nA=1\n[SECTION]\nKEY= 99\n", " 38",
     "[SECTION]\nA=1\nKEY= 38\n[SECTION]\nKEY= 99\n"},
};

class RaiseBestScore : public ::testing::TestWithParam<RaiseCase> {};

TEST_P(RaiseBestScore, NeverLowersWhatIsStoredNow)
{
    const RaiseCase& c = GetParam();
    TempDir dir;
    const auto file = dir / "tarvik.ini";
    if (c.stored) write_file(file, *c.stored);
    const svc::Status s = svc::raise_profile_number(file, "SECTION", "KEY", c.value);
    EXPECT_TRUE(s) << s.error();
    // The rules alone: the new text, or none when the text stays as it is.
    const auto raised = svc::profile_with_higher_value(c.stored.value_or(""), "SECTION", "KEY", c.value);
    ASSERT_TRUE(raised) << raised.error();
    EXPECT_EQ(*raised, c.after);
    // When no change is expected, the file must still hold the stored bytes, or still not exist if
    // none was stored.
    EXPECT_EQ(read_file(file), c.after ? c.after : c.stored);
    EXPECT_EQ(dir.names(), std::vector<std::string>{"tarvik.ini"}) << "a temporary file was left";
}

INSTANTIATE_TEST_SUITE_P(Stored, RaiseBestScore, ::testing::ValuesIn(kRaiseCases),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(RaiseBestScoreArgs, AValueThatIsNotANumberIsRefused)
{
    TempDir dir;
    const auto file = dir / "tarvik.ini";
    write_file(file, kOld);
    // None of the three values contains a digit. Each is refused with kOld left whole. The same
    // file is reused, so every loop pass also checks that the earlier passes left it alone.
    for (const char* value : {"", " ", "\"\""}) {
        expect_failed_write(
            dir, file, [&] { return svc::raise_profile_number(file, "SECTION", "KEY", value); }, kOld, "invalid value");
    }
}

// Games closing at the same moment: each writes rising scores, the processes' writes interleaved.
// Whatever the order, the file ends with the highest score of all, and holds only the game's key.
TEST(RaiseBestScoreArgs, GamesWritingAtOnceKeepTheHighest)
{
    TempDir dir;
    const auto file = dir / "tarvik.ini";
    write_file(file, "; mine\n");
    // Four processes each make 100 raises, so 400 writes compete for the one file.
    constexpr int kGames = 4;
    constexpr int kWrites = 100;
    std::vector<pid_t> games;
    for (int g = 0; g < kGames; ++g) {
        // Each child runs the whole raise loop on its own. The parent only collects the children.
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            bool ok = true;
            for (int i = 0; i < kWrites; ++i) {
                // Game g writes g, g+4, g+8, and so on up to 396+g, so no two writes carry the
                // same number. The highest is 99*4+3 = 399. The call comes before "&& ok" so that
                // it still runs after an earlier failure.
                ok = svc::raise_profile_number(file, "SECTION", "KEY", " " + std::to_string(i * kGames + g)).ok() && ok;
            }
            ::_exit(ok ? 0 : 1);
        }
        games.push_back(pid);
    }
    for (const pid_t pid : games) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        // The child's exit code is its only way to report a failed raise to the parent.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a write failed";
    }
    // The file must end holding 399 and exactly one [SECTION] line, with "; mine" kept. A
    // duplicated section from two writers adding it at once would make the text differ.
    EXPECT_EQ(read_file(file), "; mine\n[SECTION]\nKEY= " + std::to_string(kWrites * kGames - 1) + "\n");
    EXPECT_EQ(dir.names(), std::vector<std::string>{"tarvik.ini"});
}

// ---------------------------------------------------------------- temporary files left behind

// A process id that no process has: pid_max itself is never given out.
pid_t unused_pid()
{
    // read_file gives the text with its trailing newline, which stol ignores. A fixed number is
    // used where the file cannot be read.
    const std::optional<std::string> text = read_file("/proc/sys/kernel/pid_max");
    return text ? static_cast<pid_t>(std::stol(*text)) : 4194304;
}

// The id of a process that has ended: a child, run and reaped.
pid_t ended_pid()
{
    const pid_t pid = ::fork();
    // The child ends at once.
    if (pid == 0) ::_exit(0);
    int status = 0;
    ::waitpid(pid, &status, 0);
    // The child has been reaped, so no process, zombie included, is left holding this id.
    return pid;
}

// A process that runs until the test is over.
class Sleeper {
public:
    // The fork sits in the initializer, so pid_ is set before the body runs. The body then sends
    // the child into its loop.
    Sleeper() : pid_(::fork())
    {
        if (pid_ == 0) {
            // pause returns only after a handled signal. The loop keeps the child alive whatever
            // it receives, until SIGKILL.
            for (;;) ::pause();
        }
    }
    // Kills and then reaps the child, so no process or zombie outlives the test.
    ~Sleeper()
    {
        ::kill(pid_, SIGKILL);
        int status = 0;
        ::waitpid(pid_, &status, 0);
    }
    // Copies are removed. Two objects with the same pid would kill and reap it twice.
    Sleeper(const Sleeper&) = delete;
    Sleeper& operator=(const Sleeper&) = delete;
    pid_t pid() const { return pid_; }

private:
    pid_t pid_;
};

enum class Kind { file, folder, link };

struct LeftOver {
    // An entry name inside the test folder.
    std::string name;
    Kind kind;
    // Whether the write is expected to delete this entry.
    bool removed;
};

// Only a writer's own temporary file of that very target, whose writer has ended, goes; nothing
// that merely looks like one, and nothing of a writer still at work.
TEST(StaleTempFiles, AWriteRemovesThoseOfEndedWritersOnly)
{
    TempDir dir;
    const auto file = dir / "tarvik.ini";
    write_file(file, kOld);
    // The links made below point here. The check at the end shows that removing or inspecting them
    // did not reach this file.
    write_file(dir / "elsewhere", "the link's target");
    // A live process whose id appears in a temporary-file name. Its file must count as a writer
    // still at work.
    const Sleeper other_game;
    const std::string ended = std::to_string(ended_pid());
    const std::string unused = std::to_string(unused_pid());
    const std::string own = std::to_string(::getpid());
    const std::string running = std::to_string(other_game.pid());
    // Only names of the form "." + target name + ".tmp-" + pid + "-" + number, for a regular file
    // whose process is gone, are removed. A pid of 0, -1, one with a leading zero, or 99999999999,
    // which does not fit a pid_t, is refused. Other suffix shapes are refused too, as is a name
    // that differs in case or lacks the dot. A folder or link is kept even when its name matches.
    const std::vector<LeftOver> cases = {
        {".tarvik.ini.tmp-" + ended + "-123", Kind::file, true},
        {".tarvik.ini.tmp-" + unused + "-0", Kind::file, true},
        {".tarvik.ini.tmp-" + ended + "-16777215", Kind::file, true},
        {".tarvik.ini.tmp-" + own + "-5", Kind::file, false},      // this process's own, at work
        {".tarvik.ini.tmp-" + running + "-5", Kind::file, false},  // another game, at work
        {".tarvik.ini.tmp-1-5", Kind::file, false},                // a process that runs
        {".tarvik.ini.tmp-0-5", Kind::file, false},                // 0 would ask our own group
        {".tarvik.ini.tmp--1-5", Kind::file, false},               // -1 would ask every process
        {".tarvik.ini.tmp-0" + ended + "-5", Kind::file, false},
        {".tarvik.ini.tmp-99999999999-5", Kind::file, false},
        {".tarvik.ini.tmp-" + ended, Kind::file, false},
        {".tarvik.ini.tmp-" + ended + "-", Kind::file, false},
        {".tarvik.ini.tmp-" + ended + "-12x", Kind::file, false},
        {".tarvik.ini.tmp-" + ended + "-1.bak", Kind::file, false},
        {".tarvik.ini.tmp-" + ended + "-1-2", Kind::file, false},
        {".tarvik.ini.tmp-" + ended + "-123456789", Kind::file, false},
        {"tarvik.ini.tmp-" + ended + "-1", Kind::file, false},
        {".TARVIK.INI.tmp-" + ended + "-1", Kind::file, false},
        {".other.ini.tmp-" + ended + "-1", Kind::file, false},
        {".tarvik.ini.tmp-" + ended + "-2", Kind::folder, false},
        {".tarvik.ini.tmp-" + ended + "-3", Kind::link, false},
    };
    for (const LeftOver& c : cases) {
        switch (c.kind) {
        // Each left-over file holds kOld, so what it contains is never what decides.
        case Kind::file: write_file(dir / c.name, kOld); break;
        case Kind::folder: std::filesystem::create_directory(dir / c.name); break;
        case Kind::link: std::filesystem::create_symlink("elsewhere", dir / c.name); break;
        }
    }

    // A single ordinary write, which also clears the stale temporary files.
    ASSERT_TRUE(svc::write_profile_string(file, "SECTION", "KEY", " 1"));

    for (const LeftOver& c : cases) {
        // symlink_status checks the entry itself, so a link counts as present even though its
        // target is a different file.
        EXPECT_EQ(std::filesystem::exists(std::filesystem::symlink_status(dir / c.name)), !c.removed) << c.name;
    }
    EXPECT_EQ(read_file(dir / "elsewhere"), "the link's target");
}

// A writer that the game may not signal (another user's) is taken as running.
TEST(StaleTempFiles, AWriterThatMayNotBeAskedCountsAsRunning)
{
    // The test must switch to another user, which only root can do.
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to write as another user";
    TempDir dir;
    // The child gives up root before writing. It can create its temporary file and rename it into
    // place only if the folder is writable by everyone.
    ASSERT_EQ(::chmod(dir.path().c_str(), 0777), 0);
    // The unprivileged child may not signal this root-owned process, so asking whether it is alive
    // fails with a permission error rather than "no such process".
    const Sleeper roots_game;  // a process of root's, which nobody may signal
    const std::string theirs = ".tarvik.ini.tmp-" + std::to_string(roots_game.pid()) + "-1";
    const std::string stale = ".tarvik.ini.tmp-" + std::to_string(ended_pid()) + "-1";
    write_file(dir / theirs, kOld);
    write_file(dir / stale, kOld);
    // Hands the stale file to the same user and group ids the child switches to below.
    ASSERT_EQ(::chown((dir / stale).c_str(), 65534, 65534), 0);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        // setgid comes before setuid because once the user id has dropped from root, changing the
        // group id is no longer allowed. The write then runs as that other user.
        const bool ok = ::setgid(65534) == 0 && ::setuid(65534) == 0 &&
                        svc::write_profile_string(dir / "tarvik.ini", "SECTION", "KEY", " 1").ok();
        ::_exit(ok ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    // A non-zero exit here means a failed id change or a failed write.
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The file of a writer that could not be asked stays.
    EXPECT_TRUE(std::filesystem::exists(dir / theirs));
    // The file of an ended writer still goes.
    EXPECT_FALSE(std::filesystem::exists(dir / stale));
}

}  // namespace
