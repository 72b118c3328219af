// The DOS shell, through the real readers on the headless host: a probe program stands in
// for the command interpreter.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/services/services_support.h"

namespace {

using qvtest::FileExists;
using qvtest::ReadFile;
using svtest::Issue;

// txtread: the start screens, Enter opens section 1 on entry 2, Down moves to entry 3.
const std::string kTextToEntry3 = "key Space\nkey Space\nkey Space\nkey Enter\nkey Down\n";
const std::string kTextQuitFromList = "key Esc\nkey Esc\n";

const char kNoMemory[] = "Obi van, Kenobi! Nincs elég memória a COMMAND.COM futtatásához!";
const char kNoInterpreter[] = "De az is lehet, hogy nincs COMMAND.COM...";

std::string Shot(const char* name) { return std::string("wait 300\nshot ") + name + "\n"; }

// The cells of a UTF-8 shot line, one code point each.
std::vector<std::string> Cells(const std::string& line) {
  std::vector<std::string> cells;
  for (char c : line) {
    if ((static_cast<unsigned char>(c) & 0xC0) == 0x80 && !cells.empty()) {
      cells.back() += c;
    } else {
      cells.emplace_back(1, c);
    }
  }
  return cells;
}

// A text shot, characters and attributes, with the clock's box blanked: the clock runs on
// while the reader waits, the rest of the screen must not change.
std::string ScreenBesidesTheClock(const Issue& issue, const std::string& shot, int lastRow = 25) {
  std::string out;
  for (int row = 1; row <= lastRow; ++row) {
    std::vector<std::string> cells = Cells(svtest::ShotRow(issue, shot, ".txt", row));
    std::string attr = svtest::ShotRow(issue, shot, ".attr", row);
    if (cells.size() != 80 || attr.size() != 160)
      return "shot " + shot + " is missing or cut at row " + std::to_string(row);
    if (row >= 22 && row <= 24) {
      for (int column = 59; column <= 78; ++column) {
        cells[static_cast<size_t>(column - 1)] = "?";
        attr.replace(static_cast<size_t>(column - 1) * 2, 2, "??");
      }
    }
    for (const auto& c : cells) out += c;
    out += " | " + attr + "\n";
  }
  return out;
}

bool RowHas(const Issue& issue, const std::string& shot, int row, const std::string& text) {
  return svtest::ShotRow(issue, shot, ".txt", row).find(text) != std::string::npos;
}

std::string Padded(const std::string& text) { return text + std::string(80 - Cells(text).size(), ' '); }

// ---------------------------------------------------------------------------
// The interpreter runs.

struct RunsCase {
  const char* name;
  std::map<std::string, std::string> env;  // "probe" stands for the probe's path
};

std::map<std::string, std::string> WithProbe(std::map<std::string, std::string> env) {
  for (auto& [name, value] : env) {
    if (value == "probe") value = svtest::ShellProbe();
  }
  return env;
}

class TextShellRuns : public ::testing::TestWithParam<RunsCase> {};

TEST_P(TextShellRuns, WithAnEmptyCommandLineAndTheReaderComesBackAsItWas) {
  const RunsCase& c = GetParam();
  const Issue issue = svtest::MakeIssue(std::string("shell-txt-") + c.name, false);
  // After the shell Enter opens the entry that was highlighted before it: article 2.
  const auto r = svtest::RunReader(issue, "txtread",
                                   kTextToEntry3 + Shot("before") + "key F10\n" + Shot("after") +
                                       "key Enter\n" + Shot("opened") + "key Esc\n" + kTextQuitFromList,
                                   WithProbe(c.env));
  // The interpreter's own exit code (3) has no effect on the reader.
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(issue.In(svtest::kShellMarker)), "argc=1 argv0=" + svtest::ShellProbe() + "\n");
  EXPECT_EQ(ScreenBesidesTheClock(issue, "after"), ScreenBesidesTheClock(issue, "before"));
  EXPECT_TRUE(RowHas(issue, "before", 5, "Elso rovat, 03. sor"));
  EXPECT_TRUE(RowHas(issue, "opened", 7, "Masodik cikk"));
}

INSTANTIATE_TEST_SUITE_P(Cases, TextShellRuns,
                         ::testing::Values(RunsCase{"comspec", {{"COMSPEC", "probe"}}},
                                           // COMSPEC comes first; SHELL is not looked at while it is set.
                                           RunsCase{"comspec_before_shell",
                                                    {{"COMSPEC", "probe"}, {"SHELL", "/nonexistent/sh"}}},
                                           // Without COMSPEC the user's shell stands in.
                                           RunsCase{"shell_stands_in", {{"SHELL", "probe"}}}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(TextShell, RunsFromTheArticleViewAndTheMainMenuToo) {
  const Issue issue = svtest::MakeIssue("shell-txt-modes", false);
  const auto r = svtest::RunReader(issue, "txtread",
                                   "key Space\nkey Space\nkey Space\n" + Shot("menu") + "key F10\n" +
                                       Shot("menu_after") + "key Enter\nkey Enter\n" + Shot("article") +
                                       "key F10\n" + Shot("article_after") + "key Esc\n" + kTextQuitFromList,
                                   WithProbe({{"COMSPEC", "probe"}}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  const std::string line = "argc=1 argv0=" + svtest::ShellProbe() + "\n";
  EXPECT_EQ(ReadFile(issue.In(svtest::kShellMarker)), line + line);
  // Above the button bar: the main menu's full redraw draws the frame's buttons as they
  // stand, the back button included, which the menu showed disabled before.
  EXPECT_EQ(ScreenBesidesTheClock(issue, "menu_after", 20), ScreenBesidesTheClock(issue, "menu", 20));
  EXPECT_EQ(ScreenBesidesTheClock(issue, "article_after"), ScreenBesidesTheClock(issue, "article"));
  EXPECT_TRUE(RowHas(issue, "article", 7, "Elso cikk"));
}

// ---------------------------------------------------------------------------
// The interpreter cannot be started.

class TextShellFails : public ::testing::TestWithParam<RunsCase> {};

TEST_P(TextShellFails, ShowsBothMessagesTakesOneKeyAndGoesOn) {
  const RunsCase& c = GetParam();
  const Issue issue = svtest::MakeIssue(std::string("shell-txt-fail-") + c.name, false);
  // The Enter pressed at the messages is taken by the wait: it must not open entry 3.
  const auto r =
      svtest::RunReader(issue, "txtread",
                        kTextToEntry3 + Shot("before") + "key F10\n" + Shot("messages") + "key Enter\n" +
                            Shot("after") + "key Down\n" + Shot("moved") + kTextQuitFromList,
                        WithProbe(c.env));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_FALSE(FileExists(issue.In(svtest::kShellMarker)));
  EXPECT_EQ(svtest::ShotRow(issue, "messages", ".txt", 1), Padded(kNoMemory));
  EXPECT_EQ(svtest::ShotRow(issue, "messages", ".txt", 2), Padded(kNoInterpreter));
  for (int row = 3; row <= 25; ++row)
    EXPECT_EQ(svtest::ShotRow(issue, "messages", ".txt", row), Padded("")) << row;
  // Light grey on black, as the shell's screen is.
  EXPECT_EQ(svtest::ShotRow(issue, "messages", ".attr", 1).substr(0, 2), "07");
  EXPECT_EQ(ScreenBesidesTheClock(issue, "after"), ScreenBesidesTheClock(issue, "before"));
  // The reader goes on: Down moves from entry 3 past the heading to entry 5.
  EXPECT_TRUE(RowHas(issue, "moved", 5, "Elso rovat, 05. sor"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, TextShellFails,
    ::testing::Values(RunsCase{"nothing_set", {}},
                      RunsCase{"comspec_missing", {{"COMSPEC", "/nonexistent/COMMAND.COM"}}},
                      // COMSPEC is a path as it stands, never a command line to split.
                      RunsCase{"comspec_with_a_word", {{"COMSPEC", "probe /c"}}},
                      RunsCase{"comspec_a_folder", {{"COMSPEC", "/"}}},
                      // A COMSPEC that is set wins over SHELL even when it cannot start.
                      RunsCase{"comspec_missing_shell_set",
                               {{"COMSPEC", "/nonexistent/COMMAND.COM"}, {"SHELL", "probe"}}}),
    [](const auto& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------
// gfxread

// gfxread: the two intro pictures, then Enter in the main menu opens section 1.
const std::string kGfxToList = "key Enter\nkey Enter\nkey Enter\n";

// The screen above the button bar. A full redraw puts back the background picture and
// draws the page buttons and SAVE on it; the other buttons are part of the issue's own
// background, which the test issue's picture does not hold.
std::vector<uint8_t> AboveTheButtonBar(const Issue& issue, const std::string& shot) {
  std::vector<uint8_t> pixels = svtest::ShotPixels(issue, shot);
  if (!pixels.empty()) pixels.resize(640 * 420 * 3);
  return pixels;
}

// The pointer is moved from where a mouse reset puts it (320, 240) to a place in no zone
// before the shell; afterwards it must stand there again, on a screen drawn anew.
TEST(GfxShell, RepaintsTheScreenWithThePointerWhereItWas) {
  const Issue issue = svtest::MakeIssue("shell-gfx", true);
  const auto r = svtest::RunReader(issue, "gfxread",
                                   kGfxToList + "key Down\n" + Shot("unmoved") + "move 300 100\n" +
                                       Shot("before") + "key F10\n" + Shot("after") + "key Esc\nkey Esc\n",
                                   WithProbe({{"COMSPEC", "probe"}}));
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(ReadFile(issue.In(svtest::kShellMarker)), "argc=1 argv0=" + svtest::ShellProbe() + "\n");
  const std::vector<uint8_t> before = AboveTheButtonBar(issue, "before");
  ASSERT_FALSE(before.empty());
  ASSERT_TRUE(before != AboveTheButtonBar(issue, "unmoved")) << "the pointer did not move before the shell";
  EXPECT_TRUE(before == AboveTheButtonBar(issue, "after")) << "the screens before and after the shell differ";
}

TEST(GfxShell, WithoutAnInterpreterShowsTheMessagesOnATextScreen) {
  const Issue issue = svtest::MakeIssue("shell-gfx-fail", true);
  const auto r = svtest::RunReader(issue, "gfxread",
                                   kGfxToList + Shot("before") + "key F10\n" + Shot("messages") +
                                       "key Enter\n" + Shot("after") + "key Esc\nkey Esc\n");
  ASSERT_EQ(r.exitCode, 0) << r.err;
  EXPECT_EQ(svtest::ShotRow(issue, "messages", ".txt", 1), Padded(kNoMemory));
  EXPECT_EQ(svtest::ShotRow(issue, "messages", ".txt", 2), Padded(kNoInterpreter));
  EXPECT_EQ(svtest::ShotRow(issue, "messages", ".txt", 3), Padded(""));
  // The Enter went to the wait, not to the list, which would have opened article 1.
  const std::vector<uint8_t> before = AboveTheButtonBar(issue, "before");
  ASSERT_FALSE(before.empty());
  EXPECT_TRUE(before == AboveTheButtonBar(issue, "after")) << "the screens before and after the shell differ";
}

}  // namespace
