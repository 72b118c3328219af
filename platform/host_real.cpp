// The programs' real hosts: none in this build yet, so a program that sets a video mode ends with 69.
#include "platform/host.h"

namespace plat {

// The terminal host (txtread) and the window host (gfxread) take their places here.
Host* MakeRealHost(const char*) { return nullptr; }

}  // namespace plat
