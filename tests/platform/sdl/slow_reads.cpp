// A preload library for trying the readers on a slow disk: every read(2) of a plain file
// waits QV_SLOW_READ_MS milliseconds (150 when unset) before it reads.
//   LD_PRELOAD=.../libqv_slow_reads.so QV_SLOW_READ_MS=150 gfxread
// Used by measure_slow_intro.py; no test links it.
#include <dlfcn.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

using ReadFn = ssize_t (*)(int, void*, size_t);

long DelayMs() {
  static const long ms = [] {
    const char* v = std::getenv("QV_SLOW_READ_MS");
    return v && *v ? std::strtol(v, nullptr, 10) : 150L;
  }();
  return ms;
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
  static const auto real = reinterpret_cast<ReadFn>(dlsym(RTLD_NEXT, "read"));
  struct stat st {};
  const int saved = errno;
  if (fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && DelayMs() > 0) {
    timespec t{DelayMs() / 1000, (DelayMs() % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0 && errno == EINTR) {
    }
  }
  errno = saved;
  return real(fd, buffer, count);
}
