// Fuzzes the hi-score file: any file content reads without harm, and a write changes nothing
// but the value of its key.
//
// Input: 8 header bytes, then the file content.
//   [0..3]  the value to write (int32, little end first)
//   [4]     names: bits 0-1 pick the section, bits 2-3 the key (the game's own, other cases,
//           other names); bit 4: no file at all (the write creates it)
//   [5]     a disk fault to play out during the write (see Fault), 0 for none
//   [6]     on which call of that kind the fault strikes (0 = first)
//   [7]     bit 0: write as a best score (raise_profile_number: only above the stored number)
//
// After the write:
//   - it succeeded: reading the key gives the value back, and the old text is kept byte for
//     byte around the change; the change is either the key's value on its own line (after its
//     '=', no line end touched) or an insertion made only of the section line, the key line and
//     line ends;
//   - as a best score, when the file held the same or a larger number: the file is exactly what
//     it was;
//   - it failed: the file is exactly what it was;
//   - either way no temporary file is left in the folder.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "fuzz_common.h"
#include "services/profile_file.h"
#include "services/profile_file_detail.h"

namespace {

namespace fs = std::filesystem;

const fs::path& scratch_dir()
{
    static const fs::path dir = [] {
        std::string tmpl = (fs::temp_directory_path() / "tarvik-fuzz-profile-XXXXXX").string();
        if (::mkdtemp(tmpl.data()) == nullptr) std::abort();
        std::atexit([] {
            std::error_code ec;
            fs::remove_all(scratch_dir(), ec);
        });
        return fs::path(tmpl);
    }();
    return dir;
}

void put_file(const fs::path& p, std::string_view data)
{
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(data.data(), static_cast<std::streamsize>(data.size()));
    FUZZ_CHECK(out.good(), "cannot write the scratch file");
}

bool get_file(const fs::path& p, std::string& out)
{
    std::ifstream in(p, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The faults a disk can show while the file is being replaced.
enum class Fault : std::uint8_t {
    None,
    OpenFails,    // open() fails with EIO (the read of the old file, the temporary, the folder)
    OpenDenied,   // open() fails with EACCES
    ReadFails,    // read() fails with EIO
    ShortReads,   // read() gives at most 3 bytes at a time (not a failure)
    WriteFails,   // write() fails with ENOSPC
    ShortWrites,  // write() takes at most 3 bytes at a time (not a failure)
    WriteZero,    // write() returns 0
    Interrupted,  // write() and read() fail with EINTR once each
    FsyncFails,   // fsync() fails with EIO
    FchmodFails,  // fchmod() fails with EPERM
    CloseFails,   // close() fails with EIO
    RenameFails,  // rename() fails with EXDEV
    Count
};

struct Injector {
    Fault fault = Fault::None;
    int strike_at = 0;  // which call of the faulty kind fails (0-based)
    int calls = 0;
    bool strike() { return calls++ == strike_at; }
};

svc::detail::FileOps faulty_ops(Injector& inj)
{
    svc::detail::FileOps ops = svc::detail::system_file_ops();
    const svc::detail::FileOps sys = ops;
    // A real fsync per run would make the fuzzer crawl; the sync itself is not under test.
    ops.fsync = [&inj](int) -> int {
        if (inj.fault == Fault::FsyncFails && inj.strike()) return errno = EIO, -1;
        return 0;
    };
    ops.open = [&inj, sys](const char* p, int flags, mode_t mode) -> int {
        if ((inj.fault == Fault::OpenFails || inj.fault == Fault::OpenDenied) && inj.strike()) {
            errno = inj.fault == Fault::OpenFails ? EIO : EACCES;
            return -1;
        }
        return sys.open(p, flags, mode);
    };
    ops.read = [&inj, sys](int fd, void* buf, std::size_t n) -> ssize_t {
        if (inj.fault == Fault::ReadFails && inj.strike()) return errno = EIO, -1;
        if (inj.fault == Fault::Interrupted && inj.strike()) return errno = EINTR, -1;
        if (inj.fault == Fault::ShortReads) n = std::min<std::size_t>(n, 3);
        return sys.read(fd, buf, n);
    };
    ops.write = [&inj, sys](int fd, const void* buf, std::size_t n) -> ssize_t {
        if (inj.fault == Fault::WriteFails && inj.strike()) return errno = ENOSPC, -1;
        if (inj.fault == Fault::WriteZero && inj.strike()) return 0;
        if (inj.fault == Fault::Interrupted && inj.strike()) return errno = EINTR, -1;
        if (inj.fault == Fault::ShortWrites) n = std::min<std::size_t>(n, 3);
        return sys.write(fd, buf, n);
    };
    ops.fchmod = [&inj, sys](int fd, mode_t mode) -> int {
        if (inj.fault == Fault::FchmodFails && inj.strike()) return errno = EPERM, -1;
        return sys.fchmod(fd, mode);
    };
    ops.close = [&inj, sys](int fd) -> int {
        if (inj.fault == Fault::CloseFails && inj.strike()) {
            sys.close(fd);  // the descriptor is gone either way, as with the real call
            return errno = EIO, -1;
        }
        return sys.close(fd);
    };
    ops.rename = [&inj, sys](const char* from, const char* to) -> int {
        if (inj.fault == Fault::RenameFails && inj.strike()) return errno = EXDEV, -1;
        return sys.rename(from, to);
    };
    return ops;
}

// Checks that `after` is `before` with only the key's value changed, or with lines added that
// hold nothing but the section line, the key line and line ends.
void check_change(std::string_view before, std::string_view after, std::string_view section, std::string_view key,
                  std::string_view value)
{
    std::size_t pre = 0;
    while (pre < before.size() && pre < after.size() && before[pre] == after[pre]) ++pre;
    std::size_t suf = 0;
    while (suf < before.size() - pre && suf < after.size() - pre &&
           before[before.size() - 1 - suf] == after[after.size() - 1 - suf]) {
        ++suf;
    }
    const std::string_view gone = before.substr(pre, before.size() - pre - suf);
    const std::string_view added = after.substr(pre, after.size() - pre - suf);
    if (gone.empty()) {
        // An insertion: of the section line and the key line at most.
        const std::string allowed = "[]=\r\n" + std::string(section) + std::string(key) + std::string(value);
        for (const char c : added) {
            FUZZ_CHECK(allowed.find(c) != std::string::npos, "inserted a byte 0x%02x that belongs to no added line",
                       static_cast<unsigned char>(c));
        }
        FUZZ_CHECK(added.size() <= section.size() + key.size() + value.size() + 3 + 3 * 2,
                   "inserted %zu bytes, more than a section line and a key line", added.size());
        return;
    }
    // A replacement: inside one line, after that line's '='.
    FUZZ_CHECK(gone.find('\n') == std::string_view::npos, "the change crosses a line end of the old text");
    FUZZ_CHECK(added.find('\n') == std::string_view::npos && added.find('\r') == std::string_view::npos,
               "the new value holds a line end");
    FUZZ_CHECK(value.find(added) != std::string_view::npos, "the new text is not part of the value");
    const std::size_t line_start = before.rfind('\n', pre == 0 ? std::string_view::npos : pre - 1);
    const std::string_view head = before.substr(line_start == std::string_view::npos ? 0 : line_start + 1,
                                                pre - (line_start == std::string_view::npos ? 0 : line_start + 1));
    FUZZ_CHECK(head.find('=') != std::string_view::npos, "a change before the '=' of its line");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::uint8_t head[8] = {};
    std::memcpy(head, data, std::min<std::size_t>(size, 8));
    const std::string_view content(reinterpret_cast<const char*>(data) + std::min<std::size_t>(size, 8),
                                   size - std::min<std::size_t>(size, 8));
    std::uint32_t raw = 0;
    for (int i = 3; i >= 0; --i) raw = (raw << 8) | head[i];
    const auto value = static_cast<std::int32_t>(raw);
    static constexpr std::string_view sections[] = {"SECTION", "section", "Sec tion", "S"};
    static constexpr std::string_view keys[] = {"KEY", "key", "K", "KEY2"};
    const std::string_view section = sections[head[4] & 3];
    const std::string_view key = keys[(head[4] >> 2) & 3];
    const bool no_file = (head[4] & 0x10) != 0;

    const fs::path file = scratch_dir() / "tarvik.ini";
    std::error_code ec;
    fs::remove(file, ec);
    if (!no_file) put_file(file, content);
    const std::string before = no_file ? std::string() : std::string(content);

    // Any content reads; the game's names and the chosen ones.
    (void)svc::read_profile_int(file, "SECTION", "KEY", 0);
    const std::int32_t sentinel = value == 7 ? 8 : 7;
    const std::int32_t old_value = svc::read_profile_int(file, section, key, sentinel);
    // The stored number, if any: two different defaults both come back only for a missing one.
    const std::int32_t read_a = svc::read_profile_int(file, section, key, 7);
    const bool stored = read_a == svc::read_profile_int(file, section, key, 9);
    const bool never_lower = (head[7] & 1) != 0;
    const bool keeps_stored = never_lower && stored && read_a >= value;

    Injector inj;
    inj.fault = static_cast<Fault>(head[5] % static_cast<std::uint8_t>(Fault::Count));
    inj.strike_at = head[6] % 4;
    const std::string text = value < 0 ? std::to_string(value) : " " + std::to_string(value);
    const bool ok = svc::detail::write_profile_string(file, section, key, text, faulty_ops(inj), never_lower).ok();

    std::string after;
    const bool exists = get_file(file, after);
    if (ok && keeps_stored) {
        FUZZ_CHECK(exists && after == before, "a best score not above the stored %d changed the file", read_a);
    } else if (ok) {
        FUZZ_CHECK(exists, "the write succeeded but left no file");
        const std::int32_t got = svc::read_profile_int(file, section, key, sentinel);
        FUZZ_CHECK(got == value, "wrote '%s', read back %d (was %d)", text.c_str(), got, old_value);
        check_change(before, after, section, key, text);
    } else {
        FUZZ_CHECK(exists == !no_file, "a failed write created or removed the file");
        FUZZ_CHECK(after == before, "a failed write changed the file");
        // Short transfers and interrupted calls are part of normal life, not failures.
        FUZZ_CHECK(inj.fault != Fault::None && inj.fault != Fault::ShortReads && inj.fault != Fault::ShortWrites &&
                       inj.fault != Fault::Interrupted,
                   "the write failed with no fault to explain it (fault %d)", static_cast<int>(inj.fault));
    }
    for (const auto& e : fs::directory_iterator(scratch_dir())) {
        FUZZ_CHECK(e.path().filename() == "tarvik.ini", "left behind %s", e.path().filename().c_str());
    }
    return 0;
}
