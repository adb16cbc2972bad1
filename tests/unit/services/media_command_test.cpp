// The sound command texts: what is accepted, what reaches the device, and what the reply holds.
#include <array>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "services/media.h"

namespace {

using svc::MediaError;
using namespace std::string_literals;

// Records every call; answers as it is told.
class FakeDevice final : public svc::MediaDevice {
public:
    // Both flags are set together from the case's Answer, so a case never has play succeeding
    // while close fails, or the other way round.
    bool play_ok = true;
    bool close_ok = true;
    // An engaged false means the sound is known to be stopped, which the command layer reports as
    // "stopped"; nullopt means the device cannot tell.
    std::optional<bool> status = false;
    // Each entry is the verb plus the bare file name, with the quotes already stripped. An empty
    // log shows that the command was refused before the device was reached.
    std::vector<std::string> calls;

    // Every device method logs its call before answering, so a refused command and a failing
    // device can be told apart by the log alone.
    bool play(const std::string& file) override
    {
        calls.push_back("play " + file);
        return play_ok;
    }
    bool close(const std::string& file) override
    {
        calls.push_back("close " + file);
        return close_ok;
    }
    std::optional<bool> playing(const std::string& file) override
    {
        calls.push_back("status " + file);
        return status;
    }
};

// Yes means play and close succeed and the status is playing. No means they fail and the status is
// stopped. Unknown makes play and close fail too, and makes the status nullopt.
enum class Answer { Yes, No, Unknown };

struct CommandCase {
    const char* name;
    std::string command;
    Answer device;  // what the device answers: play/close succeed or fail; status playing/stopped/nullopt
    // A length of 0 stands for "no reply wanted". Such cases carry "-" as reply and expect the
    // buffer left fully untouched.
    std::size_t reply_len;
    MediaError result;
    std::string reply;  // what the buffer holds up to its NUL ("-" : nothing written at all)
    // Empty for every BadCommand and BadFileName case: parsing and the file-name check both run
    // before any device call.
    std::vector<std::string> calls;
};

// Prints only the case name, so a failing parameter shows up readably rather than as raw bytes.
std::ostream& operator<<(std::ostream& os, const CommandCase& c) { return os << c.name; }

// 255 characters is the longest name that passes. kName256, one more, is refused with BadFileName.
const std::string kName255(255, 'a');
const std::string kName256(256, 'a');

// Reply sizes count the terminating NUL. "stopped" needs 8 bytes, so length 8 just fits, while
// length 4 keeps "sto" plus NUL and reports ReplyTruncated. Length 1 leaves only the NUL.
const CommandCase kCases[] = {
    // The game's own commands.
    {"play", R"(play "fall.mp3")", Answer::Yes, 0, MediaError::None, "-", {"play fall.mp3"}},
    {"play_with_reply_buffer", R"(play "fall.mp3")", Answer::Yes, 20, MediaError::None, "", {"play fall.mp3"}},
    {"play_cannot", R"(play "fall.mp3")", Answer::No, 0, MediaError::CannotPlay, "-", {"play fall.mp3"}},
    {"close", R"(close "prop-plane.wav")", Answer::Yes, 0, MediaError::None, "-", {"close prop-plane.wav"}},
    {"close_not_open", R"(close "prop-plane.wav")", Answer::No, 20, MediaError::NotOpen, "", {"close prop-plane.wav"}},
    {"status_stopped",
     R"(status "prop-plane.wav" mode)",
     Answer::No,
     20,
     MediaError::None,
     "stopped",
     {"status prop-plane.wav"}},
    {"status_playing",
     R"(status "prop-plane.wav" mode)",
     Answer::Yes,
     20,
     MediaError::None,
     "playing",
     {"status prop-plane.wav"}},
    {"status_unknown",
     R"(status "prop-plane.wav" mode)",
     Answer::Unknown,
     20,
     MediaError::CannotAnswer,
     "",
     {"status prop-plane.wav"}},
    // Reply buffers of every size.
    {"status_no_buffer", R"(status "a.wav" mode)", Answer::No, 0, MediaError::None, "-", {"status a.wav"}},
    {"status_buffer_1", R"(status "a.wav" mode)", Answer::No, 1, MediaError::ReplyTruncated, "", {"status a.wav"}},
    {"status_buffer_4", R"(status "a.wav" mode)", Answer::No, 4, MediaError::ReplyTruncated, "sto", {"status a.wav"}},
    {"status_buffer_7",
     R"(status "a.wav" mode)",
     Answer::Yes,
     7,
     MediaError::ReplyTruncated,
     "playin",
     {"status a.wav"}},
    {"status_buffer_8_just_fits",
     R"(status "a.wav" mode)",
     Answer::No,
     8,
     MediaError::None,
     "stopped",
     {"status a.wav"}},
    {"status_unknown_buffer_1",
     R"(status "a.wav" mode)",
     Answer::Unknown,
     1,
     MediaError::CannotAnswer,
     "",
     {"status a.wav"}},
    // Names that are plain file names after all.
    {"blank_inside_name", R"(play "a b.wav")", Answer::Yes, 0, MediaError::None, "-", {"play a b.wav"}},
    {"dots_in_name", R"(play "...wav")", Answer::Yes, 0, MediaError::None, "-", {"play ...wav"}},
    {"utf8_name", "play \"b\xC3\xB6mb.wav\"", Answer::Yes, 0, MediaError::None, "-", {"play b\xC3\xB6mb.wav"}},
    {"longest_name", "play \"" + kName255 + "\"", Answer::Yes, 0, MediaError::None, "-", {"play " + kName255}},
    // Not one of the three commands, exactly written.
    {"upper_case_verb", R"(PLAY "a.wav")", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"capitalised_verb", R"(Play "a.wav")", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"upper_case_mode", R"(status "a.wav" MODE)", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"two_blanks", R"(play  "a.wav")", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"tab_for_blank", "play\t\"a.wav\"", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"leading_blank", R"( play "a.wav")", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"trailing_blank", R"(play "a.wav" )", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"trailing_line_end", "play \"a.wav\"\n", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"trailing_junk", R"(play "a.wav" wait)", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"status_two_blanks", R"(status "a.wav"  mode)", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"status_without_mode", R"(status "a.wav")", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"status_other_item", R"(status "a.wav" position)", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"status_mode_junk", R"(status "a.wav" modes)", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"play_with_mode", R"(play "a.wav" mode)", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"no_quotes", R"(play a.wav)", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"single_quotes", R"(play 'a.wav')", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"unterminated_quote", R"(play "a.wav)", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"quote_inside_name", R"(play "a"b.wav")", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"unknown_verb", R"(stop "a.wav")", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"verb_only", "play", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"verb_and_blank", "play ", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"empty_command", "", Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"nul_after_command", "play \"a.wav\"\0"s, Answer::Yes, 20, MediaError::BadCommand, "", {}},
    {"bad_command_no_buffer", R"(PLAY "a.wav")", Answer::Yes, 0, MediaError::BadCommand, "-", {}},
    // Names that are not plain file names.
    {"empty_name", R"(play "")", Answer::Yes, 20, MediaError::BadFileName, "", {}},
    {"dot", R"(play ".")", Answer::Yes, 20, MediaError::BadFileName, "", {}},
    {"dot_dot", R"(play "..")", Answer::Yes, 20, MediaError::BadFileName, "", {}},
    {"folder_part", R"(play "a/b.wav")", Answer::Yes, 20, MediaError::BadFileName, "", {}},
    {"up_and_out", R"(close "../../etc/passwd")", Answer::Yes, 20, MediaError::BadFileName, "", {}},
    {"absolute_path", R"(status "/tmp/a.wav" mode)", Answer::Yes, 20, MediaError::BadFileName, "", {}},
    {"backslash", R"(play "..\a.wav")", Answer::Yes, 20, MediaError::BadFileName, "", {}},
    {"nul_in_name", "play \"a\0b.wav\""s, Answer::Yes, 20, MediaError::BadFileName, "", {}},
    {"tab_in_name", "play \"a\tb.wav\"", Answer::Yes, 20, MediaError::BadFileName, "", {}},
    {"control_char_in_name", "play \"a\x01.wav\"", Answer::Yes, 20, MediaError::BadFileName, "", {}},
    {"delete_char_in_name", "play \"a\x7f.wav\"", Answer::Yes, 20, MediaError::BadFileName, "", {}},
    {"line_end_in_name", "play \"a\n.wav\"", Answer::Yes, 20, MediaError::BadFileName, "", {}},
    {"blank_before_name", R"(play " a.wav")", Answer::Yes, 20, MediaError::BadFileName, "", {}},
    {"blank_after_name", R"(play "a.wav ")", Answer::Yes, 20, MediaError::BadFileName, "", {}},
    {"name_too_long", "play \"" + kName256 + "\"", Answer::Yes, 20, MediaError::BadFileName, "", {}},
};

class MediaCommand : public ::testing::TestWithParam<CommandCase> {};

TEST_P(MediaCommand, ResultReplyAndDeviceCalls)
{
    const CommandCase& c = GetParam();
    FakeDevice device;
    // Chained assignment: play_ok and close_ok both become true only for Answer::Yes.
    device.play_ok = device.close_ok = c.device == Answer::Yes;
    // Unknown maps to nullopt; otherwise the status is true for Yes and false for No.
    device.status = c.device == Answer::Unknown ? std::nullopt : std::optional<bool>(c.device == Answer::Yes);

    // The buffer is longer than the length handed over: nothing may land beyond reply_len.
    std::array<char, 32> buf{};
    // '#' fills the whole 32 bytes as a sentinel, with no NUL anywhere. The largest reply_len in
    // the table is 20, so the tail past it can reveal any overrun.
    buf.fill('#');
    // The result comes back as an int and is compared against the enum cast to int.
    const int result = svc::send_media_command(device, c.command, buf.data(), c.reply_len);

    EXPECT_EQ(result, static_cast<int>(c.result));
    EXPECT_EQ(device.calls, c.calls);
    // Scans every byte from reply_len to the end of the array. ASSERT stops at the first
    // overwritten byte instead of reporting each one.
    for (std::size_t i = c.reply_len; i < buf.size(); ++i) {
        ASSERT_EQ(buf[i], '#') << "written past reply_len at " << i;
    }
    // "-" cases are exactly the reply_len 0 cases, so buf[0] must still hold the sentinel.
    if (c.reply == "-") {
        EXPECT_EQ(buf[0], '#') << "nothing should be written with reply_len 0";
    } else {
        // The search is bounded by reply_len, so the NUL has to lie inside the part handed over.
        // Because of the fill, any NUL found was written by the call.
        const void* nul = std::memchr(buf.data(), '\0', c.reply_len);
        ASSERT_NE(nul, nullptr) << "reply not terminated";
        // The string constructor reads only up to the first NUL, which the assertion above
        // guarantees lies within the buffer.
        EXPECT_EQ(std::string(buf.data()), c.reply);
    }
}

// Each case name becomes the test's name, which is why the table uses only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Texts, MediaCommand, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

// A null buffer with a nonzero length must not change the result. A valid status still gives None,
// and junk still gives BadCommand.
TEST(MediaCommandReply, NoBufferWithALengthIsSafe)
{
    FakeDevice device;
    EXPECT_EQ(svc::send_media_command(device, R"(status "a.wav" mode)", nullptr, 20),
              static_cast<int>(MediaError::None));
    EXPECT_EQ(svc::send_media_command(device, "junk", nullptr, 20), static_cast<int>(MediaError::BadCommand));
}

TEST(MediaCommandReply, AnEarlierReplyIsClearedByAFailure)
{
    // The caller's buffer starts as blanks and is read up to its first NUL: a failing command must
    // still leave a terminated (empty) text, never blanks or an old word.
    FakeDevice device;
    std::array<char, 20> buf{};
    // Spaces, not zeros, so the buffer holds no NUL until the command writes one.
    buf.fill(' ');
    device.status = true;
    // First a successful status, which leaves "playing" in the buffer.
    svc::send_media_command(device, R"(status "a.wav" mode)", buf.data(), buf.size());
    EXPECT_STREQ(buf.data(), "playing");
    // The device now cannot answer, so the command fails with CannotAnswer. It must still write an
    // empty terminated reply over the old word.
    device.status = std::nullopt;
    svc::send_media_command(device, R"(status "a.wav" mode)", buf.data(), buf.size());
    EXPECT_STREQ(buf.data(), "");
}

TEST(PlainFileName, TheGamesSoundsArePlainNames)
{
    // Each of these names has to pass the same check that makes a command fail with BadFileName,
    // or the sound would never reach the device.
    for (const char* name : {"prop-plane.wav", "fall.mp3", "bomb2.mp3", "bomb.wav"}) {
        EXPECT_TRUE(svc::is_plain_file_name(name)) << name;
    }
}

}  // namespace
