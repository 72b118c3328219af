// Every orderly way out of the process: the host closed once, a line on standard error,
// the exit code.
#pragma once

#include <string>

namespace plat {

// Ends the process from a host (or the machine) on one of its ways out: the host is
// closed once (leaving the screen that stays), then stderrLine, when not empty, goes to
// standard error as one line, then the process exits with code.
[[noreturn]] void EndRun(int code, const std::string& stderrLine);

// Closes the host of the machine, the first time only (also the exit handler's work).
void CloseHostOnce();

}  // namespace plat
