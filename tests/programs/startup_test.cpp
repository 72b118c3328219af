// Both programs' start-up chains on the headless host: each failure reported exactly,
// in the order of the checks, with exit code 0.
#include <gtest/gtest.h>

#include "tests/support/fixture_issue.h"
#include "tests/support/run_program.h"

namespace {

using qvtest::RunProgram;

const std::string kTitle = "ZORBIKAN #10 - TRAXUM & KIRPO TíM";
const std::string kMemory = "Sorry, guy! Nincs elég memória!";
const std::string kNoVesa = "Nincs VESA! Tölts de egy drivert. (PL: UNIVBE)";
const std::string kNoText = "Sorry guy, nincs meg a QV#10.TXT!";
const std::string kNoPic = "Sorry guy, nincs meg a QV#10.PIC!";

std::string Report(const std::string& message) { return kTitle + "\n\n" + message + "\n"; }

struct StartCase {
  const char* name;
  const char* program;
  std::map<std::string, std::string> env;
  bool textFile, pictureFile;
  std::string expected;  // standard output; empty: a clean start
};

class StartupTest : public ::testing::TestWithParam<StartCase> {};

TEST_P(StartupTest, ReportsExactlyAndExitsZero) {
  const StartCase& c = GetParam();
  const std::string dir = qvtest::MakeTempDir(c.name);
  if (c.textFile) qvtest::WriteFixtureIssue(dir, c.pictureFile);
  else if (c.pictureFile) qvtest::WriteFile(dir + "/qv#10.pic", "");
  std::map<std::string, std::string> env = c.env;
  env["QV_HOST"] = "headless";
  const qvtest::RunResult r = RunProgram(c.program, {}, env, dir);
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, c.expected);
}

const StartCase kCases[] = {
    // The memory floor comes before the VESA test: with too little memory VESA is never asked.
    {"gfx_heap_floor", "gfxread", {{"QV_HEAP", "299999"}, {"QV_VESA", "0"}}, true, true, Report(kMemory)},
    {"gfx_heap_floor_vesa", "gfxread", {{"QV_HEAP", "299999"}}, true, true, Report(kMemory)},
    {"gfx_heap_exact", "gfxread", {{"QV_HEAP", "300000"}, {"QV_VESA", "0"}}, true, true, Report(kNoVesa)},
    {"gfx_no_vesa", "gfxread", {{"QV_VESA", "0"}}, true, true, Report(kNoVesa)},
    // Enough in all but no block for the text buffer: reported after the VESA test.
    {"gfx_block_small_vesa_first", "gfxread", {{"QV_HEAP_BLOCK", "61999"}, {"QV_VESA", "0"}}, true, true,
     Report(kNoVesa)},
    {"gfx_block_small", "gfxread", {{"QV_HEAP_BLOCK", "61999"}}, true, true, Report(kMemory)},
    {"gfx_no_text", "gfxread", {}, false, true, Report(kNoText)},
    {"gfx_no_picture", "gfxread", {}, true, false, Report(kNoPic)},
    {"txt_heap_floor", "txtread", {{"QV_HEAP", "199999"}}, true, false, Report(kMemory)},
    {"txt_heap_fragmented", "txtread", {{"QV_HEAP_BLOCK", "199999"}}, true, false, Report(kMemory)},
    {"txt_no_text", "txtread", {}, false, false, Report(kNoText)},
};

INSTANTIATE_TEST_SUITE_P(Programs, StartupTest, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<StartCase>& p) { return std::string(p.param.name); });

// Without the headless host and without a terminal the real host cannot start: the
// reports before the first mode set still appear, the rest ends with exit code 69.
TEST(StartupHost, NoHostAvailable) {
  const std::string dir = qvtest::MakeTempDir("nohost");
  qvtest::WriteFixtureIssue(dir);
  const std::map<std::string, std::string> env = {{"QV_HOST", "\x01"}, {"DISPLAY", "\x01"},
                                                  {"WAYLAND_DISPLAY", "\x01"}, {"TERM", "dumb"}};
  for (const char* program : {"gfxread", "txtread"}) {
    const qvtest::RunResult r = RunProgram(program, {}, env, dir);
    EXPECT_EQ(r.exitCode, 69) << program << ": " << r.err;
    EXPECT_EQ(r.out, "") << program;
    EXPECT_NE(r.err.find(program), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
  }
  auto env2 = env;
  env2["QV_HEAP"] = "1000";
  const qvtest::RunResult r = RunProgram("gfxread", {}, env2, dir);
  EXPECT_EQ(r.exitCode, 0);
  EXPECT_EQ(r.out, Report(kMemory));
}

}  // namespace
