// Pictures as the forms layer hands them around: decoded pixels plus a name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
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

// A picture file that is missing, is not a GIF of the size it must have, or cannot be
// decoded. The message names the file.
class PictureError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Reads the size from a GIF's logical screen descriptor, checking the signature.
// Throws PictureError naming the file when it is missing or not a GIF.
struct GifSize {
    int width;
    int height;
};
GifSize read_gif_size(const std::filesystem::path& file);

// Decodes a GIF or PNG file (SDL_image). Throws PictureError naming the file.
Bitmap decode_picture_file(const std::filesystem::path& file);

// Walks every block of a GIF file, as a decoder would, without decoding its pixels: for a
// back end that never draws. Gives the size with no pixels; throws PictureError naming the
// file when the file is missing, truncated or not a GIF.
Bitmap check_gif_file(const std::filesystem::path& file);

// How a picture file becomes pixels on a given back end.
using PictureDecoder = Bitmap (*)(const std::filesystem::path& file);

}  // namespace tk
