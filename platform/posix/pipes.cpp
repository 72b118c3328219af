// Pipes that the process keeps to itself: pipe2 where the system has it, else pipe and fcntl.
#include "platform/posix/pipes.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

namespace plat {

int MakePrivatePipe(int fds[2], bool nonBlocking) {
#if defined(QV_HAVE_PIPE2)
  return pipe2(fds, O_CLOEXEC | (nonBlocking ? O_NONBLOCK : 0)) == 0 ? 0 : errno;
#else
  if (pipe(fds) != 0) return errno;
  for (int i = 0; i < 2; ++i) {
    const int flags = fcntl(fds[i], F_GETFL);
    if (fcntl(fds[i], F_SETFD, FD_CLOEXEC) != 0 ||
        (nonBlocking && (flags < 0 || fcntl(fds[i], F_SETFL, flags | O_NONBLOCK) != 0))) {
      const int e = errno;
      ::close(fds[0]);
      ::close(fds[1]);
      return e;
    }
  }
  return 0;
#endif
}

}  // namespace plat
