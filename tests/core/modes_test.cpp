// The reader core's modes in the text-mode reader booted on the headless host over a test
// issue: catalogues, the key and pointer readers, the command order, help round trips,
// the mode loop, the pager's drawing and the bounds that hostile data must not cross.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "core/reader.h"
#include "input/mouse.h"
#include "platform/hosts/headless/headless.h"
#include "platform/machine/machine.h"
#include "tests/core/core_fixture.h"
#include "text/title_form.h"
#include "text/text_screen.h"

namespace {

using coretest::AttributeAt;
using coretest::InkAt;
using coretest::ScreenRow;

const CommandFlags kNoFlags{};

class CoreModes : public ::testing::Test {
 protected:
  // The reader as ReaderMain leaves it before the modes run: frame and catalogues.
  static void Start(const std::string& script = "") {
    coretest::BootReader(script);
    DrawFrame();
    BuildCatalogues();
  }
  void SetUp() override { Start(); }

  static void Press(std::initializer_list<const char*> names) {
    for (const char* n : names) {
      plat::BiosKey k{};
      ASSERT_TRUE(plat::headless::ParseKey(n, &k)) << n;
      ASSERT_TRUE(plat::PushKey(plat::M(), k)) << "key buffer full at " << n;
    }
  }
  static void PointerAt(int column, int row) { plat::MouseSetPosition(plat::M(), (column - 1) * 8, (row - 1) * 8); }

  // The section list as RunSectionList starts it, without running its steps.
  static void EnterList(uint8_t section) {
    Reader.mainMenuActive = 0;
    Reader.sectionListActive = 1;
    Reader.currentSection = section;
    CountListPages();
    Reader.cursor = ListCursorStart(CurrentListView());
    Reader.listPage = 1;
  }

  static std::string Cells(int column, int row, int count) { return ScreenRow(row).substr(column - 1, count); }
};

// ---------------------------------------------------------------------------
// Catalogues.

TEST_F(CoreModes, CataloguesNumberArticlesOverTheIssueAndOrdinalsPerSection) {
  uint16_t article = 0;
  for (uint8_t s = 1; s <= kSectionCount; ++s) {
    const std::string kinds = coretest::SectionKinds(s);
    uint8_t ordinal = 0;
    for (uint16_t j = 1; j <= kinds.size(); ++j) {
      const CatalogueEntry& e = SectionCatalogue[s][j];
      const char d = kinds[j - 1];
      ASSERT_EQ(e.kind, d - '0') << "section " << int(s) << " entry " << j;
      const bool selectable = d == '1' || d == '2';
      if (selectable) ++ordinal;
      if (d == '1') ++article;
      EXPECT_EQ(e.ordinal, selectable ? ordinal : 0) << "section " << int(s) << " entry " << j;
      // The text-mode reader gives pictures no number.
      EXPECT_EQ(e.number, d == '1' ? article : 0) << "section " << int(s) << " entry " << j;
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(e.title), e.titleLength), coretest::EntryTitle(s, j));
    }
    for (uint16_t j = static_cast<uint16_t>(kinds.size() + 1); j <= kCatalogueSlots; ++j) {
      ASSERT_EQ(SectionCatalogue[s][j].kind, 0);
      ASSERT_EQ(SectionCatalogue[s][j].titleLength, 0);
    }
  }
  // Section 1's last line has no line end and reads like the others.
  EXPECT_EQ(SectionCatalogue[1][26].kind, 0);
  // An entry of kind 5 is neither numbered nor counted.
  EXPECT_EQ(SectionCatalogue[2][9].kind, 5);
  EXPECT_EQ(SectionCatalogue[2][9].ordinal, 0);
  // The menu of section 10 stays in the TextBuffer; "Töltök..." was written at (37, 12).
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(TextBuffer), 30), coretest::EntryTitle(10, 1));
  EXPECT_EQ(Cells(37, 12, 9), "T\x94lt\x94k...");
}

TEST_F(CoreModes, EntriesStandDownTheLeftColumnThenTheRight) {
  struct Row {
    uint16_t entry;
    uint8_t x, y;
  };
  for (const Row& r : {Row{1, 5, 7}, Row{13, 5, 19}, Row{14, 46, 7}, Row{26, 46, 19}, Row{27, 5, 7}, Row{40, 46, 7},
                       Row{94, 46, 9}}) {
    EXPECT_EQ(SectionCatalogue[10][r.entry].x, r.x) << r.entry;
    EXPECT_EQ(SectionCatalogue[10][r.entry].y, r.y) << r.entry;
  }
}

TEST_F(CoreModes, TheLastListPageLeavesItsEmptySlotsBlank) {
  EnterList(10);
  EXPECT_EQ(Reader.listPageCount, 4);
  Reader.listPage = 4;  // entries 79 .. 94: the left column full, three in the right
  Reader.cursor = 80;
  ShowListPage();
  EXPECT_EQ(Cells(5, 7, 30), coretest::EntryTitle(10, 79));
  EXPECT_EQ(Cells(46, 9, 30), coretest::EntryTitle(10, 94));
  EXPECT_EQ(Cells(46, 10, 30), std::string(30, ' '));
  EXPECT_EQ(Cells(73, 2, 2), "04");
  EXPECT_EQ(Cells(76, 2, 2), "04");
  EXPECT_EQ(InkAt(3, 23), 11);  // an earlier page exists
  EXPECT_EQ(InkAt(11, 23), 8);  // no later one
  // Headings in 14 on 1, entries in 11 on 1, the cursor's entry in 0 on 3.
  Reader.listPage = 1;
  Reader.cursor = 2;
  ShowListPage();
  EXPECT_EQ(AttributeAt(5, 7), 0x1E);
  EXPECT_EQ(AttributeAt(5, 8), 0x30);
  EXPECT_EQ(AttributeAt(5, 9), 0x1B);
  EXPECT_EQ(AttributeAt(46, 7), 0x1E);  // entry 14 is a heading
  EXPECT_EQ(InkAt(3, 23), 8);
  EXPECT_EQ(InkAt(11, 23), 11);
}

// ---------------------------------------------------------------------------
// Keys.

struct KeyRow {
  const char* key;
  uint8_t CommandFlags::*flag;  // nullptr: no flag
  uint8_t lastKey;
};

const KeyRow kKeyRows[] = {
    {"Up", &CommandFlags::cmdUp, 72},         {"Down", &CommandFlags::cmdDown, 80},
    {"Left", &CommandFlags::cmdLeft, 75},     {"Right", &CommandFlags::cmdRight, 77},
    {"Home", &CommandFlags::cmdHome, 71},     {"End", &CommandFlags::cmdEnd, 79},
    {"PgUp", &CommandFlags::cmdPageUp, 73},   {"PgDn", &CommandFlags::cmdPageDown, 81},
    {"F1", &CommandFlags::cmdHelp, 59},       {"Enter", &CommandFlags::cmdEnter, 13},
    {"Esc", &CommandFlags::cmdEscape, 27},    {"F10", nullptr, 68},
    {"a", nullptr, 'a'},
};

TEST_F(CoreModes, KeyMapOfTheListAndThePager) {
  // F10 starts the DOS shell at once: an interpreter that ends at once stands in.
  ::setenv("COMSPEC", "/bin/true", 1);
  for (bool pager : {false, true}) {
    for (const KeyRow& r : kKeyRows) {
      ClearCommandFlags();
      Reader.pointerArmed = 1;
      Reader.redrawRequest = 3;
      Press({r.key});
      if (pager) {
        ReadPagerKey();
      } else {
        ReadListKey();
      }
      CommandFlags expected{};
      if (r.flag != nullptr) expected.*r.flag = 1;
      EXPECT_EQ(std::memcmp(&Reader.flags, &expected, sizeof expected), 0) << r.key << (pager ? " in the pager" : "");
      EXPECT_EQ(Reader.lastKey, r.lastKey) << r.key;
      EXPECT_EQ(Reader.pointerArmed, 0) << r.key;
      // Only the list's key reader clears the redraw request; the shell asks for the
      // whole screen afterwards.
      const bool shell = r.lastKey == 68;
      EXPECT_EQ(Reader.redrawRequest, pager || shell ? 3 : 0) << r.key;
    }
  }
  // An extended key without a command (F3) is read and ignored.
  ClearCommandFlags();
  ASSERT_TRUE(plat::PushKey(plat::M(), {0, 0x3D}));
  ReadListKey();
  EXPECT_EQ(std::memcmp(&Reader.flags, &kNoFlags, sizeof kNoFlags), 0);
  EXPECT_EQ(Reader.lastKey, 0x3D);
  EXPECT_FALSE(dos::KeyPressed());
}

TEST_F(CoreModes, WithoutAKeyOnlyThePagerClearsLastKey) {
  Reader.lastKey = 77;
  ReadListKey();
  EXPECT_EQ(Reader.lastKey, 77);
  ReadPagerKey();
  EXPECT_EQ(Reader.lastKey, 0);
}

TEST_F(CoreModes, F2TogglesSavingInTheListAndSwitchesItOnInThePager) {
  constexpr int kSaveColumn = 27, kSaveRow = 22;
  Reader.flags.saveMode = 0;
  Press({"F2"});
  ReadListKey();
  EXPECT_EQ(Reader.flags.saveMode, 1);
  EXPECT_EQ(AttributeAt(kSaveColumn, kSaveRow), 0x9B);  // blinking light cyan on blue
  Press({"F2"});
  ReadListKey();
  EXPECT_EQ(Reader.flags.saveMode, 0);
  EXPECT_EQ(AttributeAt(kSaveColumn, kSaveRow), 0x1B);
  // The pager switches saving on (twice stays on) and leaves the button as it is.
  Reader.mainMenuActive = 0;
  Press({"F2", "F2"});
  ReadPagerKey();
  ReadPagerKey();
  EXPECT_EQ(Reader.flags.saveMode, 1);
  EXPECT_EQ(AttributeAt(kSaveColumn, kSaveRow), 0x1B);
  // In the main menu F2 does nothing.
  Reader.flags.saveMode = 0;
  Reader.mainMenuActive = 1;
  Press({"F2"});
  ReadPagerKey();
  EXPECT_EQ(Reader.flags.saveMode, 0);
}

// ---------------------------------------------------------------------------
// The mouse wheel in the key readers.

// Where the reader is, by its mode flags, and which key reader runs there.
struct WheelScreen {
  const char* what;
  uint8_t mainMenuActive, sectionListActive, helpActive;
  bool pager;
  uint8_t awayCode, towardCode;  // the extended key that a notch away from / toward the user reads as
  uint8_t CommandFlags::*away;
  uint8_t CommandFlags::*toward;
};
const WheelScreen kWheelScreens[] = {
    {"a section list", 0, 1, 0, false, 72, 80, &CommandFlags::cmdUp, &CommandFlags::cmdDown},
    {"the main menu", 1, 0, 0, true, 72, 80, &CommandFlags::cmdUp, &CommandFlags::cmdDown},
    {"an article", 0, 0, 0, true, 73, 81, &CommandFlags::cmdPageUp, &CommandFlags::cmdPageDown},
    {"help", 0, 0, 1, true, 73, 81, &CommandFlags::cmdPageUp, &CommandFlags::cmdPageDown},
};

void EnterWheelScreen(const WheelScreen& w) {
  Reader.mainMenuActive = w.mainMenuActive;
  Reader.sectionListActive = w.sectionListActive;
  Reader.helpActive = w.helpActive;
}

void ReadKeyOf(const WheelScreen& w) {
  if (w.pager) {
    ReadPagerKey();
  } else {
    ReadListKey();
  }
}

void Turn(int notches) { plat::MouseWheelByHand(plat::M(), notches, 0); }

TEST_F(CoreModes, AWheelNotchReadsAsTheKeyThatScrollsTheScreen) {
  for (const WheelScreen& w : kWheelScreens) {
    EnterWheelScreen(w);
    for (int notch : {-1, 1}) {
      ClearCommandFlags();
      Reader.pointerArmed = 1;
      Reader.redrawRequest = 3;
      Turn(notch);
      ReadKeyOf(w);
      CommandFlags expected{};
      expected.*(notch < 0 ? w.away : w.toward) = 1;
      EXPECT_EQ(std::memcmp(&Reader.flags, &expected, sizeof expected), 0) << w.what << " " << notch;
      EXPECT_EQ(Reader.lastKey, notch < 0 ? w.awayCode : w.towardCode) << w.what << " " << notch;
      // As a key does: the pointer is disarmed, the list's redraw request cleared.
      EXPECT_EQ(Reader.pointerArmed, 0) << w.what;
      EXPECT_EQ(Reader.redrawRequest, w.pager ? 3 : 0) << w.what;
      EXPECT_EQ(plat::M().mouse.wheel, 0) << w.what;
    }
  }
}

TEST_F(CoreModes, NotchesComeOneAStepInTheOrderOfTheKeysAroundThem) {
  EnterWheelScreen(kWheelScreens[0]);
  std::string read;
  const auto step = [&] {
    ClearCommandFlags();
    Reader.lastKey = 255;
    ReadListKey();
    if (Reader.flags.cmdDown) read += 'v';
    if (Reader.flags.cmdUp) read += '^';
    if (Reader.flags.cmdEnter) read += 'E';
    if (Reader.flags.cmdEscape) read += 'X';
    if (Reader.lastKey == 255) read += '.';
  };
  // A key typed before the turn comes first; a burst of five notches gives five steps of
  // one notch, ahead of a key typed while they were being read; a turn back is counted off.
  Press({"Esc"});
  Turn(5);
  step();
  step();
  Press({"Enter"});
  for (int i = 0; i < 5; ++i) step();
  Turn(2);
  Turn(-3);
  step();
  step();
  EXPECT_EQ(read, "Xvvvvv" "E" "^.");
}

TEST_F(CoreModes, WithoutAMouseTheWheelIsNotRead) {
  EnterWheelScreen(kWheelScreens[0]);
  Turn(1);
  MousePresent = 0;
  ClearCommandFlags();
  Reader.lastKey = 255;
  ReadListKey();
  MousePresent = 1;
  EXPECT_EQ(std::memcmp(&Reader.flags, &kNoFlags, sizeof kNoFlags), 0);
  EXPECT_EQ(Reader.lastKey, 255);
  ReadListKey();
  EXPECT_EQ(Reader.flags.cmdDown, 1) << "the notch stays with the driver";
}

// ---------------------------------------------------------------------------
// The command order of the list, and the derived state.

TEST_F(CoreModes, ListCommandsApplyInTheirFixedOrder) {
  struct Row {
    const char* name;
    uint8_t section;
    uint16_t start;
    std::vector<uint8_t CommandFlags::*> flags;
    uint16_t expected;
  };
  // Section 1: articles from 2 on, heading 4, picture 6, headings 1 and 26.
  const Row rows[] = {
      {"home after down", 1, 10, {&CommandFlags::cmdHome, &CommandFlags::cmdDown}, 2},
      {"end after up", 1, 10, {&CommandFlags::cmdEnd, &CommandFlags::cmdUp}, 25},
      {"left after right", 1, 2, {&CommandFlags::cmdLeft, &CommandFlags::cmdRight}, 2},
      {"left after end", 1, 10, {&CommandFlags::cmdLeft, &CommandFlags::cmdEnd}, 12},
      {"page up after page down, on the page the step began on", 10, 2,
       {&CommandFlags::cmdPageUp, &CommandFlags::cmdPageDown}, 2},
  };
  for (const Row& r : rows) {
    EnterList(r.section);
    Reader.cursor = r.start;
    Reader.listPage = ListPageOf(r.start, cfg::P);
    for (auto flag : r.flags) Reader.flags.*flag = 1;
    ApplyListCommands();
    EXPECT_EQ(Reader.cursor, r.expected) << r.name;
    EXPECT_EQ(std::memcmp(&Reader.flags, &kNoFlags, sizeof kNoFlags), 0) << r.name;
  }
}

TEST_F(CoreModes, EscapeLeavesTheListForTheMenu) {
  EnterList(1);
  Reader.flags.cmdEscape = 1;
  ApplyListCommands();
  EXPECT_EQ(Reader.leaveMode, 1);
  EXPECT_EQ(Reader.mainMenuActive, 1);
  EXPECT_EQ(Reader.sectionListActive, 0);
}

TEST_F(CoreModes, HelpIsAskedForBeforeTheCursorMoves) {
  EnterList(1);
  Reader.cursor = 10;
  Reader.flags.cmdHelp = 1;
  Reader.flags.cmdDown = 1;
  ApplyListCommands();
  EXPECT_EQ(Reader.helpReturn.cursor, 10);
  EXPECT_EQ(Reader.cursor, 11);
  EXPECT_EQ(Reader.helpActive, 1);
  EXPECT_EQ(Reader.leaveMode, 1);
}

TEST_F(CoreModes, EnterWithSavingOnStaysInTheListAndKeepsSaving) {
  EnterList(1);
  Reader.flags.saveMode = 1;
  Reader.flags.cmdEnter = 1;
  ApplyListCommands();
  EXPECT_EQ(Reader.sectionListActive, 1);
  EXPECT_EQ(Reader.leaveMode, 0);
  EXPECT_EQ(Reader.flags.saveMode, 1);
  EXPECT_EQ(Reader.flags.cmdEnter, 0);
}

TEST_F(CoreModes, UpdateListStateAsksForWhatChanged) {
  struct Row {
    const char* name;
    uint16_t cursor, previousCursor;
    uint8_t listPageShown, textPage, textPageShown, before;
    uint8_t listPage, redraw;
  };
  const Row rows[] = {
      {"nothing changed", 5, 5, 1, 1, 1, 0, 1, 0},
      {"the highlight moved", 6, 5, 1, 1, 1, 0, 1, 1},
      {"the page turned", 27, 5, 1, 1, 1, 0, 2, 2},
      {"a page of text is due", 5, 5, 1, 2, 1, 0, 1, 2},
      {"a command's full redraw stands", 5, 5, 1, 1, 1, 3, 1, 3},
      {"cursor 0", 0, 0, 0, 1, 1, 0, 0, 0},
  };
  for (const Row& r : rows) {
    Reader.cursor = r.cursor;
    Reader.previousCursor = r.previousCursor;
    Reader.listPageShown = r.listPageShown;
    Reader.textPage = r.textPage;
    Reader.textPageShown = r.textPageShown;
    Reader.redrawRequest = r.before;
    UpdateListState();
    EXPECT_EQ(Reader.listPage, r.listPage) << r.name;
    EXPECT_EQ(Reader.redrawRequest, r.redraw) << r.name;
  }
}

TEST_F(CoreModes, ClearingTheFlagsKeepsSaveMode) {
  std::memset(&Reader.flags, 1, sizeof Reader.flags);
  ClearCommandFlags();
  CommandFlags expected{};
  expected.saveMode = 1;
  EXPECT_EQ(std::memcmp(&Reader.flags, &expected, sizeof expected), 0);
}

// ---------------------------------------------------------------------------
// The pointer in the list: hovering and clicks act on rows only once it is armed.

class ListPointer : public CoreModes {
 protected:
  void SetUp() override {}
  // The list of section 1 after a key was read with the pointer at (column, row); the
  // script then clicks.
  void StartWithClick(const char* button, int column, int row) {
    Start(std::string("wait 30\nclick ") + button + "\n");
    EnterList(1);
    PointerAt(column, row);
    Reader.lastPointerX = static_cast<uint8_t>(column);
    Reader.lastPointerY = static_cast<uint8_t>(row);
    Reader.pointerArmed = 0;
  }
  // Pointer readings until the click has been released.
  void ReadUntilClick() {
    for (int i = 0; i < 200; ++i) {
      ReadListPointer();
      if (Reader.flags.leftClicked || Reader.flags.rightClicked) return;
    }
    FAIL() << "the click never came";
  }
};

TEST_F(ListPointer, AClickAfterAKeyWithThePointerStillDoesNothing) {
  StartWithClick("left", 10, 9);  // row 9: slot 3, an article
  ReadUntilClick();
  EXPECT_EQ(Reader.cursor, 2);
  EXPECT_EQ(Reader.flags.cmdEnter, 0);
}

TEST_F(ListPointer, AMoveAlongOneAxisDoesNotArm) {
  StartWithClick("left", 10, 9);
  Reader.lastPointerX = 11;  // same row
  ReadUntilClick();
  EXPECT_EQ(Reader.pointerArmed, 0);
  EXPECT_EQ(Reader.cursor, 2);
  EXPECT_EQ(Reader.flags.cmdEnter, 0);
}

TEST_F(ListPointer, ADiagonalMoveArmsHoverAndClick) {
  StartWithClick("left", 10, 9);
  Reader.lastPointerX = 11;
  Reader.lastPointerY = 10;
  ReadListPointer();
  EXPECT_EQ(Reader.pointerArmed, 1);
  EXPECT_EQ(Reader.cursor, 3);  // hovering highlights
  EXPECT_EQ(Reader.lastPointerX, 10);
  EXPECT_EQ(Reader.lastPointerY, 9);
  ReadUntilClick();
  EXPECT_EQ(Reader.flags.cmdEnter, 1);
  EXPECT_EQ(Reader.cursor, 3);
}

TEST_F(ListPointer, HoveringOverAHeadingOrAnEmptySlotDoesNothing) {
  for (int row : {10, 7}) {  // slot 4 (a heading), slot 1 (the title line)
    StartWithClick("left", 10, row);
    Reader.lastPointerX = 1;
    Reader.lastPointerY = 1;
    ReadUntilClick();
    EXPECT_EQ(Reader.cursor, 2) << row;
    EXPECT_EQ(Reader.flags.cmdEnter, 0) << row;
  }
  EnterList(3);  // entries 1 .. 9 only: slot 20 holds nothing
  Reader.pointerArmed = 1;
  PointerAt(50, 13);
  ReadListPointer();
  EXPECT_EQ(Reader.cursor, 1);
}

TEST_F(ListPointer, ClicksOnTheButtons) {
  struct Row {
    const char* button;
    int column, row;
    uint8_t CommandFlags::*flag;
  };
  const Row rows[] = {
      {"right", 5, 22, &CommandFlags::cmdHome},     {"left", 5, 22, &CommandFlags::cmdPageUp},
      {"right", 13, 23, &CommandFlags::cmdEnd},     {"left", 13, 21, &CommandFlags::cmdPageDown},
      {"left", 20, 25, &CommandFlags::cmdEscape},   {"right", 20, 22, &CommandFlags::cmdEscape},
      {"left", 60, 22, nullptr},                    {"left", 9, 22, nullptr},
  };
  for (const Row& r : rows) {
    StartWithClick(r.button, r.column, r.row);
    ReadUntilClick();
    CommandFlags expected{};
    (r.button[0] == 'l' ? expected.leftClicked : expected.rightClicked) = 1;
    if (r.flag != nullptr) expected.*r.flag = 1;
    EXPECT_EQ(std::memcmp(&Reader.flags, &expected, sizeof expected), 0) << r.button << " " << r.column << "," << r.row;
  }
  StartWithClick("left", 30, 23);
  ReadUntilClick();
  EXPECT_EQ(Reader.flags.saveMode, 1);
  EXPECT_EQ(AttributeAt(27, 22), 0x9B);
}

// The list takes the zone where the pointer stood when the reading began, the pager where
// it stands once the button is up.
TEST_F(ListPointer, TheZoneOfAClickThatMoves) {
  const std::string script = "wait 30\ndown left\nwait 30\nmove 40 12\nwait 30\nup left\n";
  Start(script);
  EnterList(1);
  PointerAt(13, 22);
  for (int i = 0; i < 200 && !Reader.flags.leftClicked; ++i) ReadListPointer();
  EXPECT_EQ(Reader.flags.cmdPageDown, 1);
  Start(script);
  EnterList(1);
  PointerAt(13, 22);
  for (int i = 0; i < 200 && !Reader.flags.leftClicked; ++i) ReadPagerPointer();
  EXPECT_EQ(Reader.flags.leftClicked, 1);
  EXPECT_EQ(Reader.flags.cmdPageDown, 0);
}

TEST_F(ListPointer, TheQuitButtonEndsTheReader) {
  EXPECT_EXIT(
      {
        StartWithClick("left", 50, 23);
        ReadUntilClick();
      },
      ::testing::ExitedWithCode(0), "");
}

TEST_F(ListPointer, TheTopRightCornerRunsTheScreensaverAndAsksForTheWholeScreen) {
  Start("wait 200\nmove 40 10\n");
  EnterList(1);
  PointerAt(80, 1);
  Reader.redrawRequest = 0;
  ReadListPointer();
  EXPECT_EQ(Reader.redrawRequest, 3);
}

// ---------------------------------------------------------------------------
// The pager's pointer, and the main menu's hover and clicks.

class PagerPointer : public ListPointer {};

TEST_F(PagerPointer, ClicksInAnArticle) {
  struct Row {
    const char* button;
    int column, row;
    uint8_t CommandFlags::*flag;
  };
  const Row rows[] = {
      {"right", 5, 22, &CommandFlags::cmdHome},   {"left", 5, 22, &CommandFlags::cmdPageUp},
      {"right", 13, 22, &CommandFlags::cmdEnd},   {"left", 13, 22, &CommandFlags::cmdPageDown},
      {"left", 20, 22, &CommandFlags::cmdUp},     {"right", 20, 22, &CommandFlags::cmdUp},
      {"right", 40, 12, &CommandFlags::cmdUp},    {"left", 40, 12, nullptr},
  };
  for (const Row& r : rows) {
    StartWithClick(r.button, r.column, r.row);
    Reader.sectionListActive = 0;
    for (int i = 0; i < 200 && !Reader.flags.leftClicked && !Reader.flags.rightClicked; ++i) ReadPagerPointer();
    CommandFlags expected{};
    (r.button[0] == 'l' ? expected.leftClicked : expected.rightClicked) = 1;
    if (r.flag != nullptr) expected.*r.flag = 1;
    EXPECT_EQ(std::memcmp(&Reader.flags, &expected, sizeof expected), 0) << r.button << " " << r.column << "," << r.row;
  }
}

// Item 2 of the test menu stands on page 1, line 3 (row 9), from column 6.
TEST_F(PagerPointer, AClickOnAMenuItemChoosesItOnceThePointerIsArmed) {
  for (uint8_t armed : {0, 1}) {
    StartWithClick("left", 8, 9);
    Reader.mainMenuActive = 1;
    Reader.sectionListActive = 0;
    Reader.textPage = 1;
    Reader.cursor = 1;
    LoadChunk(4);
    BuildMainMenuItems();
    Reader.pointerArmed = armed;
    for (int i = 0; i < 200 && !Reader.flags.leftClicked; ++i) ReadPagerPointer();
    EXPECT_EQ(Reader.flags.cmdEnter, armed) << int(armed);
    EXPECT_EQ(Reader.cursor, armed ? 2 : 1) << int(armed);
  }
}

TEST_F(CoreModes, HoverOnlyHitsItemsOfThePageShown) {
  LoadChunk(4);
  BuildMainMenuItems();
  Reader.cursor = 1;
  Reader.previousCursor = 0;
  Reader.pointerArmed = 1;
  // Item 9 stands on page 2, line 1 (row 7), columns 4 .. 8; on page 1 that place holds
  // the menu's heading.
  EXPECT_EQ(MainMenuHitTest(1, 5, 7), 0);
  EXPECT_EQ(Reader.cursor, 1);
  EXPECT_EQ(MainMenuHitTest(2, 5, 7), 1);
  EXPECT_EQ(Reader.cursor, 9);
  EXPECT_EQ(Reader.previousCursor, 1);
  EXPECT_EQ(MainMenuHitTest(1, 5 + 3, 8), 1);  // item 1, "Hirek" in columns 6 .. 10
  EXPECT_EQ(Reader.cursor, 1);
  EXPECT_EQ(MainMenuHitTest(1, 11, 8), 0);
  Reader.pointerArmed = 0;
  EXPECT_EQ(MainMenuHitTest(1, 8, 8), 0);
}

// ---------------------------------------------------------------------------
// The main menu and the mode loop.

std::string SpacedTitle(int k) { return SpacedCaps(coretest::MenuItemText(k).substr(0, 15)); }

TEST_F(CoreModes, TheMenuStartsOnItem1WithItsNameOnTheTitleLine) {
  Reader.flags.saveMode = 1;
  Press({"Esc"});
  RunMainMenu();
  EXPECT_EQ(AttributeAt(27, 22), 0x1B);  // the save button off
  const std::string t = SpacedTitle(1);
  EXPECT_EQ(Cells((80 - static_cast<int>(t.size())) / 2, 5, static_cast<int>(t.size())), t);
  EXPECT_EQ(AttributeAt(6, 8), 0x30);  // item 1 highlighted: 0 on 3
  EXPECT_EQ(AttributeAt(6, 9), 0x1E);  // item 2 in the item colour
  EXPECT_EQ(Reader.leaveMode, 1);
  EXPECT_EQ(Reader.flags.saveMode, 0);
}

TEST_F(CoreModes, MovingTheHighlightRedrawsTheItemItLeft) {
  Press({"Down", "Down", "Up", "Esc"});
  RunMainMenu();
  EXPECT_EQ(Reader.cursor, 2);
  EXPECT_EQ(AttributeAt(6, 8), 0x1E);
  EXPECT_EQ(AttributeAt(6, 9), 0x30);
  EXPECT_EQ(AttributeAt(6, 10), 0x1E);
  const std::string t = SpacedTitle(2);
  EXPECT_EQ(Cells((80 - static_cast<int>(t.size())) / 2, 5, static_cast<int>(t.size())), t);
}

// A click turns the page without a key: the page's first item is highlighted and named.
TEST_F(CoreModes, AClickOnTheNextPageButtonTurnsTheMenuPage) {
  Start("wait 60\nclick left\nwait 60\nkey Esc\n");
  PointerAt(13, 22);
  RunMainMenu();
  EXPECT_EQ(Reader.textPage, 2);
  EXPECT_EQ(Reader.cursor, 9);
  const std::string t = SpacedTitle(9);
  EXPECT_EQ(Cells((80 - static_cast<int>(t.size())) / 2, 5, static_cast<int>(t.size())), t);
  EXPECT_EQ(AttributeAt(4, 7), 0x30);
}

TEST_F(CoreModes, EscInTheMenuEndsTheModeLoop) {
  Press({"Esc"});
  ModeLoop();
  EXPECT_EQ(Reader.mainMenuActive, 1);
  EXPECT_EQ(Reader.leaveMode, 1);
  EXPECT_EQ(Reader.currentSection, 1);
}

TEST_F(CoreModes, TheExitItemEndsTheModeLoopAsEscDoes) {
  Press({"PgDn", "End", "Enter"});
  ModeLoop();
  EXPECT_EQ(Reader.currentSection, 11);
  EXPECT_EQ(Reader.mainMenuActive, 1);
  EXPECT_EQ(Reader.sectionListActive, 0);
  EXPECT_EQ(Reader.leaveMode, 1);
}

TEST_F(CoreModes, MenuPagesTurnWithTheirFirstAndLastItems) {
  Press({"End", "Down", "Right", "Down", "Down", "Down", "Esc"});
  ModeLoop();
  EXPECT_EQ(Reader.textPage, 2);
  EXPECT_EQ(Reader.cursor, 11);
  EXPECT_EQ(Reader.menuReturnPage, 2);
  Press({"Up", "Up", "Up", "Left", "Esc"});
  Reader.leaveMode = 0;
  ModeLoop();
  EXPECT_EQ(Reader.textPage, 1);
  EXPECT_EQ(Reader.cursor, 8);
  const std::string t = SpacedTitle(8);
  EXPECT_EQ(Cells((80 - static_cast<int>(t.size())) / 2, 5, static_cast<int>(t.size())), t);
}

// Section 3 holds headings only: every move of the list must end there, Enter opens
// nothing, and Esc returns to the menu with item 3 highlighted.
TEST_F(CoreModes, ASectionWithoutASelectableEntry) {
  Press({"Down", "Down", "Enter", "Up", "Down", "Home", "End", "Right", "Left", "PgUp", "PgDn", "Enter", "Esc",
         "Esc"});
  ModeLoop();
  EXPECT_EQ(Reader.currentSection, 3);
  EXPECT_EQ(Reader.cursor, 3);
  EXPECT_EQ(Reader.mainMenuActive, 1);
  EXPECT_EQ(Reader.leaveMode, 1);
  const std::string t = SpacedTitle(3);
  EXPECT_EQ(Cells((80 - static_cast<int>(t.size())) / 2, 5, static_cast<int>(t.size())), t);
  EXPECT_EQ(AttributeAt(6, 10), 0x30);  // item 3, line 4 of page 1
}

// ---------------------------------------------------------------------------
// Help round trips.

TEST_F(CoreModes, HelpFromTheMenusSecondPageReturnsToItsFirstPage) {
  Reader.currentSection = 4;
  Press({"PgDn", "F1"});
  RunMainMenu();
  EXPECT_EQ(Reader.helpActive, 1);
  EXPECT_EQ(Reader.mainMenuActive, 0);
  EXPECT_EQ(Reader.helpReturn.mainMenuActive, 1);
  EXPECT_EQ(Reader.helpReturn.textPage, 2);
  Press({"F1", "PgDn", "Esc"});  // F1 inside help does nothing
  RunHelp();
  EXPECT_EQ(Reader.textChunk, 9);
  EXPECT_EQ(Reader.helpActive, 0);
  EXPECT_EQ(Reader.mainMenuActive, 1);
  EXPECT_EQ(Reader.menuReturnPage, 1);
  EXPECT_EQ(Reader.leaveMode, 0);
  Press({"Esc"});
  RunMainMenu();
  EXPECT_EQ(Reader.textPage, 1);
  EXPECT_EQ(Reader.cursor, 4);
}

TEST_F(CoreModes, HelpFromPage3OfAnArticleReturnsToPage3) {
  EnterList(1);  // cursor 2: article 1, chunk 20
  Press({"PgDn", "PgDn", "F1", "PgDn", "Esc", "Esc"});
  OpenEntry();
  EXPECT_EQ(Reader.helpReturn.textPage, 3);
  EXPECT_EQ(Reader.textChunk, 20);
  EXPECT_EQ(Reader.textPage, 3);
  EXPECT_EQ(Reader.textPageShown, 3);
  EXPECT_EQ(Cells(73, 2, 2), "03");
  EXPECT_EQ(Reader.cursor, 2);
  EXPECT_EQ(Reader.sectionListActive, 1);
  EXPECT_EQ(Reader.resumeArticle, 0);
  EXPECT_EQ(Reader.leaveMode, 0);
  EXPECT_EQ(Reader.redrawRequest, 2);
  // Leaving the pager draws both page buttons enabled.
  EXPECT_EQ(InkAt(3, 23), 11);
  EXPECT_EQ(InkAt(11, 23), 11);
}

TEST_F(CoreModes, PagesTurnWithinTheText) {
  EnterList(1);
  Press({"End", "PgDn", "Right", "Esc"});
  OpenEntry();
  EXPECT_EQ(Reader.textPageCount, 8);
  EXPECT_EQ(Reader.textPage, 8);
  Press({"PgDn", "Home", "PgUp", "Left", "Esc"});
  OpenEntry();
  EXPECT_EQ(Reader.textPage, 1);
  Press({"Down", "Up"});  // Up leaves the article
  OpenEntry();
  EXPECT_EQ(Reader.sectionListActive, 1);
  EXPECT_EQ(Reader.textPage, 1);
  EXPECT_FALSE(dos::KeyPressed());
}

TEST_F(CoreModes, HelpFromAListReturnsToItsFirstSelectableEntry) {
  Press({"Down", "Down", "F1"});
  EnterList(1);
  RunSectionList();
  EXPECT_EQ(Reader.helpActive, 1);
  EXPECT_EQ(Reader.sectionListActive, 0);
  EXPECT_EQ(Reader.mainMenuActive, 0);
  EXPECT_EQ(Reader.helpReturn.cursor, 5);  // 2, 3, then over the heading 4
  EXPECT_EQ(Reader.helpReturn.sectionListActive, 1);
  Press({"Esc"});
  RunHelp();
  EXPECT_EQ(Reader.sectionListActive, 1);
  EXPECT_EQ(Reader.cursor, 5);
  Press({"Esc"});
  RunSectionList();
  EXPECT_EQ(Reader.cursor, 2);
  EXPECT_EQ(Reader.mainMenuActive, 1);
}

TEST_F(CoreModes, F1InsideHelpKeepsWhatHelpWillRestore) {
  Reader.helpActive = 1;
  Reader.helpReturn.cursor = 7;
  Reader.cursor = 9;
  Reader.leaveMode = 0;
  EnterHelp(HelpFrom::kList);
  EXPECT_EQ(Reader.helpReturn.cursor, 7);
  EXPECT_EQ(Reader.leaveMode, 0);
}

TEST_F(CoreModes, APictureEntryShowsTheNoticeAndHelpReturnsToIt) {
  EnterList(1);
  Reader.cursor = 6;
  Press({"F1", "Esc", "Esc"});
  OpenEntry();
  EXPECT_EQ(Reader.textChunk, 5);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(TextBuffer), 9), "chunk 5: ");
  EXPECT_EQ(Cells(3, 7, 9), "chunk 5: ");
  EXPECT_EQ(Reader.sectionListActive, 1);
}

// ---------------------------------------------------------------------------
// The pager's drawing, with texts put straight into the TextBuffer as the help text.

class PagerDrawing : public CoreModes {
 protected:
  // Lines of plain text, each 20 bytes with its line end.
  static std::string Line(int n) {
    char text[32];
    std::snprintf(text, sizeof text, "text line %03d     \r\n", n);
    return text;
  }
  void ShowHelpText(std::string text) {
    // The rest of the help text's length is byte 26, which is not drawn.
    text.resize(TextLength(9), '\x1A');
    coretest::PutText(text);
    Reader.mainMenuActive = 0;
    Reader.helpActive = 1;
    BuildPageStarts();
    Reader.textPageCount = TextPageCount(CountLines(Reader.textChunk), cfg::L);
    textColour = cfg::kTextStartColour;
  }
  void Draw(uint8_t page) {
    Reader.textPage = page;
    DrawTextPage();
    dos::ConWindow(1, 1, 80, 25);
  }
};

TEST_F(PagerDrawing, ColoursCarryOverFromThePageDrawnLast) {
  std::string text = "\xF4" + Line(1);
  for (int n = 2; n <= 26; ++n) text += Line(n);
  text += "\xAB" + Line(27);
  for (int n = 28; n <= 60; ++n) text += Line(n);
  ShowHelpText(text);
  Draw(1);
  EXPECT_EQ(InkAt(3, 7), 14);
  EXPECT_EQ(Cells(3, 7, 13), "text line 001");  // the colour byte is not drawn
  // Page 2 starts more than 100 bytes after the colour byte: in the colour page 1 left.
  Draw(2);
  EXPECT_EQ(InkAt(3, 7), 14);
  // Page 3 turns green on its first line; page 2 drawn after it starts green.
  Draw(3);
  EXPECT_EQ(InkAt(3, 7), 10);
  Draw(2);
  EXPECT_EQ(InkAt(3, 7), 10);
  EXPECT_EQ(Cells(73, 2, 2), "02");
  EXPECT_EQ(Cells(76, 2, 2), "05");
}

TEST_F(PagerDrawing, EveryTwentiethLineStartsInColour11) {
  std::string text = "\xF4" + Line(1);
  for (int n = 2; n <= 45; ++n) text += Line(n);
  ShowHelpText(text);
  Draw(1);
  Draw(2);  // lines 14 .. 26: line 20 is the page's 7th, on row 13
  EXPECT_EQ(InkAt(3, 12), 14);
  EXPECT_EQ(InkAt(3, 13), 11);
  EXPECT_EQ(InkAt(3, 14), 11);
  // The page ends after its 13th line end: the window has not scrolled.
  EXPECT_EQ(Cells(3, 7, 13), "text line 014");
  EXPECT_EQ(Cells(3, 19, 13), "text line 026");
}

TEST_F(PagerDrawing, PictureLinksAndOtherMarkupAreNotDrawn) {
  ShowHelpText("ab\xF9" "07cd\x07\x1A\xEF" "ef\r\n");
  Draw(1);
  EXPECT_EQ(Cells(3, 7, 8), "abcdef  ");
}

// ---------------------------------------------------------------------------
// Bounds that hostile data must not cross.

TEST_F(CoreModes, AnArticleNumberPastTheArchiveOpensAnEmptyText) {
  EnterList(1);
  SectionCatalogue[1][2].number = 400;
  Press({"End", "Esc"});
  OpenEntry();
  EXPECT_EQ(Reader.textChunk, 419);
  EXPECT_EQ(Reader.textPageCount, 1);
  EXPECT_EQ(Reader.sectionListActive, 1);
}

TEST_F(CoreModes, CursorsOutsideTheSectionReadAsHeadings) {
  Reader.mainMenuActive = 0;
  Reader.helpActive = 0;
  for (uint8_t section : {0, 1, 11, 255}) {
    for (uint16_t cursor : {0, 27, 131, 65535}) {
      Reader.currentSection = section;
      Reader.cursor = cursor;
      EXPECT_EQ(PagerChunk(), 19) << int(section) << " " << cursor;
    }
  }
  Reader.currentSection = 0;
  EXPECT_EQ(EntryCountOf(0), 0);
  EXPECT_EQ(EntryCountOf(11), 0);
  EXPECT_EQ(CurrentListView().Kind(1), 0);
}

TEST_F(CoreModes, PagesOutsideTheTableDrawNothingFromOutsideTheText) {
  Reader.mainMenuActive = 0;
  Reader.helpActive = 1;
  LoadChunk(9);
  BuildPageStarts();
  Reader.textPageCount = 1;
  for (uint8_t page : {0, 99, 100, 255}) {
    Reader.textPage = page;
    DrawTextPage();
    dos::ConWindow(1, 1, 80, 25);
    EXPECT_EQ(Reader.textPageShown, page);
  }
}

TEST_F(CoreModes, AMenuOfTwelveItemsAndAnUnclosedOneKeepsEleven) {
  std::string text;
  for (int k = 1; k <= 12; ++k) text += " \xE8Item " + std::to_string(k) + "\xE8\r\n";
  text += "\xE8never closed";
  text.resize(TextLength(4), 'x');
  coretest::PutText(text);
  BuildMainMenuItems();
  for (uint16_t k = 1; k <= kMainMenuItems; ++k) {
    const MainMenuItem& item = MainMenuItemAt(k);
    EXPECT_EQ(item.page, 1) << k;
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(item.title), item.titleLength), "Item " + std::to_string(k));
  }
  EXPECT_EQ(MainMenuItemAt(0).page, 0);
  EXPECT_EQ(MainMenuItemAt(12).page, 0);
  // Highlighting an item the text does not hold draws nothing and ends.
  Reader.cursor = 12;
  Reader.previousCursor = 0;
  HighlightMainMenuItem(12, 0, 3);
  ShowMainMenuTitle();
  dos::ConWindow(1, 1, 80, 25);
}

}  // namespace
