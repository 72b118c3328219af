// The reference for idle CPU: a reader's main menu as the DOS reader waited, polling without pause.
//
// Each turn asks, without blocking, whether a key is waiting on the terminal and then reads the
// "mouse" (here the same non-blocking query once more), as the DOS reader's mode loop asked
// KeyPressed and the mouse driver's status on every step. It ends on any key, or after the
// number of seconds given as its argument (default 60).
#include <poll.h>
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdlib>

namespace {

bool InputWaiting() {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return ::poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP)) != 0;
}

double Seconds() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

}  // namespace

int main(int argc, char** argv) {
  const double limit = argc > 1 ? std::atof(argv[1]) : 60.0;
  const double start = Seconds();
  uint64_t turns = 0;
  for (;;) {
    if (InputWaiting()) break;  // KeyPressed
    (void)InputWaiting();       // the mouse status
    if (++turns % 4096 == 0 && Seconds() - start > limit) break;
  }
  return 0;
}
