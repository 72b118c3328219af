// Program start and the host's opening: dos::Boot and the first video-mode set.
#pragma once

#include "platform/machine/machine.h"

namespace plat {

// The first video-mode set opens the host; a host that cannot start ends the run with
// exit code 69 and its reason on standard error.
void OpenHostForVideo(Machine& m);

// Ends the run with exit code 69 when the program needs a host that this build lacks.
[[noreturn]] void NoHostStop(Machine& m);

}  // namespace plat
