// Fuzzes the driver's sound-length probe on bytes in memory: every input either measures as a
// finite length no longer than its bytes can hold, or is refused with a message naming the file;
// it never crashes, hangs or reads outside the bytes (a WAV header claiming more than the file
// holds included).
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_common.h"
#include "services/sound_probe.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const svc::Result<double> ms = svc::sound_length_ms(bytes, "fuzz.wav");
    if (!ms) {
        FUZZ_CHECK(ms.error().rfind("fuzz.wav: ", 0) == 0, "the message '%s' names no file", ms.error().c_str());
        return 0;
    }
    FUZZ_CHECK(std::isfinite(*ms) && *ms >= 0, "a length of %f ms", *ms);
    if (bytes.substr(0, 4) == "RIFF") {
        // A WAV sample takes at least one byte; the slowest rate is 1 Hz.
        FUZZ_CHECK(*ms <= static_cast<double>(size) * 1000.0, "%f ms from %zu bytes", *ms, size);
    }
    return 0;
}
