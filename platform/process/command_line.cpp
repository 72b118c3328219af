// --help and --version: answered from the command line alone, before the machine exists.
#include "platform/process/command_line.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

#include "platform/posix/write_all.h"

#ifndef QV_VERSION
#define QV_VERSION "0.0.0"
#endif

namespace plat {

std::string CommandLineAnswer(const char* programName, const char* helpText, int argc, char** argv) {
  for (int i = 1; i < argc; ++i) {
    if (!argv[i]) continue;
    if (helpText && std::strcmp(argv[i], "--help") == 0) return helpText;
    if (std::strcmp(argv[i], "--version") == 0) return std::string(programName) + " " + QV_VERSION + "\n";
  }
  return {};
}

void AnswerCommandLine(const char* programName, const char* helpText, int argc, char** argv) {
  const std::string answer = CommandLineAnswer(programName, helpText, argc, argv);
  if (answer.empty()) return;
  WriteAll(STDOUT_FILENO, answer);
  std::exit(0);
}

}  // namespace plat
