/*
 * Turns picture files into bitmaps. OpenPicture opens a path without blocking, refuses anything
 * but a regular file within max_picture_file_bytes, and reads it whole. GifDecoder then has giflib
 * read those bytes from memory through read_from_memory, walking every record to the trailer. It
 * takes the transparent index from a graphic control block before the first image, decodes only
 * that first image onto the logical screen, and walks past the data of later ones. Every failure
 * becomes a PictureError naming the file, and a read past the end of the bytes turns a giflib
 * failure into "is cut short".
 */
#include "toolkit/picture.h"

#include <fcntl.h>
#include <gif_lib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>

namespace tk {

namespace {

// The prefix of every message, so each error names the file it is about.
std::string label(const std::string& name) { return "picture file " + name; }

// A picture file opened for reading, known to be a regular file of an acceptable size.
class OpenPicture {
public:
    // Each failing check calls close() itself before throwing: a constructor that throws never
    // runs the destructor, so the descriptor would otherwise stay open.
    explicit OpenPicture(const std::filesystem::path& file)
    {
        // Without blocking: opening a named pipe with no writer would wait for one.
        fd_ = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
        if (fd_ < 0) {
            const int e = errno;
            throw PictureError(label(file.string()) + " is missing or cannot be read (" + std::strerror(e) + ")");
        }
        struct stat st {};
        if (::fstat(fd_, &st) != 0) {
            const int e = errno;
            close();
            throw PictureError(label(file.string()) + " cannot be read (" + std::strerror(e) + ")");
        }
        if (!S_ISREG(st.st_mode)) {
            close();
            const char* what = S_ISDIR(st.st_mode)    ? "a folder"
                               : S_ISFIFO(st.st_mode) ? "a named pipe"
                               : S_ISSOCK(st.st_mode) ? "a socket"
                                                      : "a device";
            throw PictureError(label(file.string()) + " is not a regular file but " + what);
        }
        // The limit is given in whole megabytes: 8u << 20 shifted back by 20 reads as "8 MB".
        if (st.st_size < 0 || static_cast<std::uintmax_t>(st.st_size) > max_picture_file_bytes) {
            close();
            throw PictureError(label(file.string()) + " is larger than " +
                               std::to_string(max_picture_file_bytes >> 20) + " MB");
        }
        // The size as fstat saw it; read() may still return fewer bytes, and read_picture_file
        // keeps only what was actually read.
        size_ = static_cast<std::size_t>(st.st_size);
    }
    ~OpenPicture() { close(); }
    OpenPicture(const OpenPicture&) = delete;
    OpenPicture& operator=(const OpenPicture&) = delete;

    // Reads up to `n` bytes, fewer only at the end of the file.
    std::size_t read(std::uint8_t* out, std::size_t n, const std::filesystem::path& file)
    {
        std::size_t got = 0;
        // Loops because one ::read may return part of what was asked; 0 means end of file, and
        // EINTR is retried rather than reported.
        while (got < n) {
            const ssize_t r = ::read(fd_, out + got, n - got);
            if (r == 0) break;
            if (r < 0) {
                if (errno == EINTR) continue;
                const int e = errno;
                throw PictureError(label(file.string()) + " cannot be read (" + std::strerror(e) + ")");
            }
            got += static_cast<std::size_t>(r);
        }
        return got;
    }
    std::size_t size() const { return size_; }

private:
    // Safe to call twice: the descriptor is set to -1 after closing, so the destructor does
    // nothing after an explicit close().
    void close()
    {
        if (fd_ >= 0) ::close(fd_);
        fd_ = -1;
    }
    int fd_ = -1;
    std::size_t size_ = 0;
};

// giflib reads through this from the bytes in memory. A read past the end is noted, so that
// a file cut short is told apart from damaged data.
struct MemorySource {
    std::span<const std::uint8_t> bytes;
    std::size_t at = 0;
    bool ran_out = false;
};

// Hands giflib at most what is left of the bytes. For example, with 10 bytes left and 16 wanted,
// it copies 10, sets ran_out and returns 10. A request of zero or less returns 0 without marking
// anything.
int read_from_memory(GifFileType* gif, GifByteType* out, int wanted)
{
    auto* src = static_cast<MemorySource*>(gif->UserData);
    if (wanted <= 0) return 0;
    const std::size_t n = std::min(src->bytes.size() - src->at, static_cast<std::size_t>(wanted));
    if (n < static_cast<std::size_t>(wanted)) src->ran_out = true;
    if (n > 0) std::memcpy(out, src->bytes.data() + src->at, n);
    src->at += n;
    return static_cast<int>(n);
}

// giflib's error from closing is ignored; closing only frees the handle at the end of a decode.
struct GifCloser {
    void operator()(GifFileType* gif) const
    {
        int error = 0;
        DGifCloseFile(gif, &error);
    }
};
using GifHandle = std::unique_ptr<GifFileType, GifCloser>;

// Maps giflib's error codes to the words of the message; any other code reads as damaged data.
const char* describe(int giflib_error)
{
    switch (giflib_error) {
    case D_GIF_ERR_NOT_GIF_FILE: return "not a GIF";
    case D_GIF_ERR_WRONG_RECORD: return "an unknown block";
    case D_GIF_ERR_NO_COLOR_MAP: return "no colour table";
    case D_GIF_ERR_DATA_TOO_BIG: return "more image data than its image block holds";
    case D_GIF_ERR_NOT_ENOUGH_MEM: return "out of memory";
    case D_GIF_ERR_EOF_TOO_SOON: return "its image data ends before the image is complete";
    default: return "damaged image data";
    }
}

// A file of many images is read to its trailer, but no further than this.
constexpr int max_images = 256;

class GifDecoder {
public:
    // src_ only views the caller's bytes, so they must outlive the decoder; decode_gif keeps them
    // alive for the whole call.
    GifDecoder(std::span<const std::uint8_t> bytes, const std::string& name) : src_{bytes, 0, false}, name_(name) {}

    Bitmap decode(bool keep_pixels)
    {
        const auto bytes = src_.bytes;
        if (bytes.empty()) throw fail("is empty");
        // Only as many signature bytes as exist are compared. A 3-byte file "GIF" passes here,
        // then giflib's read of the header runs out and the error reads "is cut short".
        const std::size_t sig = std::min<std::size_t>(bytes.size(), 6);
        if (std::memcmp(bytes.data(), "GIF89a", sig) != 0 && std::memcmp(bytes.data(), "GIF87a", sig) != 0)
            throw fail("is not a GIF picture");

        int open_error = 0;
        gif_.reset(DGifOpen(&src_, read_from_memory, &open_error));
        if (!gif_) throw giflib_failed(open_error);
        Bitmap bm;
        bm.width = gif_->SWidth;
        bm.height = gif_->SHeight;
        // The logical screen is checked before decode_image sizes argb from it, so a hostile
        // header cannot demand a huge allocation.
        if (bm.width <= 0 || bm.height <= 0 || bm.width > max_picture_side || bm.height > max_picture_side)
            throw fail("claims a logical screen of " + size_text(bm.width, bm.height) + "; a picture is 1 x 1 to " +
                       size_text(max_picture_side, max_picture_side));

        // -1 means no transparent index.
        int transparent = -1;
        int images = 0;
        for (;;) {
            GifRecordType type = UNDEFINED_RECORD_TYPE;
            if (DGifGetRecordType(gif_.get(), &type) == GIF_ERROR) throw giflib_failed(gif_->Error);
            if (type == TERMINATE_RECORD_TYPE) break;
            if (type == EXTENSION_RECORD_TYPE) {
                // Only a graphic control block before the first image matters: its transparent index.
                int code = 0;
                GifByteType* block = nullptr;
                if (DGifGetExtension(gif_.get(), &code, &block) == GIF_ERROR) throw giflib_failed(gif_->Error);
                // A graphic control block after the first image is read past but ignored. block[0]
                // is its length byte, and the data follows it.
                if (code == GRAPHICS_EXT_FUNC_CODE && images == 0) {
                    GraphicsControlBlock gcb{};
                    if (block == nullptr || DGifExtensionToGCB(block[0], block + 1, &gcb) == GIF_ERROR)
                        throw fail("cannot be decoded: a graphic control block of the wrong length");
                    transparent = gcb.TransparentColor;
                }
                // Sub-blocks must be consumed until giflib hands back null, or the next record
                // type would be read from the middle of this one.
                while (block != nullptr)
                    if (DGifGetExtensionNext(gif_.get(), &block) == GIF_ERROR) throw giflib_failed(gif_->Error);
                continue;
            }
            // The count is raised before the check, so the 257th image is the one refused.
            if (++images > max_images)
                throw fail("cannot be decoded: more than " + std::to_string(max_images) + " images");
            if (DGifGetImageDesc(gif_.get()) == GIF_ERROR) throw giflib_failed(gif_->Error);
            // giflib has just read the image data's LZW code size; it refuses one over 8.
            if (src_.bytes[src_.at - 1] < 2) throw fail("cannot be decoded: an LZW code size below 2");
            const GifImageDesc& d = gif_->Image;
            // Keeps the image inside the screen, which decode_image's writes into argb rely on. A
            // 100 x 50 screen with a 20-wide image at left 90 gives 110 > 100, and is refused.
            if (d.Left + d.Width > bm.width || d.Top + d.Height > bm.height)
                throw fail("has an image block of " + size_text(d.Width, d.Height) + " at " + std::to_string(d.Left) +
                           ", " + std::to_string(d.Top) + ", outside its logical screen of " +
                           size_text(bm.width, bm.height));
            // Only the first image is decoded; the loop still runs on to the trailer, so a file
            // cut short after it still fails.
            if (images == 1) {
                decode_image(bm, transparent, keep_pixels);
            } else {
                // Only the first image is shown: the data of the others is walked, not decoded.
                int code_size = 0;
                GifByteType* block = nullptr;
                if (DGifGetCode(gif_.get(), &code_size, &block) == GIF_ERROR) throw giflib_failed(gif_->Error);
                while (block != nullptr)
                    if (DGifGetCodeNext(gif_.get(), &block) == GIF_ERROR) throw giflib_failed(gif_->Error);
            }
        }
        if (images == 0) throw fail("cannot be decoded: no image in it");
        return bm;
    }

private:
    static std::string size_text(int w, int h) { return std::to_string(w) + " x " + std::to_string(h); }
    PictureError fail(const std::string& what) const { return PictureError(label(name_) + " " + what); }
    PictureError giflib_failed(int code) const
    {
        // Running out of bytes wins over giflib's own code, so a truncated file is never reported
        // as damaged.
        if (src_.ran_out) return fail("is cut short");
        return fail(std::string("cannot be decoded: ") + describe(code));
    }

    // The first image, into the bitmap's logical screen (its size checked) when pixels are
    // kept. Every index must be in the colour table, or be the transparent one.
    void decode_image(Bitmap& bm, int transparent, bool keep_pixels)
    {
        const GifImageDesc& d = gif_->Image;
        // An empty image block is refused here, before any row is read.
        if (d.Width == 0 || d.Height == 0) throw fail("cannot be decoded: an empty image block");
        // The image's own colour table is used first, and the global one only when it has none.
        const ColorMapObject* map = d.ColorMap != nullptr ? d.ColorMap : gif_->SColorMap;
        if (map == nullptr) throw fail("cannot be decoded: no colour table");

        std::array<std::uint32_t, 256> colour{};
        std::array<bool, 256> valid{};
        // Indices at or beyond the table's count stay invalid unless one is the transparent index.
        const int count = std::min(map->ColorCount, 256);
        for (int i = 0; i < count; ++i) {
            const GifColorType& c = map->Colors[i];
            colour[i] = 0xFF000000u | (std::uint32_t{c.Red} << 16) | (std::uint32_t{c.Green} << 8) | c.Blue;
            valid[i] = true;
        }
        // The transparent index becomes valid with colour 0 (alpha 0) even when it lies past the
        // table.
        if (transparent >= 0 && transparent < 256) {
            colour[transparent] = 0;
            valid[transparent] = true;
        }

        // Zero-filled, so pixels of the screen outside the image are see-through.
        if (keep_pixels) bm.argb.assign(static_cast<std::size_t>(bm.width) * static_cast<std::size_t>(bm.height), 0);
        std::vector<GifPixelType> row(static_cast<std::size_t>(d.Width));
        // Interlaced rows come in four passes: every 8th from 0, every 8th from 4, every 4th
        // from 2, every 2nd from 1.
        static constexpr int interlaced_start[] = {0, 4, 2, 1};
        static constexpr int interlaced_step[] = {8, 8, 4, 2};
        // With interlace and a height of 10, the passes read rows 0 and 8, then 4, then 2 and 6,
        // then 1, 3, 5, 7 and 9: each row once.
        const int passes = d.Interlace ? 4 : 1;
        for (int pass = 0; pass < passes; ++pass) {
            const int start = d.Interlace ? interlaced_start[pass] : 0;
            const int step = d.Interlace ? interlaced_step[pass] : 1;
            for (int y = start; y < d.Height; y += step) {
                if (DGifGetLine(gif_.get(), row.data(), d.Width) == GIF_ERROR) throw giflib_failed(gif_->Error);
                // Every pixel is checked even when none are kept, so check_gif_file refuses
                // exactly what decode_picture_file refuses.
                for (const GifPixelType p : row)
                    if (!valid[p])
                        throw fail("cannot be decoded: a pixel of index " + std::to_string(p) + " outside its " +
                                   std::to_string(count) + "-colour table");
                if (!keep_pixels) continue;
                // Row y of the image lands on screen row Top + y, starting at column Left.
                std::uint32_t* out = bm.argb.data() +
                                     static_cast<std::size_t>(d.Top + y) * static_cast<std::size_t>(bm.width) +
                                     static_cast<std::size_t>(d.Left);
                for (std::size_t x = 0; x < row.size(); ++x) out[x] = colour[row[x]];
            }
        }
    }

    MemorySource src_;
    std::string name_;
    GifHandle gif_;
};

}  // namespace

std::vector<std::uint8_t> read_picture_file(const std::filesystem::path& file)
{
    OpenPicture in(file);
    // Sized from fstat, then shrunk to what was actually read.
    std::vector<std::uint8_t> data(in.size());
    data.resize(in.read(data.data(), data.size(), file));
    return data;
}

GifSize read_gif_size(const std::filesystem::path& file)
{
    OpenPicture in(file);
    std::array<std::uint8_t, 10> head{};
    // Unlike the decoder, only the GIF89a signature is accepted, and a file under 10 bytes fails
    // with the same message. No size limit is checked here.
    if (in.read(head.data(), head.size(), file) != head.size() || std::memcmp(head.data(), "GIF89a", 6) != 0)
        throw PictureError(label(file.string()) + " is not a GIF89a picture");
    // Little-endian 16-bit fields: bytes 0x08 and 0x04 give 8 + 4 × 256 = 1032.
    return {head[6] | (head[7] << 8), head[8] | (head[9] << 8)};
}

Bitmap decode_gif(std::span<const std::uint8_t> bytes, const std::string& name, bool keep_pixels)
{
    // A fresh decoder for each call, so no giflib handle outlives the decode.
    return GifDecoder(bytes, name).decode(keep_pixels);
}

Bitmap decode_picture_file(const std::filesystem::path& file)
{
    return decode_gif(read_picture_file(file), file.string(), true);
}

Bitmap check_gif_file(const std::filesystem::path& file)
{
    // Same read and decode as decode_picture_file, but argb stays empty, leaving only width and
    // height.
    return decode_gif(read_picture_file(file), file.string(), false);
}

}  // namespace tk
