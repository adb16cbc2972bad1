// Fuzzes the picture decoder on bytes in memory: a picture either decodes to a bitmap within
// the limits (its size, one pixel a place, alpha all or nothing, see-through pixels all 0),
// or is refused with a PictureError naming the file. The driver's check, which keeps no
// pixels, must give the same verdict, the same message and the same size.
#include <cstdint>
#include <optional>
#include <span>
#include <string>

#include "fuzz_common.h"
#include "toolkit/picture.h"

namespace {

const std::string name = "fuzz.gif";

struct Outcome {
    std::optional<tk::Bitmap> bitmap;
    std::string refusal;
};

Outcome decode(std::span<const std::uint8_t> bytes, bool keep_pixels)
{
    Outcome o;
    try {
        o.bitmap = tk::decode_gif(bytes, name, keep_pixels);
    } catch (const tk::PictureError& e) {
        o.refusal = e.what();
    }
    return o;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::uint8_t> bytes(data, size);
    const Outcome shown = decode(bytes, true);
    const Outcome checked = decode(bytes, false);

    FUZZ_CHECK(shown.bitmap.has_value() == checked.bitmap.has_value(), "the game says '%s', the driver '%s'",
               shown.refusal.c_str(), checked.refusal.c_str());
    if (!shown.bitmap) {
        FUZZ_CHECK(shown.refusal.rfind("picture file " + name + " ", 0) == 0, "the message '%s' names no file",
                   shown.refusal.c_str());
        FUZZ_CHECK(shown.refusal == checked.refusal, "'%s' against '%s'", shown.refusal.c_str(),
                   checked.refusal.c_str());
        return 0;
    }
    const tk::Bitmap& bm = *shown.bitmap;
    FUZZ_CHECK(bm.width >= 1 && bm.width <= tk::max_picture_side && bm.height >= 1 && bm.height <= tk::max_picture_side,
               "a picture of %d x %d", bm.width, bm.height);
    FUZZ_CHECK(bm.argb.size() == static_cast<std::size_t>(bm.width) * static_cast<std::size_t>(bm.height),
               "%zu pixels for %d x %d", bm.argb.size(), bm.width, bm.height);
    for (const std::uint32_t p : bm.argb)
        FUZZ_CHECK(p == 0 || (p >> 24) == 0xFF, "pixel %08x is neither see-through nor opaque", p);
    FUZZ_CHECK(checked.bitmap->width == bm.width && checked.bitmap->height == bm.height && checked.bitmap->argb.empty(),
               "the driver's check gives %d x %d with %zu pixels", checked.bitmap->width, checked.bitmap->height,
               checked.bitmap->argb.size());
    return 0;
}
