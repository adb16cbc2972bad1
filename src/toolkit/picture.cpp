#include "toolkit/picture.h"

#include <SDL.h>
#include <SDL_image.h>

#include <array>
#include <fstream>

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
            if ((p >> 24) < 128) p = 0; else p |= 0xFF000000u;
            bm.argb[static_cast<std::size_t>(y) * static_cast<std::size_t>(bm.width) + static_cast<std::size_t>(x)] = p;
        }
    }
    SDL_UnlockSurface(conv.get());
    return bm;
}

}  // namespace tk
