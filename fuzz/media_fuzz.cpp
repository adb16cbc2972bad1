// Fuzzes the sound command layer with a fake device: the reply buffer is never written
// outside its length, always ends up terminated, and the device is asked only for commands
// written exactly in one of the three forms.
//
// Input: 2 header bytes, then the command text.
//   [0]  reply buffer length 0-63; 255: no buffer at all
//   [1]  the fake device's answers: bit 0 play works, bit 1 close works,
//        bits 2-3 status (0 cannot tell, 1 playing, 2 or 3 stopped)
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_common.h"
#include "services/media.h"

namespace {

class FakeDevice : public svc::MediaDevice {
public:
    explicit FakeDevice(std::uint8_t behaviour) : behaviour_(behaviour) {}
    bool play(const std::string& file) override { return record("play", file), (behaviour_ & 1) != 0; }
    bool close(const std::string& file) override { return record("close", file), (behaviour_ & 2) != 0; }
    std::optional<bool> playing(const std::string& file) override
    {
        record("status", file);
        const int s = (behaviour_ >> 2) & 3;
        if (s == 0) return std::nullopt;
        return s == 1;
    }
    int calls = 0;
    std::string last_verb, last_file;

private:
    void record(const char* v, const std::string& f)
    {
        ++calls;
        last_verb = v;
        last_file = f;
    }
    std::uint8_t behaviour_;
};

constexpr std::size_t kGuard = 32;
constexpr char kGuardByte = '\xA5';
constexpr char kFill = ' ';  // the game hands in a buffer of blanks

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 2) return 0;
    const bool no_buffer = data[0] == 255;
    const std::size_t len = no_buffer ? 0 : data[0] % 64;
    FakeDevice device(data[1]);
    const std::string_view command(reinterpret_cast<const char*>(data) + 2, size - 2);

    // The buffer sits between two guard regions, in a heap block of its own for ASan.
    std::vector<char> block(kGuard + len + kGuard, kGuardByte);
    std::memset(block.data() + kGuard, kFill, len);
    char* reply = no_buffer ? nullptr : block.data() + kGuard;

    const int rc = svc::send_media_command(device, command, reply, len);

    for (std::size_t i = 0; i < kGuard; ++i) {
        FUZZ_CHECK(block[i] == kGuardByte, "written %zu bytes before the reply buffer", kGuard - i);
        FUZZ_CHECK(block[kGuard + len + i] == kGuardByte, "written past the reply buffer of %zu", len);
    }
    FUZZ_CHECK(rc >= 0 && rc <= 6, "result code %d", rc);
    std::string_view answer;
    if (reply != nullptr && len > 0) {
        const void* nul = std::memchr(reply, '\0', len);
        FUZZ_CHECK(nul != nullptr, "the reply is not terminated within its %zu bytes", len);
        answer = std::string_view(reply, static_cast<std::size_t>(static_cast<const char*>(nul) - reply));
    } else if (reply != nullptr) {
        FUZZ_CHECK(block[kGuard] == kGuardByte, "a zero-length buffer was written");
    }

    const auto code = static_cast<svc::MediaError>(rc);
    if (code == svc::MediaError::BadCommand || code == svc::MediaError::BadFileName) {
        FUZZ_CHECK(device.calls == 0, "the device was asked for a refused command");
        FUZZ_CHECK(answer.empty(), "a refused command left a reply");
        return 0;
    }
    // The device was asked exactly once, and only for a command written exactly so.
    FUZZ_CHECK(device.calls == 1, "the device was asked %d times", device.calls);
    FUZZ_CHECK(svc::is_plain_file_name(device.last_file), "the device got a file name that is not plain");
    const std::string expected =
        device.last_verb + " \"" + device.last_file + "\"" + (device.last_verb == "status" ? " mode" : "");
    FUZZ_CHECK(command == expected, "'%s' was run as '%s'", std::string(command).c_str(), expected.c_str());

    const int status = (data[1] >> 2) & 3;
    if (device.last_verb == "status" && status != 0 && len > 0) {
        const std::string word = status == 1 ? "playing" : "stopped";
        const std::string fits = word.substr(0, len - 1);
        FUZZ_CHECK(answer == fits, "status replied '%s', wanted '%s'", std::string(answer).c_str(), fits.c_str());
        FUZZ_CHECK((code == svc::MediaError::ReplyTruncated) == (fits.size() < word.size()),
                   "result %d for a reply of %zu", rc, len);
    } else {
        FUZZ_CHECK(answer.empty(), "reply '%s' for a %s", std::string(answer).c_str(), device.last_verb.c_str());
    }
    return 0;
}
