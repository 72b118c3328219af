// Tests of whole runs on the headless host: a probe program booted with scripts, clocks and settings.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <png.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

extern char** environ;

namespace {

namespace fs = std::filesystem;

struct Result {
  int exitCode = -1;  // -1 when a signal ended it
  int signal = 0;
  bool timedOut = false;  // still running after kRunLimit: killed
  std::string out, err;
};

// Every run here ends within a second or two; one still going after this has hung.
constexpr auto kRunLimit = std::chrono::seconds(30);

std::string ReadAll(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  std::stringstream s;
  s << in.rdbuf();
  return s.str();
}

class HeadlessRun : public ::testing::Test {
 protected:
  void SetUp() override {
    dir = fs::temp_directory_path() / ("qv_run_" + std::to_string(getpid()) + "_" +
                                       ::testing::UnitTest::GetInstance()->current_test_info()->name());
    fs::remove_all(dir);
    fs::create_directories(dir);
  }
  void TearDown() override { fs::remove_all(dir); }

  // Runs the probe with args; the environment is ours without any QV_ variable, plus env
  // (an empty value leaves the variable out). A script, when given, becomes QV_SCRIPT.
  Result Run(std::vector<std::string> args, std::map<std::string, std::string> env = {},
             const char* script = nullptr) {
    env.emplace("QV_HOST", "headless");
    env.emplace("QV_SHOTS", dir.string());
    if (script) {
      std::ofstream(dir / "script.txt") << script;
      env["QV_SCRIPT"] = (dir / "script.txt").string();
    }
    std::vector<std::string> envStrings;
    for (char** e = environ; *e; ++e) {
      if (std::strncmp(*e, "QV_", 3) != 0) envStrings.emplace_back(*e);
    }
    for (const auto& [k, v] : env) {
      if (!v.empty()) envStrings.push_back(k + "=" + v);
    }
    args.insert(args.begin(), QV_PROBE);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : envStrings) envp.push_back(e.data());
    envp.push_back(nullptr);

    const std::string outPath = (dir / "stdout").string(), errPath = (dir / "stderr").string();
    const pid_t pid = fork();
    if (pid == 0) {
      const int out = open(outPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int err = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
      const int in = open("/dev/null", O_RDONLY);
      dup2(out, 1);
      dup2(err, 2);
      dup2(in, 0);
      chdir(dir.c_str());
      execve(argv[0], argv.data(), envp.data());
      _exit(126);
    }
    int status = 0;
    Result r;
    const auto deadline = std::chrono::steady_clock::now() + kRunLimit;
    while (waitpid(pid, &status, WNOHANG) == 0) {
      if (std::chrono::steady_clock::now() > deadline) {
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        r.timedOut = true;
        break;
      }
      std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    if (WIFEXITED(status)) r.exitCode = WEXITSTATUS(status);
    if (WIFSIGNALED(status)) r.signal = WTERMSIG(status);
    r.out = ReadAll(outPath);
    r.err = ReadAll(errPath);
    return r;
  }

  fs::path dir;
};

TEST_F(HeadlessRun, KeysReachTheProgramAndTheScreenStays) {
  const Result r = Run({"keys"}, {}, "key a\nkey Up\nkey ő\nshot s1\nkey Esc\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "ready\n61 00:48 93 1B\nbye\n");
  EXPECT_EQ(r.err, "");
  const std::string txt = ReadAll(dir / "s1.txt");
  EXPECT_EQ(txt.substr(0, 81), "ready" + std::string(75, ' ') + "\n");
  EXPECT_EQ(txt.substr(81, 12), "61 00:48 93 ");
  EXPECT_EQ(ReadAll(dir / "s1.attr").substr(0, 4), "0707");
}

TEST_F(HeadlessRun, ScriptThatRunsOutEndsWith97) {
  const Result r = Run({"idle"}, {}, "key a\nwait 200\n");
  EXPECT_EQ(r.exitCode, 97);
  EXPECT_EQ(r.err, "headless: script ended, no input for 10 s\n");
  EXPECT_EQ(r.out, "idle\n");
  const Result none = Run({"idle"});
  EXPECT_EQ(none.exitCode, 97) << "without a script the same holds from the start";
}

TEST_F(HeadlessRun, DelaysMoveTheClockAndTheQuietEndCounts) {
  const Result r = Run({"delays"}, {{"QV_CLOCK", "23:59:55"}});
  EXPECT_EQ(r.exitCode, 97);
  EXPECT_EQ(r.out,
            "23:59:56.00\n23:59:57.00\n23:59:58.00\n23:59:59.00\n00:00:00.00\n"
            "00:00:01.00\n00:00:02.00\n00:00:03.00\n00:00:04.00\n");
}

TEST_F(HeadlessRun, QueriesMoveTheClockOneMillisecondEach) {
  // Poll 1 starts the wait (due at 5001); the key arrives at the poll at 5001 and
  // ReadKey's own query makes it 5002; q follows the same way.
  const Result r = Run({"clock"}, {}, "wait 5000\nkey a\nwait 990\nkey q\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, "a 12:00:05.00\nq 12:00:05.99\n");
}

TEST_F(HeadlessRun, MouseCommands) {
  const Result r = Run({"mouse"}, {}, "wait 100\nmove 10 5\nwait 100\nclick left\nwait 100\ndown right\n"
                                      "wait 100\nup right\nwait 100\nmove 100 100\n");
  EXPECT_EQ(r.exitCode, 97);
  EXPECT_EQ(r.out,
            "320 96 0 at 12:00:00.00\n"
            "72 32 0 at 12:00:00.10\n"
            "72 32 1 at 12:00:00.20\n"
            "72 32 0 at 12:00:00.22\n"
            "72 32 2 at 12:00:00.32\n"
            "72 32 0 at 12:00:00.42\n"
            "639 199 0 at 12:00:00.52\n");
}

// While a button is held the program asks only the mouse: the shot is taken at its mouse
// query one virtual second after its turn, and the up after it comes.
TEST_F(HeadlessRun, ShotWhileOnlyTheMouseIsAskedIsTakenAfterOneSecond) {
  const Result r = Run({"mouse"}, {}, "down left\nshot held\nup left\n");
  ASSERT_FALSE(r.timedOut) << "the run hung";
  EXPECT_EQ(r.exitCode, 97);
  EXPECT_EQ(r.err, "headless: script ended, no input for 10 s\n");
  EXPECT_EQ(r.out, "320 96 1 at 12:00:00.00\n320 96 0 at 12:00:01.00\n");
  EXPECT_EQ(ReadAll(dir / "held.txt").substr(0, 24), "320 96 1 at 12:00:00.00 ");
}

// A command that cannot take its turn for 10 virtual seconds ends the run with 97 and names
// its line: here a shot while the program only delays.
TEST_F(HeadlessRun, CommandStillWaitingEndsWith97AndNamesItsLine) {
  const Result r = Run({"delays"}, {}, "wait 500\n# never taken\nshot never\nkey a\n");
  ASSERT_FALSE(r.timedOut) << "the run hung";
  EXPECT_EQ(r.exitCode, 97);
  EXPECT_EQ(r.err, "headless: " + (dir / "script.txt").string() +
                       ":3: 'shot never' still waiting after 10 s\n");
  // The turn came at 1.5 s; the delay that ends at 12 s ends the run before it prints.
  EXPECT_EQ(r.out.substr(r.out.rfind('\n', r.out.size() - 2) + 1), "12:00:11.00\n");
  EXPECT_FALSE(fs::exists(dir / "never.txt"));
}

TEST_F(HeadlessRun, GraphicsShot) {
  for (const char* granularity : {"64", "4"}) {
    const Result r = Run({"graphics"}, {{"QV_GRANULARITY", granularity}}, "shot g\nkey Esc\n");
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.out, "") << "no screen stays after a graphics mode";
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&image, (dir / "g.png").c_str()));
    image.format = PNG_FORMAT_RGB;
    std::vector<uint8_t> rgb(PNG_IMAGE_SIZE(image));
    ASSERT_TRUE(png_image_finish_read(&image, nullptr, rgb.data(), 0, nullptr));
    EXPECT_EQ(rgb[0], 255);
    EXPECT_EQ(rgb[1], 0);
    EXPECT_EQ(rgb[3 * 1], 0);
    const size_t last = (479u * 640 + 639) * 3;
    EXPECT_EQ(rgb[last], 255) << granularity;
    EXPECT_EQ(rgb[last - 3], 0);
  }
}

TEST_F(HeadlessRun, StartupReportGoesToStandardOutputWithoutAnyHost) {
  const Result r = Run({"prestart"}, {{"QV_HOST", ""}});
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, "ZORBIKAN #10 - TRAXUM & KIRPO TíM\n\nSorry, guy! Nincs elég memória!\n");
  EXPECT_EQ(r.err, "");
}

TEST_F(HeadlessRun, NoHostEndsWith69AtTheFirstModeSet) {
  const Result r = Run({"nohost"}, {{"QV_HOST", ""}});
  EXPECT_EQ(r.exitCode, 69);
  EXPECT_EQ(r.out, "before\n");
  EXPECT_EQ(r.err, "probe: no terminal/display host in this build\n");
}

TEST_F(HeadlessRun, IoStopLeavesTheScreenThenReports) {
  const struct {
    const char* number;
    int code;
    const char* err;
  } kCases[] = {{"100", 100, "probe: I/O error 100 (short read)\n"},
                {"101", 101, "probe: I/O error 101 (short write)\n"},
                {"2", 2, "probe: I/O error 2 (No such file or directory)\n"}};
  for (const auto& c : kCases) {
    const Result r = Run({"iostop", c.number});
    EXPECT_EQ(r.exitCode, c.code);
    EXPECT_EQ(r.out, "farewell\n");
    EXPECT_EQ(r.err, c.err);
  }
}

TEST_F(HeadlessRun, SignalsEndTheRunAsTheyWould) {
  for (int sig : {SIGTERM, SIGINT, SIGHUP, SIGQUIT}) {
    const Result r = Run({"signal", std::to_string(sig)});
    EXPECT_EQ(r.signal, sig) << r.err;
    EXPECT_EQ(r.exitCode, -1);
  }
  const Result r = Run({"abort"});
  EXPECT_EQ(r.signal, SIGABRT);
}

TEST_F(HeadlessRun, BadScriptStopsBeforeTheProgramRuns) {
  const Result r = Run({"prestart"}, {}, "key a\njump 3\n");
  EXPECT_EQ(r.exitCode, 2);
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err.rfind("probe: headless: " + (dir / "script.txt").string() + ":2: unknown command 'jump'", 0), 0u)
      << r.err;
  const Result missing = Run({"prestart"}, {{"QV_SCRIPT", (dir / "nope").string()}});
  EXPECT_EQ(missing.exitCode, 2);
  EXPECT_NE(missing.err.find("cannot read the script"), std::string::npos) << missing.err;
  const Result clock = Run({"prestart"}, {{"QV_CLOCK", "25:00:00"}});
  EXPECT_EQ(clock.exitCode, 2);
  EXPECT_NE(clock.err.find("QV_CLOCK"), std::string::npos);
}

TEST_F(HeadlessRun, SettingsReachThePool) {
  EXPECT_EQ(Run({"heap"}).out, "350000 350000\n");
  EXPECT_EQ(Run({"heap"}, {{"QV_HEAP", "299999"}}).out, "299999 299999\n");
  EXPECT_EQ(Run({"heap"}, {{"QV_HEAP_BLOCK", "50000"}}).out, "349952 50000\n");
  const Result bad = Run({"heap"}, {{"QV_HEAP", "lots"}});
  EXPECT_EQ(bad.exitCode, 2);
  EXPECT_EQ(bad.err.rfind("probe: QV_HEAP: ", 0), 0u) << bad.err;
}

}  // namespace
