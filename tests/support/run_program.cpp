// Child-process runner for the tests that drive the real programs.
#include "tests/support/run_program.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <sstream>
#include <stdexcept>

namespace qvtest {

std::string BinDir() {
  const char* d = std::getenv("QV_BIN_DIR");
  return d ? d : QV_BIN_DIR_DEFAULT;
}

std::string IssueDir() {
  const char* d = std::getenv("QV_ISSUE_DIR");
  return d ? d : QV_ISSUE_DIR_DEFAULT;
}

void CopySampleIssue(const std::string& dir) {
  for (const char* name : {"/qv#10.txt", "/qv#10.pic"}) {
    const std::string bytes = ReadFile(IssueDir() + name);
    if (bytes.empty()) throw std::runtime_error("the sample issue is not built: " + IssueDir() + name);
    WriteFile(dir + name, bytes);
  }
}

const std::string& SampleIssueFile(const std::string& name) {
  static std::map<std::string, std::string> files;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  auto it = files.find(name);
  if (it == files.end()) {
    it = files.emplace(name, ReadFile(IssueDir() + "/" + name)).first;
    if (it->second.empty()) throw std::runtime_error("the sample issue is not built: " + IssueDir() + "/" + name);
  }
  return it->second;
}

std::string SourceDir() {
  const char* d = std::getenv("QV_SOURCE_DIR");
  return d ? d : QV_SOURCE_DIR_DEFAULT;
}

std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream s;
  s << in.rdbuf();
  return s.str();
}

void WriteFile(const std::string& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + path);
}

bool FileExists(const std::string& path) {
  struct stat st;
  return ::stat(path.c_str(), &st) == 0;
}

std::string MakeTempDir(const std::string& tag) {
  const char* base = std::getenv("TMPDIR");
  std::string pattern = std::string(base ? base : "/tmp") + "/qvtest-" + tag + "-XXXXXX";
  std::vector<char> buf(pattern.begin(), pattern.end());
  buf.push_back('\0');
  if (::mkdtemp(buf.data()) == nullptr) throw std::runtime_error("mkdtemp failed");
  return buf.data();
}

namespace {
constexpr const char* kTimeoutNote = "\n[test runner: killed after timeout]\n";

// An empty folder for the user's and the system's data folders, so that a program run from a
// folder without the issue never finds one installed on this machine.
const std::string& NoDataFolder() {
  static const std::string folder = MakeTempDir("no-data");
  return folder;
}
}  // namespace

std::string FindInPath(const std::string& name) {
  if (name.find('/') != std::string::npos) return ::access(name.c_str(), X_OK) == 0 ? name : "";
  const char* path = std::getenv("PATH");
  std::istringstream dirs(path ? path : "/usr/bin:/bin");
  for (std::string dir; std::getline(dirs, dir, ':');) {
    const std::string full = (dir.empty() ? "." : dir) + "/" + name;
    if (::access(full.c_str(), X_OK) == 0) return full;
  }
  return "";
}

RunResult RunCommand(const std::vector<std::string>& argv, const std::map<std::string, std::string>& env,
                     const std::string& dir, int timeoutSeconds) {
  if (argv.empty()) throw std::invalid_argument("RunCommand: no program");
  const std::string path = FindInPath(argv[0]);
  if (path.empty()) throw std::runtime_error("RunCommand: cannot find " + argv[0]);
  std::map<std::string, std::string> full;
  for (const char* keep : {"PATH", "HOME", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"}) {
    if (const char* v = std::getenv(keep)) full[keep] = v;
  }
  full["XDG_DATA_HOME"] = full["XDG_DATA_DIRS"] = NoDataFolder();
  // The programs write text in the locale's character set; the tests read UTF-8.
  full["LC_ALL"] = "C.UTF-8";
  for (const auto& [k, v] : env) {
    if (v == "\x01") full.erase(k);
    else full[k] = v;
  }
  std::vector<std::string> envStrings, argStrings(argv);
  for (const auto& [k, v] : full) envStrings.push_back(k + "=" + v);
  std::vector<char*> args, envp;
  for (auto& a : argStrings) args.push_back(a.data());
  args.push_back(nullptr);
  for (auto& e : envStrings) envp.push_back(e.data());
  envp.push_back(nullptr);

  int outPipe[2], errPipe[2];
  if (::pipe2(outPipe, O_CLOEXEC) != 0 || ::pipe2(errPipe, O_CLOEXEC) != 0) throw std::runtime_error("pipe failed");
  const pid_t pid = ::fork();
  if (pid < 0) throw std::runtime_error("fork failed");
  if (pid == 0) {
    ::dup2(outPipe[1], 1);
    ::dup2(errPipe[1], 2);
    const int devnull = ::open("/dev/null", O_RDONLY);
    if (devnull >= 0) ::dup2(devnull, 0);
    ::setsid();
    if (!dir.empty() && ::chdir(dir.c_str()) != 0) ::_exit(126);
    ::execve(path.c_str(), args.data(), envp.data());
    ::_exit(127);
  }
  ::close(outPipe[1]);
  ::close(errPipe[1]);
  RunResult result;
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
  pollfd fds[2] = {{outPipe[0], POLLIN, 0}, {errPipe[0], POLLIN, 0}};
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
  if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
  else if (WIFSIGNALED(status)) result.exitCode = 128 + WTERMSIG(status);
  if (killed) result.err += kTimeoutNote;
  return result;
}

bool KilledByTimeout(const RunResult& r) { return r.err.find(kTimeoutNote) != std::string::npos; }

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const std::map<std::string, std::string>& env, const std::string& dir,
                     int timeoutSeconds) {
  std::vector<std::string> argv{BinDir() + "/" + program};
  argv.insert(argv.end(), args.begin(), args.end());
  return RunCommand(argv, env, dir, timeoutSeconds);
}

}  // namespace qvtest
