#include "services/sound_probe.h"

#include <mpg123.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <memory>
#include <mutex>
#include <optional>
#include <string>

#include "services/sound_file.h"

namespace svc {
namespace {

Failure refused(const std::string& name, const std::string& why) { return Failure{name + ": " + why}; }

std::uint32_t le32(std::string_view b, std::size_t at)
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(b[at])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(b[at + 3])) << 24;
}

std::uint16_t le16(std::string_view b, std::size_t at)
{
    return static_cast<std::uint16_t>(static_cast<unsigned char>(b[at]) | static_cast<unsigned char>(b[at + 1]) << 8);
}

double frames_ms(std::uint64_t frames, std::uint32_t rate)
{
    return static_cast<double>(frames) * 1000.0 / static_cast<double>(rate);
}

// ---------------------------------------------------------------- WAV

// The sample encodings of a WAV's fmt chunk.
enum : std::uint16_t {
    kPcm = 0x0001,
    kMsAdpcm = 0x0002,
    kFloat = 0x0003,
    kALaw = 0x0006,
    kMuLaw = 0x0007,
    kImaAdpcm = 0x0011,
    kExtensible = 0xFFFE,
};

struct Chunk {
    std::uint32_t fourcc = 0;
    std::uint64_t length = 0;
    std::uint64_t position = 0;  // of its data, just past its header
};

constexpr std::uint32_t fourcc(const char (&s)[5])
{
    return static_cast<std::uint32_t>(static_cast<unsigned char>(s[0])) |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[1])) << 8 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[2])) << 16 |
           static_cast<std::uint32_t>(static_cast<unsigned char>(s[3])) << 24;
}

// The encoding a WAVE_FORMAT_EXTENSIBLE header names by its subformat GUID: the format tag in its
// first two bytes, then the fixed tail every such GUID shares.
std::uint16_t extensible_encoding(std::string_view guid)
{
    static constexpr unsigned char tail[14] = {0, 0, 0, 0, 16, 0, 128, 0, 0, 170, 0, 56, 155, 113};
    if (std::memcmp(guid.data() + 2, tail, sizeof tail) != 0) return 0;
    const std::uint16_t tag = le16(guid, 0);
    for (const std::uint16_t known : {kPcm, kMsAdpcm, kFloat, kALaw, kMuLaw, kImaAdpcm})
        if (tag == known) return tag;
    return 0;
}

// The chunks are walked as SDL 2.26 walks them by default: within the RIFF size (or 4 GiB when
// it is 0), up to 10000 chunks, stopping once a fmt and a data chunk are found; a chunk whose
// header lies past the end ends the walk, one whose start lies past the end spoils the file.
Result<double> wav_length_ms(std::string_view b, const std::string& name)
{
    const std::uint64_t size = b.size();
    if (size < 12 || le32(b, 8) != fourcc("WAVE")) return refused(name, "not a WAV sound");
    const std::uint64_t riff_length = le32(b, 4);
    const std::uint64_t riff_end = 8 + (riff_length == 0 ? std::uint64_t{UINT32_MAX} : riff_length);

    std::optional<Chunk> fmt, data;
    Chunk chunk{0, 0, 12};
    for (int count = 0; riff_end > chunk.position + chunk.length + (chunk.length & 1); ++count) {
        if (count >= 10000) return refused(name, "a WAV of more than 10000 chunks");
        const std::uint64_t next = chunk.position + chunk.length + (chunk.length & 1);
        if (next > size) return refused(name, "a WAV chunk runs past the end of the file");
        if (size - next < 8) break;
        chunk = Chunk{le32(b, next), le32(b, next + 4), next + 8};
        if (chunk.fourcc == fourcc("fmt ") && !fmt) {
            if (data) return refused(name, "a WAV whose fmt chunk comes after its data");
            fmt = chunk;
        } else if (chunk.fourcc == fourcc("data") && !data) {
            data = chunk;
        }
        if (fmt && data) break;
    }
    if (!fmt) return refused(name, "a WAV without a fmt chunk");
    if (!data) return refused(name, "a WAV without a data chunk");

    // The fmt chunk: what the file holds of its first 1046 bytes.
    if (fmt->position > size) return refused(name, "a WAV fmt chunk past the end of the file");
    const std::string_view f =
        b.substr(fmt->position, std::min<std::uint64_t>({fmt->length, 1046, size - fmt->position}));
    if (fmt->length < 14 || f.size() < 14) return refused(name, "a WAV fmt chunk too short");
    std::uint16_t encoding = le16(f, 0);
    const std::uint16_t format_tag = encoding;
    const std::uint32_t channels = le16(f, 2);
    const std::uint32_t rate = le32(f, 4);
    const std::uint32_t block = le16(f, 12);
    const std::uint32_t bits = f.size() >= 16 ? le16(f, 14) : 0;
    if (format_tag == kExtensible) {
        if (f.size() < 40 || le16(f, 16) < 22) return refused(name, "a WAV extensible header too short");
        encoding = extensible_encoding(f.substr(24, 16));
    }
    if (channels == 0 || channels > 255) return refused(name, "a WAV of " + std::to_string(channels) + " channels");
    if (rate == 0 || rate > INT_MAX) return refused(name, "a WAV at " + std::to_string(rate) + " Hz");
    if (encoding == kMsAdpcm || encoding == kImaAdpcm) return refused(name, "a compressed (ADPCM) WAV");
    if (encoding != kPcm && encoding != kFloat && encoding != kALaw && encoding != kMuLaw)
        return refused(name, "a WAV of an unknown encoding");
    if (f.size() < 16 || bits == 0 || block == 0) return refused(name, "a WAV without its sample size");

    // How many bytes each sample takes once decoded, as SDL hands them to the mixer.
    std::uint32_t decoded_bytes = 0;
    if (encoding == kALaw || encoding == kMuLaw) {
        if (bits != 8 || block != channels) return refused(name, "a companded WAV of an odd sample size");
        decoded_bytes = 2;
    } else {
        if (encoding == kFloat ? bits != 32 : (bits != 8 && bits != 16 && bits != 24 && bits != 32))
            return refused(name, "a WAV of " + std::to_string(bits) + "-bit samples");
        if ((channels * bits) % (block * 8) != 0) return refused(name, "a WAV of an odd block size");
        decoded_bytes = bits == 24 ? 4 : bits / 8;
    }

    // The data chunk, cut short where the file ends, in whole blocks.
    if (data->length > 0 && data->position > size) return refused(name, "a WAV data chunk past the end of the file");
    const std::uint64_t held = data->length == 0 ? 0 : std::min(data->length, size - data->position);
    const std::uint64_t blocks = held / block;
    // SDL hands over the blocks as they are (24-bit samples widened to 32): a block size smaller
    // than a frame makes fewer frames of them.
    const bool as_is = encoding == kFloat || (encoding == kPcm && bits != 24);
    const std::uint64_t decoded = as_is ? blocks * block : blocks * channels * decoded_bytes;
    return frames_ms(decoded / (std::uint64_t{decoded_bytes} * channels), rate);
}

// ---------------------------------------------------------------- MP3

// What SDL_mixer takes for MP3: an ID3v2 tag first, or an MPEG audio frame header (of MPEG 1, 2
// or 2.5, any layer) in its first 12 bytes.
bool is_mp3(std::string_view b)
{
    if (b.size() < 12) return false;
    const auto b0 = static_cast<unsigned char>(b[0]), b1 = static_cast<unsigned char>(b[1]);
    return b.substr(0, 3) == "ID3" || (b0 == 0xFF && (b1 & 0xE6) == 0xE2);
}

struct MemoryReader {
    std::string_view bytes;
    std::size_t at = 0;
};

mpg123_ssize_t read_memory(void* handle, void* out, std::size_t n)
{
    auto* r = static_cast<MemoryReader*>(handle);
    n = std::min(n, r->bytes.size() - r->at);
    std::memcpy(out, r->bytes.data() + r->at, n);
    r->at += n;
    return static_cast<mpg123_ssize_t>(n);
}

off_t seek_memory(void* handle, off_t offset, int whence)
{
    auto* r = static_cast<MemoryReader*>(handle);
    const off_t base = whence == SEEK_SET   ? 0
                       : whence == SEEK_CUR ? static_cast<off_t>(r->at)
                                            : static_cast<off_t>(r->bytes.size());
    if (offset < -base || offset > static_cast<off_t>(r->bytes.size()) - base) return -1;
    r->at = static_cast<std::size_t>(base + offset);
    return base + offset;
}

struct HandleCloser {
    void operator()(mpg123_handle* h) const
    {
        mpg123_close(h);
        mpg123_delete(h);
    }
};

std::size_t sample_bytes(int encoding) { return static_cast<std::size_t>(mpg123_encsize(encoding)); }

// Decodes as SDL_mixer 2.6 does (music_mpg123.c): every rate, mono or stereo, any of six
// encodings offered; the first format read; a seek to the start; then reads of 256 bytes until
// the end or an error. A change of format starts a new stretch at the new rate. Like SDL_mixer,
// it gives up when ten reads in a row bring nothing.
Result<double> mp3_length_ms(std::string_view b, const std::string& name)
{
    static std::once_flag init;
    std::call_once(init, [] { mpg123_init(); });
    int error = MPG123_OK;
    const std::unique_ptr<mpg123_handle, HandleCloser> h(mpg123_new(nullptr, &error));
    if (!h) return refused(name, "the MP3 decoder cannot start");
    MemoryReader reader{b, 0};
    mpg123_param(h.get(), MPG123_ADD_FLAGS, MPG123_QUIET, 0);
    if (mpg123_replace_reader_handle(h.get(), read_memory, seek_memory, nullptr) != MPG123_OK ||
        mpg123_format_none(h.get()) != MPG123_OK)
        return refused(name, "the MP3 decoder cannot be set up");
    const long* rates = nullptr;
    std::size_t rate_count = 0;
    mpg123_rates(&rates, &rate_count);
    const int encodings = MPG123_ENC_SIGNED_8 | MPG123_ENC_UNSIGNED_8 | MPG123_ENC_SIGNED_16 | MPG123_ENC_UNSIGNED_16 |
                          MPG123_ENC_SIGNED_32 | MPG123_ENC_FLOAT_32;
    for (std::size_t i = 0; i < rate_count; ++i)
        mpg123_format(h.get(), rates[i], MPG123_MONO | MPG123_STEREO, encodings);
    if (mpg123_open_handle(h.get(), &reader) != MPG123_OK) return refused(name, "an MP3 that cannot be opened");
    long rate = 0;
    int channels = 0, encoding = 0;
    if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK)
        return refused(name, "an MP3 without a frame that decodes");
    (void)mpg123_seek(h.get(), 0, SEEK_SET);

    double ms = 0;
    std::uint64_t bytes = 0;  // of the stretch at the current format
    const auto stretch_ms = [&] {
        const std::size_t frame = sample_bytes(encoding) * static_cast<std::size_t>(channels);
        return frame == 0 || rate <= 0 ? 0.0 : frames_ms(bytes / frame, static_cast<std::uint32_t>(rate));
    };
    unsigned char buf[256];
    for (int empty = 0; empty <= 10;) {
        std::size_t got = 0;
        const int r = mpg123_read(h.get(), buf, sizeof buf, &got);
        if (r == MPG123_NEW_FORMAT) {
            ms += stretch_ms();
            bytes = 0;
            got = 0;
            if (mpg123_getformat(h.get(), &rate, &channels, &encoding) != MPG123_OK) break;
        } else if (r != MPG123_OK && r != MPG123_DONE) {
            break;  // what was decoded so far is the sound
        }
        bytes += got;
        if (r == MPG123_DONE && got == 0) break;
        empty = got == 0 ? empty + 1 : 0;
    }
    return ms + stretch_ms();
}

}  // namespace

Result<double> sound_length_ms(std::string_view bytes, const std::string& name)
{
    if (bytes.size() >= 4 && bytes.substr(0, 4) == "RIFF") return wav_length_ms(bytes, name);
    if (is_mp3(bytes)) return mp3_length_ms(bytes, name);
    return refused(name, "not a WAV or MP3 sound");
}

Result<double> sound_length_ms(const std::filesystem::path& path)
{
    const Result<std::string> bytes = read_sound_file(path);
    if (!bytes) return bytes.failure();
    return sound_length_ms(*bytes, path.string());
}

}  // namespace svc
