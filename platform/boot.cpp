// Program start and every way out: settings, host choice, exits, signals, running other programs.
#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "platform/boot.h"
#include "platform/command_line.h"
#include "platform/dos.h"
#include "platform/host.h"
#include "platform/machine.h"

extern char** environ;

namespace plat {
namespace {

// What a signal handler may look at: set once the host is open, cleared once it is closed.
Host* volatile g_openHost = nullptr;
volatile sig_atomic_t g_restored = 0;
bool g_closed = false;

constexpr int kStopSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT};
constexpr int kCrashSignals[] = {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT};
struct sigaction g_previous[NSIG];

void WriteAll(int fd, const std::string& text) {
  size_t at = 0;
  while (at < text.size()) {
    const ssize_t n = ::write(fd, text.data() + at, text.size() - at);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) return;
    at += static_cast<size_t>(n);
  }
}

void CloseHostOnce() {
  Machine& m = M();
  if (g_closed) return;
  g_closed = true;
  if (m.host && m.hostOpen) {
    m.host->Close(m);
    m.hostOpen = false;
  }
  g_openHost = nullptr;
}

void OnSignal(int sig, siginfo_t* info, void*) {
  Host* host = g_openHost;
  if (host && !g_restored) {
    g_restored = 1;
    host->EmergencyRestore();
  }
  // Hand the signal to what was there before us (the default action: the shell sees
  // 128 + n; or a sanitizer's report). A fault raised by the processor repeats by
  // itself when the handler returns; one sent by kill or raise is sent again.
  sigaction(sig, &g_previous[sig], nullptr);
  // Only the processor's faults carry a positive si_code that means "raised by an
  // instruction"; a terminal's SIGINT or SIGHUP comes with SI_KERNEL and must be sent on.
  const bool processorSignal = sig == SIGSEGV || sig == SIGBUS || sig == SIGFPE || sig == SIGILL;
  const bool fault = processorSignal && info && info->si_code > 0 && info->si_code != SI_KERNEL;
  if (!fault) raise(sig);
}

void InstallSignalHandlers() {
  struct sigaction sa{};
  sa.sa_sigaction = OnSignal;
  sa.sa_flags = SA_SIGINFO;
  sigemptyset(&sa.sa_mask);
  const auto install = [&](int sig) {
    struct sigaction old{};
    sigaction(sig, nullptr, &old);
    // A signal ignored by whoever started us (nohup) stays ignored.
    if (!(old.sa_flags & SA_SIGINFO) && old.sa_handler == SIG_IGN) return;
    g_previous[sig] = old;
    sigaction(sig, &sa, nullptr);
  };
  for (int sig : kStopSignals) install(sig);
  for (int sig : kCrashSignals) install(sig);
}

void AtExit() { CloseHostOnce(); }


}  // namespace

void OpenHostForVideo(Machine& m) {
  if (m.hostOpen) return;
  if (!m.host) NoHostStop(m);
  std::string why;
  if (!m.host->Open(m, &why)) {
    EndRun(69, m.programName + ": " + (why.empty() ? std::string("the host cannot start") : why));
  }
  m.hostOpen = true;
  g_openHost = m.host;
}

void NoHostStop(Machine& m) { EndRun(69, m.programName + ": no terminal/display host in this build"); }

void EndRun(int code, const std::string& stderrLine) {
  CloseHostOnce();
  if (!stderrLine.empty()) WriteAll(STDERR_FILENO, stderrLine + "\n");
  std::fflush(nullptr);
  std::exit(code);
}

int RunProgramDirect(const std::string& path, const std::string& commandLine, bool stdinFromNull) {
  if (path.empty()) return ENOENT;
  std::vector<std::string> words{path};
  for (std::string_view w : SplitWords(commandLine)) words.emplace_back(w);
  std::vector<char*> argv;
  for (auto& w : words) argv.push_back(w.data());
  argv.push_back(nullptr);

  int pipeFds[2];
  if (pipe2(pipeFds, O_CLOEXEC) != 0) return errno;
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

namespace dos {

void Boot(const ProgramInfo& info) {
  using namespace plat;
  AnswerCommandLine(info.name, info.argc, info.argv);
  Machine& m = M();
  Settings settings;
  std::string error;
  if (!ReadSettings(&settings, &error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    std::exit(2);
  }
  if (!settings.heapGiven) settings.heapSize = info.heapCap;
  m.host = nullptr;
  InitMachine(m, settings);
  m.programName = info.name;
  for (int i = 0; i < info.argc; ++i) m.args.emplace_back(info.argv[i] ? info.argv[i] : "");
  if (m.args.empty()) m.args.emplace_back(info.name);

  const char* hostName = std::getenv("QV_HOST");
  m.host = (hostName && std::strcmp(hostName, "headless") == 0) ? MakeHeadlessHost() : MakeRealHost(info.name);
  if (m.host && !m.host->Start(m, &error)) {
    std::fprintf(stderr, "%s: %s\n", info.name, error.c_str());
    std::exit(2);
  }

  static bool installed = false;
  if (!installed) {
    installed = true;
    std::atexit(AtExit);
    InstallSignalHandlers();
  }
}

void Halt(int code) { plat::EndRun(code, ""); }

void IoStop(int errorNumber) {
  std::string what;
  if (errorNumber == kShortRead) {
    what = "short read";
  } else if (errorNumber == kShortWrite) {
    what = "short write";
  } else {
    what = std::strerror(errorNumber);
  }
  plat::EndRun(errorNumber, plat::M().programName + ": I/O error " + std::to_string(errorNumber) + " (" + what + ")");
}

}  // namespace dos

namespace plat {

std::vector<std::string_view> SplitWords(std::string_view line) {
  std::vector<std::string_view> words;
  size_t at = 0;
  while (at < line.size()) {
    while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
    size_t end = at;
    while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
    if (end > at) words.push_back(line.substr(at, end - at));
    at = end;
  }
  return words;
}

}  // namespace plat
