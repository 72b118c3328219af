// The reader core's rules as tables: the section list's cursor rules and the main menu's
// scan and moves in both readers' numbers, page starts, page counts and colours.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <tuple>
#include <vector>

#include "archive/archive.h"
#include "core/list_rules.h"
#include "core/menu_rules.h"
#include "core/reader.h"
#include "reader_config.h"
#include "tests/core/core_fixture.h"

namespace {

// The numbers of the two readers: this build is the text-mode reader's, the graphical
// reader's are given as they stand in its constants.
struct Geometry {
  const char* program;
  uint16_t P, H;
};
// The text-mode numbers come straight from the build's configuration, while the graphical ones are
// written out, so one build can run the rules with both sets.
constexpr Geometry kText{"txtread", cfg::P, cfg::H};
constexpr Geometry kGraphical{"gfxread", 34, 17};
// The expected cursors in the text-mode tables were worked out for these three values. With
// another configuration the build stops here instead of producing a long list of failed cases.
static_assert(cfg::P == 26 && cfg::H == 13 && cfg::L == 13, "this build is the text-mode reader's");

// C entries of kind fill, with ranges (from, to inclusive) set to other kinds.
std::string Kinds(int count, char fill, std::vector<std::tuple<int, int, char>> ranges = {}) {
  std::string k(static_cast<size_t>(count), fill);
  // Ranges count entries from 1, so Kinds(40, '1', {{1, 2, '0'}}) changes k[0] and k[1]. They are
  // applied in order, a later range overwriting an earlier one where they overlap, and must end at
  // or before count, as the index is not checked.
  for (const auto& [from, to, kind] : ranges) {
    for (int j = from; j <= to; ++j) k[static_cast<size_t>(j - 1)] = kind;
  }
  return k;
}

// A catalogue as BuildCatalogues leaves it: kinds from the digits, ordinals counted.
struct Catalogue {
  // Slot 0 stays unused, so a cursor value is also the index of its entry.
  CatalogueEntry entries[kCatalogueSlots + 1] = {};
  uint16_t count = 0;

  // A countOverride of 0 means "as many as kinds has". A larger value lets the section claim more
  // entries than there are slots, which the loop below never fills.
  explicit Catalogue(const std::string& kinds, uint16_t countOverride = 0) {
    count = countOverride != 0 ? countOverride : static_cast<uint16_t>(kinds.size());
    uint8_t ordinal = 0;
    // Kinds beyond the last slot are dropped here, though count still includes them.
    for (size_t j = 1; j <= kinds.size() && j <= kCatalogueSlots; ++j) {
      CatalogueEntry& e = entries[j];
      e.kind = static_cast<uint8_t>(kinds[j - 1] - '0');
      // Kinds 1 and 2 share one running number; others keep ordinal 0. The kinds "0152" give the
      // ordinals 0, 1, 0, 2. ListCursorUp depends on this, because ordinal 1 marks the entry where
      // it stops.
      if (e.kind == 1 || e.kind == 2) e.ordinal = ++ordinal;
    }
  }
  // The count is passed on as it stands, even above the number of slots; MakeListView brings it
  // down to kCatalogueSlots.
  ListView View(const Geometry& g) const { return MakeListView(entries, count, g.P, g.H); }
};

enum class Move { kStart, kUp, kDown, kHome, kEnd, kRight, kLeft, kPageDown, kPageUp };

// Gives the nine rules one signature so that tables and loops can run them alike. The start rule
// ignores c, and listPage matters to the two page moves alone.
uint16_t Apply(const ListView& v, Move move, uint16_t c, uint8_t listPage) {
  // Taken from the view's count, which is already limited to the slots, and not from the
  // catalogue's own count.
  const uint8_t pages = ListPageCount(v.count, v.P);
  switch (move) {
    case Move::kStart:
      return ListCursorStart(v);
    case Move::kUp:
      return ListCursorUp(v, c);
    case Move::kDown:
      return ListCursorDown(v, c);
    case Move::kHome:
      return ListCursorHome(v, c);
    case Move::kEnd:
      return ListCursorEnd(v, c);
    case Move::kRight:
      return ListCursorRight(v, c);
    case Move::kLeft:
      return ListCursorLeft(v, c);
    case Move::kPageDown:
      return ListCursorPageDown(v, c, listPage, pages);
    case Move::kPageUp:
      return ListCursorPageUp(v, c, listPage);
  }
  // Reached only with a value outside the enumerators. The switch has no default, so a compiler
  // can warn when a new move is not handled.
  return c;
}

struct CursorCase {
  const char* name;
  Geometry g;
  std::string kinds;
  Move move;
  uint16_t c;
  uint16_t expected;
  uint8_t listPage = 0;  // 0: the page that holds c
};

// GoogleTest finds this overload through the namespace of CursorCase, so it has to stay beside the
// type. Without it a failed case would be reported as raw bytes instead of its reader and name.
void PrintTo(const CursorCase& c, std::ostream* os) { *os << c.g.program << ": " << c.name; }

class CursorRule : public ::testing::TestWithParam<CursorCase> {};

TEST_P(CursorRule, MovesTheCursorAsTheRuleSays) {
  const CursorCase& k = GetParam();
  const Catalogue cat(k.kinds);
  const ListView v = cat.View(k.g);
  // A listPage of 0 in the table is replaced by the page of the start cursor, so a case names a
  // page only when list and cursor are meant to disagree. For the start cases c is 0 and the page
  // becomes 0 as well, which the start rule does not read.
  const uint8_t page = k.listPage != 0 ? k.listPage : ListPageOf(k.c, k.g.P);
  EXPECT_EQ(Apply(v, k.move, k.c, page), k.expected);
}

// Right adds 17 and left subtracts it: 5 goes to 22, 40 to 23. The page moves use 34: 5 goes to
// 39. If the target is not selectable, right and page down scan upwards and left and page up
// downwards, turning round at the page's edge. Left from 52 meets headings at 35 and 36 and so
// ends on 37. If the page has nothing to stop on, the cursor stays, as 70 does with headings in 35
// .. 68.
const CursorCase kGraphicalCursorCases[] = {
    {"start skips two headings", kGraphical, Kinds(40, '1', {{1, 2, '0'}}), Move::kStart, 0, 3},
    {"start never looks at entry 1", kGraphical, Kinds(40, '1', {{2, 2, '0'}}), Move::kStart, 0, 3},
    {"start without a selectable entry shows entry 1", kGraphical, Kinds(40, '0'), Move::kStart, 0, 1},
    {"up on the first selectable entry", kGraphical, Kinds(40, '1', {{1, 2, '0'}}), Move::kUp, 3, 3},
    {"up over headings", kGraphical, Kinds(40, '1', {{1, 1, '0'}, {4, 5, '0'}}), Move::kUp, 6, 3},
    {"up onto a picture", kGraphical, Kinds(40, '1', {{1, 1, '0'}, {5, 5, '2'}}), Move::kUp, 6, 5},
    {"down on the last selectable entry before headings", kGraphical, Kinds(40, '1', {{38, 40, '0'}}), Move::kDown,
     37, 37},
    {"down on the last entry", kGraphical, Kinds(40, '1'), Move::kDown, 40, 40},
    {"down over headings", kGraphical, Kinds(40, '1', {{4, 5, '0'}}), Move::kDown, 3, 6},
    {"down passes an entry of another kind", kGraphical, Kinds(40, '1', {{4, 4, '5'}}), Move::kDown, 3, 5},
    {"home", kGraphical, Kinds(40, '1', {{1, 2, '0'}}), Move::kHome, 30, 3},
    {"end", kGraphical, Kinds(40, '1', {{38, 40, '0'}}), Move::kEnd, 3, 37},
    {"right to the same row of the right column", kGraphical, Kinds(60, '1'), Move::kRight, 5, 22},
    {"right from the right column turns the page", kGraphical, Kinds(60, '1'), Move::kRight, 20, 37},
    {"right passes a picture, stops on an article", kGraphical, Kinds(60, '1', {{22, 22, '0'}, {23, 23, '2'}}),
     Move::kRight, 5, 24},
    {"right stops on a picture in the bottom slot", kGraphical, Kinds(60, '1', {{27, 27, '0'}, {28, 34, '2'}}),
     Move::kRight, 10, 34},
    {"right finds a heading in the bottom slot and goes back", kGraphical, Kinds(60, '1', {{27, 34, '0'}}),
     Move::kRight, 10, 26},
    {"right past the last entry goes to the last one below", kGraphical, Kinds(30, '1'), Move::kRight, 20, 30},
    {"left from the left column of page 1", kGraphical, Kinds(60, '1', {{1, 2, '0'}}), Move::kLeft, 10, 3},
    {"left to the same row of the left column", kGraphical, Kinds(60, '1'), Move::kLeft, 40, 23},
    {"left scans down to a selectable entry", kGraphical, Kinds(60, '1', {{23, 23, '0'}}), Move::kLeft, 40, 22},
    {"left from a top-slot heading forward", kGraphical, Kinds(80, '1', {{35, 36, '0'}}), Move::kLeft, 52, 37},
    {"left finds only headings on the page", kGraphical, Kinds(80, '1', {{35, 68, '0'}}), Move::kLeft, 70, 70},
    {"page down on the last page acts as end", kGraphical, Kinds(30, '1', {{29, 30, '0'}}), Move::kPageDown, 5, 28},
    {"page down to the same slot", kGraphical, Kinds(60, '1'), Move::kPageDown, 5, 39},
    {"page down scans to a selectable entry", kGraphical, Kinds(60, '1', {{39, 40, '0'}}), Move::kPageDown, 5, 41},
    {"page down onto headings only leaves the cursor", kGraphical, Kinds(40, '1', {{35, 40, '0'}}),
     Move::kPageDown, 10, 10},
    {"page down passes over an article in the bottom slot", kGraphical, Kinds(70, '1', {{35, 67, '0'}}),
     Move::kPageDown, 1, 1},
    {"page down back from the bottom slot to a picture", kGraphical,
     Kinds(70, '1', {{35, 35, '0'}, {36, 36, '2'}, {37, 67, '0'}}), Move::kPageDown, 5, 36},
    {"page up on the first page acts as home", kGraphical, Kinds(60, '1', {{1, 2, '0'}}), Move::kPageUp, 20, 3},
    {"page up to entry 1", kGraphical, Kinds(60, '1'), Move::kPageUp, 35, 1},
    {"page up scans down to a selectable entry", kGraphical, Kinds(60, '1', {{11, 11, '0'}}), Move::kPageUp, 45,
     10},
    {"page up from a top-slot heading forward", kGraphical, Kinds(60, '1', {{1, 6, '0'}}), Move::kPageUp, 40, 7},
    {"page up onto headings only leaves the cursor", kGraphical, Kinds(60, '1', {{1, 34, '0'}}), Move::kPageUp,
     40, 40},
};

// The same rules with steps of 13 and 26: right takes 5 to 18 and 15 to 28, and page up takes 27
// to 1. Left from 40 lands on the heading at 27, the top slot of page 2, and goes forward over 28
// to 29.
const CursorCase kTextCursorCases[] = {
    {"start skips two headings", kText, Kinds(26, '1', {{1, 2, '0'}}), Move::kStart, 0, 3},
    {"right to the same row of the right column", kText, Kinds(40, '1'), Move::kRight, 5, 18},
    {"right from the right column turns the page", kText, Kinds(40, '1'), Move::kRight, 15, 28},
    {"right passes a picture, stops on an article", kText, Kinds(40, '1', {{18, 18, '0'}, {19, 19, '2'}}),
     Move::kRight, 5, 20},
    {"left from the left column of page 1", kText, Kinds(40, '1', {{1, 1, '0'}}), Move::kLeft, 13, 2},
    {"left from a top-slot heading forward", kText, Kinds(60, '1', {{27, 28, '0'}}), Move::kLeft, 40, 29},
    {"page down on the last page acts as end", kText, Kinds(26, '1', {{26, 26, '0'}}), Move::kPageDown, 2, 25},
    {"page down onto headings only leaves the cursor", kText, Kinds(30, '1', {{27, 30, '0'}}), Move::kPageDown, 10,
     10},
    {"page down passes over an article in the bottom slot", kText, Kinds(60, '1', {{27, 51, '0'}}),
     Move::kPageDown, 1, 1},
    {"page up to entry 1", kText, Kinds(40, '1'), Move::kPageUp, 27, 1},
    {"page up from a top-slot heading forward", kText, Kinds(40, '1', {{1, 4, '0'}}), Move::kPageUp, 30, 5},
    // A key and a click in the same step can leave listPage behind the cursor: c - P then
    // wraps in 16 bits, ends in a top slot past the section and scans forward from 1.
    {"page up with listPage behind the cursor", kText, Kinds(40, '1', {{1, 1, '0'}}), Move::kPageUp, 26, 2, 2},
};

// The prefixes keep the two runs of the fixture apart and show in the test names. They also
// separate them from the plain CursorRule tests below, which do not use the parameterised fixture.
INSTANTIATE_TEST_SUITE_P(Graphical, CursorRule, ::testing::ValuesIn(kGraphicalCursorCases));
INSTANTIATE_TEST_SUITE_P(Text, CursorRule, ::testing::ValuesIn(kTextCursorCases));

// Every rule ends, whatever the catalogue and the cursor: it leaves the cursor, or moves
// it inside 1 .. C to an entry that is not a heading.
TEST(CursorRule, EveryRuleEndsInsideTheSectionOrLeavesTheCursor) {
  // The two headings in the 130-entry pattern sit on the last slot of page 1 of each geometry, 26
  // and 34, where a scan has to turn round. The last two patterns are a section shorter than one
  // column and an empty one.
  const std::vector<std::string> patterns = {
      Kinds(94, '0'),                                   // no selectable entry
      Kinds(94, '0', {{94, 94, '1'}}),                  // only the last
      Kinds(94, '0', {{1, 1, '2'}}),                    // only the first, a picture
      Kinds(94, '5', {{30, 30, '1'}}),                  // other kinds around one article
      Kinds(130, '1', {{26, 26, '0'}, {34, 34, '0'}}),  // every slot, headings at the page ends
      Kinds(9, '2'),
      std::string(),
  };
  const Move moves[] = {Move::kStart, Move::kUp,    Move::kDown,     Move::kHome,  Move::kEnd,
                        Move::kRight, Move::kLeft, Move::kPageDown, Move::kPageUp};
  for (const Geometry& g : {kText, kGraphical}) {
    for (const std::string& kinds : patterns) {
      const Catalogue cat(kinds);
      const ListView v = cat.View(g);
      // Cursors close to the top of 16 bits, where adding a step leaves the range: 65535 + 13 is
      // 65548, which is 12 when cut to 16 bits. A rule must not take such a sum for a valid entry
      // or scan on without end.
      std::vector<uint16_t> cursors = {65535, 65534, 65521, 65500};
      // Runs from 0, which is no entry, to just over two pages past the section, so that targets
      // before and behind its end are both met. For 130 entries and 34 to a page the last cursor
      // is 199.
      for (uint16_t c = 0; c <= cat.count + 2 * g.P + 1; ++c) cursors.push_back(c);
      const uint8_t pages = ListPageCount(v.count, g.P);
      for (uint16_t c : cursors) {
        // Page 0 and the page after the last are included, since the page moves take listPage from
        // the caller and it need not fit the cursor.
        for (uint8_t page = 0; page <= pages + 1; ++page) {
          for (Move m : moves) {
            const uint16_t r = Apply(v, m, c, page);
            // An unchanged cursor counts as correct even if it was outside the section to begin
            // with, such as 65535.
            const bool stays = r == c;
            // The range is checked before Kind is asked, so the kind is read for a real entry of
            // the section.
            const bool inside = r >= 1 && r <= v.count && v.Kind(r) != 0;
            // Start may also answer 1 when nothing is selectable, even in an empty section. ASSERT
            // ends the test at the first bad combination, as one broken rule would otherwise print
            // thousands of messages. A rule that loops for ever shows as a test that does not
            // finish.
            ASSERT_TRUE(stays || inside || (m == Move::kStart && r == 1))
                << g.program << " kinds " << kinds << " c " << c << " page " << int(page) << " move "
                << static_cast<int>(m) << " gave " << r;
          }
        }
      }
    }
  }
}

// Up stops on the entry whose ordinal is 1, as the catalogue gives it.
TEST(CursorRule, UpReadsTheOrdinalOfTheCursorsEntry) {
  // The ordinals here are 1, 2, 0, 3 and so on, so entry 4 has ordinal 3 and up passes the heading
  // at 3 to reach 2.
  Catalogue cat(Kinds(10, '1', {{3, 3, '0'}}));
  EXPECT_EQ(ListCursorUp(cat.View(kText), 4), 2);
  // Entries 1 and 2 are still selectable, yet up now stays on 4. The rule trusts the stored
  // ordinal and does not search for an earlier entry, so ordinals must be correct before the list
  // is used.
  cat.entries[4].ordinal = 1;
  EXPECT_EQ(ListCursorUp(cat.View(kText), 4), 4);
}

TEST(CursorRule, ASectionCountPastTheSlotsReadsOnlyTheSlots) {
  // The section claims 200 entries but has 130 slots, and only the last of those is selectable, so
  // the end rule has to begin exactly at slot 130 to find it.
  const Catalogue cat(Kinds(130, '0', {{130, 130, '1'}}), 200);
  const ListView v = cat.View(kText);
  EXPECT_EQ(v.count, kCatalogueSlots);
  EXPECT_EQ(ListCursorEnd(v, 5), 130);
  EXPECT_EQ(ListCursorDown(v, 130), 130);
  // A slot past the end reads as kind 0, the same as a heading, so a scan that looks there finds
  // nothing to stop on.
  EXPECT_EQ(v.Kind(131), 0);
}

TEST(ListPages, PagesOfTheSectionsAndOfACursor) {
  struct Row {
    Geometry g;
    uint16_t count;
    uint8_t pages;
  };
  // A started page counts as a page: 94 entries are 2 * 34 + 26, giving 3 pages, and 3 * 26 + 16,
  // giving 4. Exactly 26 entries still fit one text-mode page, 27 need a second, and an empty
  // section has none.
  for (const Row& r : {Row{kGraphical, 94, 3}, Row{kText, 94, 4}, Row{kGraphical, 26, 1}, Row{kText, 26, 1},
                       Row{kText, 27, 2}, Row{kText, 0, 0}}) {
    EXPECT_EQ(ListPageCount(r.count, r.g.P), r.pages) << r.g.program << " " << r.count;
  }
  // Cursor 0 belongs to no page. From 1 on, the last entry of a page still counts to it: 26 is on
  // page 1 and 27 on page 2.
  EXPECT_EQ(ListPageOf(0, 26), 0);
  EXPECT_EQ(ListPageOf(1, 26), 1);
  EXPECT_EQ(ListPageOf(26, 26), 1);
  EXPECT_EQ(ListPageOf(27, 26), 2);
  EXPECT_EQ(ListPageOf(35, 34), 2);
}

// ---------------------------------------------------------------------------
// The main menu's item scan over texts in the TextBuffer.

class CoreRules : public ::testing::Test {
 protected:
  // Runs once before the first test of a suite, so it runs again for the table suites derived from
  // this class. The tests of a suite share the text buffer and the reader's globals; a test
  // therefore puts its own text and sets the globals it depends on.
  static void SetUpTestSuite() { coretest::BootReader(); }
};

struct ScanItem {
  uint8_t page;
  // Columns count from 0 and lines from 1, the lines starting again at 1 on a new page.
  uint16_t column, line;
  // The length of the item in the text, up to 255; title holds no more than its first 15
  // characters.
  uint8_t length;
  std::string title;
};

struct ScanCase {
  const char* name;
  std::string text;
  // One more than the lines of a page: with 14 the page turns after 13 lines, with 18 after 17.
  int pageLine;  // 14 text-mode reader, 18 graphical reader
  // Counts the items the scan meets, which can be more than it has room to store.
  uint32_t opened;
  std::vector<ScanItem> items;
  uint32_t length = 0;  // 0: the whole text
};

void PrintTo(const ScanCase& c, std::ostream* os) { *os << c.name; }

// Kept as a string of its own because a hex escape takes in the hex digits after it: "\xE8"
// followed directly by an A in one literal would be read as a single, longer escape. It must be
// defined before kScanCases, which is built from it when the program starts.
const std::string kMark = "\xE8";

// The x is needed, since a line without characters does not count towards the page.
std::string Lines(int n) {
  std::string t;
  for (int i = 0; i < n; ++i) t += "x\r\n";
  return t;
}

const ScanCase kScanCases[] = {
    {"two items on one line", "ab" + kMark + "One" + kMark + " cd " + kMark + "Two" + kMark + "\r\n", 14, 2,
     {{1, 2, 1, 3, "One"}, {1, 9, 1, 3, "Two"}}},
    {"empty lines are not lines", "\r\n\r\nX" + kMark + "A" + kMark + "\r\n", 14, 1, {{1, 1, 1, 1, "A"}}},
    {"the text-mode page turns after 13 lines", Lines(13) + kMark + "P" + kMark, 14, 1, {{2, 0, 1, 1, "P"}}},
    {"the graphical page turns after 17 lines", Lines(13) + kMark + "P" + kMark, 18, 1, {{1, 0, 14, 1, "P"}}},
    {"the graphical page 2", Lines(17) + kMark + "P" + kMark, 18, 1, {{2, 0, 1, 1, "P"}}},
    {"a line breaks after 76 counted characters", std::string(80, 'x') + kMark + "B" + kMark, 14, 1,
     {{1, 4, 2, 1, "B"}}},
    {"colour bytes 244 and 245 are not columns, 171 is", "\xAB\xF4\xF5" + kMark + "M" + kMark, 14, 1,
     {{1, 1, 1, 1, "M"}}},
    {"a long item keeps 15 characters of title", kMark + "abcdefghijklmnopqrst" + kMark, 14, 1,
     {{1, 0, 1, 20, "abcdefghijklmno"}}},
    {"an item without its closing byte ends with the text", kMark + "abc" + kMark, 14, 1, {{1, 0, 1, 3, "abc"}},
     4},
    {"an item longer than a string keeps 255 characters", kMark + std::string(300, 'z') + kMark, 14, 1,
     {{1, 0, 1, 255, std::string(15, 'z')}}},
    {"an empty text has no items", kMark + "A" + kMark, 14, 0, {}, 0},
};

class MenuScanTable : public CoreRules, public ::testing::WithParamInterface<ScanCase> {};

TEST_P(MenuScanTable, FindsTheItems) {
  const ScanCase& k = GetParam();
  coretest::PutText(k.text);
  // A length of 0 means the whole text only if the case expects items. A case that expects none is
  // scanned with its length as given, so a new one over a real text has to state that length, or
  // nothing is scanned.
  const uint32_t length = k.length != 0 || k.items.empty() ? k.length : static_cast<uint32_t>(k.text.size());
  MenuScan scan;
  ScanMainMenuItems(length, k.pageLine, &scan);
  EXPECT_EQ(scan.opened, k.opened);
  for (size_t i = 0; i < k.items.size(); ++i) {
    // Stored items count from 1, the expected ones from 0.
    const MenuScanItem& got = scan.items[i + 1];
    const ScanItem& want = k.items[i];
    EXPECT_EQ(got.page, want.page) << "item " << i + 1;
    EXPECT_EQ(got.column, want.column) << "item " << i + 1;
    EXPECT_EQ(got.line, want.line) << "item " << i + 1;
    EXPECT_EQ(got.length, want.length) << "item " << i + 1;
    // The title is built from its stored length and not read up to a closing zero.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(got.title), got.titleLength), want.title) << "item " << i + 1;
  }
  // Page 0 marks a slot without an item. The hit tests and the menu moves rely on it, so unused
  // slots must be cleared and not merely left out of the count.
  for (size_t i = k.items.size() + 1; i <= kMainMenuItems; ++i) EXPECT_EQ(scan.items[i].page, 0) << "item " << i;
}

INSTANTIATE_TEST_SUITE_P(Texts, MenuScanTable, ::testing::ValuesIn(kScanCases));

TEST_F(CoreRules, TwelveItemsStoreEleven) {
  std::string text;
  for (int k = 1; k <= 12; ++k) text += kMark + "I" + std::to_string(k) + kMark + "\r\n";
  coretest::PutText(text);
  MenuScan scan;
  ScanMainMenuItems(static_cast<uint32_t>(text.size()), 14, &scan);
  // The twelfth item is still counted though it has no slot, so opened must not be used as an
  // index into items without a limit.
  EXPECT_EQ(scan.opened, 12u);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(scan.items[11].title), scan.items[11].titleLength), "I11");
  EXPECT_EQ(scan.items[11].line, 11);
}

// The records say where the pager draws the item: in the graphical reader its first
// glyph at x = left + 1 and its line at y = top; in the text-mode reader at column left.
TEST(MenuRecords, BothReadersPlaceTheFirstTwoItemsOfALine) {
  MenuScanItem one{1, 2, 1, 3, 3, {'O', 'n', 'e'}};
  MenuScanItem two{1, 9, 1, 3, 3, {'T', 'w', 'o'}};
  // Columns are 8 pixels wide and counted from x = 14: left is 14 + 16 = 30 for "One" and 14 + 72
  // = 86 for "Two".
  const GraphicalMenuItem g1 = ToGraphicalItem(one), g2 = ToGraphicalItem(two);
  // "ab" takes x 14 .. 29 from the left edge at 14: "One" starts at x = 31.
  EXPECT_EQ(g1.left + 1, 14 + 8 * 2 + 1);
  // The right edge lies 8 pixels per character from left, 30 + 24 = 54.
  EXPECT_EQ(g1.right, g1.left + 24);
  EXPECT_EQ(g1.top, 130);
  EXPECT_EQ(g1.bottom, 146);
  EXPECT_EQ(g2.left + 1, 14 + 8 * 9 + 1);
  const TextMenuItem t1 = ToTextItem(one), t2 = ToTextItem(two);
  // The window starts at column 3: "ab" in 3 and 4, "One" in 5 .. 7, " cd " in 8 .. 11.
  EXPECT_EQ(t1.left, 5);
  // The right column is the item's last character, 5 + 3 - 1 = 7, and not the one after it.
  EXPECT_EQ(t1.right, 7);
  EXPECT_EQ(t1.row, 1);
  EXPECT_EQ(t2.left, 12);
  EXPECT_EQ(t2.right, 14);
}

TEST(MenuRecords, HitAreasAreInclusiveAndTheWholeTextLong) {
  // The length is 20 and the title length 15, so an area wrongly taken from the title would be
  // five characters short.
  MenuScanItem s{2, 2, 3, 20, 15, {}};
  const GraphicalMenuItem g = ToGraphicalItem(s);
  EXPECT_EQ(g.right - g.left, 160);  // all 20 characters, though the title keeps 15
  struct GCase {
    uint8_t page;
    uint16_t x, y;
    bool hit;
  };
  // Probes two opposite corners, which still hit, then one pixel past the right, lower and left
  // edges, and the right spot on the wrong page. The casts are needed because the sums are int and
  // braces do not allow narrowing.
  for (const GCase& c : {GCase{2, g.left, g.top, true}, GCase{2, g.right, g.bottom, true},
                         GCase{2, static_cast<uint16_t>(g.right + 1), g.top, false},
                         GCase{2, g.left, static_cast<uint16_t>(g.bottom + 1), false},
                         GCase{2, static_cast<uint16_t>(g.left - 1), g.top, false}, GCase{1, g.left, g.top, false}}) {
    EXPECT_EQ(GraphicalItemHit(g, c.page, c.x, c.y), c.hit) << c.x << "," << c.y << " page " << int(c.page);
  }
  const TextMenuItem t = ToTextItem(s);
  // Both ends are columns of the item, so 20 characters give a difference of 19, where the
  // graphical area gives the full 160.
  EXPECT_EQ(t.right - t.left, 19);
  struct TCase {
    uint8_t page;
    uint16_t column, row;
    bool hit;
  };
  for (const TCase& c : {TCase{2, t.left, 9, true}, TCase{2, t.right, 9, true}, TCase{2, t.left, 8, false},
                         TCase{2, static_cast<uint16_t>(t.right + 1), 9, false}, TCase{1, t.left, 9, false},
                         TCase{2, t.left, 3, false}}) {
    EXPECT_EQ(TextItemHit(t, c.page, c.column, c.row), c.hit) << c.column << "," << c.row;
  }
  // An item the text does not hold is never hit, whatever page is asked.
  EXPECT_FALSE(TextItemHit(TextMenuItem{}, 0, 0, 6));
  // A record of zeros would match page 0 at 0,0 by plain comparison, as the text-mode one above
  // would at row 0 + 6. Page 0 therefore has to be refused before the area is compared.
  EXPECT_FALSE(GraphicalItemHit(GraphicalMenuItem{}, 0, 0, 0));
}

// ---------------------------------------------------------------------------
// Main-menu moves with both readers' page splits.

struct MenuProgram {
  const char* program;
  MenuRules rules;
  // Used to lay out the page table of the test and so has to agree with the split inside rules.
  uint8_t lastOfPage1;
};
// The rules come from the build's configuration, but the 8 and the expected cursors are written
// out, so a changed split shows up as failed cases.
const MenuProgram kTextMenu{"txtread",
                            {cfg::kMenuLastItemOfPage1, cfg::kMenuFirstItemOfPage2, cfg::kMenuPreviousCursorStart,
                             cfg::kMenuUpOnlyWhileUnarmed},
                            8};
// The split after item 10, the previous cursor 1 after paging back, and an up move that works only
// while the pointer is not armed.
const MenuProgram kGraphicalMenu{"gfxread", {10, 11, 1, true}, 10};

enum class MenuMove { kUp, kDown, kForward, kBack, kHome, kEnd };

struct MenuMoveCase {
  const char* name;
  const MenuProgram* p;
  MenuMove move;
  uint8_t textPage;
  MenuCursor start;
  // Passed to the up move alone; the other moves take no notice of the pointer.
  uint8_t armed;
  MenuCursor expected;
};

// Both readers have cases of the same name, so the program is needed to tell them apart in a
// report.
void PrintTo(const MenuMoveCase& c, std::ostream* os) { *os << c.p->program << ": " << c.name; }

class MenuMoves : public ::testing::TestWithParam<MenuMoveCase> {};

TEST_P(MenuMoves, MoveTheHighlight) {
  const MenuMoveCase& k = GetParam();
  uint8_t pages[kMainMenuItems + 1] = {};
  // Puts all the menu's items on one of the two pages, so that the moves are tested without a gap.
  // Items on no page have their own test below.
  for (int i = 1; i <= kMainMenuItems; ++i) pages[i] = i <= k.p->lastOfPage1 ? 1 : 2;
  MenuCursor r{};
  // Up and down look up the neighbouring item's page and stay if it is not the page shown. Up also
  // asks the rules about the armed pointer. The other four need no page table, as they jump to the
  // fixed items in the rules.
  switch (k.move) {
    case MenuMove::kUp:
      r = MenuUp(k.start, pages, k.textPage, k.armed, k.p->rules);
      break;
    case MenuMove::kDown:
      r = MenuDown(k.start, pages, k.textPage);
      break;
    case MenuMove::kForward:
      r = MenuPageForward(k.start, k.textPage, k.p->rules);
      break;
    case MenuMove::kBack:
      r = MenuPageBack(k.start, k.textPage, k.p->rules);
      break;
    case MenuMove::kHome:
      r = MenuHome(k.start, k.textPage, k.p->rules);
      break;
    case MenuMove::kEnd:
      r = MenuEnd(k.start, k.textPage, k.p->rules);
      break;
  }
  EXPECT_EQ(r.cursor, k.expected.cursor);
  // The previous cursor is checked too: a move that is refused has to leave it alone, or the wrong
  // item would count as the one last highlighted.
  EXPECT_EQ(r.previousCursor, k.expected.previousCursor);
}

// A step records where it came from: down from 3 gives {4, 3}. The page turns do not: forward from
// 3 gives {9, 10} in text mode and {11, 10} in the graphical reader, and back takes its previous
// cursor from the rules, 0 or 1. Home and end record the old cursor even without moving, so home
// on 11 in the graphical reader gives {11, 11}.
const MenuMoveCase kMenuMoveCases[] = {
    {"down on the last item of page 1", &kTextMenu, MenuMove::kDown, 1, {8, 7}, 0, {8, 7}},
    {"down on the last item of page 1", &kGraphicalMenu, MenuMove::kDown, 1, {10, 9}, 0, {10, 9}},
    {"down inside a page", &kTextMenu, MenuMove::kDown, 1, {3, 0}, 0, {4, 3}},
    {"down on item 11", &kGraphicalMenu, MenuMove::kDown, 2, {11, 10}, 0, {11, 10}},
    {"up on the first item of page 1", &kTextMenu, MenuMove::kUp, 1, {1, 0}, 0, {1, 0}},
    {"up on the first item of page 2", &kTextMenu, MenuMove::kUp, 2, {9, 10}, 0, {9, 10}},
    {"up inside a page", &kTextMenu, MenuMove::kUp, 1, {4, 0}, 0, {3, 4}},
    {"up while the pointer is armed", &kTextMenu, MenuMove::kUp, 1, {4, 0}, 1, {3, 4}},
    {"up while the pointer is armed", &kGraphicalMenu, MenuMove::kUp, 1, {4, 3}, 1, {4, 3}},
    {"up with the pointer not armed", &kGraphicalMenu, MenuMove::kUp, 1, {4, 3}, 0, {3, 4}},
    {"forward from page 1", &kTextMenu, MenuMove::kForward, 1, {3, 0}, 0, {9, 10}},
    {"forward from page 1", &kGraphicalMenu, MenuMove::kForward, 1, {3, 1}, 0, {11, 10}},
    {"forward on page 2", &kTextMenu, MenuMove::kForward, 2, {10, 9}, 0, {10, 9}},
    {"back from page 2", &kTextMenu, MenuMove::kBack, 2, {10, 9}, 0, {8, 0}},
    {"back from page 2", &kGraphicalMenu, MenuMove::kBack, 2, {11, 10}, 0, {10, 1}},
    {"back on page 1", &kGraphicalMenu, MenuMove::kBack, 1, {5, 4}, 0, {5, 4}},
    {"home on page 1", &kTextMenu, MenuMove::kHome, 1, {5, 4}, 0, {1, 5}},
    {"home on page 2", &kTextMenu, MenuMove::kHome, 2, {11, 10}, 0, {9, 11}},
    {"home on page 2", &kGraphicalMenu, MenuMove::kHome, 2, {11, 10}, 0, {11, 11}},
    {"end on page 1", &kTextMenu, MenuMove::kEnd, 1, {2, 1}, 0, {8, 2}},
    {"end on page 1", &kGraphicalMenu, MenuMove::kEnd, 1, {2, 1}, 0, {10, 2}},
    {"end on page 2", &kTextMenu, MenuMove::kEnd, 2, {9, 10}, 0, {11, 9}},
};

INSTANTIATE_TEST_SUITE_P(Both, MenuMoves, ::testing::ValuesIn(kMenuMoveCases));

TEST(MenuMovesMissingItems, AnItemTheTextLacksIsOnNoPage) {
  // Items 1 to 3 are on page 1 and the others are absent, as after a scan that found three.
  uint8_t pages[kMainMenuItems + 1] = {0, 1, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0};
  const MenuRules& rules = kTextMenu.rules;
  EXPECT_EQ(MenuDown({3, 2}, pages, 1).cursor, 3);
  // With textPage 0 the missing item 4 has the same page number as the page shown. Comparing the
  // two is therefore not enough, and page 0 must be refused by itself.
  EXPECT_EQ(MenuDown({3, 2}, pages, 0).cursor, 3);
  EXPECT_EQ(MenuUp({5, 4}, pages, 0, 0, rules).cursor, 5);
  // Cursor 12 lies past the last index of the table, 11, and has to come back unchanged.
  EXPECT_EQ(MenuUp({12, 4}, pages, 1, 0, rules).cursor, 12);
}

// ---------------------------------------------------------------------------
// Page starts and page counts.

std::string TextOfLines(int lines) {
  std::string t;
  // The line numbers make the lines differ in length from the tenth on, so a page start computed
  // from a fixed line length would not pass.
  for (int i = 0; i < lines; ++i) t += "line " + std::to_string(i + 1) + "\r\n";
  return t;
}

// Position (1-based) of the n-th CR of t.
uint32_t CrPosition(const std::string& t, int n) {
  for (size_t i = 0; i < t.size(); ++i) {
    // The count goes down only at a CR, because the right side of && is skipped for other
    // characters. With fewer than n of them the result is 0, which is no valid position.
    if (t[i] == '\r' && --n == 0) return static_cast<uint32_t>(i + 1);
  }
  return 0;
}

struct PageCase {
  const char* name;
  int L;
  int lines;
  uint8_t pages;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class PageStarts : public CoreRules, public ::testing::WithParamInterface<PageCase> {};

TEST_P(PageStarts, CutTheTextAfterEveryLthLine) {
  const PageCase& k = GetParam();
  const std::string text = TextOfLines(k.lines);
  coretest::PutText(text);
  const auto size = static_cast<uint32_t>(text.size());
  // Reads the text in the buffer, so it has to follow PutText and get the length of that same
  // text.
  FillPageStarts(size, k.L);
  EXPECT_EQ(TextPageCount(CountCarriageReturns(size), k.L), k.pages);
  EXPECT_EQ(PageStartTable[1], 1);
  int p = 2;
  // A page starts two bytes after the CR that ends the page before, past CR and LF. In the 14-line
  // text the 13th CR is at 107, so page 2 starts at 109.
  for (int cr = k.L; cr <= k.lines; cr += k.L, ++p) EXPECT_EQ(PageStartTable[p], CrPosition(text, cr) + 2) << p;
  // The start after the last complete page lies past the text.
  if (k.lines % k.L != 0) {
    // After the loop p is the first start without a complete page before it. The 14-line text has
    // 117 bytes, so start 3 is 119, as if one more CR and LF followed.
    EXPECT_EQ(PageStartTable[p], size + 2);
  }
}

// The cases sit on both sides of a full page. The 40 lines are 3 * 13 + 1, so the last page holds
// a single line.
const PageCase kPageCases[] = {
    {"13 lines are one text-mode page", 13, 13, 1},  {"14 lines are two text-mode pages", 13, 14, 2},
    {"17 lines are one graphical page", 17, 17, 1},  {"18 lines are two graphical pages", 17, 18, 2},
    {"one line", 13, 1, 1},                          {"40 lines", 13, 40, 4},
};

INSTANTIATE_TEST_SUITE_P(Texts, PageStarts, ::testing::ValuesIn(kPageCases));

TEST_F(CoreRules, ATextWithoutLineEndsIsOnePage) {
  const std::string text = "no line end at all";
  coretest::PutText(text);
  FillPageStarts(static_cast<uint32_t>(text.size()), 13);
  // No CR at all still makes one page, not zero. The text is 18 bytes long, so the start after
  // that page is 20.
  EXPECT_EQ(TextPageCount(CountCarriageReturns(static_cast<uint32_t>(text.size())), 13), 1);
  EXPECT_EQ(PageStartTable[2], text.size() + 2);
  EXPECT_EQ(TextPageCount(0, 17), 1);
}

// A whole buffer of line ends: 4615 pages of 13 lines. The table keeps 99 starts and the
// pager reaches 98 pages.
TEST_F(CoreRules, MoreThan98PagesFillTheTableAndNoFurther) {
  const std::string text(kTextBufferSize, '\r');
  coretest::PutText(text);
  FillPageStarts(kTextBufferSize, 13);
  // With nothing but CRs, the n-th one is at position n: page 2 starts at 13 + 2 = 15 and the last
  // stored start, 99, is 98 * 13 + 2 = 1276.
  for (int p = 2; p <= kPageStartEntries; ++p) ASSERT_EQ(PageStartTable[p], (p - 1) * 13 + 2) << p;
  // A length beyond the buffer is cut to it, so the count does not run into other memory.
  EXPECT_EQ(CountCarriageReturns(kTextBufferSize + 500), kTextBufferSize);
  EXPECT_EQ(TextPageCount(CountCarriageReturns(kTextBufferSize), 13), kMaxTextPages);
  EXPECT_EQ(TextPageCount(98 * 13, 13), 98);
  // One line more would need page 99, but the count stays at 98. The line before shows that 98
  // full pages are not cut short.
  EXPECT_EQ(TextPageCount(98 * 13 + 1, 13), 98);
  // PageStart falls back on the length of the current chunk for a page outside the table, so that
  // chunk has to be set first. Page 99 still comes from the table; 100 and 0 both give the length
  // plus 2.
  Reader.textChunk = 9;
  EXPECT_EQ(PageStart(99), PageStartTable[99]);
  EXPECT_EQ(PageStart(100), TextLength(9) + 2);
  EXPECT_EQ(PageStart(0), TextLength(9) + 2);
}

// ---------------------------------------------------------------------------
// Markup, colours and picture links, in the text-mode reader's colours.

TEST_F(CoreRules, MarkupBytesAndTheirColours) {
  struct Row {
    uint8_t b;
    uint8_t markup;
    uint16_t colour;  // textColour afterwards, starting from 99
  };
  // Four of the bytes set a colour, and 244 and 232 set the same one. 239, 249, 26 and 7 are
  // markup but leave the colour alone; line ends, zero and letters are neither.
  const Row rows[] = {{244, 1, 14}, {245, 1, 11}, {171, 1, 10}, {232, 1, 14}, {239, 1, 99}, {249, 1, 99},
                      {26, 1, 99},  {7, 1, 99},   {'A', 0, 99}, {13, 0, 99},  {10, 0, 99},  {0, 0, 99}};
  for (const Row& r : rows) {
    coretest::PutText(std::string(1, static_cast<char>(r.b)));
    // ClassifyMarkup changes this global as a side effect. It is set again for each row because
    // the colour of the row before would otherwise remain, and 99 is a value none of these bytes
    // sets.
    textColour = 99;
    EXPECT_EQ(ClassifyMarkup(1), r.markup) << int(r.b);
    EXPECT_EQ(textColour, r.colour) << int(r.b);
  }
}

TEST_F(CoreRules, PictureLinksReadTwoBytesAsANumber) {
  struct Row {
    std::string text;
    // The position of the link byte itself, counted from 1; the number is read from the two bytes
    // after it.
    uint32_t at;
    uint16_t number;
  };
  // A leading blank is accepted, so " 7" is 7, but a trailing one is not, so "7 " gives 0 like
  // letters do. The literals are split where a digit or a letter up to f follows, since it would
  // otherwise become part of the hex escape.
  const Row rows[] = {{"ab\xF9" "07", 3, 7}, {"\xF9 7", 1, 7}, {"\xF9" "7 ", 1, 0}, {"\xF9" "ab", 1, 0},
                      {"\xF9" "12", 1, 12}, {"xy\xF9", 3, 0}};
  for (const Row& r : rows) {
    coretest::PutText(r.text);
    EXPECT_EQ(PictureLinkNumber(r.at), r.number) << r.text;
  }
  // A link in the buffer's last byte reads past the buffer: zeros, no picture.
  std::string full(kTextBufferSize, ' ');
  full[kTextBufferSize - 2] = '\xF9';
  full[kTextBufferSize - 1] = '5';
  coretest::PutText(full);
  // The 5 is in the buffer's last byte and its partner reads as zero, so the pair is not a number
  // and the result is 0, not 5. One position further on, both bytes lie outside.
  EXPECT_EQ(PictureLinkNumber(kTextBufferSize - 1), 0);
  EXPECT_EQ(PictureLinkNumber(kTextBufferSize), 0);
}

TEST_F(CoreRules, TheLastColourByteOfTheHundredBeforeAPageDecides) {
  struct Row {
    const char* name;
    std::vector<std::pair<uint32_t, uint8_t>> bytes;  // position, byte
    uint32_t start;
    uint16_t colour;
  };
  // For a page starting at 200 the bytes 100 to 199 are looked at: 99 is too early and 200 belongs
  // to the page itself. With colours at 100 and 197 the later one wins. A start of 50 has fewer
  // than a hundred bytes before it, so the search begins at the first byte. Markup without a
  // colour, such as 239, leaves the colour as it was.
  const Row rows[] = {
      {"a colour byte 150 bytes before", {{50, 244}}, 200, 99},
      {"a colour byte 101 bytes before", {{99, 244}}, 200, 99},
      {"a colour byte 100 bytes before", {{100, 244}}, 200, 14},
      {"the last one counts", {{100, 244}, {197, 171}}, 200, 10},
      {"the page's first byte is not looked at", {{150, 171}, {200, 244}}, 200, 10},
      {"near the text's start", {{1, 171}}, 50, 10},
      {"no colour byte", {{120, 239}}, 200, 99},
  };
  for (const Row& r : rows) {
    std::string text(400, 'x');
    for (const auto& [p, b] : r.bytes) text[p - 1] = static_cast<char>(b);
    coretest::PutText(text);
    // Set before the call because the look-back leaves the colour unchanged when it finds none,
    // and that is how such rows are recognised.
    textColour = 99;
    ColourLookBack(r.start);
    EXPECT_EQ(textColour, r.colour) << r.name;
  }
}

TEST_F(CoreRules, MenuLinesAreReadEvery33Bytes) {
  // The second line is one byte short: every later line is read from one byte into it.
  std::string text = std::string(30, 'A') + "1\r\n" + std::string(29, 'B') + "0\r\n" + std::string(30, 'C') + "2\r\n";
  coretest::PutText(text);
  // The reading position is a global that moves on with the calls, so the reads below depend on
  // their order and on this start.
  menuReadPosition = 0;
  EXPECT_EQ(ReadMenuLine(), std::string(30, 'A') + "1");
  // A read takes 31 bytes and moves on by 33, whether or not a line end is there. This one starts
  // at offset 33 and takes 29 B, the 0 and the CR. The next starts at 66, but the third line began
  // at 65, so its first C is lost.
  EXPECT_EQ(ReadMenuLine(), std::string(29, 'B') + "0\r");
  EXPECT_EQ(ReadMenuLine(), std::string(29, 'C') + "2\r");
  // Three reads of 33, although the text has only 98 bytes: the position may pass the end of the
  // text.
  EXPECT_EQ(menuReadPosition, 99);
  // Past the text the line reads zeros.
  EXPECT_EQ(ReadMenuLine(), std::string(31, '\0'));
}

}  // namespace
