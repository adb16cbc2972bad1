// Pictures as the forms layer hands them around: decoded pixels plus a name.
#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

namespace tk {

// Decoded pixels, 0xAARRGGBB, rows top to bottom. Alpha is 0 (see-through) or 255:
// our pictures have exactly one transparent colour.
struct Bitmap {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> argb;
};

// A picture as a control holds it. Pictures never change once loaded, so controls
// share the decoded pixels. `name` says where it came from ("fighters/1", "plane").
struct Picture {
    std::string name;
    int width = 0;
    int height = 0;
    std::shared_ptr<const Bitmap> bitmap;

    bool empty() const { return width == 0 && height == 0 && !bitmap; }
};

// A picture file that is missing, is not a regular file, is too large, is not a GIF of
// the size it must have, is cut short or cannot be decoded. The message names the file.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Limits on what a picture file may claim. The game's largest picture is 1032 x 729 in
// about 130 KB; a file past these is refused before anything is sized from it.
inline constexpr std::size_t max_picture_file_bytes = 8u << 20;
inline constexpr int max_picture_side = 2048;

// Reads the size from a GIF's logical screen descriptor, checking the signature.
// Throws PictureError naming the file when it is missing, not a regular file or not a GIF.
struct GifSize {
    int width;
    int height;
};
GifSize read_gif_size(const std::filesystem::path& file);

// The whole of a picture file, read safely: opened without blocking, regular files only,
// at most max_picture_file_bytes. Throws PictureError naming the file.
std::vector<std::uint8_t> read_picture_file(const std::filesystem::path& file);

// Decodes a GIF held in memory (giflib): the first image, placed on its logical screen;
// the file must run to its trailer. Pixels outside the image and those of the transparent
// index are see-through. With `keep_pixels` false every pixel is still decoded and checked
// but none is kept: `argb` stays empty. Throws PictureError naming `name`.
Bitmap decode_gif(std::span<const std::uint8_t> bytes, const std::string& name, bool keep_pixels = true);

// Reads and decodes a GIF file. Throws PictureError naming the file.
Bitmap decode_picture_file(const std::filesystem::path& file);

// The same reading and decoding, for a back end that never draws: every check the game
// makes, the same errors, but no pixels kept (the size only).
Bitmap check_gif_file(const std::filesystem::path& file);

// How a picture file becomes pixels on a given back end.
using PictureDecoder = Bitmap (*)(const std::filesystem::path& file);

}  // namespace tk
