// Readers of what strace and the sanitizers report, for the reliability tests.
#include "tests/programs/soak_support.h"

#include <map>
#include <regex>
#include <sstream>

namespace qvtest {

bool HasSanitizerReport(const std::string& err) {
  for (const char* mark : {"ERROR: AddressSanitizer", "ERROR: LeakSanitizer", "runtime error:",
                           "SUMMARY: AddressSanitizer", "SUMMARY: UndefinedBehaviorSanitizer"}) {
    if (err.find(mark) != std::string::npos) return true;
  }
  return false;
}

std::vector<FileRead> TracedReads(const std::string& trace, const std::vector<std::string>& files) {
  // strace prints strings escaped, so the tail of each line can be matched safely.
  static const std::regex openLine(R"re(openat\([^,]*, "([^"]*)", [^)]*\) = (\d+))re");
  static const std::regex seekLine(R"re(^(?:\d+ +)?lseek\((\d+), (\d+), SEEK_SET\) += (\d+))re");
  static const std::regex readLine(R"re(^(?:\d+ +)?read\((\d+), .*, (\d+)\) += (-?\d+))re");
  std::map<int, std::string> names;  // the data files' descriptors; they stay open for the run
  std::map<int, uint64_t> position;
  std::vector<FileRead> reads;
  std::istringstream in(trace);
  std::smatch m;
  for (std::string line; std::getline(in, line);) {
    if (std::regex_search(line, m, openLine)) {
      const std::string name = m[1].str();
      const int fd = std::stoi(m[2].str());
      names.erase(fd);
      for (const std::string& f : files)
        if (name == f || (name.size() > f.size() && name.compare(name.size() - f.size() - 1, std::string::npos,
                                                                 "/" + f) == 0))
          names[fd] = f;
      position[fd] = 0;
    } else if (std::regex_search(line, m, seekLine)) {
      position[std::stoi(m[1].str())] = std::stoull(m[3].str());
    } else if (std::regex_search(line, m, readLine)) {
      const int fd = std::stoi(m[1].str());
      const auto it = names.find(fd);
      const uint64_t count = std::stoull(m[2].str());
      const long long got = std::stoll(m[3].str());
      // A read that answers short is retried for the rest: still the same request.
      const bool rest = !reads.empty() && it != names.end() && reads.back().file == it->second &&
                        reads.back().end == position[fd] + count && position[fd] > reads.back().begin;
      if (it != names.end() && !rest) reads.push_back({it->second, position[fd], position[fd] + count});
      if (got > 0) position[fd] += static_cast<uint64_t>(got);
    }
  }
  return reads;
}

bool StraceWorks() {
  static const bool works = [] {
    if (FindInPath("strace").empty()) return false;
    const RunResult r = RunCommand({"strace", "--seccomp-bpf", "-f", "-o", "/dev/null", "true"}, {}, "", 30);
    return r.exitCode == 0;
  }();
  return works;
}

}  // namespace qvtest
