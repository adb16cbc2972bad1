// The hall of fame: its rules on text (what a text holds, where a game goes, what is written),
// and its files (a game's recording kept with it, the recordings of games pushed out removed,
// a damaged table left as it is, games ending at once all landing).
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "services/fame_file.h"
#include "services/fame_text.h"
#include "test_files.h"

namespace {

using svc::FameEntry;
using svc::FameTable;
using svc_test::read_file;
using svc_test::TempDir;
using svc_test::write_file;
using namespace std::string_literals;

// The two comment lines the game puts at the top of every table it writes. Tests check written
// text against it byte for byte, so a change to that header must be matched here.
const std::string kHeader =
    "# TARVIK's hall of fame, written by the game: the ten best games, best first.\n"
    "# Each line: the score, when the game ended (UTC), its recording in this folder (- for none).\n";

// Times in the table are whole seconds counted from 1970-01-01T00:00:00Z, as the first time case
// (text for 0) shows.
constexpr std::int64_t kDay = 86400;
// 2026-12-13T14:02:51Z
constexpr std::int64_t kThen = 20800 * kDay + 14 * 3600 + 2 * 60 + 51;

// Lists the scores in the order the entries stand, so a test can check the ranking against a plain
// vector.
std::vector<std::int32_t> scores(const FameTable& t)
{
    std::vector<std::int32_t> s;
    for (const FameEntry& e : t.entries) s.push_back(e.score);
    return s;
}

// A table of these scores, each with a recording named after its rank.
FameTable table_of(const std::vector<std::int32_t>& s)
{
    FameTable t;
    // Each entry's time is one second after the one before it, and its recording name comes from
    // its position. Entries therefore never equal one another, and no name is used twice. For
    // example, {300, 200} gives (300, kThen, fame-1.script) and (200, kThen + 1, fame-2.script).
    for (std::size_t i = 0; i < s.size(); ++i)
        t.entries.push_back({s[i], kThen + static_cast<std::int64_t>(i), "fame-" + std::to_string(i + 1) + ".script"});
    return t;
}

// ---------------------------------------------------------------- times and names

TEST(FameTime, MomentsReadAndWriteAsUtcText)
{
    // A text, and the seconds it must read as; nullopt where parse_fame_time must refuse it.
    struct Case {
        std::string_view text;
        std::optional<std::int64_t> seconds;
    } cases[] = {
        {"1970-01-01T00:00:00Z", 0},
        {"2026-12-13T14:02:51Z", kThen},
        {"2000-02-29T12:00:00Z", 11016 * kDay + 12 * 3600},  // a leap day of a year divisible by 400
        {"2024-02-29T00:00:00Z", 19782 * kDay},
        {"9999-12-31T23:59:59Z", 253402300799},
        {"2023-02-29T00:00:00Z", std::nullopt},  // no leap year
        {"2100-02-29T00:00:00Z", std::nullopt},  // divisible by 100, not by 400
        {"2026-04-31T00:00:00Z", std::nullopt},
        {"2026-13-01T00:00:00Z", std::nullopt},
        {"2026-00-01T00:00:00Z", std::nullopt},
        {"2026-12-13T24:00:00Z", std::nullopt},
        {"2026-12-13T14:60:00Z", std::nullopt},
        {"2026-12-13T14:02:60Z", std::nullopt},
        {"1969-12-31T23:59:59Z", std::nullopt},
        {"2026-12-13 14:02:51Z", std::nullopt},
        {"2026-12-13T14:02:51", std::nullopt},
        {"2026-12-13T14:02:51+01:00", std::nullopt},
        {"2026-1-13T14:02:51Z", std::nullopt},
        {"2026-12-13T14:02:5xZ", std::nullopt},
        {"+026-12-13T14:02:51Z", std::nullopt},
        {"", std::nullopt},
    };
    // Worked example for the leap day: 1970 to 2000 is 30 years with seven leap days, which is
    // 10957 days. January and February up to the 29th add 59 more, giving 11016. The refused cases
    // show that only one exact shape is read: two-digit fields, 'T', a trailing 'Z', no sign, and
    // nothing before 1970.
    for (const Case& c : cases) {
        EXPECT_EQ(svc::parse_fame_time(c.text), c.seconds) << c.text;
        if (c.seconds) {
            // Every text that reads must write back to exactly itself, so reading and writing are
            // checked as inverses.
            EXPECT_EQ(svc::fame_time_text(*c.seconds), c.text) << c.text;
        }
    }
}

TEST(FameTime, APlayerReadsItInTheirOwnTime)
{
    // The second argument is an offset in seconds east of UTC. The result has the date and the
    // minutes but no seconds and no zone.
    EXPECT_EQ(svc::fame_local_time_text(kThen, 0), "2026-12-13 14:02");
    EXPECT_EQ(svc::fame_local_time_text(kThen, 3600), "2026-12-13 15:02");
    // 14:02 plus ten hours is 00:02, so the date moves on to the 14th.
    EXPECT_EQ(svc::fame_local_time_text(kThen, 10 * 3600), "2026-12-14 00:02");  // the next day there
    // An offset of minus 14 hours 3 minutes takes 14:02 back to 23:59 on the day before.
    EXPECT_EQ(svc::fame_local_time_text(kThen, -(14 * 3600 + 3 * 60)), "2026-12-12 23:59");
    // Time 0 at minus one hour would fall in 1969; the test expects the result to be held at the
    // first moment instead.
    EXPECT_EQ(svc::fame_local_time_text(0, -3600), "1970-01-01 00:00");  // kept within what the table holds
}

TEST(FameNames, OnlyTheGamesOwnNamesAreRecordingsOfTheTable)
{
    // The accepted names all take the shape "fame-", at least one letter, digit, '_' or '-', then
    // ".script".
    for (const char* good : {"fame-20261213-140251-4242.script", "fame-a.script", "fame-A_b-9.script"})
        EXPECT_TRUE(svc::valid_fame_recording_name(good)) << good;
    // The refused names include the game's other files, names that reach outside the folder
    // through '/' or '..', an empty middle part, an upper-case prefix, a space, non-ASCII bytes, a
    // trailing extension, and a leading dot (the shape of the temporary files used further down).
    for (const char* bad :
         {"", "-", "fame-.script", "fame.script", "tarvik.ini", "last-run.script", "best-run.script",
          "../fame-x.script", "fame-../x.script", "fame-x/y.script", "/tmp/fame-x.script", "fame-x.script.bak",
          "Fame-x.script", "fame-x y.script", "fame-\xC3\xA9.script", ".fame-x.script"})
        EXPECT_FALSE(svc::valid_fame_recording_name(bad)) << bad;
    // Both names are "fame-" (5 bytes) and ".script" (7 bytes) around the x's. 12 + 94 = 106 is
    // refused and 12 + 88 = 100 is accepted, so the length limit lies between the two.
    EXPECT_FALSE(svc::valid_fame_recording_name("fame-" + std::string(94, 'x') + ".script"));  // 106 bytes
    EXPECT_TRUE(svc::valid_fame_recording_name("fame-" + std::string(88, 'x') + ".script"));   // 100

    // The name is built from the UTC date and time with their digits run together, followed by a
    // process id.
    const std::string first = svc::fame_recording_name(kThen, 4242);
    EXPECT_EQ(first, "fame-20261213-140251-4242.script");
    // A third argument is added after one more dash, giving a different name for the same moment
    // and process.
    EXPECT_EQ(svc::fame_recording_name(kThen, 4242, 3), "fame-20261213-140251-4242-3.script");
    // A large process id together with a suffix still gives a name within the length limit.
    EXPECT_TRUE(svc::valid_fame_recording_name(svc::fame_recording_name(kThen, 4194303, 100)));
}

// ---------------------------------------------------------------- reading a table

struct ParseCase {
    const char* name;
    std::string text;
    std::vector<std::int32_t> scores;  // best first
    // The player's comment lines, kept in file order with their trailing blanks and carriage
    // returns cut off. The game's own header lines are not among them, as header_only shows.
    std::vector<std::string> comments;
};
// GoogleTest prints a parameter through this operator, so a failure names the case instead of
// dumping its text.
std::ostream& operator<<(std::ostream& os, const ParseCase& c) { return os << c.name; }

// Texts that parse_fame must accept. They cover a byte order mark and CRLF line ends being
// dropped, a missing final line end, extra blanks and tabs, ties kept in file order when ranking,
// and exactly ten entries (eleven are refused further down).
const ParseCase kTables[] = {
    {"empty", "", {}, {}},
    {"header_only", kHeader, {}, {}},
    {"games_own", kHeader + "900 2026-12-13T14:02:51Z fame-a.script\n500 2026-12-12T08:00:00Z -\n", {900, 500}, {}},
    {"crlf_and_bom",
     "\xEF\xBB\xBF"
     "900 2026-12-13T14:02:51Z fame-a.script\r\n500 2026-12-12T08:00:00Z -\r\n",
     {900, 500},
     {}},
    {"no_last_line_end", "900 2026-12-13T14:02:51Z fame-a.script", {900}, {}},
    {"blanks_and_tabs", "\n  900\t2026-12-13T14:02:51Z   fame-a.script  \n\n", {900}, {}},
    {"out_of_order_ranked_by_score_ties_in_file_order",
     "100 2026-12-13T14:02:51Z fame-a.script\n300 2026-12-13T14:02:52Z fame-b.script\n"
     "100 2026-12-13T14:02:50Z fame-c.script\n",
     {300, 100, 100},
     {}},
    {"players_comments_kept",
     kHeader + "# my best week\n  # indented\n900 2026-12-13T14:02:51Z -\n",
     {900},
     {"# my best week", "  # indented"}},
    {"comment_ending_in_blanks_and_carriage_returns",
     "# mine \t\r\r\n #\r\r\n5 2026-12-13T14:02:51Z -\n",
     {5},
     {"# mine", " #"}},
    {"zero_and_largest_scores", "0 2026-12-13T14:02:51Z -\n2147483647 2026-12-13T14:02:51Z -\n", {2147483647, 0}, {}},
    {"ten_entries",
     "10 2026-12-13T14:02:51Z -\n9 2026-12-13T14:02:51Z -\n8 2026-12-13T14:02:51Z -\n7 2026-12-13T14:02:51Z -\n"
     "6 2026-12-13T14:02:51Z -\n5 2026-12-13T14:02:51Z -\n4 2026-12-13T14:02:51Z -\n3 2026-12-13T14:02:51Z -\n"
     "2 2026-12-13T14:02:51Z -\n1 2026-12-13T14:02:51Z -\n",
     {10, 9, 8, 7, 6, 5, 4, 3, 2, 1},
     {}},
};

class FameParse : public ::testing::TestWithParam<ParseCase> {};

TEST_P(FameParse, ATableReadsAsItsEntriesBestFirst)
{
    const ParseCase& c = GetParam();
    const svc::Result<FameTable> t = svc::parse_fame(c.text);
    // ASSERT stops the test here, so the lines below never dereference a failed result.
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_EQ(scores(*t), c.scores);
    EXPECT_EQ(t->comments, c.comments);
    // What the game writes of it reads back as the same table.
    const std::string written = svc::fame_text(*t);
    // The written text starts with the header even when the source had none, as in the "empty"
    // case.
    EXPECT_TRUE(written.starts_with(kHeader));
    // Reading back what was written must give an equal table. Writing that table again must give
    // the same bytes, so a comment or entry that moves on each rewrite fails here. For example,
    // the out-of-order case is written as 300, then fame-a's 100, then fame-c's 100, and reads
    // back identical.
    const svc::Result<FameTable> again = svc::parse_fame(written);
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(*again, *t);
    EXPECT_EQ(svc::fame_text(*again), written);
}

// Each instance is named after its case. GoogleTest accepts only letters, digits and underscores
// in these names, which is why the case names use underscores.
INSTANTIATE_TEST_SUITE_P(Tables, FameParse, ::testing::ValuesIn(kTables),
                         [](const auto& p) { return std::string(p.param.name); });

struct DamagedCase {
    const char* name;
    std::string text;
    // Only the start of the error is compared, so the message may go on with more detail.
    const char* says;  // the failure begins with it
};
std::ostream& operator<<(std::ostream& os, const DamagedCase& c) { return os << c.name; }

const std::string kEntry = "900 2026-12-13T14:02:51Z fame-a.script\n";

const DamagedCase kDamaged[] = {
    {"two_fields", kEntry + "500 2026-12-12T08:00:00Z\n", "line 2: not an entry"},
    {"four_fields", "500 2026-12-12T08:00:00Z - extra\n", "line 1: not an entry"},
    {"negative_score", "-5 2026-12-12T08:00:00Z -\n", "line 1: the score '-5' is not a whole number"},
    {"signed_score", "+5 2026-12-12T08:00:00Z -\n", "line 1: the score '+5'"},
    {"score_too_large", "2147483648 2026-12-12T08:00:00Z -\n", "line 1: the score '2147483648'"},
    {"score_with_text", "12abc 2026-12-12T08:00:00Z -\n", "line 1: the score '12abc'"},
    {"date_that_does_not_exist", kHeader + "5 2026-02-30T08:00:00Z -\n", "line 3: '2026-02-30T08:00:00Z' is not"},
    {"local_time", "5 2026-12-12T08:00:00+01:00 -\n", "line 1: '2026-12-12T08:00:00+01:00' is not"},
    {"recording_outside_the_folder", "5 2026-12-12T08:00:00Z ../fame-a.script\n", "line 1: '../fame-a.script'"},
    {"recording_not_the_games", "5 2026-12-12T08:00:00Z tarvik.ini\n", "line 1: 'tarvik.ini' is not a recording"},
    {"recording_named_twice", kEntry + "5 2026-12-12T08:00:00Z fame-a.script\n",
     "line 2: the recording fame-a.script is named twice"},
    {"eleven_entries",
     "10 2026-12-13T14:02:51Z -\n9 2026-12-13T14:02:51Z -\n8 2026-12-13T14:02:51Z -\n7 2026-12-13T14:02:51Z -\n"
     "6 2026-12-13T14:02:51Z -\n5 2026-12-13T14:02:51Z -\n4 2026-12-13T14:02:51Z -\n3 2026-12-13T14:02:51Z -\n"
     "2 2026-12-13T14:02:51Z -\n1 2026-12-13T14:02:51Z -\n0 2026-12-13T14:02:51Z -\n",
     "line 11: more than ten entries"},
    {"nul_byte", kEntry + "# a\0b\n"s, "line 2: a NUL byte"},
    {"foreign_ini", "[SECTION]\nKEY= 120\n", "line 1: not an entry"},
    {"foreign_html", "<!DOCTYPE html>\n<html><body>scores</body></html>\n", "line 1: not an entry"},
    {"foreign_binary", "\x89PNG\r\n\x1a\n\0\0\0\rIHDR"s, "line 1: not an entry"},
    {"a_driver_script", "# best score at load: 0\n500 click Form11 516 668\n", "line 2: not an entry"},
};

class FameDamaged : public ::testing::TestWithParam<DamagedCase> {};

TEST_P(FameDamaged, ADamagedTableIsRefusedWholeNamingItsLine)
{
    const DamagedCase& c = GetParam();
    const svc::Result<FameTable> t = svc::parse_fame(c.text);
    // The message after the assertion is only built when the assertion fails, that is when t holds
    // a table. Only then is t->entries read.
    ASSERT_FALSE(t.ok()) << c.name << " read as a table of " << t->entries.size();
    EXPECT_TRUE(t.error().starts_with(c.says)) << t.error();
}

INSTANTIATE_TEST_SUITE_P(Tables, FameDamaged, ::testing::ValuesIn(kDamaged),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- a game entered

struct InsertCase {
    const char* name;
    std::vector<std::int32_t> before;
    std::int32_t score;
    // The 1-based rank the game takes, or nullopt when it takes none.
    std::optional<std::size_t> place;
    std::vector<std::int32_t> after;
    // The scores pushed out of the table, in order.
    std::vector<std::int32_t> dropped;
};
std::ostream& operator<<(std::ostream& os, const InsertCase& c) { return os << c.name; }

// A full table of ten entries, from 1000 down to 100.
const std::vector<std::int32_t> kFull = {1000, 900, 800, 700, 600, 500, 400, 300, 200, 100};

// A new score goes below every equal score. On a full table it must beat the tenth strictly: 101
// replaces 100, while 100 takes no place, and neither does 700 against ten 700s.
const InsertCase kInserts[] = {
    {"first_game", {}, 50, 1, {50}, {}},
    {"top", {300, 200, 100}, 400, 1, {400, 300, 200, 100}, {}},
    {"middle", {300, 200, 100}, 250, 2, {300, 250, 200, 100}, {}},
    {"bottom_with_room", {300, 200, 100}, 50, 4, {300, 200, 100, 50}, {}},
    {"tie_goes_below_the_equal_ones", {300, 200, 200, 100}, 200, 4, {300, 200, 200, 200, 100}, {}},
    {"full_top_pushes_out_the_tenth", kFull, 1500, 1, {1500, 1000, 900, 800, 700, 600, 500, 400, 300, 200}, {100}},
    {"full_just_above_the_tenth", kFull, 101, 10, {1000, 900, 800, 700, 600, 500, 400, 300, 200, 101}, {100}},
    {"full_equal_to_the_tenth_takes_no_place", kFull, 100, std::nullopt, kFull, {}},
    {"full_below_every_one", kFull, 5, std::nullopt, kFull, {}},
    {"full_of_ties_takes_no_place",
     std::vector<std::int32_t>(10, 700),
     700,
     std::nullopt,
     std::vector<std::int32_t>(10, 700),
     {}},
    {"zero_into_an_empty_table", {}, 0, 1, {0}, {}},
};

class FameInsert : public ::testing::TestWithParam<InsertCase> {};

TEST_P(FameInsert, AGameTakesItsPlaceAndPushesOutTheTenth)
{
    const InsertCase& c = GetParam();
    const FameTable before = table_of(c.before);
    // fame_place on its own must agree with the place fame_with reports below.
    EXPECT_EQ(svc::fame_place(before, c.score), c.place);
    // This entry's time and recording differ from every table_of entry, so comparing for equality
    // finds exactly it.
    const FameEntry mine{c.score, kThen + 99, "fame-mine.script"};
    const svc::FameInsert in = svc::fame_with(before, mine);
    EXPECT_EQ(in.place, c.place);
    EXPECT_EQ(scores(in.table), c.after);
    std::vector<std::int32_t> dropped;
    for (const FameEntry& e : in.dropped) dropped.push_back(e.score);
    EXPECT_EQ(dropped, c.dropped);
    // With a place, the new entry sits at index place − 1. Without one, the table must come back
    // unchanged.
    if (c.place) {
        EXPECT_EQ(in.table.entries[*c.place - 1], mine);
    } else {
        EXPECT_EQ(in.table, before);
    }
    // Every entry is still there, or among those pushed out.
    std::size_t kept = 0;
    // Each entry from before is counted in the new table and among those pushed out. The total
    // must equal the number of entries before.
    for (const FameEntry& e : before.entries)
        kept += std::count(in.table.entries.begin(), in.table.entries.end(), e) +
                std::count(in.dropped.begin(), in.dropped.end(), e);
    EXPECT_EQ(kept, before.entries.size());
}

INSTANTIATE_TEST_SUITE_P(Games, FameInsert, ::testing::ValuesIn(kInserts),
                         [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------- the files

std::string table_text(const std::vector<std::pair<std::int32_t, std::string>>& games)
{
    // Builds the text the game is expected to write for these games. Every line carries the time
    // of kThen and '-' where the recording name is empty. For example, {1234, "fame-x.script"}
    // gives the header followed by "1234 2026-12-13T14:02:51Z fame-x.script\n".
    std::string t = kHeader;
    for (const auto& [score, recording] : games)
        t += std::to_string(score) + " 2026-12-13T14:02:51Z " + (recording.empty() ? "-" : recording) + "\n";
    return t;
}

// A folder without halloffame.txt reads as an empty table, not as a failure.
TEST(FameFile, NoTableIsAnEmptyOne)
{
    TempDir dir;
    const auto t = svc::read_fame(dir.path());
    ASSERT_TRUE(t.ok()) << t.error();
    EXPECT_TRUE(t->entries.empty());
}

TEST(FameFile, TheFirstGameMakesTheTableAndKeepsItsRecording)
{
    TempDir dir;
    const auto last = dir / "last-run.script";
    write_file(last, "# a game\n100 click Form11 516 668\n");
    // The arguments are the folder and then the game's score, end time and recording path.
    const auto in = svc::enter_fame(dir.path(), {1234, kThen, last});
    ASSERT_TRUE(in.ok()) << in.error();
    EXPECT_EQ(in->place, 1u);
    EXPECT_TRUE(in->troubles.empty());
    ASSERT_EQ(in->table.entries.size(), 1u);
    const std::string name = in->table.entries[0].recording;
    // The copy is named from the game's end time and the id of this process, the one that entered
    // it.
    EXPECT_EQ(name, svc::fame_recording_name(kThen, ::getpid()));
    EXPECT_EQ(read_file(dir / name), read_file(last));
    EXPECT_EQ(read_file(dir / "halloffame.txt"), table_text({{1234, name}}));
    // The game's own recording stays beside the copy: it is copied, not moved. Names come back
    // sorted.
    EXPECT_EQ(dir.names(), (std::vector<std::string>{name, "halloffame.txt", "last-run.script"}));
}

TEST(FameFile, AGameThatTakesNoPlaceChangesNothing)
{
    TempDir dir;
    std::vector<std::pair<std::int32_t, std::string>> full;
    for (int i = 0; i < 10; ++i) full.emplace_back(1000 - 100 * i, "");
    // The player's comment goes above the header. Any rewrite would put the header first, so the
    // byte comparison below would catch it.
    const std::string text = "# mine\n" + table_text(full);
    write_file(dir / "halloffame.txt", text);
    write_file(dir / "last-run.script", "x\n");
    // 100 equals the tenth score, so it takes no place. The file is neither rewritten nor is any
    // recording copied.
    const auto in = svc::enter_fame(dir.path(), {100, kThen, dir / "last-run.script"});
    ASSERT_TRUE(in.ok()) << in.error();
    EXPECT_EQ(in->place, std::nullopt);
    EXPECT_EQ(read_file(dir / "halloffame.txt"), text);
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"halloffame.txt", "last-run.script"}));
}

// A full table: the game pushes out the tenth, whose recording goes once the new table is in
// place; every other file of the folder, recordings of the table or not, stays.
TEST(FameFile, TheRecordingOfAGamePushedOutGoesAndNothingElse)
{
    TempDir dir;
    std::vector<std::pair<std::int32_t, std::string>> full;
    // Each entry has its own recording file, and the file's text tells it apart from the others.
    for (int i = 0; i < 10; ++i) {
        const std::string name = "fame-" + std::to_string(i) + ".script";
        full.emplace_back(1000 - 100 * i, name);
        write_file(dir / name, "game " + std::to_string(i) + "\n");
    }
    write_file(dir / "halloffame.txt", table_text(full));
    write_file(dir / "fame-mine-by-hand.script", "a recording the table does not name\n");
    write_file(dir / "tarvik.ini", "[SECTION]\nKEY= 1000\n");
    write_file(dir / "last-run.script", "this game\n");
    // 550 falls between 600 and 500, so it takes place 6. 200 becomes the tenth, and 100
    // (fame-9.script) is pushed out.
    const auto in = svc::enter_fame(dir.path(), {550, kThen, dir / "last-run.script"});
    ASSERT_TRUE(in.ok()) << in.error();
    EXPECT_EQ(in->place, 6u);
    EXPECT_TRUE(in->troubles.empty());
    EXPECT_EQ(scores(in->table), (std::vector<std::int32_t>{1000, 900, 800, 700, 600, 550, 500, 400, 300, 200}));
    EXPECT_FALSE(std::filesystem::exists(dir / "fame-9.script"));
    for (int i = 0; i < 9; ++i)
        EXPECT_EQ(read_file(dir / ("fame-" + std::to_string(i) + ".script")), "game " + std::to_string(i) + "\n");
    EXPECT_EQ(read_file(dir / "fame-mine-by-hand.script"), "a recording the table does not name\n");
    // Index 5 is place 6, the new game's entry, whose copy holds this game's recording.
    EXPECT_EQ(read_file(dir / in->table.entries[5].recording), "this game\n");
    const auto again = svc::read_fame(dir.path());
    ASSERT_TRUE(again.ok()) << again.error();
    EXPECT_EQ(*again, in->table);
}

// A table that does not read is left exactly as it is, whatever it is; the game is not entered
// and no copy of its recording stays behind.
TEST(FameFile, ADamagedOrUnreadableTableIsNeverWrittenOver)
{
    // make builds whatever stands at halloffame.txt. says is searched for anywhere in the error,
    // because the message begins with the file's path.
    struct Case {
        const char* name;
        std::function<void(const std::filesystem::path&)> make;
        const char* says;
    } cases[] = {
        {"damaged_line",
         [](const std::filesystem::path& p) {
             write_file(p, table_text({{900, "fame-a.script"}}) + "oops\n");
         },
         "halloffame.txt: line 4: not an entry"},
        {"foreign_text", [](const std::filesystem::path& p) { write_file(p, "[SECTION]\nKEY= 120\n"); },
         "halloffame.txt: line 1: not an entry"},
        {"too_large", [](const std::filesystem::path& p) { write_file(p, "# " + std::string(70000, 'x') + "\n"); },
         "halloffame.txt: larger than 64 KiB"},
        {"a_folder", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
         "halloffame.txt: a folder, not a file"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const auto file = dir / "halloffame.txt";
        c.make(file);
        // A recording that the damaged table names. It must come through untouched.
        write_file(dir / "fame-a.script", "a\n");
        write_file(dir / "last-run.script", "this game\n");
        // The folder's contents before the attempt, for comparison afterwards.
        const auto before = TempDir::names_under(dir.path());
        const auto contents = [&] {
            // The folder case has no file text to read, so it gives nullopt.
            return std::filesystem::is_directory(file) ? std::optional<std::string>() : read_file(file);
        };
        const auto text = contents();

        const auto read = svc::read_fame(dir.path());
        ASSERT_FALSE(read.ok()) << c.name;
        EXPECT_NE(read.error().find(c.says), std::string::npos) << c.name << ": " << read.error();

        // 5000 would top any of these tables. Even so, the entry must fail with the same error,
        // and the files afterwards must show no added copy of the recording and no removed file.
        const auto in = svc::enter_fame(dir.path(), {5000, kThen, dir / "last-run.script"});
        ASSERT_FALSE(in.ok()) << c.name;
        EXPECT_NE(in.error().find(c.says), std::string::npos) << c.name << ": " << in.error();
        EXPECT_EQ(TempDir::names_under(dir.path()), before) << c.name;
        EXPECT_EQ(contents(), text) << c.name;
        EXPECT_EQ(read_file(dir / "fame-a.script"), "a\n") << c.name;
    }
}

TEST(FameFile, ARecordingThatCannotBeCopiedCostsTheRecordingNotThePlace)
{
    TempDir dir;
    const auto in = svc::enter_fame(dir.path(), {300, kThen, dir / "gone.script"});
    ASSERT_TRUE(in.ok()) << in.error();
    EXPECT_EQ(in->place, 1u);
    ASSERT_EQ(in->troubles.size(), 1u);
    EXPECT_NE(in->troubles[0].find("gone.script"), std::string::npos) << in->troubles[0];
    EXPECT_NE(in->troubles[0].find("entered without its recording"), std::string::npos) << in->troubles[0];
    EXPECT_EQ(read_file(dir / "halloffame.txt"), table_text({{300, ""}}));
    EXPECT_EQ(dir.names(), std::vector<std::string>{"halloffame.txt"});
}

// What games killed as they entered left behind (temporary files whose writer has ended) goes
// with the next game that ends, whether it takes a place or not; nothing else does.
TEST(FameFile, TemporaryFilesOfGamesKilledAsTheyEnteredGoWithTheNextGame)
{
    // A child that exits at once and is reaped, so its id belongs to a process that has ended.
    const pid_t gone = ::fork();
    if (gone == 0) ::_exit(0);
    ASSERT_GT(gone, 0);
    int status = 0;
    ASSERT_EQ(::waitpid(gone, &status, 0), gone);
    const std::string dead = std::to_string(gone), alive = std::to_string(::getpid());
    for (const bool places : {true, false}) {
        TempDir dir;
        std::vector<std::pair<std::int32_t, std::string>> games;
        // Three games leave room for 2000 to take a place. Ten games, the lowest at 910, leave a
        // score of 1 with none.
        for (int i = 0; i < (places ? 3 : 10); ++i) games.emplace_back(1000 - 10 * i, "");
        write_file(dir / "halloffame.txt", table_text(games));
        // Temporary files of the table and of a recording, named after their target, then ".tmp-",
        // the writer's process id and a number, all written by the ended process.
        const std::vector<std::string> stale = {".halloffame.txt.tmp-" + dead + "-1",
                                                ".fame-20261213-140251-" + dead + ".script.tmp-" + dead + "-7"};
        const std::vector<std::string> kept = {
            ".fame-20261213-140251-1.script.tmp-" + alive + "-3",  // a writer still at work
            ".tarvik.ini.tmp-" + dead + "-1",                      // not the hall of fame's
            ".notes.txt.tmp-" + dead + "-1",
            ".fame-x.txt.tmp-" + dead + "-1",            // no recording's name
            "fame-20261213-140251-" + dead + ".script",  // a whole copy: never removed
        };
        for (const auto& name : stale) write_file(dir / name, "part\n");
        for (const auto& name : kept) write_file(dir / name, "part\n");
        // This game has no recording.
        const auto in = svc::enter_fame(dir.path(), {places ? 2000 : 1, kThen, std::nullopt});
        ASSERT_TRUE(in.ok()) << in.error();
        EXPECT_EQ(in->place.has_value(), places);
        for (const auto& name : stale) EXPECT_FALSE(std::filesystem::exists(dir / name)) << name;
        for (const auto& name : kept) EXPECT_EQ(read_file(dir / name), "part\n") << name;
    }
}

// Games ending at the same moment in processes of their own: each enters its games while the
// others do. Whatever the order, the table ends with the ten best of all of them, each with its
// own recording, and the folder holds those ten recordings and nothing of the games pushed out.
TEST(FameFile, GamesEndingAtOnceAllLandAndNoneIsLost)
{
    TempDir dir;
    TempDir sources;
    // Four processes each enter eight games. Process g gets the scores g, g + 4, and so on, so the
    // 32 scores 0 to 31 are each entered once.
    constexpr int kGames = 4;
    constexpr int kEach = 8;
    for (int g = 0; g < kGames; ++g)
        for (int i = 0; i < kEach; ++i)
            write_file(sources / ("game-" + std::to_string(i * kGames + g)), "score " + std::to_string(i * kGames + g));
    // A start gate. Each child blocks in read until every write end of the pipe is closed, and
    // then read returns 0.
    int go[2];
    ASSERT_EQ(::pipe(go), 0);
    std::vector<pid_t> games;
    for (int g = 0; g < kGames; ++g) {
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        // The child closes its own copy of the write end first; otherwise that copy would hold the
        // pipe open and the read would never return.
        if (pid == 0) {
            ::close(go[1]);
            char c;
            // A byte read or a failed read means no clean start, so the child exits with 2.
            if (::read(go[0], &c, 1) != 0) ::_exit(2);  // all start once the pipe closes
            bool ok = true;
            for (int i = 0; i < kEach; ++i) {
                // For example, g = 1 and i = 7 give 29.
                const int score = i * kGames + g;
                const auto in =
                    svc::enter_fame(dir.path(), {score, kThen + score, sources / ("game-" + std::to_string(score))});
                // Any failed entry or reported trouble makes the child exit with 1 instead of 0.
                // It exits through _exit, so it runs none of the parent's exit handlers.
                ok = ok && in.ok() && in->troubles.empty();
            }
            ::_exit(ok ? 0 : 1);
        }
        games.push_back(pid);
    }
    ::close(go[0]);
    ::close(go[1]);
    for (const pid_t pid : games) {
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a game's entry failed";
    }
    const auto t = svc::read_fame(dir.path());
    ASSERT_TRUE(t.ok()) << t.error();
    std::vector<std::int32_t> best;
    // The ten best of 0 to 31 are 31 down to 22.
    for (int s = kGames * kEach - 1; s >= kGames * kEach - 10; --s) best.push_back(s);
    EXPECT_EQ(scores(*t), best);
    std::vector<std::string> expected{"halloffame.txt"};
    for (const FameEntry& e : t->entries) {
        EXPECT_EQ(read_file(dir / e.recording), "score " + std::to_string(e.score)) << e.recording;
        expected.push_back(e.recording);
    }
    std::sort(expected.begin(), expected.end());
    // Names come back sorted, hence the sort. The folder must hold the table and its ten
    // recordings, and nothing else.
    EXPECT_EQ(dir.names(), expected);
}

}  // namespace
