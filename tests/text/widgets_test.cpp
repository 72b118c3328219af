// The widgets of txtread's screen: buttons, the big-digit clock, the star screensaver,
// the start screens, the waits, printing a chunk and the grey fade.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/reader_state.h"
#include "core/screen_updates.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "services/quit.h"
#include "tests/support/fixture_issue.h"
#include "tests/support/run_program.h"
#include "tests/support/text_machine.h"
#include "text/farewell.h"
#include "text/text_screen.h"
#include "text/widgets.h"

namespace {

using textui::AttrAt;
using textui::Buttons;
using textui::CharAt;
using textui::RowText;
using textui::TheHost;

// Runs the widgets on a booted machine under the test host's virtual clock and checks the cells,
// colours, keys and elapsed time they leave. WidgetTest boots first and then sets the display
// globals and Reader; the fixtures derived from it add a frame, images or a buffer on top. Input
// arrives through actions hung on the host at a time or a delay count, which have to be set after
// that boot because it clears them. TearDown fails a test whose wait ended only because the guard
// broke it.
class WidgetTest : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ = &textui::BootText();
    ColourDisplay = 1;
    VideoSegment = dos::kColourSegment;
    // Reader and the display globals survive from one test to the next, so what a monochrome test
    // or a saving button left behind is undone here.
    Reader = {};
    MousePresent = MouseReset();
  }
  void TearDown() override { EXPECT_FALSE(TheHost().Overran()) << "a wait did not end by itself"; }
  plat::Machine& m() { return *m_; }
  plat::Machine* m_ = nullptr;
};

// ---------------------------------------------------------------------------
// Buttons

// The frame's art as the user sees it (rows 22 to 24).
const char* const kBarRows[3] = {
    "│   ▄   │   ▄   │  ▄█▄  │ ▄▄▄ ▄▄▄ ▄ ▄ ▄▄▄ │ ▄▄  ▄▄▄ ▄▄▄ │                      │",
    "│ ▄████ │ ████▄ │ ▀███▀ │ █▄▄ █▄█ █ █ █▄  │ █ █ █ █ █▄▄ │                      │",
    "│  ▀█▀▀ │ ▀▀█▀  │  ███  │ ▄▄█ █ █ ▀█▀ █▄▄ │ █▄▀ █▄█ ▄▄█ │                      │",
};

// Cuts columns from .. from + count - 1 out of a row, taking one code point as one column. The row
// must be well-formed UTF-8, as only lead bytes are looked at.
std::string Cells(const std::string& utf8Row, int from, int count) {
  // Columns of a UTF-8 row: count code points.
  std::string out;
  int column = 0;
  for (size_t i = 0; i < utf8Row.size();) {
    size_t n = 1;
    const auto b = static_cast<unsigned char>(utf8Row[i]);
    // The lead byte gives the length, tested from the largest range down: "█" starts with 0xE2, so
    // it takes three bytes, while a blank stays at one.
    if (b >= 0xF0)
      n = 4;
    else if (b >= 0xE0)
      n = 3;
    else if (b >= 0xC0)
      n = 2;
    ++column;
    if (column >= from && column < from + count) out += utf8Row.substr(i, n);
    i += n;
  }
  return out;
}

enum class Button { kPrev, kNext, kBack, kSave };

struct ButtonCase {
  const char* name;
  Button button;
  bool on;  // enabled, or saving for the save button
  // Screen columns with both ends included: 3 and 7 make a button five cells wide.
  int first, last;
  uint8_t colourAttr, monoAttr;
};

class ButtonTest : public WidgetTest, public ::testing::WithParamInterface<ButtonCase> {};

void Draw(Button b, bool on) {
  switch (b) {
    case Button::kPrev:
      DrawPrevButton(on);
      break;
    case Button::kNext:
      DrawNextButton(on);
      break;
    case Button::kBack:
      DrawBackButton(on);
      break;
    case Button::kSave:
      // The save button takes no argument and draws from this flag, so the flag has to be set
      // before the call.
      Reader.flags.saveMode = on ? 1 : 0;
      DrawSaveButton();
      break;
  }
}

TEST_P(ButtonTest, ThreeRowsInTheStateColour) {
  const ButtonCase& c = GetParam();
  for (uint8_t colourDisplay : {1, 0}) {
    ColourDisplay = colourDisplay;
    // The X around the button shows a draw that strays: the columns beside it and the rows 21 and
    // 25 must keep theirs.
    textui::FillScreen(m(), 'X', 0x4E);
    dos::ConWindow(1, 1, 80, 25);
    dos::ConSetTextAttr(colourDisplay ? 0x1B : 0x07);  // as the frame leaves the console
    Draw(c.button, c.on);
    const uint8_t want = colourDisplay ? c.colourAttr : c.monoAttr;
    for (int row = 22; row <= 24; ++row) {
      const int count = c.last - c.first + 1;
      // The expected art is cut from the frame's own rows, so redrawing a button must reproduce
      // its shape exactly and change only the colour.
      EXPECT_EQ(RowText(m(), row, c.first, count), Cells(kBarRows[row - 22], c.first, count))
          << "row " << row;
      for (int col = c.first; col <= c.last; ++col)
        EXPECT_EQ(AttrAt(m(), col, row), want) << col << "," << row;
      EXPECT_EQ(CharAt(m(), c.first - 1, row), 'X');
      EXPECT_EQ(CharAt(m(), c.last + 1, row), 'X');
    }
    EXPECT_EQ(CharAt(m(), c.first, 21), 'X');
    EXPECT_EQ(CharAt(m(), c.first, 25), 'X');
    // The console is back at light cyan afterwards.
    EXPECT_EQ(dos::ConTextAttr(), colourDisplay ? 0x1B : 0x07);
  }
}

// A disabled button is colour 8 on blue, 0x18; monochrome translates both to black, 0x00. Saving
// adds the blink bit: 0x1B + 0x80 = 0x9B, and 0x07 + 0x80 = 0x87.
INSTANTIATE_TEST_SUITE_P(
    States, ButtonTest,
    ::testing::Values(ButtonCase{"PrevEnabled", Button::kPrev, true, 3, 7, 0x1B, 0x07},
                      ButtonCase{"PrevDisabled", Button::kPrev, false, 3, 7, 0x18, 0x00},
                      ButtonCase{"NextEnabled", Button::kNext, true, 11, 15, 0x1B, 0x07},
                      ButtonCase{"NextDisabled", Button::kNext, false, 11, 15, 0x18, 0x00},
                      ButtonCase{"BackEnabled", Button::kBack, true, 18, 24, 0x1B, 0x07},
                      ButtonCase{"BackDisabled", Button::kBack, false, 18, 24, 0x18, 0x00},
                      ButtonCase{"SaveOff", Button::kSave, false, 27, 41, 0x1B, 0x07},
                      ButtonCase{"SavingBlinks", Button::kSave, true, 27, 41, 0x9B, 0x87}),
    [](const ::testing::TestParamInfo<ButtonCase>& p) { return std::string(p.param.name); });

TEST_F(WidgetTest, PageButtonsFindTheirPlaceFromThePagerWindow) {
  DrawFrame();
  // The pager's window starts at column 3 of row 7. A button placed relative to it would miss rows
  // 22 to 24, so the button has to be found in screen coordinates; row 7 must still be blank.
  dos::ConWindow(3, 7, 79, 19);
  DrawNextButton(false);
  EXPECT_EQ(AttrAt(m(), 11, 23), 0x18);
  EXPECT_EQ(AttrAt(m(), 15, 24), 0x18);
  EXPECT_EQ(RowText(m(), 7, 1, 80),
            Cells("│                                                                              │", 1, 80));
}

// ---------------------------------------------------------------------------
// The clock

// Columns 58 to 79 of rows 22 to 24 at hh:mm.
std::vector<std::string> ClockRows(const plat::Machine& m) {
  return {RowText(m, 22, 58, 22), RowText(m, 23, 58, 22), RowText(m, 24, 58, 22)};
}

class ClockTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    // A tick in the second before, so that the first tick of the test blinks whatever
    // the clock saw in earlier tests.
    TheHost().SetClock(9, 4, 59);
    ClockTick();
    TheHost().SetClock(9, 5, 0);
    DrawFrame();
    // Asks for the digits whatever minute the clock drew last, so the first tick of each test
    // shows them on the fresh frame.
    RequestClockRedraw();
  }
};

TEST_F(ClockTest, NineOFiveInBigDigits) {
  ClockTick();
  // Digits are three cells wide, at columns 60, 64, 70 and 74, with the separator at column 68 in
  // rows 23 and 24.
  const std::vector<std::string> want = {
      "  ▄▄▄ ▄▄▄   ▄▄▄ ▄▄▄   ",
      "  █ █ █▄█ ▀ █ █ █▄▄   ",
      "  █▄█ ▄▄█ ▀ █▄█ ▄▄█   ",
  };
  EXPECT_EQ(ClockRows(m()), want);
  for (int col : {60, 62, 64, 66, 70, 72, 74, 76}) {
    for (int row = 22; row <= 24; ++row) EXPECT_EQ(AttrAt(m(), col, row), 0x1B) << col << "," << row;
  }
}

TEST_F(ClockTest, SeparatorAlternatesEverySecond) {
  std::vector<uint8_t> seen;
  for (int tick = 0; tick < 4; ++tick) {
    ClockTick();
    EXPECT_EQ(AttrAt(m(), 68, 23), AttrAt(m(), 68, 24));
    const uint8_t a = AttrAt(m(), 68, 23);
    // The attribute may change only with the second. A separator that toggled at each call would
    // flicker with the speed of the caller's loop.
    ClockTick();  // the same second again: no change
    EXPECT_EQ(AttrAt(m(), 68, 23), a);
    seen.push_back(a);
    TheHost().Advance(1000);
  }
  // 0x11 is blue on blue, so the separator is hidden by its colour alone.
  EXPECT_EQ(std::set<uint8_t>(seen.begin(), seen.end()), (std::set<uint8_t>{0x1B, 0x11}));
  EXPECT_NE(seen[0], seen[1]);
  EXPECT_EQ(seen[0], seen[2]);
  EXPECT_NE(seen[2], seen[3]);
  EXPECT_EQ(seen[1], seen[3]);
  // Its character stays in the cell in either state.
  EXPECT_EQ(RowText(m(), 23, 68, 1), "▀");
  EXPECT_EQ(RowText(m(), 22, 68, 1), " ");
}

TEST_F(ClockTest, DigitsChangeWithTheMinuteOnly) {
  ClockTick();
  // The same minute draws nothing: what covers the digits stays.
  for (int col = 60; col <= 76; ++col) PutCell(static_cast<uint8_t>(col), 22, 4, 4, 'X');
  // The time is now 09:05:20, still within the minute already drawn.
  TheHost().Advance(20000);
  ClockTick();
  EXPECT_EQ(RowText(m(), 22, 60, 3), "XXX");
  // The minute turns: the digits are drawn again.
  TheHost().Advance(40000);
  // 20 and 40 seconds make a full minute, so the clock reads 09:06.
  ClockTick();
  // The X left at columns 63, 67 to 69 and 73 show that a redraw writes the digits' own cells and
  // not the gaps. After DrawFrame those gaps are blank, so this matters only when something else
  // covers them.
  EXPECT_EQ(ClockRows(m())[0], "  ▄▄▄X▄▄▄XXX▄▄▄X▄▄▄   ");
  EXPECT_EQ(ClockRows(m())[1], "  █ █ █▄█ ▀ █ █ █▄▄   ");
  EXPECT_EQ(ClockRows(m())[2], "  █▄█ ▄▄█ ▀ █▄█ █▄█   ");  // 09:06
}

TEST_F(ClockTest, AnHourChangingAloneWaitsForTheNextMinuteOrARedraw) {
  ClockTick();
  // Only the hour changes. The tick compares the minute, 5 before and 5 now, so it leaves the old
  // digits until a redraw is asked for.
  TheHost().SetClock(10, 5, 0);
  ClockTick();
  EXPECT_EQ(RowText(m(), 22, 60, 3), "▄▄▄");  // still 09
  EXPECT_EQ(RowText(m(), 23, 60, 7), "█ █ █▄█");
  RequestClockRedraw();
  ClockTick();
  EXPECT_EQ(RowText(m(), 22, 60, 7), "  ▄ ▄▄▄");  // 10
  EXPECT_EQ(RowText(m(), 23, 60, 7), "  █ █ █");
}

TEST_F(ClockTest, MonochromeDigitsAndSeparator) {
  ColourDisplay = 0;
  // SetUp drew the frame in colour, so it is drawn again for monochrome. The redraw asked for in
  // SetUp is still pending and lets the first tick draw the digits.
  DrawFrame();
  std::set<uint8_t> separator;
  for (int tick = 0; tick < 2; ++tick) {
    ClockTick();
    separator.insert(AttrAt(m(), 68, 24));
    TheHost().Advance(1000);
  }
  EXPECT_EQ(AttrAt(m(), 60, 22), 0x07);
  // The hidden state is blue on blue, which monochrome translates to black on black.
  EXPECT_EQ(separator, (std::set<uint8_t>{0x07, 0x00}));
}

TEST_F(WidgetTest, BigNumberSkipsWhatIsNotADigit) {
  textui::FillScreen(m(), '.', 0x07);
  // The ':' draws nothing but still uses up its four columns: the 4 stands at column 10 and the 2
  // at 10 + 2 * 4 = 18, with the dots between them untouched.
  DrawBigNumber(10, 3, "4:2");
  EXPECT_EQ(RowText(m(), 3, 10, 11), "▄ ▄.....▄▄▄");
  EXPECT_EQ(RowText(m(), 4, 10, 11), "█▄█.....▄▄█");
  EXPECT_EQ(RowText(m(), 5, 10, 11), "  █.....█▄▄");
  EXPECT_EQ(RowText(m(), 6, 10, 11), "...........");
}

TEST_F(WidgetTest, BigDigitTable) {
  const char* const shapes[10][3] = {{"▄▄▄", "█ █", "█▄█"}, {"  ▄", "  █", "  █"}, {"▄▄▄", "▄▄█", "█▄▄"},
                                     {"▄▄▄", " ▄█", "▄▄█"}, {"▄ ▄", "█▄█", "  █"}, {"▄▄▄", "█▄▄", "▄▄█"},
                                     {"▄▄▄", "█▄▄", "█▄█"}, {"▄▄▄", "  █", "  █"}, {"▄▄▄", "█▄█", "█▄█"},
                                     {"▄▄▄", "█▄█", "▄▄█"}};
  // Digit d starts at column 1 + 4 * d, so the 9 ends at column 39 and all ten fit on one row.
  DrawBigNumber(1, 1, "0123456789");
  for (int d = 0; d < 10; ++d) {
    for (int r = 0; r < 3; ++r)
      EXPECT_EQ(RowText(m(), 1 + r, 1 + 4 * d, 3), shapes[d][r]) << d << " row " << r;
  }
}

// ---------------------------------------------------------------------------
// The star screensaver

const char* const kStarGlyphs[11] = {"", " ", "·", "∙", "■", "*", "■", "∙", "∙", "·", " "};

struct Star {
  // phase is the index into kStarGlyphs.
  int column, row, phase;
};

// The stars as they are placed at the start, from the generator seeded as the saver seeds it.
std::vector<Star> FirstStars(uint32_t seed) {
  // A separate machine keeps these draws from moving the generator of the machine under test. It
  // is seeded at each call, so its being static carries nothing over.
  static plat::Machine scratch;
  plat::SeedRandom(scratch, seed);
  std::vector<Star> stars;
  for (int i = 0; i < 20; ++i) {
    Star s;
    // The order of the draws is part of the expectation: one generator feeds column, row and phase
    // of each star in turn, and another order would give other stars. The + 1 makes the places
    // 1-based and, for the phase, skips the empty glyph 0.
    s.column = static_cast<int>(plat::NextRandom(scratch, 78)) + 1;
    s.row = static_cast<int>(plat::NextRandom(scratch, 24)) + 1;
    s.phase = static_cast<int>(plat::NextRandom(scratch, 10)) + 1;
    stars.push_back(s);
  }
  return stars;
}

class StarSaverTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    DrawFrame();
    MouseShow();
    // The saver keeps running while the pointer stays in the top right cell, so it has to be there
    // before RunScreensaver is called.
    textui::PointerTo(m(), 80, 1);
  }
  // The pointer leaves the corner during the last delay of pass n.
  void LeaveAfterPass(uint32_t n) {
    // A pass makes 20 delays, one for each star, so pass 10 ends with delay 200. The count starts
    // at the boot, so nothing may delay before the saver runs.
    TheHost().OnDelay(20 * n, [](plat::Machine& mm) { textui::PointerTo(mm, 1, 1); });
  }
};

TEST_F(StarSaverTest, OnePassDrawsTheTwentyStarsInDrawOrder) {
  LeaveAfterPass(1);
  RunScreensaver();
  EXPECT_EQ(TheHost().Delays(), 20u);
  // Twenty delays of 10 ms each.
  EXPECT_EQ(TheHost().DelayedMs(), 200u);
  std::vector<std::string> want(25, std::string(80, ' '));
  // One row and one column more than the screen, so that the 1-based places index directly.
  std::vector<std::vector<std::string>> cells(26, std::vector<std::string>(81, " "));
  // The saver's seed is the last time of day handed out, which holds as long as nothing asks for
  // the time after it. Where two stars share a cell the later one overwrites the earlier, as it
  // does on the screen.
  for (const Star& s : FirstStars(TheHost().LastTimeOfDay())) cells[s.row][s.column] = kStarGlyphs[s.phase];
  for (int row = 1; row <= 25; ++row) {
    std::string line;
    for (int col = 1; col <= 80; ++col) line += cells[row][col];
    EXPECT_EQ(RowText(m(), row, 1, 80), line) << "row " << row;
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(AttrAt(m(), col, row), 0x07) << col << "," << row;
  }
  EXPECT_EQ(Reader.redrawRequest, 3);
  EXPECT_EQ(PointerColumn(), 1);  // no key: the pointer stays where the user put it
}

// The glyph of phase 10 is a blank, so a star that has gone through its phases leaves its cell
// empty. A star starting at phase 1 needs all ten passes for that.
TEST_F(StarSaverTest, AfterTenPassesEveryFirstStarHasErasedItself) {
  LeaveAfterPass(10);
  RunScreensaver();
  EXPECT_EQ(TheHost().Delays(), 200u);
  for (int row = 1; row <= 25; ++row)
    EXPECT_EQ(RowText(m(), row, 1, 80), std::string(80, ' ')) << "row " << row;
}

TEST_F(StarSaverTest, AKeyEndsItAfterThePassAndStaysWaiting) {
  // Delay 47 lies in the third pass, delays 41 to 60, so the saver stops after 60 and not at 47.
  TheHost().OnDelay(47, [](plat::Machine& mm) { textui::PushKey(mm, 'q', 0x10); });
  RunScreensaver();
  EXPECT_EQ(TheHost().Delays(), 60u);  // the pass in which the key came is finished
  // Ended by a key, the saver itself moves the pointer one cell left, out of the corner. The key
  // is not taken from the buffer and is left for the caller.
  EXPECT_EQ(PointerColumn(), 79);
  EXPECT_EQ(PointerRow(), 1);
  ASSERT_TRUE(dos::KeyPressed());
  EXPECT_EQ(dos::ReadKey(), 'q');
  EXPECT_EQ(Reader.redrawRequest, 3);
}

TEST_F(StarSaverTest, StarsStayInColumns1To79AndRows1To24) {
  std::set<uint8_t> glyphs;
  bool outside = false;
  // The watch runs after each delay and query, so it also sees stars that are gone again by the
  // end of the run.
  TheHost().Watch([&](plat::Machine& mm) {
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const uint8_t g = CharAt(mm, col, row);
        if (g == ' ') continue;
        if (col == 80 || row == 25) outside = true;
        glyphs.insert(g);
      }
    }
  });
  // 40 passes make 800 delays, four times the ten phases that one star can go through.
  LeaveAfterPass(40);
  RunScreensaver();
  // The action refers to locals of this test while the host lives on, so it is dropped before they
  // go out of scope.
  TheHost().Watch(nullptr);
  EXPECT_FALSE(outside);
  // · ∙ ■ *
  EXPECT_EQ(glyphs, (std::set<uint8_t>{0xFA, 0xF9, 0xFE, '*'}));
}

TEST_F(StarSaverTest, TheClockIsRedrawnAtOnceAfterwards) {
  TheHost().SetClock(9, 5, 0);
  ClockTick();
  LeaveAfterPass(1);
  RunScreensaver();
  // The frame covers the digits, and the next tick falls in the minute already drawn. They can
  // return only because RunScreensaver itself asked for a redraw.
  DrawFrame();
  ClockTick();  // the same minute
  EXPECT_EQ(RowText(m(), 22, 60, 17), "▄▄▄ ▄▄▄   ▄▄▄ ▄▄▄");
}

// ---------------------------------------------------------------------------
// The start screens

class StartScreenTest : public WidgetTest {
 protected:
  static void SetUpTestSuite() {
    static const std::string dir = qvtest::MakeTempDir("textui_start");
    qvtest::WriteFixtureIssue(dir, false);
    // This changes the working directory of the whole process, and it stays changed after the
    // suite. It has to happen before the first SetUp, which opens the archive without naming a
    // path.
    ASSERT_EQ(::chdir(dir.c_str()), 0);
  }
  void SetUp() override {
    WidgetTest::SetUp();
    TextBuffer = static_cast<uint8_t*>(dos::HeapAlloc(kTextBufferSize));
    PackedBuffer = static_cast<uint8_t*>(dos::HeapAlloc(kPackedBufferSize));
    // The open archive is kept from test to test; a handle other than kNoFile means an earlier
    // SetUp has opened it already.
    if (IssueArchive == dos::kNoFile) OpenIssueArchive(false);
    // The index is the chunk number, so entry 0 stays empty.
    for (int n = 1; n <= 3; ++n) images_[n] = qvtest::FixtureChunkText(static_cast<uint16_t>(n));
  }
  // Which image the screen shows now (0: none of them).
  int Showing(const plat::Machine& mm) const {
    for (int n = 1; n <= 3; ++n) {
      // 4000 bytes are 80 * 25 cells of two bytes. Attributes are compared too, so a half-copied
      // image, or one recoloured for monochrome, counts as none.
      if (std::memcmp(mm.text.data(), images_[n].data(), 4000) == 0) return n;
    }
    return 0;
  }
  std::string images_[4];
};

TEST_F(StartScreenTest, ColourShowsEachImageUntilAKeyWithThePointerHidden) {
  ASSERT_EQ(images_[1].size(), 4000u);
  textui::FillScreen(m(), 'Q', 0x4E);
  MouseShow();
  // Three presses leave the three images and the 'z' is one too many, which shows that nothing is
  // read beyond the third.
  textui::PushKey(m(), 'a', 0x1E);
  textui::PushKey(m(), 0, 0x48);  // an extended key is one press
  textui::PushKey(m(), 'b', 0x30);
  textui::PushKey(m(), 'z', 0x2C);
  std::vector<int> shown;
  bool pointerSeen = false;
  TheHost().Watch([&](plat::Machine& mm) {
    const int n = Showing(mm);
    // An image stays up over many queries, so it is noted only when it differs from the last one;
    // moments that match no image are passed over.
    if (n != 0 && (shown.empty() || shown.back() != n)) shown.push_back(n);
    if (plat::MouseVisible(mm)) pointerSeen = true;
  });
  ShowStartScreens();
  TheHost().Watch(nullptr);
  EXPECT_EQ(shown, (std::vector<int>{1, 2, 3}));
  EXPECT_FALSE(pointerSeen);
  // The pointer was shown before the call and has to be shown again after it.
  EXPECT_TRUE(plat::MouseVisible(m()));
  EXPECT_EQ(Showing(m()), 3);
  ASSERT_TRUE(dos::KeyPressed());
  EXPECT_EQ(dos::ReadKey(), 'z');
  EXPECT_FALSE(dos::KeyPressed());
}

TEST_F(StartScreenTest, MonochromeShowsTheCharactersInWhiteOnBlack) {
  ColourDisplay = 0;
  textui::FillScreen(m(), 'Q', 0x4E);
  for (int i = 0; i < 3; ++i) textui::PushKey(m(), ' ', 0x39);
  ShowStartScreens();
  for (int cell = 0; cell < 2000; ++cell) {
    // Nothing clears the screen after the last key, so image 3 is still there. Its characters at
    // the even offsets are kept and each attribute is replaced by 0x0F.
    ASSERT_EQ(m().text[cell * 2], static_cast<uint8_t>(images_[3][cell * 2])) << "cell " << cell;
    ASSERT_EQ(m().text[cell * 2 + 1], 0x0F) << "cell " << cell;
  }
}

TEST_F(StartScreenTest, AClickCountsOnceReleased) {
  // The button is already down when image 1 appears and comes up at 50, which ends that image; the
  // keys at 60 and 70 end the other two. If a held button counted again and again, it would end
  // several images at once and leave a key in the buffer.
  Buttons(m(), 1);
  TheHost().At(50, [](plat::Machine& mm) { Buttons(mm, 0); });
  TheHost().At(60, [](plat::Machine& mm) { textui::PushKey(mm, 'a', 0x1E); });
  TheHost().At(70, [](plat::Machine& mm) { textui::PushKey(mm, 'b', 0x30); });
  ShowStartScreens();
  EXPECT_GE(TheHost().Now(), 70u);
  EXPECT_FALSE(dos::KeyPressed());
}

// ---------------------------------------------------------------------------
// WaitAnyInput and InputSeen

TEST_F(WidgetTest, WaitAnyInputWithBothButtonsHeldEndsWhenBothAreUp) {
  // 3 is both buttons. At 100 one of them is still down, so the wait has to go on until 200; the
  // upper limit of 210 allows only a few queries of 1 ms after the release.
  Buttons(m(), 3);
  TheHost().At(100, [](plat::Machine& mm) { Buttons(mm, 2); });
  TheHost().At(200, [](plat::Machine& mm) { Buttons(mm, 0); });
  WaitAnyInput();
  EXPECT_GE(TheHost().Now(), 200u);
  EXPECT_LT(TheHost().Now(), 210u);
}

TEST_F(WidgetTest, WaitAnyInputWaitsAndTakesOneWholeKey) {
  TheHost().At(500, [](plat::Machine& mm) {
    textui::PushKey(mm, 0, 0x3B);  // F1: 0, then its scan code
    textui::PushKey(mm, 'x', 0x2D);
  });
  WaitAnyInput();
  // The 'x' arrives together with F1 and must remain. Taking only the 0 of F1 would leave its scan
  // code to be read first.
  EXPECT_GE(TheHost().Now(), 500u);
  ASSERT_TRUE(dos::KeyPressed());
  EXPECT_EQ(dos::ReadKey(), 'x');
}

TEST_F(WidgetTest, WaitAnyInputWithoutAMouseAnswersKeysOnly) {
  MousePresent = 0;
  // The button is never released here, so a wait that looked at it would last until the guard
  // fired.
  Buttons(m(), 1);  // no driver: nobody sees the button
  TheHost().At(300, [](plat::Machine& mm) { textui::PushKey(mm, 13, 0x1C); });
  WaitAnyInput();
  EXPECT_GE(TheHost().Now(), 300u);
  EXPECT_FALSE(dos::KeyPressed());
}

TEST_F(WidgetTest, InputSeenTable) {
  const struct {
    const char* name;
    std::vector<plat::BiosKey> keys;
    uint16_t buttons;
    // What InputSeen must answer: 1 for input, 0 for none.
    uint8_t answer;
    // Reads left in the buffer afterwards. The key reading 255 is answered with 0 but is taken out
    // all the same.
    size_t keysLeft;
  } cases[] = {
      {"nothing", {}, 0, 0, 0},
      {"a key", {{'a', 0x1E}}, 0, 1, 0},
      {"an extended key, both bytes", {{0, 0x48}, {'b', 0x30}}, 0, 1, 1},
      {"the key reading 255 counts as none", {{0xFF, 0}}, 0, 0, 0},
      {"left button", {}, 1, 1, 0},
      {"right button", {}, 2, 1, 0},
  };
  for (const auto& c : cases) {
    while (dos::KeyPressed()) dos::ReadKey();
    for (const plat::BiosKey& k : c.keys) plat::PushKey(m(), k);
    Buttons(m(), c.buttons);
    // The clock runs on from case to case and At takes an absolute time, so the release is counted
    // from now.
    if (c.buttons) TheHost().At(TheHost().Now() + 40, [](plat::Machine& mm) { Buttons(mm, 0); });
    const uint64_t start = TheHost().Now();
    EXPECT_EQ(InputSeen(), c.answer) << c.name;
    // An extended key needs two reads, the 0 and then its scan code, so this counts reads and not
    // presses. A scan code left behind by InputSeen would raise it.
    size_t left = 0;
    while (dos::KeyPressed()) {
      dos::ReadKey();
      ++left;
    }
    EXPECT_EQ(left, c.keysLeft) << c.name;
    if (c.buttons) {
      EXPECT_GE(TheHost().Now(), start + 40) << c.name << ": answered before the release";
    }
  }
}

// ---------------------------------------------------------------------------
// FadeGrey

class FadeTest : public WidgetTest {
 protected:
  uint8_t Grey() const { return m_->dac.rgb[7][0]; }
  // Grey needs all three components equal; one that lagged behind would tint the text.
  bool GreyIs(uint8_t level) const { return m_->dac.rgb[7] == std::array<uint8_t, 3>{level, level, level}; }
};

TEST_F(FadeTest, SixtyFourStepsOfFiftyMillisecondsDownToBlack) {
  // A value other than 0, so that the reset of lastKey at the end can be seen.
  Reader.lastKey = 200;
  std::vector<int> levels;
  TheHost().Watch([&](plat::Machine& mm) {
    // The watch also runs at queries. Comparing with the delay count keeps one sample for each
    // delay and takes none before the first.
    if (levels.size() < TheHost().Delays()) levels.push_back(mm.dac.rgb[7][0]);
  });
  FadeGrey();
  TheHost().Watch(nullptr);
  EXPECT_EQ(TheHost().Delays(), 64u);
  // 64 steps of 50 ms make 3200 ms, with the level going from 63 to 0.
  EXPECT_EQ(TheHost().DelayedMs(), 3200u);
  ASSERT_EQ(levels.size(), 64u);
  for (int i = 0; i < 64; ++i) EXPECT_EQ(levels[i], 63 - i) << "step " << i;
  EXPECT_TRUE(GreyIs(0));
  EXPECT_EQ(Reader.lastKey, 0);
  // Only register 7 moved.
  plat::Dac fresh;
  // The reference is loaded anew, so the other 255 entries are compared with the text mode's own
  // values.
  plat::LoadTextModeDac(fresh);
  for (int i = 0; i < 256; ++i) {
    if (i != 7) {
      EXPECT_EQ(m().dac.rgb[i], fresh.rgb[i]) << "entry " << i;
    }
  }
}

TEST_F(FadeTest, AKeyStopsItAtTheLevelReachedAndIsConsumed) {
  TheHost().OnDelay(10, [](plat::Machine& mm) {
    textui::PushKey(mm, 13, 0x1C);
    textui::PushKey(mm, 'n', 0x31);
  });
  FadeGrey();
  EXPECT_EQ(TheHost().Delays(), 10u);
  // After step k the level is 64 - k, so ten steps leave 54.
  EXPECT_TRUE(GreyIs(54));
  ASSERT_TRUE(dos::KeyPressed());  // one press consumed, the next one waits
  EXPECT_EQ(dos::ReadKey(), 'n');
  EXPECT_FALSE(dos::KeyPressed());
}

TEST_F(FadeTest, AKeyAlreadyWaitingEndsItAfterTheFirstStep) {
  Reader.lastKey = 255;
  textui::PushKey(m(), 0, 0x44);  // F10
  FadeGrey();
  // The keyboard is looked at after a step and not before the first one, so even a waiting key
  // lets the level reach 63 once.
  EXPECT_EQ(TheHost().Delays(), 1u);
  EXPECT_TRUE(GreyIs(63));
  EXPECT_EQ(Reader.lastKey, 0);
  EXPECT_FALSE(dos::KeyPressed());
}

TEST_F(FadeTest, AClickStopsItOnlyOnceReleased) {
  uint64_t releasedAt = 0;
  TheHost().OnDelay(5, [&](plat::Machine& mm) {
    Buttons(mm, 1);
    // The release is set from inside the fifth delay, 30 ms later. The fade must wait for it
    // without another step: the delays stay at 5 and the level at 64 - 5 = 59.
    releasedAt = TheHost().Now() + 30;
    TheHost().At(releasedAt, [](plat::Machine& m2) { Buttons(m2, 0); });
  });
  FadeGrey();
  EXPECT_EQ(TheHost().Delays(), 5u);
  EXPECT_TRUE(GreyIs(59));
  EXPECT_GE(TheHost().Now(), releasedAt);
}

// ---------------------------------------------------------------------------
// PrintChunk

class PrintChunkTest : public WidgetTest {
 protected:
  void SetUp() override {
    WidgetTest::SetUp();
    TextBuffer = static_cast<uint8_t*>(dos::HeapAlloc(kTextBufferSize));
    // The whole buffer is filled with Z, so a byte printed from behind the chunk's text would be
    // recognisable.
    std::memset(TextBuffer, 'Z', kTextBufferSize);
  }
};

TEST_F(PrintChunkTest, WritesExactlyTheChunkThroughTheConsoleInGreyOnBlack) {
  ASSERT_EQ(UnpackedSize[5], 81);
  // The bell prints nothing, and the backspace moves back onto the D, which the E then overwrites:
  // row 2 reads "CE".
  const std::string text = "AB\r\nC\aD\bE\r\n";
  std::memcpy(TextBuffer, text.data(), text.size());
  // The text has 11 bytes, so 70 x fill the chunk up to its size of 81. They take columns 1 to 70
  // of row 3, and column 71 has to be blank.
  std::memset(TextBuffer + text.size(), 'x', 81 - text.size());
  textui::FillScreen(m(), ' ', 0x00);
  dos::ConSetTextAttr(0x1B);
  // Cursor and colour are set elsewhere on purpose of the check: the output must still begin at
  // the top left, in 0x07.
  dos::ConGotoXY(40, 20);
  PrintChunk(5);
  EXPECT_EQ(RowText(m(), 1, 1, 3), "AB ");
  EXPECT_EQ(RowText(m(), 2, 1, 3), "CE ");
  const size_t xs = 81 - text.size();
  EXPECT_EQ(RowText(m(), 3, 1, static_cast<int>(xs) + 1),
            std::string(xs, 'x') + " ");  // no byte past the size
  EXPECT_EQ(AttrAt(m(), 1, 1), 0x07);
  EXPECT_EQ(AttrAt(m(), 1, 3), 0x07);
}

TEST_F(PrintChunkTest, AnEmptyChunkPrintsNothing) {
  ASSERT_EQ(UnpackedSize[8], 0);
  textui::FillScreen(m(), '.', 0x00);
  const auto before = m().text;
  PrintChunk(8);
  // Chunk 0 and chunk 9999 stand for numbers below and above the usable ones; both must print
  // nothing, just like a chunk of size 0.
  PrintChunk(0);
  PrintChunk(9999);  // no such chunk
  EXPECT_EQ(m().text, before);
}

TEST_F(PrintChunkTest, ALongChunkScrollsAndKeepsItsLastLines) {
  const uint32_t size = UnpackedSize[9];
  std::string text;
  // Each line is five bytes, three digits and the line end, so a line's number can be worked out
  // from its byte offset. Three digits are enough for up to 1000 lines.
  for (int line = 0; text.size() < size; ++line) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d\r\n", line);
    text += buf;
  }
  // The cut may fall in the middle of a line, which is why the last row is compared separately
  // below.
  text.resize(size);
  std::memcpy(TextBuffer, text.data(), size);
  PrintChunk(9);
  // The number of the line that holds the last byte. With a size of 81 it would be 80 / 5 = 16, of
  // which 81 - 5 * 16 = 1 character is shown.
  const int lastLine = static_cast<int>((size - 1) / 5);
  // Walks up from the bottom row. For row 1 to hold a line as well, lastLine must be at least 24,
  // that is, the chunk at least 121 bytes long.
  for (int row = 25, line = lastLine; row >= 1; --row, --line) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "%03d", line);
    const int shown =
        line == lastLine ? std::min(3, static_cast<int>(size - 5 * static_cast<uint32_t>(line))) : 3;
    EXPECT_EQ(RowText(m(), row, 1, shown), std::string(buf, static_cast<size_t>(shown))) << "row " << row;
  }
}

}  // namespace
