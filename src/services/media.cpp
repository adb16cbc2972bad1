/*
 * Parses one sound command text strictly and hands the checked file name to a MediaDevice. parse()
 * splits off the verb and the quoted name, is_plain_file_name() screens the name before any device
 * call, and put_reply() writes the status answer into the caller's buffer. The reply is emptied
 * first, so every failure leaves the empty text.
 */
#include "services/media.h"

#include <algorithm>
#include <cstring>

namespace svc {
namespace {

int code(MediaError e) { return static_cast<int>(e); }

enum class Verb { Play, Close, Status };

struct Command {
    Verb verb{};
    std::string_view file;
};

// Takes `word` off the front of `text`.
bool take(std::string_view& text, std::string_view word)
{
    if (text.substr(0, word.size()) != word) return false;
    text.remove_prefix(word.size());
    return true;
}

std::optional<Command> parse(std::string_view text)
{
    Command c;
    if (take(text, "play ")) {
        c.verb = Verb::Play;
    } else if (take(text, "close ")) {
        c.verb = Verb::Close;
    } else if (take(text, "status ")) {
        c.verb = Verb::Status;
    } else {
        return std::nullopt;
    }
    if (!take(text, "\"")) return std::nullopt;
    const std::size_t quote = text.find('"');
    if (quote == std::string_view::npos) return std::nullopt;
    c.file = text.substr(0, quote);
    text.remove_prefix(quote + 1);
    if (c.verb == Verb::Status && !take(text, " mode")) return std::nullopt;
    if (!text.empty()) return std::nullopt;
    return c;
}

void put_reply(char* reply, std::size_t reply_len, std::string_view text)
{
    if (reply == nullptr || reply_len == 0) return;
    // One byte is kept for the NUL: with reply_len 4, "playing" becomes "pla".
    const std::size_t n = std::min(text.size(), reply_len - 1);
    std::memcpy(reply, text.data(), n);
    reply[n] = '\0';
}

}  // namespace

bool is_plain_file_name(std::string_view name)
{
    if (name.empty() || name.size() > 255 || name == "." || name == "..") return false;
    if (name.front() == ' ' || name.back() == ' ') return false;
    for (const char ch : name) {
        const auto u = static_cast<unsigned char>(ch);
        if (u < 0x20 || u == 0x7f || ch == '/' || ch == '\\') return false;
    }
    return true;
}

int send_media_command(MediaDevice& device, std::string_view command, char* reply, std::size_t reply_len)
{
    // Cleared before parsing so that an early return still leaves an empty reply.
    put_reply(reply, reply_len, "");
    const std::optional<Command> c = parse(command);
    if (!c) return code(MediaError::BadCommand);
    if (!is_plain_file_name(c->file)) return code(MediaError::BadFileName);
    // Copied because the device takes std::string.
    const std::string file(c->file);
    switch (c->verb) {
    case Verb::Play: return code(device.play(file) ? MediaError::None : MediaError::CannotPlay);
    case Verb::Close: return code(device.close(file) ? MediaError::None : MediaError::NotOpen);
    case Verb::Status: {
        const std::optional<bool> playing = device.playing(file);
        if (!playing) return code(MediaError::CannotAnswer);
        const std::string_view word = *playing ? "playing" : "stopped";
        put_reply(reply, reply_len, word);
        // The answer is cut when the word needs reply_len or more bytes: "stopped" (7) with
        // reply_len 7 keeps 6 characters.
        const bool cut = reply != nullptr && reply_len > 0 && word.size() >= reply_len;
        return code(cut ? MediaError::ReplyTruncated : MediaError::None);
    }
    }
    // Reached only for a verb outside the three enumerators.
    return code(MediaError::BadCommand);
}

}  // namespace svc
