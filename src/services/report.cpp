#include "services/report.h"

#include <unistd.h>

#include <cerrno>

namespace svc {

namespace {
std::string& name_storage()
{
    static std::string name = "tarvik";
    return name;
}
}  // namespace

void set_program_name(std::string_view name) { name_storage() = std::string(name); }

const std::string& program_name() { return name_storage(); }

void note(std::string_view message)
{
    try {
        std::string line;
        line.reserve(program_name().size() + 2 + message.size() + 1);
        line.append(program_name()).append(": ").append(message).push_back('\n');
        const char* at = line.data();
        std::size_t left = line.size();
        while (left > 0) {
            const ssize_t n = ::write(STDERR_FILENO, at, left);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) return;
            at += n;
            left -= static_cast<std::size_t>(n);
        }
    } catch (...) {
        // Out of memory for one line of text: the note is lost, the program goes on.
    }
}

}  // namespace svc
