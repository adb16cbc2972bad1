// The game's own picture files, known by a digest of their bytes, for a back end that never
// draws (the headless driver): a file whose bytes are one of these is a picture the full check
// passed when the table was made, so it need not be decoded again; any other file is decoded and
// checked in full, and refused exactly as the game refuses it.
#pragma once

#include "toolkit/picture.h"

#include <filesystem>
#include <span>
#include <string_view>

namespace screens {

struct KnownPicture {
    std::string_view file;  // its name in the pictures folder, for the reader
    int width;
    int height;
    std::string_view blake2b;  // BLAKE2b-256 of the file's bytes, 64 hex digits (b2sum -l 256)
};

// The table, made by tools/picture_digests.cpp from assets/pictures (known_pictures_table.cpp).
std::span<const KnownPicture> known_pictures();

// The BLAKE2b-256 digest of some bytes, as 64 lowercase hex digits: what `b2sum -l 256` prints.
std::string digest_hex(std::span<const std::uint8_t> bytes);

// What tk::check_gif_file gives for `file`, with the same errors at the same moment: the file is
// read as ever (regular files of a picture's size only); one of the known pictures gives its size
// at once, anything else is decoded and checked in full.
tk::Bitmap check_picture_file(const std::filesystem::path& file);

}  // namespace screens
