// fork and exec of another program, with its start failure reported back through a pipe.
#include "platform/process/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "platform/posix/pipes.h"
#include "platform/process/words.h"

extern char** environ;

namespace plat {

int RunProgramDirect(const std::string& path, const std::string& commandLine, bool stdinFromNull) {
  if (path.empty()) return ENOENT;
  std::vector<std::string> words{path};
  for (std::string_view w : SplitWords(commandLine)) words.emplace_back(w);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (const int e = MakePrivatePipe(pipeFds); e != 0) return e;
  int input = -1;
  if (stdinFromNull) {
    input = ::open("/dev/null", O_RDONLY | O_CLOEXEC);
    if (input < 0) {
      const int e = errno;
      ::close(pipeFds[0]);
      ::close(pipeFds[1]);
      return e;
    }
  }
  // As system() does: the terminal's interrupt and quit keys are the program's while it
  // runs. The child puts back what we had (exec then makes it the default).
  struct sigaction ignore{}, oldInt{}, oldQuit{};
  ignore.sa_handler = SIG_IGN;
  sigemptyset(&ignore.sa_mask);
  sigaction(SIGINT, &ignore, &oldInt);
  sigaction(SIGQUIT, &ignore, &oldQuit);

  const pid_t pid = fork();
  if (pid == 0) {
    sigaction(SIGINT, &oldInt, nullptr);
    sigaction(SIGQUIT, &oldQuit, nullptr);
    if (input >= 0) dup2(input, STDIN_FILENO);
    execve(path.c_str(), argv.data(), environ);
    const int e = errno;
    ssize_t unused = ::write(pipeFds[1], &e, sizeof e);
    (void)unused;
    _exit(127);
  }
  int result = 0;
  if (pid < 0) {
    result = errno;
  } else {
    ::close(pipeFds[1]);
    pipeFds[1] = -1;
    int e = 0;
    ssize_t n;
    do n = ::read(pipeFds[0], &e, sizeof e);
    while (n < 0 && errno == EINTR);
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (n == static_cast<ssize_t>(sizeof e)) result = e;
  }
  sigaction(SIGINT, &oldInt, nullptr);
  sigaction(SIGQUIT, &oldQuit, nullptr);
  ::close(pipeFds[0]);
  if (pipeFds[1] >= 0) ::close(pipeFds[1]);
  if (input >= 0) ::close(input);
  return result;
}

}  // namespace plat
