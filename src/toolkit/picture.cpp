#include "toolkit/picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <fstream>
#include <iterator>

namespace tk {

GifSize read_gif_size(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw PictureError("picture file " + file.string() + " is missing or cannot be read");
    std::array<unsigned char, 10> head{};
    in.read(reinterpret_cast<char*>(head.data()), head.size());
    if (in.gcount() != static_cast<std::streamsize>(head.size()) ||
        std::string(head.begin(), head.begin() + 6) != "GIF89a")
        throw PictureError("picture file " + file.string() + " is not a GIF89a picture");
    return {head[6] | (head[7] << 8), head[8] | (head[9] << 8)};
}

Bitmap check_gif_file(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    if (!in) throw PictureError("picture file " + file.string() + " is missing or cannot be read");
    const std::string data((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    auto bad = [&](const char* why) {
        return PictureError("picture file " + file.string() + " cannot be decoded: " + why);
    };
    std::size_t at = 0;
    auto byte = [&]() -> unsigned {
        if (at >= data.size()) throw bad("it ends too soon");
        return static_cast<unsigned char>(data[at++]);
    };
    auto skip = [&](std::size_t n) {
        if (data.size() - at < n) throw bad("it ends too soon");
        at += n;
    };
    auto sub_blocks = [&] {
        for (unsigned n = byte(); n != 0; n = byte()) skip(n);
    };
    if (data.compare(0, 6, "GIF89a") != 0 && data.compare(0, 6, "GIF87a") != 0) throw bad("not a GIF");
    at = 6;
    Bitmap bm;
    bm.width = static_cast<int>(byte() | (byte() << 8));
    bm.height = static_cast<int>(byte() | (byte() << 8));
    const unsigned flags = byte();
    skip(2);
    if (flags & 0x80u) skip(3u << ((flags & 7u) + 1));
    int frames = 0;
    for (;;) {
        const unsigned block = byte();
        if (block == 0x3B) break;  // trailer
        if (block == 0x21) {       // extension
            byte();
            sub_blocks();
        } else if (block == 0x2C) {  // image
            skip(8);
            const unsigned image_flags = byte();
            if (image_flags & 0x80u) skip(3u << ((image_flags & 7u) + 1));
            const unsigned code_size = byte();
            if (code_size < 2 || code_size > 11) throw bad("bad image data");
            sub_blocks();
            ++frames;
        } else {
            throw bad("unknown block");
        }
    }
    if (frames == 0) throw bad("no image in it");
    return bm;
}

namespace {
struct SurfaceDeleter {
    void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};
using SurfacePtr = std::unique_ptr<SDL_Surface, SurfaceDeleter>;
}  // namespace

Bitmap decode_picture_file(const std::filesystem::path& file)
{
    SurfacePtr raw(IMG_Load(file.c_str()));
    if (!raw) throw PictureError("picture file " + file.string() + " cannot be decoded: " + IMG_GetError());
    // Colour-keyed pictures: mark the key colour see-through before converting.
    std::uint32_t key = 0;
    const bool keyed = SDL_GetColorKey(raw.get(), &key) == 0;
    if (keyed && raw->format->palette) {
        // Make the palette entry fully transparent so the conversion carries it.
        SDL_Palette* pal = raw->format->palette;
        if (key < static_cast<std::uint32_t>(pal->ncolors)) pal->colors[key].a = 0;
        SDL_SetColorKey(raw.get(), SDL_FALSE, 0);
    }
    SurfacePtr conv(SDL_ConvertSurfaceFormat(raw.get(), SDL_PIXELFORMAT_ARGB8888, 0));
    if (!conv) throw PictureError("picture file " + file.string() + " cannot be converted: " + SDL_GetError());
    Bitmap bm;
    bm.width = conv->w;
    bm.height = conv->h;
    bm.argb.resize(static_cast<std::size_t>(bm.width) * static_cast<std::size_t>(bm.height));
    SDL_LockSurface(conv.get());
    for (int y = 0; y < bm.height; ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(static_cast<const std::uint8_t*>(conv->pixels) +
                                                                 static_cast<std::ptrdiff_t>(y) * conv->pitch);
        for (int x = 0; x < bm.width; ++x) {
            std::uint32_t p = row[x];
            if (keyed && !raw->format->palette && (p & 0x00FFFFFFu) == (key & 0x00FFFFFFu)) p = 0;
            // Exactly one see-through colour: alpha is all or nothing.
            if ((p >> 24) < 128)
                p = 0;
            else
                p |= 0xFF000000u;
            bm.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(bm.width) + static_cast<std::size_t>(x)] = p;
        }
    }
    SDL_UnlockSurface(conv.get());
    return bm;
}

}  // namespace tk
