// Small helpers for the services tests: a scratch folder per test, whole-file reads and writes,
// and WAV files made from code (the tests need no sound tools at run time).
#pragma once

#include <gtest/gtest.h>
#include <stdlib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

namespace svc_test {

// A fresh folder under /tmp for one test, removed with everything in it afterwards.
class TempDir {
public:
    TempDir()
    {
        std::string tmpl = (std::filesystem::temp_directory_path() / "tarvik-svc-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) ADD_FAILURE() << "mkdtemp failed";
        path_ = tmpl;
    }
    ~TempDir()
    {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    std::filesystem::path operator/(const std::string& name) const { return path_ / name; }

    // Names of everything in the folder, sorted.
    std::vector<std::string> names() const
    {
        std::vector<std::string> out;
        for (const auto& e : std::filesystem::directory_iterator(path_)) {
            out.push_back(e.path().filename().string());
        }
        std::sort(out.begin(), out.end());
        return out;
    }

private:
    std::filesystem::path path_;
};

inline void write_file(const std::filesystem::path& p, const std::string& bytes)
{
    std::ofstream f(p, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(f.good()) << p;
}

inline std::optional<std::string> read_file(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    if (!f) return std::nullopt;
    return std::string(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
}

inline void put_le(std::string& s, std::uint32_t v, int bytes)
{
    for (int i = 0; i < bytes; ++i) s.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A PCM WAV file: `frames` frames of a square wave of the given amplitude (a fraction of full
// scale), so that the peak of what is played can be checked. An extra "LIST" chunk before the
// data, as many editors write, when `with_list` is set.
inline std::string wav_bytes(std::uint32_t rate, std::uint16_t channels, std::uint16_t bits, std::uint32_t frames,
                             double amplitude = 0.5, bool with_list = false)
{
    const std::uint32_t frame_bytes = channels * (bits / 8u);
    const std::uint32_t data_bytes = frames * frame_bytes;
    std::string list;
    if (with_list) {
        list = "LIST";
        put_le(list, 12, 4);
        list += "INFOISFT";
        put_le(list, 0, 4);
    }
    std::string s = "RIFF";
    put_le(s, static_cast<std::uint32_t>(4 + 24 + list.size() + 8 + data_bytes), 4);
    s += "WAVEfmt ";
    put_le(s, 16, 4);
    put_le(s, 1, 2);  // PCM
    put_le(s, channels, 2);
    put_le(s, rate, 4);
    put_le(s, rate * frame_bytes, 4);
    put_le(s, frame_bytes, 2);
    put_le(s, bits, 2);
    s += list;
    s += "data";
    put_le(s, data_bytes, 4);
    const double full = bits == 8 ? 127.0 : 32767.0;
    for (std::uint32_t f = 0; f < frames; ++f) {
        const double level = ((f / 50) % 2 == 0 ? 1.0 : -1.0) * amplitude * full;
        for (std::uint16_t c = 0; c < channels; ++c) {
            if (bits == 8) {
                put_le(s, static_cast<std::uint32_t>(128 + std::lround(level)), 1);
            } else {
                put_le(s, static_cast<std::uint32_t>(static_cast<std::int16_t>(std::lround(level))), 2);
            }
        }
    }
    return s;
}

}  // namespace svc_test
