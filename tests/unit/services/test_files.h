// Small helpers for the services tests: a scratch folder per test, whole-file reads and writes,
// WAV files made from code (the tests need no sound tools at run time), and a child process for
// calls that might hang or eat memory.
#pragma once

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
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

    // Every path under `dir`, relative to it, sorted (none when it does not exist).
    static std::vector<std::string> names_under(const std::filesystem::path& dir)
    {
        std::vector<std::string> out;
        std::error_code ec;
        for (auto it = std::filesystem::recursive_directory_iterator(dir, ec);
             !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
            out.push_back(it->path().lexically_relative(dir).string());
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

// A WAV file of `size` bytes (a hole after its header) whose data chunk claims all the rest.
inline void sparse_wav(const std::filesystem::path& p, std::uint32_t size)
{
    std::string head = wav_bytes(44100, 2, 16, 0);
    std::string sizes;
    put_le(sizes, size - 8, 4);
    head.replace(4, 4, sizes);
    sizes.clear();
    put_le(sizes, size - static_cast<std::uint32_t>(head.size()), 4);
    head.replace(head.size() - 4, 4, sizes);
    write_file(p, head);
    std::filesystem::resize_file(p, size);
}

// Sound paths that must be refused before they are read, made in a folder by name, with the
// reason given: each would hang a reader (a FIFO) or fill its memory (/dev/zero, a huge file).
struct RefusedSound {
    const char* name;
    std::function<void(const std::filesystem::path&)> make;
    const char* why;
};

inline std::vector<RefusedSound> refused_sounds(std::uint32_t too_large)
{
    return {
        {"fifo.wav", [](const std::filesystem::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); },
         "a FIFO, not a regular file"},
        {"zero.wav", [](const std::filesystem::path& p) { std::filesystem::create_symlink("/dev/zero", p); },
         "a device, not a regular file"},
        {"folder.wav", [](const std::filesystem::path& p) { std::filesystem::create_directory(p); },
         "a folder, not a file"},
        {"huge.wav", [too_large](const std::filesystem::path& p) { sparse_wav(p, too_large); }, "larger than 16 MiB"},
    };
}

// Runs `fn` in a child process and hands back what it returned, or nullopt when the child hung
// (it is killed after `seconds`) or died. Outside AddressSanitizer builds (which reserve a vast
// address space up front) the child may map at most 2 GiB, so a runaway allocation fails there
// instead of filling the machine. Nothing `fn` checks with EXPECT reaches the test: return it.
inline std::optional<std::string> in_child(const std::function<std::string()>& fn, int seconds = 10)
{
    int fds[2];
    if (::pipe(fds) != 0) return std::nullopt;
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) return std::nullopt;
    if (pid == 0) {
        ::close(fds[0]);
#ifndef __SANITIZE_ADDRESS__
        const rlimit limit{rlim_t{2} << 30, rlim_t{2} << 30};
        ::setrlimit(RLIMIT_AS, &limit);
#endif
        ::alarm(static_cast<unsigned>(seconds) + 5);  // in case the parent is gone
        const std::string out = fn();
        std::size_t sent = 0;
        while (sent < out.size()) {
            const ssize_t w = ::write(fds[1], out.data() + sent, out.size() - sent);
            if (w <= 0) ::_exit(3);
            sent += static_cast<std::size_t>(w);
        }
        ::_exit(0);
    }
    ::close(fds[1]);
    std::string out;
    bool hung = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    for (;;) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        pollfd p{fds[0], POLLIN, 0};
        if (left.count() <= 0 || ::poll(&p, 1, static_cast<int>(left.count())) == 0) {
            hung = true;
            break;
        }
        char buf[4096];
        const ssize_t r = ::read(fds[0], buf, sizeof buf);
        if (r < 0 && errno == EINTR) continue;
        if (r <= 0) break;
        out.append(buf, static_cast<std::size_t>(r));
    }
    ::close(fds[0]);
    if (hung) ::kill(pid, SIGKILL);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {}
    if (hung || !WIFEXITED(status) || WEXITSTATUS(status) != 0) return std::nullopt;
    return out;
}

}  // namespace svc_test
