// Tests of the compiled-in font: the glyphs the readers rely on, the Hungarian accents, the
// letter metrics, and box drawing and blocks that join from cell to cell.
#include "fonts/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/codepage.h"

namespace {

using Rows = std::array<uint8_t, 16>;

// Copies a glyph's rows out of the table by value, so whole glyphs compare with ==. Glyphs lie
// FontGlyphBytes apart although only 16 bytes are read, and code must be 0 to 255 because nothing
// here checks the index.
Rows GlyphRows(int code) {
  Rows rows{};
  for (int r = 0; r < 16; ++r) rows[r] = FontTable[code * FontGlyphBytes + r];
  return rows;
}

// Bit 7 of a row byte is column 0, so a row of 0x18 has ink in columns 3 and 4.
bool Ink(int code, int row, int col) { return (GlyphRows(code)[row] >> (7 - col)) & 1; }

// Edge pictures as bit masks: a column edge has one bit per row, a row edge is the row byte.
uint16_t ColumnEdge(int code, int col) {
  uint16_t bits = 0;
  // Row 0 goes to the lowest bit, the reverse of a row byte, where column 0 is the highest. Ink in
  // rows 7 and 8 gives 0x0180. Code that turns an edge back into positions must know which of the
  // two it holds.
  for (int r = 0; r < 16; ++r) bits |= uint16_t(Ink(code, r, col)) << r;
  return bits;
}
uint16_t LeftEdge(int code) { return ColumnEdge(code, 0); }
uint16_t RightEdge(int code) { return ColumnEdge(code, 7); }
// The row byte is widened to 16 bits so that all four edges have one type and fit one array;
// column 0 stays at bit 7.
uint16_t TopEdge(int code) { return GlyphRows(code)[0]; }
uint16_t BottomEdge(int code) { return GlyphRows(code)[15]; }

// ---------------------------------------------------------------------------
// The row parser that builds the table.

static_assert(GlyphRowBits(".##..##.") == 0x66);
// This assertion and the next fix the direction: the leftmost character is the highest bit. A
// mirrored parser would still pass the symmetric row above.
static_assert(GlyphRowBits("#.......") == 0x80);
static_assert(GlyphRowBits(".......#") == 0x01);
// Seven characters are refused. The result has to be wider than a byte, or -1 could not be told
// from the full row 0xFF.
static_assert(GlyphRowBits("#######") == -1);

TEST(GlyphRowBits, TurnsEightInkOrPaperCharactersIntoTheRowByte) {
  struct Case {
    const char* row;
    int bits;
  };
  // The lopsided "...##.##" sets bits 4, 3, 1 and 0, which is 16 + 8 + 2 + 1 = 0x1B, so a reversed
  // bit order shows here too.
  const Case cases[] = {
      {"........", 0x00}, {"########", 0xFF}, {"#.......", 0x80}, {".......#", 0x01},
      {"...##...", 0x18}, {"...##.##", 0x1B}, {".######.", 0x7E},
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphRowBits(c.row), c.bits) << c.row;
}

TEST(GlyphRowBits, RejectsRowsOfTheWrongLengthOrWithOtherCharacters) {
  // Rows of eight characters with one or more wrong ones stand beside rows of the wrong length, so
  // neither check can cover for the other. The row ending in a newline has nine characters.
  const char* const bad[] = {
      "",         ".......",  "#########", "...##..",    ".##. .##.",
      "...xx...", "...##..o", " ......#",  "...##...\n", "####-###",
  };
  for (const char* row : bad) EXPECT_EQ(GlyphRowBits(row), -1) << '"' << row << '"';
}

// ---------------------------------------------------------------------------
// Glyphs that the readers depend on bit for bit.

TEST(FontTable, GlyphsTheReadersRelyOnAreExact) {
  struct Case {
    int code;
    const char* what;
    Rows rows;
  };
  // Row lists left empty are filled with zeros, so the null and space entries demand sixteen blank
  // rows.
  const Case cases[] = {
      {0x41, "A", {0x00, 0x00, 0x00, 0x18, 0x3C, 0x66, 0x66, 0x66, 0x7E, 0x66, 0x66, 0x66, 0, 0, 0, 0}},
      {0x95, "Ó", {0x0C, 0x18, 0x00, 0x3C, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x66, 0x3C, 0, 0, 0, 0}},
      {0x93, "ő", {0x00, 0x00, 0x1B, 0x36, 0x00, 0x3C, 0x66, 0x66, 0x66, 0x66, 0x66, 0x3C, 0, 0, 0, 0}},
      {0x00, "null", {}},
      {0x20, "space", {}},
      {0xF9, "bullet", {0, 0, 0, 0, 0, 0, 0, 0x18, 0x18, 0, 0, 0, 0, 0, 0, 0}},
      {0xDB,
       "full block",
       {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0xDF, "upper half", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0, 0, 0, 0, 0, 0}},
      {0xDC, "lower half", {0, 0, 0, 0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF}},
      {0xDD,
       "left half",
       {0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0, 0xF0}},
      {0xDE,
       "right half",
       {0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F, 0x0F}},
  };
  for (const Case& c : cases) EXPECT_EQ(GlyphRows(c.code), c.rows) << std::hex << c.code << "h " << c.what;
}

TEST(FontTable, TheSixteenUnreadBytesOfEveryGlyphAreZero) {
  for (int code = 0; code < 256; ++code)
    for (int i = FontGlyphRows; i < FontGlyphBytes; ++i)
      ASSERT_EQ(FontTable[code * FontGlyphBytes + i], 0) << std::hex << code << "h byte " << std::dec << i;
}

TEST(FontTable, EveryPrintableCharacterHasInkAndOnlyTheBlankOnesHaveNone) {
  for (int code = 0; code < 256; ++code) {
    const Rows rows = GlyphRows(code);
    bool any = false;
    for (uint8_t r : rows) any |= r != 0;
    // The comparison below works both ways: ink in one of these three codes fails just as a
    // missing picture in any other code does.
    const bool blank = code == 0x00 || code == 0x20 || code == 0xFF;
    EXPECT_EQ(any, !blank) << std::hex << code << "h";
  }
}

TEST(FontTable, NoTwoPositionsShareAGlyphExceptTheTwoSectionSigns) {
  for (int a = 0; a < 256; ++a)
    for (int b = a + 1; b < 256; ++b) {
      // Starting b above a visits each of the 32640 pairs once with the smaller code first, which
      // is why the exceptions need only one order. An excepted pair must be alike; it is not
      // merely permitted to be.
      const bool alike = GlyphRows(a) == GlyphRows(b);
      const bool allowed =
          (a == 0x00 && (b == 0x20 || b == 0xFF)) || (a == 0x20 && b == 0xFF) || (a == 0x15 && b == 0x9D);
      EXPECT_EQ(alike, allowed) << std::hex << a << "h and " << b << "h";
    }
}

// ---------------------------------------------------------------------------
// Hungarian letters.

struct Accented {
  int code;
  char base;
  const char* what;
};
// Accents sit on rows 0-1 over capitals (row 2 clear) and rows 2-3 over lower case (row 4 clear).
constexpr Accented kLower[] = {
    {0xA0, 'a', "á"}, {0x82, 'e', "é"}, {0xA1, 'i', "í"}, {0xA2, 'o', "ó"}, {0x94, 'o', "ö"},
    {0x93, 'o', "ő"}, {0xA3, 'u', "ú"}, {0x81, 'u', "ü"}, {0x96, 'u', "ű"},
};
// Same letters in the same order as kLower. The accent shape test uses one index for both tables,
// so an entry moved here must move there as well.
constexpr Accented kCapital[] = {
    {0x8F, 'A', "Á"}, {0x90, 'E', "É"}, {0x8D, 'I', "Í"}, {0x95, 'O', "Ó"}, {0x99, 'O', "Ö"},
    {0xA7, 'O', "Ő"}, {0x97, 'U', "Ú"}, {0x9A, 'U', "Ü"}, {0x98, 'U', "Ű"},
};

// Both callers pass a clearRow two below accentRow. For lower case, rows 0-1 must be empty, 2-3
// inked, 4 empty and 5-15 equal to the base letter. The base's own rows down to clearRow are not
// compared, so the accent of í may take the place of the dot of i.
void ExpectAccentOver(const Accented& a, int accentRow, int clearRow) {
  const Rows letter = GlyphRows(a.code), base = GlyphRows(a.base);
  for (int r = clearRow + 1; r < 16; ++r) EXPECT_EQ(letter[r], base[r]) << a.what << " row " << r;
  // For capitals accentRow is 0 and this loop does nothing.
  for (int r = 0; r < accentRow; ++r) EXPECT_EQ(letter[r], 0) << a.what << " row " << r;
  EXPECT_NE(letter[accentRow], 0) << a.what;
  EXPECT_NE(letter[accentRow + 1], 0) << a.what;
  EXPECT_EQ(letter[clearRow], 0) << a.what << ": the accent must stay clear of the letter";
}

TEST(HungarianLetters, LowerCaseDifferFromTheirBaseOnlyByAnAccentOnRowsTwoAndThree) {
  for (const Accented& a : kLower) ExpectAccentOver(a, 2, 4);
}

TEST(HungarianLetters, CapitalsDifferFromTheirBaseOnlyByAnAccentOnRowsZeroAndOne) {
  for (const Accented& a : kCapital) ExpectAccentOver(a, 0, 2);
}

// The accent picture of a letter as two row bytes.
std::array<uint8_t, 2> AccentOf(int code, bool capital) {
  // The rows chosen match the accentRow values given to ExpectAccentOver, which lets an accent
  // over a capital be compared directly with the one over a small letter.
  const Rows rows = GlyphRows(code);
  return capital ? std::array<uint8_t, 2>{rows[0], rows[1]} : std::array<uint8_t, 2>{rows[2], rows[3]};
}

TEST(HungarianLetters, EachAccentHasOneShapeOverEveryLetterAndTheThreeDiffer) {
  // Index i of kLower and kCapital: 0-3 acute, 4 and 7 diaeresis, 5 and 8 double acute (ó and ú acute).
  const int acute[] = {0, 1, 2, 3, 6}, diaeresis[] = {4, 7}, doubleAcute[] = {5, 8};
  // Takes the group's first lower-case letter as the pattern, compares both cases of each letter
  // with it and returns it. The group arrives as a bare pointer, so n must be the array's true
  // length.
  auto expectSame = [](const int* group, int n) {
    const auto first = AccentOf(kLower[group[0]].code, false);
    for (int i = 0; i < n; ++i) {
      EXPECT_EQ(AccentOf(kLower[group[i]].code, false), first) << kLower[group[i]].what;
      EXPECT_EQ(AccentOf(kCapital[group[i]].code, true), first) << kCapital[group[i]].what;
    }
    return first;
  };
  const auto a = expectSame(acute, 5), d = expectSame(diaeresis, 2), dd = expectSame(doubleAcute, 2);
  EXPECT_NE(a, d);
  EXPECT_NE(a, dd);
  EXPECT_NE(d, dd);
}

TEST(HungarianLetters, TheSectionSignAt9DhIsTheSectionSignOf15h) {
  EXPECT_EQ(GlyphRows(0x9D), GlyphRows(0x15));
}

// ---------------------------------------------------------------------------
// Letter metrics.

struct InkRows {
  int first, last;
};
InkRows InkRowsOf(int code) {
  const Rows rows = GlyphRows(code);
  // A glyph without ink keeps -1 in both fields. The first inked row is stored once and the last
  // is overwritten at each inked row, so A, with ink from row 3 to row 11, gives {3, 11}.
  InkRows ink{-1, -1};
  for (int r = 0; r < 16; ++r)
    if (rows[r]) {
      if (ink.first < 0) ink.first = r;
      ink.last = r;
    }
  return ink;
}

TEST(LetterMetrics, CapitalsDigitsBodiesAscendersAndDescendersSitOnTheirRows) {
  struct Group {
    const char* letters;
    InkRows rows;
  };
  // A last row of -1 means it is not compared in the loop. The letters i and j start on the same
  // row but end on different ones, so their ends are checked separately below.
  const Group groups[] = {
      {"ABCDEFGHIJKLMNOPRSTUVWXYZ0123456789", {3, 11}},
      {"Q", {3, 12}},  // its tail dips below the line
      {"acemnorsuvwxz", {5, 11}},
      {"bdfhklt", {3, 11}},
      {"gpqy", {5, 14}},
      {"ij", {2, -1}},  // the dot sits where the accents of lower case do
  };
  for (const Group& g : groups)
    for (const char* c = g.letters; *c; ++c) {
      const InkRows ink = InkRowsOf(uint8_t(*c));
      EXPECT_EQ(ink.first, g.rows.first) << *c;
      if (g.rows.last >= 0) {
        EXPECT_EQ(ink.last, g.rows.last) << *c;
      }
    }
  EXPECT_EQ(InkRowsOf('j').last, 14);
  EXPECT_EQ(InkRowsOf('i').last, 11);
}

TEST(LetterMetrics, LettersAndDigitsKeepColumnZeroClearSoNeighboursNeverTouch) {
  std::string glyphs = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
  for (const Accented& a : kLower) glyphs += char(a.code);
  for (const Accented& a : kCapital) glyphs += char(a.code);
  // Where char is signed, the accented codes above 7Fh are negative in the string; the cast to
  // uint8_t restores the table index. One clear column on the left is enough to part a letter from
  // whatever stands before it.
  for (char c : glyphs) EXPECT_EQ(LeftEdge(uint8_t(c)), 0) << std::hex << int(uint8_t(c)) << "h";
}

// ---------------------------------------------------------------------------
// Box drawing and blocks.

enum Line { kNone = 0, kSingle = 1, kDouble = 2 };
// kNone is zero, so an arm can be tested as a truth value.
struct Arms {
  int code;
  // The edge test lists its four edges in this same order. As an example, B5h with S, S, D, N has
  // a single line up and down, a double line to the left and nothing to the right.
  Line up, down, left, right;
};
constexpr Line N = kNone, S = kSingle, D = kDouble;
// Which line leaves each box-drawing glyph on each side.
constexpr Arms kBox[] = {
    {0xB3, S, S, N, N}, {0xB4, S, S, S, N}, {0xB5, S, S, D, N}, {0xB6, D, D, S, N}, {0xB7, N, D, S, N},
    {0xB8, N, S, D, N}, {0xB9, D, D, D, N}, {0xBA, D, D, N, N}, {0xBB, N, D, D, N}, {0xBC, D, N, D, N},
    {0xBD, D, N, S, N}, {0xBE, S, N, D, N}, {0xBF, N, S, S, N}, {0xC0, S, N, N, S}, {0xC1, S, N, S, S},
    {0xC2, N, S, S, S}, {0xC3, S, S, N, S}, {0xC4, N, N, S, S}, {0xC5, S, S, S, S}, {0xC6, S, S, N, D},
    {0xC7, D, D, N, S}, {0xC8, D, N, N, D}, {0xC9, N, D, N, D}, {0xCA, D, N, D, D}, {0xCB, N, D, D, D},
    {0xCC, D, D, N, D}, {0xCD, N, N, D, D}, {0xCE, D, D, D, D}, {0xCF, S, N, D, D}, {0xD0, D, N, S, S},
    {0xD1, N, S, D, D}, {0xD2, N, D, S, S}, {0xD3, D, N, N, S}, {0xD4, S, N, N, D}, {0xD5, N, S, N, D},
    {0xD6, N, D, N, S}, {0xD7, D, D, S, S}, {0xD8, S, S, D, D}, {0xD9, S, N, S, N}, {0xDA, N, S, N, S},
};

TEST(BoxDrawing, EveryGlyphFromB3hToDAhIsInTheArmTable) {
  // The range holds 40 codes. The right size together with the right code at each index leaves no
  // room for a gap, a duplicate or a swapped entry.
  ASSERT_EQ(std::size(kBox), size_t(0xDA - 0xB3 + 1));
  for (size_t i = 0; i < std::size(kBox); ++i) EXPECT_EQ(kBox[i].code, int(0xB3 + i));
}

TEST(BoxDrawing, ASideWithoutAnArmHasNoInkAtTheCellEdge) {
  for (const Arms& a : kBox) {
    const uint16_t edges[] = {TopEdge(a.code), BottomEdge(a.code), LeftEdge(a.code), RightEdge(a.code)};
    const Line arms[] = {a.up, a.down, a.left, a.right};
    for (int side = 0; side < 4; ++side) {
      // Sides that do have an arm are skipped here; the next test compares their edges with those
      // of their neighbours.
      if (!arms[side]) {
        EXPECT_EQ(edges[side], 0) << std::hex << a.code << "h side " << side;
      }
    }
  }
}

TEST(BoxDrawing, ArmsMeetTheGlyphNextToThemPixelForPixel) {
  for (const Arms& a : kBox)
    for (const Arms& b : kBox) {
      // Only arms of the same kind are paired, and a glyph is also paired with itself. Left and
      // upward arms are covered from the other side, as b.
      if (a.right && a.right == b.left) {
        // Without this, two empty edges would count as a match.
        EXPECT_NE(RightEdge(a.code), 0) << std::hex << a.code << "h";
        EXPECT_EQ(RightEdge(a.code), LeftEdge(b.code)) << std::hex << a.code << "h then " << b.code << "h";
      }
      if (a.down && a.down == b.up) {
        EXPECT_NE(BottomEdge(a.code), 0) << std::hex << a.code << "h";
        EXPECT_EQ(BottomEdge(a.code), TopEdge(b.code)) << std::hex << a.code << "h over " << b.code << "h";
      }
    }
  // A single line must not fit where a double one is expected.
  EXPECT_NE(RightEdge(0xC4), RightEdge(0xCD));
  EXPECT_NE(BottomEdge(0xB3), BottomEdge(0xBA));
}

// The rows (or columns) where the line of a kind crosses the cell edge, taken from ─ ═ │ ║.
uint16_t AcrossBand(Line kind) { return LeftEdge(kind == kSingle ? 0xC4 : 0xCD); }
// The result is a row byte with column 0 at bit 7, whereas AcrossBand has row 0 at bit 0. Any kind
// but kSingle is taken as double, so callers must rule out kNone first.
uint16_t DownBand(Line kind) { return TopEdge(kind == kSingle ? 0xB3 : 0xBA); }

TEST(BoxDrawing, LinesStopAtTheCornerInsteadOfOvershootingIt) {
  for (const Arms& a : kBox) {
    // In the table the two arms of one axis never mix single and double, so the larger value is
    // simply the kind that is present, or kNone.
    const Line across = std::max(a.left, a.right), down = std::max(a.up, a.down);
    // Plain straight lines have no corner to overshoot.
    if (!across || !down) continue;
    // Without an arm upwards nothing may rise above the topmost horizontal line, and so on.
    const uint16_t rows = AcrossBand(across);      // bit n: row n
    // The cast to eight bits matters because countl_zero counts over the width of the type. For
    // 0x18 it gives column 3, but on a 16-bit value it would give 11.
    const uint8_t cols = uint8_t(DownBand(down));  // most significant bit: column 0
    // Here bit 0 is the top row, so trailing zeros find the top. A band of 0x0180 gives top 7 and
    // bottom 15 - 7 = 8.
    const int top = std::countr_zero(rows), bottom = 15 - std::countl_zero(rows);
    const int leftmost = std::countl_zero(cols), rightmost = 7 - std::countr_zero(cols);
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 8; ++c) {
        if (!Ink(a.code, r, c)) continue;
        // A limit applies only on a side without an arm. ┌ has arms down and right, so its ink may
        // not go above the top of the horizontal band or left of the vertical one.
        const bool overshoots = (!a.up && r < top) || (!a.down && r > bottom) || (!a.left && c < leftmost) ||
                                (!a.right && c > rightmost);
        EXPECT_FALSE(overshoots) << std::hex << a.code << "h at row " << std::dec << r << " column " << c;
      }
  }
}

TEST(BoxDrawing, EveryStrokeRunsFromOneCellEdgeToAnother) {
  // Each connected piece of ink must touch at least two edges: a dangling stub or a loose
  // piece in the middle is a line that does not join.
  for (const Arms& a : kBox) {
    // Zero means not yet visited; otherwise the number of the piece the pixel belongs to.
    std::array<std::array<int, 8>, 16> piece{};
    int pieces = 0;
    for (int r0 = 0; r0 < 16; ++r0)
      for (int c0 = 0; c0 < 8; ++c0) {
        if (!Ink(a.code, r0, c0) || piece[r0][c0]) continue;
        ++pieces;
        std::vector<std::pair<int, int>> todo{{r0, c0}};
        // Pixels are marked when they are pushed, not when they are popped, so none enters the
        // stack twice.
        piece[r0][c0] = pieces;
        unsigned edges = 0;
        while (!todo.empty()) {
          auto [r, c] = todo.back();
          todo.pop_back();
          // One bit for each cell edge: 1 top, 2 bottom, 4 left, 8 right. A stroke from the left
          // edge to the bottom collects 4 | 2 = 6, which counts as two edges however many pixels
          // touch them.
          edges |= (r == 0 ? 1u : 0u) | (r == 15 ? 2u : 0u) | (c == 0 ? 4u : 0u) | (c == 7 ? 8u : 0u);
          // Only the four direct neighbours connect; pixels that touch just at a corner belong to
          // separate pieces.
          const int dr[] = {-1, 1, 0, 0}, dc[] = {0, 0, -1, 1};
          for (int k = 0; k < 4; ++k) {
            const int nr = r + dr[k], nc = c + dc[k];
            // The range checks must come first, because the short circuit keeps piece from being
            // indexed outside the cell.
            if (nr < 0 || nr > 15 || nc < 0 || nc > 7 || piece[nr][nc] || !Ink(a.code, nr, nc)) continue;
            piece[nr][nc] = pieces;
            todo.push_back({nr, nc});
          }
        }
        EXPECT_GE(std::popcount(edges), 2)
            << std::hex << a.code << "h piece at row " << std::dec << r0 << " column " << c0;
      }
  }
}

TEST(Blocks, BlockElementsMeetEachOtherAndTheBoxLinesAtTheirEdges) {
  // ▀ and ▄ put together make █, as do ▌ and ▐ side by side.
  for (int r = 0; r < 16; ++r) {
    // The OR shows that no pixel is missing, the AND below that the halves do not overlap.
    EXPECT_EQ(GlyphRows(0xDF)[r] | GlyphRows(0xDC)[r], 0xFF);
    EXPECT_EQ(GlyphRows(0xDF)[r] & GlyphRows(0xDC)[r], 0);
    EXPECT_EQ(GlyphRows(0xDD)[r] | GlyphRows(0xDE)[r], 0xFF);
  }
  // ▀▄ side by side: the halves continue across the cell edge.
  EXPECT_EQ(RightEdge(0xDF), LeftEdge(0xDF));
  EXPECT_EQ(RightEdge(0xDC), LeftEdge(0xDC));
  // The left and right halves continue when stacked, so here the bottom row is compared with the
  // top one.
  EXPECT_EQ(BottomEdge(0xDD), TopEdge(0xDD));
  EXPECT_EQ(BottomEdge(0xDE), TopEdge(0xDE));
}

TEST(Blocks, ShadesRepeatWithinTheCellSoTheyTileWithoutSeamsAndDarkenInOrder) {
  int previousInk = 0;
  for (int code : {0xB0, 0xB1, 0xB2}) {
    // A period that divides the cell's width and height carries on into the next cell.
    auto periodic = [code](int dr, int dc) {
      // The shifted position wraps round the cell, which brings the seam into the comparison: with
      // a shift of 4, column 6 is compared with column 2 of the next cell.
      for (int r = 0; r < 16; ++r)
        for (int c = 0; c < 8; ++c)
          if (Ink(code, r, c) != Ink(code, (r + dr) % 16, (c + dc) % 8)) return false;
      return true;
    };
    EXPECT_TRUE(periodic(0, 4) || periodic(0, 2)) << std::hex << code << "h across";
    EXPECT_TRUE(periodic(2, 0) || periodic(4, 0)) << std::hex << code << "h down";
    int ink = 0;
    for (int r = 0; r < 16; ++r) ink += std::popcount(GlyphRows(code)[r]);
    // Starting from zero, this also requires the lightest shade to have some ink. The upper limit
    // below is the 16 x 8 = 128 pixels of a full cell.
    EXPECT_GT(ink, previousInk) << std::hex << code << "h";
    EXPECT_LT(ink, 128) << std::hex << code << "h";
    previousInk = ink;
  }
}

TEST(Blocks, TheIntegralHalvesJoinIntoOneStroke) {
  // F4h is the upper half; two blank edges would otherwise pass as joined.
  EXPECT_NE(BottomEdge(0xF4), 0);
  EXPECT_EQ(BottomEdge(0xF4), TopEdge(0xF5));
}

// ---------------------------------------------------------------------------
// The glyph source itself.

TEST(GlyphSource, GlyphsAreInByteOrderAndLabelledWithTheCodePagesCharacters) {
  const char* dir = std::getenv("QV_SOURCE_DIR");
  // Must stop the test, since building a std::string from a null pointer is undefined.
  ASSERT_NE(dir, nullptr) << "QV_SOURCE_DIR is not set";
  std::ifstream in(std::string(dir) + "/fonts/font_glyphs.inc");
  ASSERT_TRUE(in) << "cannot read fonts/font_glyphs.inc";
  // Each glyph is a label comment "// XXh  c" and then its G( ... ) entry.
  std::string line, previous;
  int next = 0;
  // The copy to previous sits in the loop header so that it also runs after continue; previous is
  // then the line directly above the current one.
  for (; std::getline(in, line); previous = line) {
    // rfind with position 0 can match only at the start of the line, so this is a prefix test.
    if (line.rfind("G(", 0) != 0) continue;
    unsigned code = 0;
    char h = 0;
    // For "// 41h  A" the scan starts after the slashes and the blank, reads 41 as hexadecimal and
    // takes the h as a separate character. Requiring two conversions rejects labels without a
    // number.
    ASSERT_TRUE(previous.rfind("// ", 0) == 0 && std::sscanf(previous.c_str() + 3, "%2X%c", &code, &h) == 2 &&
                h == 'h')
        << "glyph " << next << " has no label: " << previous;
    // Stops at the first mismatch, because one missing or extra glyph would put each later label
    // out of step.
    ASSERT_EQ(int(code), next) << previous;
    ++next;
    const char32_t shown = cp::ToUnicode(uint8_t(code));
    if (shown <= U' ' || shown == U'\u00A0') continue;  // blanks are labelled in words
    std::string label;
    cp::AppendUtf8(shown, &label);
    // The character starts at offset 8: three characters of comment mark, three of code and two
    // blanks. The length is in UTF-8 bytes, so é compares two bytes, and anything after the
    // character is ignored.
    EXPECT_EQ(previous.substr(8, label.size()), label) << previous;
  }
  // Catches a source that ends early, which the checks inside the loop cannot see.
  EXPECT_EQ(next, 256);
}

}  // namespace
