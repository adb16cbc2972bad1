#include "screens/known_pictures.h"

#include <sodium.h>

#include <algorithm>
#include <stdexcept>

namespace screens {

namespace {

// libsodium picks the fastest way this processor has; BLAKE2b runs at a few cycles a byte on any
// x86-64, with no hardware support needed. Should it fail to start, no picture is known and every
// one is decoded in full.
bool sodium_ready()
{
    static const bool ready = sodium_init() >= 0;
    return ready;
}

}  // namespace

std::string digest_hex(std::span<const std::uint8_t> bytes)
{
    if (!sodium_ready()) throw std::runtime_error("libsodium cannot start");
    unsigned char digest[32];
    crypto_generichash(digest, sizeof digest, bytes.data(), bytes.size(), nullptr, 0);
    static constexpr char hex[] = "0123456789abcdef";
    std::string out;
    out.reserve(2 * sizeof digest);
    for (const unsigned char b : digest) {
        out += hex[b >> 4];
        out += hex[b & 15];
    }
    return out;
}

tk::Bitmap check_picture_file(const std::filesystem::path& file)
{
    const std::vector<std::uint8_t> bytes = tk::read_picture_file(file);
    if (sodium_ready()) {
        const std::string digest = digest_hex(bytes);
        const auto known = known_pictures();
        const auto it =
            std::find_if(known.begin(), known.end(), [&](const KnownPicture& k) { return k.blake2b == digest; });
        if (it != known.end()) return tk::Bitmap{it->width, it->height, {}};
    }
    return tk::decode_gif(bytes, file.string(), false);
}

}  // namespace screens
