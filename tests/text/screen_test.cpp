// The text screen of txtread: display choice, the monochrome translation, cells, areas,
// strings, the frame, the title line and the spaced title form.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/reader_state.h"
#include "core/screen_updates.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "tests/support/text_machine.h"
#include "text/title_form.h"
#include "text/text_screen.h"

namespace {

using textui::AttrAt;
using textui::BootText;
using textui::RowText;

// ---------------------------------------------------------------------------
// SelectDisplay

struct DisplayCase {
  const char* name;
  std::vector<std::string> params;
  std::map<std::string, std::string> env;
  // Expected ColourDisplay: 1 for colour, 0 for monochrome.
  uint8_t colour;
  // Expected VideoSegment, the segment of the cell memory.
  uint16_t segment;
};

class SelectDisplayTest : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(SelectDisplayTest, ChoosesColourAndCellMemory) {
  const DisplayCase& c = GetParam();
  // The environment is unset again when BootText returns, so QV_DISPLAY and QV_START_MODE can act
  // only through what the boot kept of them. BootText also asks for video mode 3 at its end; the
  // mode 7 cases therefore depend on the start mode, not on the mode set last.
  BootText(c.params, c.env);
  // Start from the opposite of the expectation, so that a step left out shows.
  ColourDisplay = 1 - c.colour;
  VideoSegment = c.segment == dos::kColourSegment ? dos::kMonoSegment : dos::kColourSegment;
  SelectDisplay();
  EXPECT_EQ(ColourDisplay, c.colour);
  EXPECT_EQ(VideoSegment, c.segment);
}

// A switch counts when parameter one or two contains MONO in any case of its letters. "MON", "ONO"
// must not match, though joined they would read MONONO, and the byte 0xA2 does not become an O.
// Only the cases started in mode 7 expect segment 0xB000; the switch and QV_DISPLAY alone change
// the colour flag and leave the segment at 0xB800.
INSTANTIATE_TEST_SUITE_P(
    Switches, SelectDisplayTest,
    ::testing::Values(DisplayCase{"NoParameters", {}, {}, 1, 0xB800},
                      DisplayCase{"LowerCaseMono", {"mono"}, {}, 0, 0xB800},
                      DisplayCase{"SlashMixedCase", {"/Mono"}, {}, 0, 0xB800},
                      DisplayCase{"InsideAWordOfParameterOne", {"-monochrome"}, {}, 0, 0xB800},
                      DisplayCase{"SecondParameter", {"x", "-MONOCHROME"}, {}, 0, 0xB800},
                      DisplayCase{"ThirdParameterIgnored", {"a", "b", "MONO"}, {}, 1, 0xB800},
                      DisplayCase{"PartOfTheWordOnly", {"MON", "ONO"}, {}, 1, 0xB800},
                      DisplayCase{"AccentedLettersDoNotUpperCase", {"m\xA2no"}, {}, 1, 0xB800},
                      DisplayCase{"MonochromeAdapter", {}, {{"QV_DISPLAY", "mono"}}, 0, 0xB800},
                      DisplayCase{"StartModeSevenMovesCellMemory", {}, {{"QV_START_MODE", "7"}}, 0, 0xB000},
                      DisplayCase{"SwitchAndStartModeSeven", {"mono"}, {{"QV_START_MODE", "7"}}, 0, 0xB000},
                      DisplayCase{"StartModeThree", {}, {{"QV_START_MODE", "3"}}, 1, 0xB800}),
    [](const ::testing::TestParamInfo<DisplayCase>& p) { return std::string(p.param.name); });

TEST(UpperCopy, OnlyAsciiLettersAndAtMost255) {
  // The neighbours of the letter range, ` and {, and the code-page bytes 0x82 and 0xA0 must pass
  // unchanged; only a to z are raised.
  EXPECT_EQ(UpperCopy("abz{`AZ 09\x82\xA0"), "ABZ{`AZ 09\x82\xA0");
  EXPECT_EQ(UpperCopy(std::string(300, 'q')), std::string(255, 'Q'));
}

// ---------------------------------------------------------------------------
// The colour translation

uint8_t MonoForeground(uint8_t c) {
  // The expected foreground is spelled out here, apart from SetTextColour, so that the test has an
  // independent table to compare with. 1 and 8 turn black, while 10, 11 and 14 turn light grey.
  // 139 is 11 + 128, so it becomes 7 + 128 = 135 and keeps its blink.
  switch (c) {
    case 1:
      return 0;
    case 8:
      return 0;
    case 10:
      return 7;
    case 11:
      return 7;
    case 14:
      return 7;
    case 139:
      return 135;
    default:
      return c;
  }
}

// Blue becomes black, and 3, the background of the highlight, becomes light grey; other values
// pass through.
uint8_t MonoBackground(uint8_t b) { return b == 1 ? 0 : b == 3 ? 7 : b; }

TEST(ColourTranslation, EveryValueOnBothDisplays) {
  BootText();
  for (uint8_t colourDisplay : {1, 0}) {
    ColourDisplay = colourDisplay;
    // An int counter is needed: a uint8_t would wrap from 255 to 0 and the loop would not end.
    for (int v = 0; v < 256; ++v) {
      const uint8_t c = static_cast<uint8_t>(v);
      // The start attributes have all bits clear, all bits set and a mixture, so a setter that
      // disturbs the other half of the attribute, or keeps old bits of its own half, shows in at
      // least one of them.
      for (uint8_t start : {0x00, 0xFF, 0x5A}) {
        dos::ConSetTextAttr(start);
        SetTextColour(c);
        EXPECT_EQ(dos::ConTextAttr(), plat::ForegroundRule(start, colourDisplay ? c : MonoForeground(c)))
            << "foreground " << v << " colour " << int{colourDisplay};
        // The start value is put back so that the background is judged by itself, not on top of
        // the foreground just set.
        dos::ConSetTextAttr(start);
        SetBackColour(c);
        EXPECT_EQ(dos::ConTextAttr(), plat::BackgroundRule(start, colourDisplay ? c : MonoBackground(c)))
            << "background " << v << " colour " << int{colourDisplay};
      }
    }
  }
}

TEST(ColourTranslation, MonochromeHighlightAndBlinkingSave) {
  BootText();
  ColourDisplay = 0;
  dos::ConSetTextAttr(0x1B);
  SetTextColour(0);
  SetBackColour(3);
  EXPECT_EQ(dos::ConTextAttr(), 0x70);  // black on light grey
  SetTextColour(139);
  EXPECT_EQ(dos::ConTextAttr(), 0xF7);  // blinking light grey on light grey background bits
  // Background 1 and foreground 8 both translate to 0. After the two calls nothing of 0xF7 may be
  // left, the blink bit included.
  SetBackColour(1);
  SetTextColour(8);
  EXPECT_EQ(dos::ConTextAttr(), 0x00);  // a disabled button: black on black
}

// ---------------------------------------------------------------------------
// PutCell, ClearArea, WriteAt

class ScreenTest : public ::testing::Test {
 protected:
  // ColourDisplay, VideoSegment and Reader are globals that outlive a test, so each test sets them
  // again. The boot comes first because MouseReset has to ask the driver of the machine that the
  // test will use.
  void SetUp() override {
    m_ = &BootText();
    ColourDisplay = 1;
    VideoSegment = dos::kColourSegment;
    Reader = {};
    MousePresent = MouseReset();
  }
  plat::Machine& m() { return *m_; }
  // Set by SetUp to the machine that BootText answers; the fixture does not own it.
  plat::Machine* m_ = nullptr;
};

TEST_F(ScreenTest, PutCellWritesOneCellAndLeavesTheConsoleAlone) {
  struct Case {
    uint8_t colourDisplay;
    uint16_t segment;
    uint8_t fg, bg;
    uint8_t attr;
  };
  // In colour the attribute is background * 16 + foreground: 14 on 7 gives 0x7E. In monochrome
  // each pair here ends as 0x07, even 0 on 3, which SetTextColour and SetBackColour would turn
  // into the highlight 0x70.
  const Case cases[] = {{1, 0xB800, 11, 1, 0x1B},
                        {1, 0xB800, 14, 7, 0x7E},
                        {0, 0xB800, 11, 1, 0x07},
                        {0, 0xB800, 0, 3, 0x07},
                        {0, 0xB000, 15, 4, 0x07}};
  for (const Case& c : cases) {
    textui::FillScreen(m(), '.', 0x00);
    ColourDisplay = c.colourDisplay;
    VideoSegment = c.segment;
    // PutCell has to write past the console. The cursor is parked at a known place so that a write
    // through the console would be noticed by its movement.
    dos::ConGotoXY(5, 6);
    const uint8_t attrBefore = dos::ConTextAttr();
    const int visibility = m().mouse.visibility;
    // The bottom right cell is the delicate one: a console write there would scroll the screen.
    // The neighbours checked below show that just one cell changed for each call.
    PutCell(80, 25, c.fg, c.bg, 0xD9);
    PutCell(1, 1, c.fg, c.bg, 'A');
    EXPECT_EQ(textui::CharAt(m(), 80, 25), 0xD9);
    EXPECT_EQ(AttrAt(m(), 80, 25), c.attr);
    EXPECT_EQ(textui::CharAt(m(), 1, 1), 'A');
    EXPECT_EQ(AttrAt(m(), 1, 1), c.attr);
    EXPECT_EQ(textui::CharAt(m(), 79, 25), '.');
    EXPECT_EQ(textui::CharAt(m(), 2, 1), '.');
    EXPECT_EQ(dos::ConWhereX(), 5);
    EXPECT_EQ(dos::ConWhereY(), 6);
    EXPECT_EQ(dos::ConTextAttr(), attrBefore);
    EXPECT_EQ(m().mouse.visibility, visibility);
  }
}

TEST_F(ScreenTest, PutCellOffTheScreenWritesNothing) {
  textui::FillScreen(m(), '.', 0x00);
  // The whole memory is compared, since a column off the screen can still fall inside it: column
  // 81 of row 1 would have offset 80 * 2 = 160, which is column 1 of row 2.
  const auto before = m().text;
  PutCell(0, 1, 11, 1, 'X');
  PutCell(81, 1, 11, 1, 'X');
  PutCell(1, 0, 11, 1, 'X');
  PutCell(1, 26, 11, 1, 'X');
  PutCell(255, 255, 11, 1, 'X');
  EXPECT_EQ(m().text, before);
}

TEST_F(ScreenTest, ClearAreaBlanksTheRectangleOnBlueAndRestoresTheFullWindow) {
  for (uint8_t colourDisplay : {1, 0}) {
    ColourDisplay = colourDisplay;
    textui::FillScreen(m(), 'X', 0x4E);
    dos::ConSetTextAttr(0x4E);  // yellow on red: the foreground survives the clear
    ClearArea(3, 7, 79, 19);
    // Only the background half changes. 0x4E is 14 on 4, so blue gives 0x1E; in monochrome blue
    // becomes black and 0x0E is left.
    const uint8_t inside = colourDisplay ? 0x1E : 0x0E;
    for (int row = 1; row <= 25; ++row) {
      for (int col = 1; col <= 80; ++col) {
        const bool in = col >= 3 && col <= 79 && row >= 7 && row <= 19;
        ASSERT_EQ(textui::CharAt(m(), col, row), in ? ' ' : 'X') << col << "," << row;
        ASSERT_EQ(AttrAt(m(), col, row), in ? inside : 0x4E) << col << "," << row;
      }
    }
    // A window left at the cleared area would shift and clip whatever is written next.
    EXPECT_EQ(m().console.x1, 1);
    EXPECT_EQ(m().console.y1, 1);
    EXPECT_EQ(m().console.x2, 80);
    EXPECT_EQ(m().console.y2, 25);
  }
}

TEST_F(ScreenTest, WriteAtWrapsAndLeavesItsColoursInForce) {
  textui::FillScreen(m(), ' ', 0x07);
  // Columns 78 to 80 take "abc" and the text goes on at column 1 of row 4. The cursor then stands
  // at column 3, where the '!' below lands.
  WriteAt(78, 3, 14, 1, "abcde");
  EXPECT_EQ(RowText(m(), 3, 78, 3), "abc");
  EXPECT_EQ(RowText(m(), 4, 1, 2), "de");
  EXPECT_EQ(AttrAt(m(), 78, 3), 0x1E);
  EXPECT_EQ(AttrAt(m(), 2, 4), 0x1E);
  EXPECT_EQ(dos::ConTextAttr(), 0x1E);
  dos::ConWrite('!');
  EXPECT_EQ(RowText(m(), 4, 3, 1), "!");
  EXPECT_EQ(AttrAt(m(), 3, 4), 0x1E);

  ColourDisplay = 0;
  // Unlike PutCell, WriteAt ends up with the translated pair: 0 on 3 becomes 0 on 7, which is
  // 0x70.
  WriteAt(10, 10, 0, 3, "hi");
  EXPECT_EQ(AttrAt(m(), 10, 10), 0x70);
  EXPECT_EQ(dos::ConTextAttr(), 0x70);
}

TEST_F(ScreenTest, WriteAtLeavesAShownPointerShown) {
  dos::MouseFn1Show();
  ASSERT_TRUE(plat::MouseVisible(m()));
  WriteAt(1, 1, 11, 1, "x");
  EXPECT_TRUE(plat::MouseVisible(m()));
  // The counter has to be back at exactly 0, so each hide during the write is matched by one show.
  // A surplus either way would make later calls leave the pointer in the opposite state.
  EXPECT_EQ(m().mouse.visibility, 0);
}

// ---------------------------------------------------------------------------
// DrawFrame

const char* const kFrameRows[25] = {
    "┌────────────────────────────────────────────────────────────────────┬─────────┐",
    "│                         ∙ ZORBIKAN #10 ≈ Borzangok ∙               │    /    │",
    "└────────────────────────────────────────────────────────────────────┴─────────┘",
    "┌──────────────────────────────────────────────────────────────────────────────┐",
    "├───────────────────┤                                     ├────────────────────┤",
    "├──────────────────────────────────────────────────────────────────────────────┤",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "│                                                                              │",
    "└──────────────────────────────────────────────────────────────────────────────┘",
    "┌───────┬───────┬───────┬─────────────────┬─────────────┬──────────────────────┐",
    "│   ▄   │   ▄   │  ▄█▄  │ ▄▄▄ ▄▄▄ ▄ ▄ ▄▄▄ │ ▄▄  ▄▄▄ ▄▄▄ │                      │",
    "│ ▄████ │ ████▄ │ ▀███▀ │ █▄▄ █▄█ █ █ █▄  │ █ █ █ █ █▄▄ │                      │",
    "│  ▀█▀▀ │ ▀▀█▀  │  ███  │ ▄▄█ █ █ ▀█▀ █▄▄ │ █▄▀ █▄█ ▄▄█ │                      │",
    "└───────┴───────┴───────┴─────────────────┴─────────────┴──────────────────────┘",
};

struct FrameCase {
  const char* name;
  uint8_t colourDisplay;
  uint8_t attr;
  uint8_t x1, y1, x2, y2;  // the window active when the frame is drawn
};

// WithParamInterface adds only the parameter. TestWithParam would bring in a second
// ::testing::Test base beside the one from ScreenTest.
class DrawFrameTest : public ScreenTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(DrawFrameTest, EveryCellAsTheFrameTableSaysWithoutScrolling) {
  const FrameCase& c = GetParam();
  ColourDisplay = c.colourDisplay;
  // Each cell starts as an X in 0x4E, so a cell the frame skips is seen both in the text and in
  // the attribute.
  textui::FillScreen(m(), 'X', 0x4E);
  // DrawFrame must not depend on the window it finds; the pager's window, for one, begins at
  // column 3 of row 7.
  dos::ConWindow(c.x1, c.y1, c.x2, c.y2);
  dos::ConSetTextAttr(0x4E);
  DrawFrame();
  const std::vector<std::string> rows = textui::ScreenRows(m());
  // A scroll caused by the bottom right corner would move the whole picture up, so row 1 would
  // show the text of row 2.
  for (int r = 0; r < 25; ++r) EXPECT_EQ(rows[r], kFrameRows[r]) << "row " << r + 1;
  for (int row = 1; row <= 25; ++row) {
    for (int col = 1; col <= 80; ++col) ASSERT_EQ(AttrAt(m(), col, row), c.attr) << col << "," << row;
  }
  EXPECT_EQ(m().console.x1, 1);
  EXPECT_EQ(m().console.y1, 1);
  EXPECT_EQ(m().console.x2, 80);
  EXPECT_EQ(m().console.y2, 25);
}

INSTANTIATE_TEST_SUITE_P(Displays, DrawFrameTest,
                         ::testing::Values(FrameCase{"Colour", 1, 0x1B, 1, 1, 80, 25},
                                           FrameCase{"Monochrome", 0, 0x07, 1, 1, 80, 25},
                                           FrameCase{"FromThePagerWindow", 1, 0x1B, 3, 7, 79, 19}),
                         [](const ::testing::TestParamInfo<FrameCase>& p) {
                           return std::string(p.param.name);
                         });

TEST_F(ScreenTest, FrameRowTwoPlaces) {
  DrawFrame();
  const struct {
    int column;
    const char* text;
  } places[] = {{1, "│"},          {27, "∙"}, {29, "ZORBIKAN"}, {38, "#"}, {39, "10"}, {42, "≈"},
                {44, "Borzangok"}, {54, "∙"}, {70, "│"},        {75, "/"}, {80, "│"}};
  for (const auto& p : places) {
    const std::string want = p.text;
    int cells = 0;
    // Counts code points, which here equal cells: UTF-8 continuation bytes have the top bits 10
    // and are passed over. "≈" has three bytes but counts as one.
    for (size_t i = 0; i < want.size(); ++i) cells += (static_cast<unsigned char>(want[i]) & 0xC0) != 0x80;
    EXPECT_EQ(RowText(m(), 2, p.column, cells), want) << "column " << p.column;
  }
}

// ---------------------------------------------------------------------------
// ShowSelection and ShowHelpTitle

void SetEntry(uint8_t section, uint16_t n, const std::string& title, uint8_t x, uint8_t y, uint8_t kind) {
  CatalogueEntry& e = SectionCatalogue[section][n];
  // The entry is emptied first so that no byte of a longer earlier title stays behind. The new
  // title must fit into e.title, which is filled byte by byte in the screen's code page.
  e = {};
  e.titleLength = static_cast<uint8_t>(title.size());
  for (size_t i = 0; i < title.size(); ++i) e.title[i] = static_cast<uint8_t>(title[i]);
  e.kind = kind;
  e.x = x;
  e.y = y;
}

class ShowSelectionTest : public ScreenTest {
 protected:
  void SetUp() override {
    ScreenTest::SetUp();
    DrawFrame();
    Reader.currentSection = 2;
    SetEntry(2, 3, "Els\x93 cikk", 5, 9, 1);  // \x93 ő
    SetEntry(2, 4, "M\xA0sodik", 46, 7, 1);   // \xA0 á
  }
  void TearDown() override {
    // The catalogue is a global outside Reader, so resetting Reader in the next SetUp would not
    // remove these two entries.
    SectionCatalogue[2][3] = {};
    SectionCatalogue[2][4] = {};
  }
};

TEST_F(ShowSelectionTest, MovedHighlightRestoresThePreviousEntry) {
  WriteAt(5, 9, 0, 3, "Els\x93 cikk");  // the old highlight
  Reader.cursor = 4;
  Reader.previousCursor = 3;
  Reader.redrawRequest = 1;
  // Request 1 has two halves. Entry 3 goes back to 0x1B over its nine cells, columns 5 to 13;
  // entry 4 is highlighted over its seven, columns 46 to 52, and its title is repeated in row 5.
  // Column 53 is the first cell after the highlight and must keep the frame's colour.
  ShowSelection();
  EXPECT_EQ(RowText(m(), 9, 5, 9), "Első cikk");
  EXPECT_EQ(AttrAt(m(), 5, 9), 0x1B);
  EXPECT_EQ(AttrAt(m(), 13, 9), 0x1B);
  EXPECT_EQ(RowText(m(), 7, 46, 7), "Második");
  EXPECT_EQ(AttrAt(m(), 46, 7), 0x30);
  EXPECT_EQ(AttrAt(m(), 52, 7), 0x30);
  EXPECT_EQ(AttrAt(m(), 53, 7), 0x1B);
  EXPECT_EQ(RowText(m(), 5, 25, 7), "Második");
  EXPECT_EQ(AttrAt(m(), 25, 5), 0x1B);
  EXPECT_EQ(Reader.previousCursor, 4);
}

TEST_F(ShowSelectionTest, OtherRequestsLeaveThePreviousEntryAlone) {
  for (uint8_t request : {0, 2, 3}) {
    // The old highlight is written anew for each request, so no pass depends on what the one
    // before it left on the screen.
    WriteAt(5, 9, 0, 3, "Els\x93 cikk");
    Reader.cursor = 4;
    Reader.previousCursor = 3;
    Reader.redrawRequest = request;
    ShowSelection();
    EXPECT_EQ(AttrAt(m(), 5, 9), 0x30) << "request " << int{request};
    EXPECT_EQ(AttrAt(m(), 46, 7), 0x30) << "request " << int{request};
    // The previous cursor follows the cursor even when the old entry was not restored.
    EXPECT_EQ(Reader.previousCursor, 4);
  }
}

TEST_F(ShowSelectionTest, MonochromeHighlightIsBlackOnLightGrey) {
  ColourDisplay = 0;
  Reader.cursor = 3;
  // Cursor 0 lies outside the catalogue, so there is no previous entry to restore.
  Reader.previousCursor = 0;
  Reader.redrawRequest = 1;
  ShowSelection();
  EXPECT_EQ(AttrAt(m(), 5, 9), 0x70);
  EXPECT_EQ(AttrAt(m(), 25, 5), 0x07);
}

TEST_F(ShowSelectionTest, CursorsOutsideTheCatalogueWriteNoEntry) {
  const auto before = m().text;
  for (uint16_t cursor : {uint16_t{0}, uint16_t{131}, uint16_t{65535}}) {
    Reader.cursor = cursor;
    // The previous cursor is out of range too, because request 1 would otherwise look up an entry
    // for both numbers. Neither may reach the catalogue, yet the previous cursor still takes over
    // the cursor's value.
    Reader.previousCursor = 65000;
    Reader.redrawRequest = 1;
    ShowSelection();
    EXPECT_EQ(Reader.previousCursor, cursor);
  }
  // The section is put out of line this time, with a cursor that names an entry in section 2; the
  // screen must still not change.
  Reader.currentSection = 11;
  Reader.cursor = 3;
  ShowSelection();
  EXPECT_EQ(m().text, before);
}

TEST_F(ScreenTest, HelpTitleAtColumn27ThenTheTextWindow) {
  DrawFrame();
  dos::ConWindow(3, 7, 79, 19);  // as the pager leaves it
  DrawHelpTitle();
  // 28 characters from column 27 end at column 54, so the blanks at 26 and 55 prove both the place
  // and the length.
  EXPECT_EQ(RowText(m(), 5, 27, 28), "Hogyan használd a Zorbikant!");
  EXPECT_EQ(RowText(m(), 5, 26, 1), " ");
  EXPECT_EQ(RowText(m(), 5, 55, 1), " ");
  EXPECT_EQ(AttrAt(m(), 27, 5), 0x1B);
  // The title is placed in screen coordinates, but the pager writes relative to its own window, so
  // that window has to be in force again afterwards.
  EXPECT_EQ(m().console.x1, 3);
  EXPECT_EQ(m().console.y1, 7);
  EXPECT_EQ(m().console.x2, 79);
  EXPECT_EQ(m().console.y2, 19);
  EXPECT_EQ(m().mouse.visibility, -1);  // a hidden pointer stays hidden: hide and show pair up
}

// ---------------------------------------------------------------------------
// SpacedCaps

TEST(SpacedCaps, Table) {
  // The literals are split because a hex escape swallows each hex digit after it: "\xF9A" would be
  // a single escape. n characters give 2n + 1 bytes, so an empty title still yields one dot.
  const struct {
    std::string in, out;
  } cases[] = {
      {"ab",
       "\xF9"
       "A\xF9"
       "B\xF9"},  // ∙A∙B∙
      {"", "\xF9"},
      {"H\xA1rek 1",
       "\xF9H\xF9\xA1\xF9R\xF9"
       "E\xF9K\xF9 \xF9"
       "1\xF9"},  // accented í stays
      {"z{", "\xF9Z\xF9{\xF9"},
  };
  for (const auto& c : cases) EXPECT_EQ(SpacedCaps(c.in), c.out) << c.in;
}

TEST(SpacedCaps, LongTitlesStopAt255Characters) {
  // 200 characters would need 401 bytes. Dots stand at the even indices, so the cut at 255 still
  // ends on a dot, index 254.
  const std::string out = SpacedCaps(std::string(200, 'k'));
  ASSERT_EQ(out.size(), 255u);
  for (size_t i = 0; i < out.size(); ++i) ASSERT_EQ(out[i], i % 2 ? 'K' : '\xF9') << i;
  // 127 characters are the longest title that fits whole: 2 * 127 + 1 = 255.
  EXPECT_EQ(SpacedCaps(std::string(127, 'a')).size(), 255u);
  EXPECT_EQ(SpacedCaps(std::string(126, 'a')).size(), 253u);
}

}  // namespace
