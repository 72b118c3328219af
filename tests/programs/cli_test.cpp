// --help and --version through the real programs: answered first, in any position, with
// nothing else done; every other argument changes nothing it did not change before.
#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "tests/support/run_program.h"

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Entries(const std::string& dir) {
  std::vector<std::string> names;
  for (const auto& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
  return names;
}

struct OptionCase {
  const char* program;
  std::vector<std::string> args;
  bool help;  // else --version
};

class AnswersFirst : public ::testing::TestWithParam<OptionCase> {};

// In an empty folder, with settings that would stop the program and no terminal or display
// for a real host: the answer comes all the same, and nothing is written anywhere.
TEST_P(AnswersFirst, ExitsZeroWithTheAnswerAndTouchesNothing) {
  const OptionCase& c = GetParam();
  const std::string program = c.program;
  for (const auto& env : std::vector<std::map<std::string, std::string>>{
           {{"QV_HOST", "\x01"}, {"DISPLAY", "\x01"}, {"TERM", "\x01"}},
           {{"QV_HOST", "headless"}, {"QV_HEAP", "lots"}, {"QV_SCRIPT", "/nonexistent/script"}},
       }) {
    const std::string dir = qvtest::MakeTempDir("cli");
    const auto r = qvtest::RunProgram(program, c.args, env, dir, 20);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err, "");
    if (c.help) {
      EXPECT_EQ(r.out.rfind("Usage: " + program, 0), 0u) << r.out;
      for (const char* part : {"qv#10.txt", "QV_HOST=headless", "Exit codes", "F1", "F10"})
        EXPECT_NE(r.out.find(part), std::string::npos) << part << " missing from\n" << r.out;
      EXPECT_EQ(r.out.find("qv#10.pic") != std::string::npos, program == "gfxread") << r.out;
      EXPECT_EQ(r.out.find("MONO") != std::string::npos, program == "txtread") << r.out;
      // The manual page is where the rest is told; the source tree is not there once installed.
      EXPECT_NE(r.out.find("see " + program + "(1)"), std::string::npos) << r.out;
      for (const char* part : {"docs/", ".md"}) EXPECT_EQ(r.out.find(part), std::string::npos) << part << " in\n" << r.out;
    } else {
      EXPECT_EQ(r.out, program + " " + QV_VERSION_EXPECTED + "\nLicence: MIT\n");
    }
    EXPECT_TRUE(Entries(dir).empty()) << "the program wrote into its folder";
    fs::remove_all(dir);
  }
}

INSTANTIATE_TEST_SUITE_P(
    Positions, AnswersFirst,
    ::testing::Values(OptionCase{"txtread", {"--help"}, true}, OptionCase{"txtread", {"MONO", "--help"}, true},
                      OptionCase{"txtread", {"a", "b", "c", "--version"}, false},
                      OptionCase{"txtread", {"--version", "--help"}, false},
                      OptionCase{"gfxread", {"--help"}, true}, OptionCase{"gfxread", {"x", "--version"}, false},
                      OptionCase{"gfxread", {"--help", "--version"}, true}));

// When standard output cannot take the answer, the program says so on standard error and
// exits with the error's errno, the readers' code for an I/O error.
struct RefusedCase {
  const char* program;
  const char* option;
  const char* redirection;  // of standard output, in sh's words
  int exitCode;
  const char* reason;
};

class RefusedOutput : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedOutput, ExitsWithTheErrorAndSaysSo) {
  const RefusedCase& c = GetParam();
  const std::string dir = qvtest::MakeTempDir("cli-refused");
  const auto r = qvtest::RunCommand(
      {"/bin/sh", "-c", std::string("exec \"$0\" \"$1\" ") + c.redirection, qvtest::BinDir() + "/" + c.program, c.option},
      {}, dir, 20);
  EXPECT_EQ(r.exitCode, c.exitCode) << r.err;
  EXPECT_EQ(r.out, "");
  EXPECT_EQ(r.err, std::string(c.program) + ": cannot write standard output: " + c.reason + "\n");
  EXPECT_TRUE(Entries(dir).empty()) << "the program wrote into its folder";
  fs::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(
    Outputs, RefusedOutput,
    ::testing::Values(RefusedCase{"gfxread", "--help", ">/dev/full", ENOSPC, "No space left on device"},
                      RefusedCase{"gfxread", "--version", ">/dev/full", ENOSPC, "No space left on device"},
                      RefusedCase{"txtread", "--help", ">/dev/full", ENOSPC, "No space left on device"},
                      RefusedCase{"txtread", "--version", ">/dev/full", ENOSPC, "No space left on device"},
                      RefusedCase{"txtread", "--version", ">&-", EBADF, "Bad file descriptor"},
                      RefusedCase{"gfxread", "--help", ">&-", EBADF, "Bad file descriptor"}));

// A scripted run to the main menu, its shot, and Esc: what the arguments may change.
struct MenuRun {
  int exitCode = -1;
  std::string out, shot;
};

MenuRun PlayToMenu(const std::string& program, const std::vector<std::string>& args) {
  const std::string dir = qvtest::MakeTempDir("cli-run");
  qvtest::CopySampleIssue(dir);
  const bool text = program == "txtread";
  qvtest::WriteFile(dir + "/script", text ? "move 80 25\nkey Enter\nkey Enter\nkey Enter\nwait 500\nshot menu\nkey Esc\nkey Enter\n"
                                          : "key Enter\nkey Enter\nwait 500\nshot menu\nkey Esc\n");
  const auto r = qvtest::RunProgram(program, args, {{"QV_HOST", "headless"}, {"QV_SCRIPT", dir + "/script"}}, dir);
  MenuRun run{r.exitCode, r.out, ""};
  if (text) {
    run.shot = qvtest::ReadFile(dir + "/menu.txt") + qvtest::ReadFile(dir + "/menu.attr");
  } else {
    run.shot = qvtest::ReadFile(dir + "/menu.png");
  }
  EXPECT_EQ(r.err, "") << program;
  fs::remove_all(dir);
  return run;
}

struct OtherCase {
  const char* program;
  std::vector<std::string> args;
  std::vector<std::string> sameAs;  // the arguments of the run it must equal
};

class OtherArguments : public ::testing::TestWithParam<OtherCase> {};

TEST_P(OtherArguments, RunAsBefore) {
  const OtherCase& c = GetParam();
  const MenuRun seen = PlayToMenu(c.program, c.args);
  const MenuRun expected = PlayToMenu(c.program, c.sameAs);
  ASSERT_EQ(expected.exitCode, 0);
  ASSERT_FALSE(expected.shot.empty());
  EXPECT_EQ(seen.exitCode, 0);
  EXPECT_EQ(seen.out, expected.out) << "the farewell text";
  EXPECT_TRUE(seen.shot == expected.shot) << "the main menu's screen differs";
}

// Near misses of the two options are ordinary arguments: txtread still looks for MONO in
// them (and only in the first two), gfxread reads none.
INSTANTIATE_TEST_SUITE_P(
    Arguments, OtherArguments,
    ::testing::Values(OtherCase{"txtread", {"--frobnicate", "-h", "--HELP"}, {}},
                      OtherCase{"txtread", {"--helpMONO"}, {"MONO"}},
                      OtherCase{"txtread", {"-", "--version=2", "MONO"}, {}},
                      OtherCase{"gfxread", {"MONO", "-v", "--help=no"}, {}}));

// The reference runs really differ where MONO counts, so the cases above can fail.
TEST(OtherArgumentsCheck, MonoChangesTheScreen) {
  EXPECT_FALSE(PlayToMenu("txtread", {"MONO"}).shot == PlayToMenu("txtread", {}).shot);
}

}  // namespace
