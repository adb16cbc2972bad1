// What a program tells the player on standard error: one line a note, starting with the name of
// the program that prints it ("tarvik: no audio device (...); playing silent", "tarvik-sim:
// line 3: unknown verb"). Each program's main names itself once, first thing; library code never
// writes a program's name of its own.
#pragma once

#include <string>
#include <string_view>

namespace svc {

// The name every note starts with; "tarvik" until a program says otherwise.
void set_program_name(std::string_view name);
const std::string& program_name();

// Writes "<program>: <message>\n" to standard error in one write. Never throws, never fails
// the program (a closed or broken stderr loses the line and nothing else).
void note(std::string_view message);

}  // namespace svc
