// Reading what the tools that watch the real programs (strace, the sanitizers) report.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace qvtest {

// A report of AddressSanitizer, LeakSanitizer or UndefinedBehaviorSanitizer on standard error.
bool HasSanitizerReport(const std::string& err);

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
