// Quitting the text-mode reader: the farewell screen, the fade or the wait, and the
// farewell text that stays, run as a program of its own on the headless host.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "platform/machine/machine.h"
#include "tests/support/fixture_issue.h"
#include "tests/support/run_program.h"

namespace {

// What the console shows after printing text from the top-left cell onto a screen whose
// every byte is fill, in light grey on black.
plat::Machine& Printed(const std::string& text, uint8_t fill) {
  static plat::Machine m;
  plat::SetTextMode(m, 3);
  std::memset(m.text.data(), fill, m.text.size());
  m.console.attr = 0x07;
  for (char c : text) plat::ConsolePut(m, static_cast<uint8_t>(c));
  return m;
}

// Chunk 7 on a fresh text screen, and the text reader's line break after it.
std::string FarewellText(bool lineBreak = true) {
  plat::Machine& m = Printed(qvtest::FixtureChunkText(7) + (lineBreak ? "\r\n" : ""), ' ');
  return plat::ScreenThatStays(m);
}

class QuitTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = qvtest::MakeTempDir("textui_quit");
    qvtest::WriteFixtureIssue(dir_, true);
  }
  qvtest::RunResult Run(const std::string& script, const std::vector<std::string>& args = {},
                        std::map<std::string, std::string> env = {},
                        const std::string& program = "textui_quit_probe") {
    qvtest::WriteFile(dir_ + "/script.txt", script);
    env["QV_HOST"] = "headless";
    env["QV_SCRIPT"] = dir_ + "/script.txt";
    env["QV_SHOTS"] = dir_;
    return qvtest::RunProgram(program, args, env, dir_);
  }
  std::string Shot(const std::string& name, const char* ext) {
    return qvtest::ReadFile(dir_ + "/" + name + ext);
  }
  std::string dir_;
};

TEST_F(QuitTest, ColourFadesTheFarewellScreenThenLeavesTheFarewellText) {
  const qvtest::RunResult r = Run("wait 300\nshot farewell\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, FarewellText());
  // During the fade: the farewell screen alone, on a screen blanked to zero bytes.
  plat::Machine& screen = Printed(qvtest::FixtureChunkText(6), 0);
  EXPECT_EQ(Shot("farewell", ".txt"), plat::TextScreenLines(screen));
  EXPECT_EQ(Shot("farewell", ".attr"), plat::AttributeLines(screen));
}

TEST_F(QuitTest, AKeyDuringTheFadeEndsItAtOnce) {
  // Without the key the fade alone would hold the screen for 3.2 s.
  const qvtest::RunResult r = Run("wait 500\nkey Enter\nwait 1000\nshot late\n");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, FarewellText());
  EXPECT_FALSE(qvtest::FileExists(dir_ + "/late.txt"));  // it had quit before
}

TEST_F(QuitTest, MonochromeWaitsForAKeyInsteadOfFading) {
  const qvtest::RunResult r = Run("wait 5000\nshot still\nkey Esc\n", {"mono"});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, FarewellText());
  plat::Machine& screen = Printed(qvtest::FixtureChunkText(6), 0);
  EXPECT_EQ(Shot("still", ".txt"), plat::TextScreenLines(screen));
}

TEST_F(QuitTest, MonochromeTakesAClickOnceReleased) {
  const qvtest::RunResult r = Run("wait 100\nclick right\n", {}, {{"QV_DISPLAY", "mono"}});
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, FarewellText());
}

TEST_F(QuitTest, MonochromeWithoutInputStaysOnTheFarewellScreen) {
  const qvtest::RunResult r = Run("", {}, {{"QV_START_MODE", "7"}});
  EXPECT_EQ(r.exitCode, 97) << r.err;  // the headless host gave up waiting
  plat::Machine& screen = Printed(qvtest::FixtureChunkText(6), 0);
  EXPECT_EQ(r.out, plat::ScreenThatStays(screen));
}

TEST_F(QuitTest, GraphicalReaderFadesInTextModeAndLeavesTheTextWithoutALineBreak) {
  const qvtest::RunResult r = Run("wait 100\nshot farewell\n", {}, {}, "textui_gfx_quit_probe");
  EXPECT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(r.out, FarewellText(false));
  EXPECT_NE(r.out, FarewellText(true));
  // The graphics screen is gone: the farewell screen is shown in text mode on zero bytes.
  plat::Machine& screen = Printed(qvtest::FixtureChunkText(6), 0);
  EXPECT_EQ(Shot("farewell", ".txt"), plat::TextScreenLines(screen));
  EXPECT_EQ(Shot("farewell", ".attr"), plat::AttributeLines(screen));
}

}  // namespace
