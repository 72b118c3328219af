// Running the real programs under other tools (strace, valgrind) and reading what those tools report.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/run_program.h"

namespace qvtest {

// Runs argv[0] (a full path, or a name looked up in PATH) in dir, like RunProgram: standard
// input is /dev/null, there is no controlling terminal, env entries are added to PATH, HOME and
// the sanitizer options. A run still going after timeoutSeconds is killed and says so on err.
RunResult RunCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                     const std::string& dir, int timeoutSeconds);

bool KilledByTimeout(const RunResult& r);

// A report of AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer on standard error.
bool HasSanitizerReport(const std::string& err);

// The full path of a program found in PATH, or "" when there is none.
std::string FindInPath(const std::string& name);

// One read of a data file as the program asked for it: bytes [begin, end) of the file.
struct FileRead {
  std::string file;  // the name the program opened it by
  uint64_t begin = 0, end = 0;
  bool operator==(const FileRead&) const = default;
};

// The reads of the named files in a trace written by `strace -e trace=openat,lseek,read`,
// in order: each is the range that the program asked for, whatever the read answered.
std::vector<FileRead> TracedReads(const std::string& trace, const std::vector<std::string>& files);

// Whether strace can trace a program on this machine (it is installed and ptrace is allowed).
bool StraceWorks();

}  // namespace qvtest
