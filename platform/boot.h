// The process side of the machine inside platform/: opening the host and the exits that need it.
#pragma once

#include <string_view>
#include <vector>

#include "platform/machine.h"

namespace plat {

// The first video-mode set opens the host; a host that cannot start ends the run with
// exit code 69 and its reason on standard error.
void OpenHostForVideo(Machine& m);

// Ends the run with exit code 69 when the program needs a host that this build lacks.
[[noreturn]] void NoHostStop(Machine& m);

// The words of a line, split at blanks and tabs (command lines, script lines).
std::vector<std::string_view> SplitWords(std::string_view line);

}  // namespace plat
