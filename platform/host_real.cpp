// The programs' real hosts when the build has none: a program that sets a video mode
// then ends with 69. The host libraries put their strong definition in its place.
#include "platform/host.h"

namespace plat {

__attribute__((weak)) Host* MakeRealHost(const char*) { return nullptr; }

}  // namespace plat
