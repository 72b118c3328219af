// The real host of each program: the terminal for txtread, the SDL2 window for gfxread.
#include <cstring>

#include "platform/host.h"
#include "platform/host_terminal.h"
#if QV_HAVE_SDL
#include "platform/host_sdl.h"
#endif

namespace plat {

Host* MakeRealHost(const char* programName) {
  if (std::strcmp(programName, "txtread") == 0) return MakeTerminalHost();
#if QV_HAVE_SDL
  if (std::strcmp(programName, "gfxread") == 0) return MakeSdlHost();
#endif
  return nullptr;
}

}  // namespace plat
