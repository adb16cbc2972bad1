// Sound files are read only when they are regular files of a sound's size: a FIFO, a device, a
// folder or a huge file is refused at once, without being read.
#include <sys/stat.h>
#include <unistd.h>

#include <functional>
#include <optional>
#include <string>

#include "services/sound_file.h"
#include "test_files.h"

namespace {

using svc_test::in_child;
using svc_test::TempDir;
using svc_test::write_file;

namespace fs = std::filesystem;

// A file of `size` bytes that takes no room on disk: a few bytes, then a hole.
void sparse_file(const fs::path& p, const std::string& head, std::uintmax_t size)
{
    write_file(p, head);
    fs::resize_file(p, size);
}

struct SoundFileCase {
    const char* name;
    std::function<void(const fs::path&)> make;  // makes "s.wav" in the folder
    std::optional<std::size_t> size;            // the bytes read; nullopt: refused
    const char* why;                            // the reason given when refused
};

std::ostream& operator<<(std::ostream& os, const SoundFileCase& c) { return os << c.name; }

const SoundFileCase kCases[] = {
    {"regular_file", [](const fs::path& p) { write_file(p, "RIFF....WAVE"); }, 12, ""},
    {"empty_file", [](const fs::path& p) { write_file(p, ""); }, 0, ""},
    {"exactly_the_limit", [](const fs::path& p) { sparse_file(p, "RIFF", svc::kMaxSoundFileBytes); },
     svc::kMaxSoundFileBytes, ""},
    {"link_to_a_regular_file",
     [](const fs::path& p) {
         write_file(p.parent_path() / "real.wav", "abc");
         fs::create_symlink("real.wav", p);
     },
     3, ""},
    {"missing", [](const fs::path&) {}, std::nullopt, "No such file or directory"},
    {"fifo", [](const fs::path& p) { ASSERT_EQ(::mkfifo(p.c_str(), 0644), 0); }, std::nullopt,
     "a FIFO, not a regular file"},
    {"link_to_dev_zero", [](const fs::path& p) { fs::create_symlink("/dev/zero", p); }, std::nullopt,
     "a device, not a regular file"},
    {"folder", [](const fs::path& p) { fs::create_directory(p); }, std::nullopt, "a folder, not a file"},
    {"one_byte_past_the_limit", [](const fs::path& p) { sparse_file(p, "RIFF", svc::kMaxSoundFileBytes + 1); },
     std::nullopt, "larger than 16 MiB"},
    {"huge", [](const fs::path& p) { sparse_file(p, "RIFF", std::uintmax_t{1} << 40); }, std::nullopt,
     "larger than 16 MiB"},
};

class ReadSoundFile : public ::testing::TestWithParam<SoundFileCase> {};

TEST_P(ReadSoundFile, ReadsRegularFilesOfASoundsSizeOnly)
{
    const SoundFileCase& c = GetParam();
    TempDir dir;
    const fs::path path = dir / "s.wav";
    c.make(path);
    // In a child: a read that blocks or never ends fails the case instead of hanging the test.
    const std::optional<std::string> got = in_child([&] {
        std::string why;
        const std::optional<std::string> bytes = svc::read_sound_file(path, why);
        return bytes ? "read " + std::to_string(bytes->size()) : "refused: " + why;
    });
    ASSERT_TRUE(got.has_value()) << "the read hung or died";
    EXPECT_EQ(*got, c.size ? "read " + std::to_string(*c.size) : std::string("refused: ") + c.why);
}

INSTANTIATE_TEST_SUITE_P(Files, ReadSoundFile, ::testing::ValuesIn(kCases),
                         [](const auto& p) { return std::string(p.param.name); });

}  // namespace
