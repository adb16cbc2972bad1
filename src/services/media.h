// Sound commands: the game names every sound by its file name and sends text commands
//   play "F"            (re)start sound F from its beginning
//   close "F"           stop F and forget it
//   status "F" mode     answer "playing" or "stopped"
// to a sound device. The command layer parses and checks the text; the device does the rest.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace svc {

// What the command layer asks of a sound device. File names are bare names already checked.
class MediaDevice {
public:
    virtual ~MediaDevice() = default;
    // (Re)start from the beginning; false: cannot (missing/undecodable file, no device).
    virtual bool play(const std::string& file) = 0;
    // Stop it and forget it; false if it is not open (never played, or closed since).
    virtual bool close(const std::string& file) = 0;
    // Whether it is playing now; nullopt: cannot answer (the file cannot be loaded, no device).
    // A loadable file never played is not playing.
    virtual std::optional<bool> playing(const std::string& file) = 0;
};

// Result codes (0 = success), loosely in the manner of a media control interface.
enum class MediaError : int {
    None = 0,
    BadCommand = 1,      // not one of the three command forms, exactly written
    BadFileName = 2,     // the quoted name is not a plain file name; the device was not asked
    CannotPlay = 3,      // play: the device cannot play the file
    NotOpen = 4,         // close: the file was not open
    CannotAnswer = 5,    // status: the device cannot tell (file not loadable, no device)
    ReplyTruncated = 6,  // status: the answer did not fit the reply buffer; it holds what fits
};

// True for a name that can only mean a file in the sound folder: not empty, not "." or "..",
// at most 255 bytes, no '/', '\\', NUL or other control character, no blank at either end.
bool is_plain_file_name(std::string_view name);

// Parses and runs one command text: `play "F"`, `close "F"`, `status "F" mode`.
// Strict: lower-case words, single blanks, the file name in double quotes, nothing else before,
// between or after; anything else is BadCommand and touches no device.
// Reply: when reply is not null and reply_len > 0, reply[0..reply_len) receives a NUL-terminated
// text: for status the lower-case mode word ("playing" or "stopped"), cut to reply_len - 1
// characters if need be (ReplyTruncated); for every other command and every failure, the empty
// text. With reply_len 0 (or no buffer) nothing is written, and a status answers None.
int send_media_command(MediaDevice& device, std::string_view command, char* reply, std::size_t reply_len);

}  // namespace svc
