// Child processes under strace and valgrind for the reliability tests, and the readers of their reports.
#include "tests/soak_support.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <map>
#include <regex>
#include <sstream>
#include <stdexcept>

namespace qvtest {

namespace {
// Starts a program in a child process, gathers its standard output and error through two pipes
// under a deadline, and reads the text that tools leave behind. RunCommand finds the program with
// FindInPath, then forks and returns a RunResult. KilledByTimeout later knows a killed run by the
// note below in its error text. TracedReads and HasSanitizerReport start nothing and work only on
// text handed to them, while StraceWorks makes one trial run.
constexpr const char* kTimeoutNote = "\n[test runner: killed after timeout]\n";
}

std::string FindInPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    // An empty entry between two colons means the current folder, so /bin::/opt tries ./name
    // second.
    const std::string full = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(full.c_str(), X_OK) == 0) return full;
  }
  return "";
}

RunResult RunCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                     const std::string& dir, int timeoutSeconds) {
  if (argv.empty()) throw std::invalid_argument("RunCommand: no program");
  // execve does no search, so the path is settled here with the runner's own PATH; a PATH in env
  // reaches only the child.
  const std::string path = FindInPath(argv[0]);
  if (path.empty()) throw std::runtime_error("RunCommand: cannot find " + argv[0]);
  std::map<std::string, std::string> full;
  for (const char* keep : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* v = std::getenv(keep)) full[keep] = v;
  }
  for (const auto& [k, v] : env) {
    // A value of the single byte 1 removes the variable, even an inherited one such as HOME.
    if (v == "\x01") full.erase(k);
    else full[k] = v;
  }
  // The pointer arrays below point into these strings, so both vectors must stay unchanged until
  // execve. Building them before the fork leaves the child only plain system calls.
  std::vector<std::string> envStrings, argStrings(argv);
  for (const auto& [k, v] : full) envStrings.push_back(k + "=" + v);
  std::vector<char*> args, envp;
  for (auto& a : argStrings) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  int outPipe[2], errPipe[2];
  // Close-on-exec shuts the child's spare pipe ends at execve, while the dup2 copies on 1 and 2
  // lack the flag and stay open.
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    const int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    ::setsid();
    // 126 stands for a folder that cannot be entered, 127 for a program that cannot be executed.
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execve(path.c_str(), args.data(), envp.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
  // Counts the pipes not yet at end of file. Both are drained before waitpid, since a child
  // blocked on a full pipe would never exit.
  int open = 2;
  bool killed = false;
  while (open > 0) {
    const auto left =
        std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now()).count();
    if (left <= 0 && !killed) {
      // The whole session: a tool's child (the program under strace) goes too.
      ::kill(-pid, SIGKILL);
      ::kill(pid, SIGKILL);
      killed = true;
    }
    // Once the deadline has passed, left is zero or negative, and a negative timeout would make
    // poll wait without limit; hence the fixed 100 ms.
    const int n = ::poll(fds, 2, left > 0 ? static_cast<int>(std::min<long long>(left, 1000)) : 100);
    if (n < 0 && errno != EINTR) break;
    for (int i = 0; i < 2; ++i) {
      if (fds[i].fd < 0 || !(fds[i].revents & (POLLIN | POLLHUP | POLLERR))) continue;
      char buf[65536];
      const ssize_t got = ::read(fds[i].fd, buf, sizeof buf);
      if (got <= 0) {
        ::close(fds[i].fd);
        fds[i].fd = -1;
        --open;
      } else {
        (i == 0 ? result.out : result.err).append(buf, static_cast<size_t>(got));
      }
    }
  }
  int status = 0;
  ::waitpid(pid, &status, 0);
  // A death by signal is reported as shells do it, so SIGKILL (9) gives 137.
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
  if (killed) result.err += kTimeoutNote;
  return result;
}

bool KilledByTimeout(const RunResult& r) { return r.err.find(kTimeoutNote) != std::string::npos; }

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
      // A later open can reuse a descriptor number, so the old name goes first, even when the new
      // file is not a listed one.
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
      // A request for 100 bytes at 0 that returns 40 is followed by one for 60 at 40. That one
      // also ends at 100 and starts after 0, so it adds no entry.
      if (it != names.end() && !rest) reads.push_back({it->second, position[fd], position[fd] + count});
      // A failed read (-1) or end of file (0) leaves the offset where it was.
      if (got > 0) position[fd] += static_cast<uint64_t>(got);
    }
  }
  return reads;
}

bool StraceWorks() {
  static const bool works = [] {
    if (FindInPath("strace").empty()) return false;
    // The trial run also catches a strace that is installed but may not trace, or that refuses
    // --seccomp-bpf.
    const RunResult r = RunCommand({"strace", "--seccomp-bpf", "-f", "-o", "/dev/null", "true"}, {}, "", 30);
    return r.exitCode == 0;
  }();
  return works;
}

}  // namespace qvtest
