// The headless host's timing file: one line per command as it takes effect, the mark command, and bad paths.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/hosts/headless/headless.h"

extern char** environ;

namespace {

namespace fs = std::filesystem;
using plat::QueryKind;
using plat::headless::Engine;
using plat::headless::Status;

struct Line {
  int line = -1;
  std::string word;
  uint64_t virtualMs = 0, cpuUs = 0;
  std::string name;
};

std::vector<Line> ReadTiming(const fs::path& p) {
  std::vector<Line> out;
  std::ifstream in(p);
  std::string text;
  while (std::getline(in, text)) {
    std::istringstream words(text);
    Line l;
    words >> l.line >> l.word >> l.virtualMs >> l.cpuUs;
    EXPECT_FALSE(words.fail()) << "not LINE WORD MS US: '" << text << "'";
    words >> l.name;
    out.push_back(l);
  }
  return out;
}

fs::path FreshDir(const std::string& what) {
  const fs::path dir =
      fs::temp_directory_path() / ("qv_timing_" + what + "_" + std::to_string(getpid()) + "_" +
                                   ::testing::UnitTest::GetInstance()->current_test_info()->name());
  fs::remove_all(dir);
  fs::create_directories(dir);
  return dir;
}

class TimingEngine : public ::testing::Test {
 protected:
  void SetUp() override {
    plat::InitMachine(m, {});
    plat::SetTextMode(m, 3);
    dir = FreshDir("engine");
  }
  void TearDown() override { fs::remove_all(dir); }

  void Load(const std::string& script) {
    std::vector<plat::headless::Command> cmds;
    std::string error;
    ASSERT_TRUE(plat::headless::ParseScript(script, "t", &cmds, &error)) << error;
    engine.Load(std::move(cmds), 0, dir.string());
    ASSERT_TRUE(engine.OpenTiming((dir / "timing").string(), &error)) << error;
  }

  plat::Machine m;
  Engine engine;
  fs::path dir;
};

TEST_F(TimingEngine, EveryCommandIsALineWhenItTakesEffect) {
  Load("# start\nkey a\nwait 40\nmove 3 4\n\nclick left\nmark menu\nshot s\nkey b\n");
  engine.Query(m, QueryKind::kMouse);                            // 1: key a in, the wait starts
  engine.Delay(m, 40);                                           // 41: move; the click goes down
  while (engine.Now() < 61) engine.Query(m, QueryKind::kMouse);  // 61: the click's up
  engine.Query(m, QueryKind::kKeyboard);                         // 62: a is unread, the mark waits
  plat::TakeKeyByte(m);
  engine.Query(m, QueryKind::kMouse);     // 63: only a keyboard query takes it
  engine.Query(m, QueryKind::kKeyboard);  // 64: mark, shot, key b
  engine.RecordEnd();

  const std::vector<Line> lines = ReadTiming(dir / "timing");
  const struct {
    int line;
    const char* word;
    uint64_t ms;
    const char* name;
  } kWant[] = {{2, "key", 1, ""},       {3, "wait", 1, ""},   {4, "move", 41, ""}, {6, "click", 61, ""},
               {7, "mark", 64, "menu"}, {8, "shot", 64, "s"}, {9, "key", 64, ""},  {0, "end", 64, ""}};
  ASSERT_EQ(lines.size(), std::size(kWant));
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].line, kWant[i].line) << i;
    EXPECT_EQ(lines[i].word, kWant[i].word) << i;
    EXPECT_EQ(lines[i].virtualMs, kWant[i].ms) << i;
    EXPECT_EQ(lines[i].name, kWant[i].name) << i;
    if (i > 0) {
      EXPECT_GE(lines[i].cpuUs, lines[i - 1].cpuUs) << "CPU time never goes back, line " << i;
    }
  }
  EXPECT_TRUE(fs::exists(dir / "s.txt")) << "the shot is still written";
  EXPECT_FALSE(fs::exists(dir / "menu.txt")) << "a mark writes no shot";
}

TEST_F(TimingEngine, CpuTimeIsTheProcesses) {
  Load("mark a\nkey x\nmark b\n");
  engine.Query(m, QueryKind::kKeyboard);  // mark a, key x; mark b waits for x to be read
  plat::TakeKeyByte(m);
  // Work between the marks shows as CPU time between their lines: 30 ms of spinning.
  const uint64_t start = plat::headless::ProcessCpuMicroseconds();
  volatile uint64_t sink = 0;
  while (plat::headless::ProcessCpuMicroseconds() - start < 30000) sink = sink + 1;
  engine.Query(m, QueryKind::kKeyboard);
  engine.RecordEnd();
  const std::vector<Line> lines = ReadTiming(dir / "timing");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[2].name, "b");
  EXPECT_GE(lines[2].cpuUs - lines[0].cpuUs, 30000u);
  EXPECT_LT(lines[2].cpuUs - lines[0].cpuUs, 5000000u);
}

TEST(TimingParse, MarkTakesOneName) {
  std::vector<plat::headless::Command> cmds;
  std::string error;
  ASSERT_TRUE(plat::headless::ParseScript("MARK first-screen.1\n", "t", &cmds, &error)) << error;
  ASSERT_EQ(cmds.size(), 1u);
  EXPECT_EQ(cmds[0].op, plat::headless::Op::kMark);
  EXPECT_EQ(cmds[0].name, "first-screen.1");
  for (const char* bad : {"mark", "mark a b", "mark ..", "mark a/b"}) {
    EXPECT_FALSE(plat::headless::ParseScript(bad, "s.txt", &cmds, &error)) << bad;
    EXPECT_EQ(error.rfind("s.txt:1: mark: expected one name", 0), 0u) << error;
  }
}

TEST(TimingOpen, AFileThatCannotBeWrittenIsAnError) {
  Engine engine;
  std::string error;
  EXPECT_FALSE(engine.OpenTiming("/nonexistent-dir/t", &error));
  EXPECT_NE(error.find("QV_TIMING: cannot write /nonexistent-dir/t"), std::string::npos) << error;
  engine.RecordEnd();  // nothing open: nothing to write, no crash
}

// ---------------------------------------------------------------------------
// Whole runs of the probe program.

struct ProbeRun {
  int exitCode = -1;
  std::string err;
};

ProbeRun RunProbe(const fs::path& dir, const std::string& mode, const std::string& script,
                  const std::string& timing) {
  std::ofstream(dir / "script.txt") << script;
  std::vector<std::string> env;
  for (char** e = environ; *e; ++e) {
    if (std::string(*e).rfind("QV_", 0) != 0) env.emplace_back(*e);
  }
  env.push_back("QV_HOST=headless");
  env.push_back("QV_SCRIPT=" + (dir / "script.txt").string());
  env.push_back("QV_TIMING=" + timing);
  std::vector<char*> envp;
  for (auto& e : env) envp.push_back(e.data());
  envp.push_back(nullptr);
  std::string probe = QV_PROBE, arg = mode;
  char* argv[] = {probe.data(), arg.data(), nullptr};
  const std::string errPath = (dir / "stderr").string();
  const pid_t pid = fork();
  if (pid == 0) {
    const int out = open("/dev/null", O_WRONLY);
    const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(out, 1);
    dup2(err, 2);
    execve(argv[0], argv, envp.data());
    _exit(126);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  ProbeRun r;
  if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
  std::ifstream in(errPath);
  std::stringstream s;
  s << in.rdbuf();
  r.err = s.str();
  return r;
}

TEST(TimingRun, TheProgramsRunEndsTheFile) {
  const fs::path dir = FreshDir("run");
  const ProbeRun r = RunProbe(dir, "keys", "mark ready\nkey a\nkey Esc\n", (dir / "timing").string());
  EXPECT_EQ(r.exitCode, 0) << r.err;
  const std::vector<Line> lines = ReadTiming(dir / "timing");
  ASSERT_EQ(lines.size(), 4u);
  EXPECT_EQ(lines[0].word, "mark");
  EXPECT_EQ(lines[0].name, "ready");
  EXPECT_EQ(lines[2].word, "key");
  EXPECT_EQ(lines[2].line, 3);
  EXPECT_EQ(lines[3].word, "end");
  EXPECT_GT(lines[3].cpuUs, 0u) << "start-up has cost CPU by then";
  fs::remove_all(dir);
}

TEST(TimingRun, AnUnwritableFileStopsTheRunBeforeItStarts) {
  const fs::path dir = FreshDir("bad");
  const ProbeRun r = RunProbe(dir, "keys", "key Esc\n", (dir / "missing" / "timing").string());
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_NE(r.err.find("headless: QV_TIMING: cannot write"), std::string::npos) << r.err;
  fs::remove_all(dir);
}

}  // namespace
