// The words of a line.
#pragma once

#include <string_view>
#include <vector>

namespace plat {

// The words of a line, split at blanks and tabs (command lines, script lines).
std::vector<std::string_view> SplitWords(std::string_view line);

}  // namespace plat
