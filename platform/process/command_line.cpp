// --help and --version: answered from the command line alone, before the machine exists.
#include "platform/process/command_line.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/locale_text.h"

#ifndef QV_VERSION
#define QV_VERSION "0.0.0"
#endif

namespace plat {

namespace {

// The exit code for an answer that standard output did not take: the readers' rule for
// I/O errors (their errno; 101 for a short write without one).
constexpr int kShortWrite = 101;

// Writes all of text to standard output, going on after an interrupted or partial write
// and waiting for room on a descriptor that would block; answers 0, or the errno of the
// write that failed (kShortWrite for a write that took nothing and gave no error).
int WriteAnswer(const std::string& text) {
  size_t done = 0;
  while (done < text.size()) {
    const ssize_t n = ::write(STDOUT_FILENO, text.data() + done, text.size() - done);
    if (n > 0) {
      done += size_t(n);
    } else if (n < 0 && errno == EINTR) {
      continue;
    } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      pollfd room{STDOUT_FILENO, POLLOUT, 0};
      ::poll(&room, 1, -1);
    } else {
      return n < 0 && errno > 0 && errno < 256 ? errno : kShortWrite;
    }
  }
  return 0;
}

}  // namespace

std::string CommandLineAnswer(const char* programName, const char* helpText, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    if (helpText && std::strcmp(argv[i], "--help") == 0) return helpText;
    if (std::strcmp(argv[i], "--version") == 0)
      return std::string(programName) + " " + QV_VERSION + "\nLicence: MIT\n";
  }
  return {};
}

void AnswerCommandLine(const char* programName, const char* helpText, int argc, char** argv) {
  const std::string answer = CommandLineAnswer(programName, helpText, argc, argv);
  if (answer.empty()) return;
  const int code = WriteAnswer(lt::ForUser(answer));
  if (code != 0) {
    const char* reason = code == kShortWrite ? "short write" : std::strerror(code);
    std::fprintf(stderr, "%s: cannot write standard output: %s\n", programName, reason);
  }
  std::exit(code);
}

}  // namespace plat
