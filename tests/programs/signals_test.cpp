// txtread in a real terminal (tmux) ended by signals in each of its modes, and by an I/O stop over a cut archive: the terminal is left as it was.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "archive/chunk_directory.h"
#include "tests/support/run_program.h"

namespace {

std::string Quote(const std::string& s) {
  std::string q = "'";
  for (char c : s) q += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return q + "'";
}

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) out.append(buffer, n);
  pclose(p);
  return out;
}

// What tmux says of the pane's modes: alternate screen, cursor, mouse reporting, autowrap, keypad.
constexpr const char* kModeFlags =
    "alt=#{alternate_on} cursor=#{cursor_flag} sgr=#{mouse_sgr_flag} any=#{mouse_any_flag} "
    "btn=#{mouse_button_flag} std=#{mouse_standard_flag} wrap=#{wrap_flag} keypad=#{keypad_cursor_flag}";
constexpr const char* kShellModes = "alt=0 cursor=1 sgr=0 any=0 btn=0 std=0 wrap=1 keypad=0";

class TxtreadInTmux : public ::testing::Test {
 protected:
  void SetUp() override {
    if (Shell("command -v tmux").empty()) GTEST_SKIP() << "tmux is not installed";
    static int counter = 0;
    socket_ = "qv-signals-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    dir_ = qvtest::MakeTempDir("signals");
    qvtest::CopySampleIssue(dir_);
  }
  void TearDown() override {
    if (!socket_.empty()) Tmux("kill-server 2>/dev/null");
    std::error_code ec;
    if (!dir_.empty() && !HasFailure()) std::filesystem::remove_all(dir_, ec);
  }
  std::string Tmux(const std::string& args) { return Shell("tmux -L " + socket_ + " -f /dev/null " + args); }

  // The shell saves `stty -a` before and after the run, and the run's exit status; it traps
  // INT so that it lives on to report when the signal comes from the keyboard. In a sanitizer
  // build AddressSanitizer's own SEGV handler would take the signal before the program's
  // (report, exit 1): it is told to leave SEGV to the program, whose handling is under test.
  void Start() {
    const std::string script = "trap 'true' INT; stty -a > before.txt; echo BEFORE; "
                               "ASAN_OPTIONS=${ASAN_OPTIONS:+$ASAN_OPTIONS:}handle_segv=0 " + qvtest::BinDir() +
                               "/txtread; echo EXIT=$? > exit.txt; stty -a > after.txt; echo AFTER; sleep 600";
    Tmux("new-session -d -x 100 -y 30 -c " + Quote(dir_) + " -s t " +
         Quote("env -u QV_HOST -u NO_COLOR COLORTERM=truecolor COMSPEC=/bin/true sh -c " + Quote(script)));
  }
  std::string Capture() { return Tmux("capture-pane -p -t t"); }
  std::string Modes() {
    std::string s = Tmux(std::string("display -p -t t ") + Quote(kModeFlags));
    while (!s.empty() && s.back() == '\n') s.pop_back();
    return s;
  }
  void Keys(const std::string& keys) { Tmux("send-keys -t t " + keys); }
  bool WaitFor(const std::function<bool()>& check) {
    for (int i = 0; i < 500; ++i) {
      if (check()) return true;
      usleep(20000);
    }
    return false;
  }
  bool WaitForText(const std::string& text) {
    return WaitFor([&] { return Capture().find(text) != std::string::npos; });
  }
  pid_t ProgramPid() {
    const std::string pids = Shell("pgrep -f -x " + Quote(qvtest::BinDir() + "/txtread") + " -s " +
                                   Tmux("display -p -t t '#{pane_pid}'"));
    return pids.empty() ? 0 : static_cast<pid_t>(std::stol(pids));
  }
  // The program has ended and the shell has written its reports.
  std::string Ended() {
    if (!WaitForText("AFTER")) return "";
    return qvtest::ReadFile(dir_ + "/exit.txt");
  }
  void ExpectTerminalAsBefore() {
    EXPECT_EQ(Modes(), kShellModes);
    const std::string before = qvtest::ReadFile(dir_ + "/before.txt"), after = qvtest::ReadFile(dir_ + "/after.txt");
    EXPECT_FALSE(before.empty());
    EXPECT_EQ(after, before) << "stty -a differs";
  }

  std::string socket_, dir_;
};

// How each mode is reached from the start, in keys to tmux; the text that shows it is there.
struct ModeCase {
  const char* name;
  const char* keys;
  const char* shows;
};
const ModeCase kModes[] = {
    {"start screen", "", "B O R Z A N G O K"},
    {"main menu", "Enter Enter Enter", "┌"},
    {"section list", "Enter Enter Enter Enter", "Előszó"},
    {"pager", "Enter Enter Enter Enter Enter", "┌"},
    {"help", "Enter Enter Enter F1", "┌"},
    {"farewell fade", "Enter Enter Enter Escape", ""},
};

struct SignalCase {
  int signal;
  const char* name;
};
const SignalCase kSignals[] = {{SIGINT, "INT"}, {SIGTERM, "TERM"}, {SIGHUP, "HUP"}, {SIGSEGV, "SEGV"}, {SIGABRT, "ABRT"}};

TEST_F(TxtreadInTmux, EverySignalInEveryModeLeavesTheTerminalAsItWas) {
  for (const ModeCase& mode : kModes)
    for (const SignalCase& sig : kSignals) {
      SCOPED_TRACE(std::string(mode.name) + ", SIG" + sig.name);
      Tmux("kill-server 2>/dev/null");
      socket_ += "n";
      std::remove((dir_ + "/exit.txt").c_str());
      Start();
      ASSERT_TRUE(WaitFor([&] { return Modes().rfind("alt=1", 0) == 0; })) << Capture();
      usleep(300000);
      if (*mode.keys) Keys(mode.keys);
      usleep(*mode.shows ? 700000 : 200000);  // the keys have been read and drawn
      if (*mode.shows) {
        ASSERT_TRUE(WaitForText(mode.shows)) << Capture();
      }
      const pid_t pid = ProgramPid();
      ASSERT_GT(pid, 0) << "txtread is not running";
      ::kill(pid, sig.signal);
      EXPECT_EQ(Ended(), "EXIT=" + std::to_string(128 + sig.signal) + "\n") << Capture();
      ExpectTerminalAsBefore();
    }
}

TEST_F(TxtreadInTmux, InterruptKeyInTheMainMenu) {
  Start();
  ASSERT_TRUE(WaitFor([&] { return Modes().rfind("alt=1", 0) == 0; })) << Capture();
  Keys("Enter Enter Enter");
  usleep(700000);
  Keys("C-c");
  EXPECT_EQ(Ended(), "EXIT=130\n") << Capture();
  ExpectTerminalAsBefore();
}

// An archive cut inside an article: opening it is an I/O stop, whose report comes after the
// terminal is back.
TEST_F(TxtreadInTmux, CutArchiveStopsWithTheTerminalRestored) {
  for (uint16_t chunk : {20, 21}) {
    SCOPED_TRACE("cut inside chunk " + std::to_string(chunk));
    Tmux("kill-server 2>/dev/null");
    socket_ += "n";
    std::string archive = qvtest::ReadFile(qvtest::IssueDir() + "/qv#10.txt");
    archive.resize(ChunkOffset(chunk) + PackedSize[chunk] / 2);
    qvtest::WriteFile(dir_ + "/qv#10.txt", archive);
    Start();
    ASSERT_TRUE(WaitFor([&] { return Modes().rfind("alt=1", 0) == 0; })) << Capture();
    // The first article of section 1 is chunk 20; the next one down is a picture, then chunk 21.
    Keys(chunk == 20 ? "Enter Enter Enter Enter Enter" : "Enter Enter Enter Enter Down Down Enter");
    EXPECT_EQ(Ended(), "EXIT=100\n") << Capture();
    ExpectTerminalAsBefore();
    EXPECT_NE(Capture().find("txtread: I/O error 100 (short read)"), std::string::npos) << Capture();
  }
}

}  // namespace
