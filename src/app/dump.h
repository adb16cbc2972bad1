// The driver's dump: the whole state of the game as one line of JSON.
#pragma once

#include "app/assembly.h"

#include <string>
#include <vector>

namespace app {

std::string json_number(double v);  // 152, -150, 12.5
std::string json_string(std::string_view s);

std::string dump_json(std::int64_t t, Assembly& a, const std::vector<std::string>& sounds,
                      const std::vector<std::string>& hiscore_writes, bool ended);

}  // namespace app
