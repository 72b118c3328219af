// The bank window, pixels at bank and screen edges, glyph rows across banks, text and title places.
#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "core/reader_state.h"
#include "core/screen_updates.h"
#include "gfx/display.h"
#include "fonts/font.h"
#include "gfx/screen_layout.h"
#include "gfx/text_draw.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "tests/support/gfx_machine.h"

namespace {

using gfxtest::BootGraphics;
using gfxtest::Pixel;
using gfxtest::Video;

bool GlyphBit(uint8_t code, int row, int column) {
  return (FontTable[code * FontGlyphBytes + row] & (0x80 >> column)) != 0;
}

// Where DrawGlyph(x, y) must put glyph pixel (column, row): the linear-offset rule.
uint32_t GlyphPixel(uint32_t x, uint32_t y, int column, int row) { return (y + 1 + row) * 640 + x + column; }

// The glyph's 128 pixels at their linear places, in ink and paper; the count of other
// bytes of video memory that are not `background`.
::testing::AssertionResult GlyphDrawnAt(plat::Machine& m, uint32_t x, uint32_t y, uint8_t code, uint8_t ink,
                                        uint8_t paper, uint8_t background) {
  uint32_t glyphBytes = 0;
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 8; ++column) {
      const uint8_t want = GlyphBit(code, row, column) ? ink : paper;
      const uint8_t got = Video(m, GlyphPixel(x, y, column, row));
      if (got != want) {
        return ::testing::AssertionFailure() << "glyph pixel (" << column << ", " << row << ") at linear "
                                             << GlyphPixel(x, y, column, row) << " is " << int(got);
      }
      ++glyphBytes;
    }
  }
  uint32_t other = 0;
  for (uint32_t i = 0; i < dos::kVideoMemorySize; ++i) other += Video(m, i) != background;
  const uint32_t drawnOther = other - [&] {
    uint32_t n = 0;
    for (int row = 0; row < 16; ++row) {
      for (int column = 0; column < 8; ++column) n += Video(m, GlyphPixel(x, y, column, row)) != background;
    }
    return n;
  }();
  if (drawnOther != 0)
    return ::testing::AssertionFailure() << drawnOther << " bytes outside the glyph changed";
  return ::testing::AssertionSuccess() << glyphBytes;
}

// ---------------------------------------------------------------------------
// The bank window.

class BankWindow : public ::testing::TestWithParam<uint8_t> {};

TEST_P(BankWindow, EveryBankShowsItsOwn64KWhateverTheGranularity) {
  plat::Machine& m = BootGraphics();
  m.settings.granularityKb = GetParam();
  SetGraphicsMode();
  EXPECT_EQ(Display.granularity, GetParam());
  EXPECT_EQ(Display.currentBank, 0);
  for (uint16_t bank = 0; bank <= 4; ++bank) {
    SelectBank(bank);
    EXPECT_EQ(m.windowStart, bank * 65536u) << "bank " << bank;
    EXPECT_EQ(Display.currentBank, bank);
    dos::VideoWindow()[0x1234] = static_cast<uint8_t>(bank + 1);
  }
  for (uint32_t bank = 0; bank <= 4; ++bank) EXPECT_EQ(Video(m, bank * 65536 + 0x1234), bank + 1);
}

TEST_P(BankWindow, PixelsLandByTheLinearOffsetRule) {
  struct Case {
    uint16_t x, y;
    uint32_t linear;
    uint8_t bank;
  };
  const Case cases[] = {
      {0, 0, 0, 0},
      {639, 0, 639, 0},
      {640, 10, 11 * 640, 0},          // column 640 is the first pixel of the next row
      {383, 409, 65535 * 4 + 3, 3},    // the last byte of bank 3
      {384, 409, 4 * 65536, 4},        // the first byte of bank 4
      {0, 480, 307200, 4},             // below the screen, in bank 4
      {102, 102, 102 * 640 + 102, 0},  // offset 65382
      {639, 479, 307199, 4},
  };
  plat::Machine& m = BootGraphics();
  m.settings.granularityKb = GetParam();
  SetGraphicsMode();
  uint8_t colour = 1;
  for (const Case& c : cases) {
    PutPixel(c.x, c.y, colour);
    EXPECT_EQ(Video(m, c.linear), colour) << c.x << ", " << c.y;
    EXPECT_EQ(Display.currentBank, c.bank) << c.x << ", " << c.y;
    EXPECT_EQ(GetPixel(c.x, c.y), colour) << c.x << ", " << c.y;
    ++colour;
  }
  // Nothing else was touched.
  uint32_t set = 0;
  for (uint32_t i = 0; i < dos::kVideoMemorySize; ++i) set += Video(m, i) != 0;
  EXPECT_EQ(set, std::size(cases));
}

INSTANTIATE_TEST_SUITE_P(Granularity, BankWindow, ::testing::Values(uint8_t{64}, uint8_t{4}),
                         [](const ::testing::TestParamInfo<uint8_t>& p) {
                           return "kb" + std::to_string(p.param);
                         });

TEST(BankWindowCache, TheWindowMovesOnlyWhenTheBankChanges) {
  plat::Machine& m = BootGraphics();
  PutPixel(383, 409, 7);
  ASSERT_EQ(Display.currentBank, 3);
  ASSERT_EQ(m.windowStart, 3u * 65536);
  // Point the window elsewhere behind the driver's back: a pixel of the bank that the
  // driver holds current goes through the window as it stands, without a move.
  m.windowStart = 0;
  PutPixel(382, 409, 8);
  EXPECT_EQ(Video(m, 0xFFFE), 8);
  EXPECT_EQ(Video(m, 3 * 65536 + 0xFFFE), 0);
  EXPECT_EQ(m.windowStart, 0u);
  // The next pixel lies in bank 4: that takes a move, to bank 4.
  PutPixel(384, 409, 9);
  EXPECT_EQ(m.windowStart, 4u * 65536);
  EXPECT_EQ(Video(m, 4 * 65536), 9);
}

TEST(BankWindowCache, PixelsPastVideoMemoryReadZeroAndNeverMoveTheWindow) {
  // An unclipped picture placed far right wraps its 16-bit columns; its rows then alternate
  // between two places, and past video memory neither may cost a window move.
  struct Case {
    uint16_t x, y;
  };
  const Case cases[] = {{0, 512}, {65535, 600}, {0, 601}, {65535, 65535}, {640, 511}};
  plat::Machine& m = BootGraphics();
  PutPixel(10, 10, 1);
  const uint32_t window = m.windowStart;
  for (const Case& c : cases) {
    PutPixel(c.x, c.y, 9);
    EXPECT_EQ(m.windowStart, window) << c.x << ", " << c.y;
    EXPECT_EQ(Display.currentBank, 0) << c.x << ", " << c.y;
    EXPECT_EQ(GetPixel(c.x, c.y), 0) << c.x << ", " << c.y;
  }
  uint32_t set = 0;
  for (uint32_t i = 0; i < dos::kVideoMemorySize; ++i) set += Video(m, i) != 0;
  EXPECT_EQ(set, 1u);
}

TEST(BankWindowCache, AfterTheModeSetEveryPixelReadsZeroAndBank0NeedsNoMove) {
  plat::Machine& m = BootGraphics();
  gfxtest::FillVideo(m, 0x55);
  SelectBank(3);
  SetGraphicsMode();
  EXPECT_EQ(Display.currentBank, 0);
  m.windowStart = 2 * 65536;  // a move would put it back at bank 0
  PutPixel(5, 5, 3);
  EXPECT_EQ(Video(m, 2 * 65536 + 5 * 640 + 5), 3);
  for (uint16_t y : {0, 200, 479}) {
    for (uint16_t x : {0, 320, 639}) EXPECT_EQ(GetPixel(x, y), 0) << x << ", " << y;
  }
}

TEST(ClearVideoMemory, ClearsAllFiveBanksAndEndsOnBank0) {
  plat::Machine& m = BootGraphics();
  gfxtest::FillVideo(m, 0xEE);
  ClearVideoMemory();
  for (uint32_t i = 0; i < dos::kVideoMemorySize; i += 4099) ASSERT_EQ(Video(m, i), 0) << i;
  EXPECT_EQ(Video(m, dos::kVideoMemorySize - 1), 0);
  EXPECT_EQ(Display.currentBank, 0);
  EXPECT_EQ(m.windowStart, 0u);
}

// ---------------------------------------------------------------------------
// Glyphs.

// Rows whose first byte lies at window offsets FFF8h .. FFFFh reach into the next bank.
class GlyphAcrossBanks : public ::testing::TestWithParam<uint32_t> {};

TEST_P(GlyphAcrossBanks, EveryPixelLandsWhereTheLinearRuleSays) {
  const uint32_t offset = GetParam();  // of the glyph's first row start, within the window
  for (uint32_t boundary : {65536u, 3u * 65536u, 4u * 65536u}) {
    plat::Machine& m = BootGraphics();
    // The row y + 1 that starts at boundary - 0x10000 + offset.
    const uint32_t start = boundary - 0x10000 + offset;
    const uint32_t row = start / 640, x = start % 640;
    ASSERT_GE(row, 1u);
    SelectBank(1);  // some other bank current: the glyph must find its own
    DrawGlyph(static_cast<uint16_t>(x), static_cast<uint16_t>(row - 1), 200, 3, 0x41);
    EXPECT_TRUE(GlyphDrawnAt(m, x, row - 1, 0x41, 200, 3, 0))
        << "offset " << std::hex << offset << " near " << boundary;
  }
}

INSTANTIATE_TEST_SUITE_P(Offsets, GlyphAcrossBanks,
                         ::testing::Values(0xFFF0u, 0xFFF7u, 0xFFF8u, 0xFFFBu, 0xFFFFu),
                         [](const ::testing::TestParamInfo<uint32_t>& p) {
                           return "ff" + std::to_string(p.param & 0xFF);
                         });

TEST(Glyph, AGlyphRowInsideOneBankIsWrittenThroughTheWindowAfterOneMove) {
  plat::Machine& m = BootGraphics();
  // Row 205 starts in bank 2; bank 0 is current.
  DrawGlyph(100, 204, 15, 0, 0x95);
  EXPECT_TRUE(GlyphDrawnAt(m, 100, 204, 0x95, 15, 0, 0));
  EXPECT_EQ(Display.currentBank, 2);
  EXPECT_EQ(m.windowStart, 2u * 65536);
}

TEST(Glyph, EveryPixelIsWrittenInInkOrPaper) {
  plat::Machine& m = BootGraphics();
  gfxtest::FillVideo(m, 77);
  // The empty glyph paints its whole box in paper; the full block in ink.
  DrawGlyph(300, 300, 9, 4, 0x20);
  DrawGlyph(308, 300, 9, 4, 0xDB);
  for (uint32_t row = 301; row <= 316; ++row) {
    for (uint32_t x = 300; x < 308; ++x) ASSERT_EQ(Pixel(m, x, row), 4);
    for (uint32_t x = 308; x < 316; ++x) ASSERT_EQ(Pixel(m, x, row), 9);
  }
  EXPECT_EQ(Pixel(m, 300, 300), 77);
  EXPECT_EQ(Pixel(m, 300, 317), 77);
  EXPECT_EQ(Pixel(m, 299, 301), 77);
  EXPECT_EQ(Pixel(m, 316, 301), 77);
}

// ---------------------------------------------------------------------------
// Text placement.

TEST(DrawText, TextAtTheOriginStartsAtPixelOneOne) {
  plat::Machine& m = BootGraphics();
  gfxtest::FillVideo(m, 99);
  DrawText(0, 0, 255, 0, "AB");
  for (uint32_t x = 0; x < 640; ++x) EXPECT_EQ(Pixel(m, x, 0), 99) << "top row, column " << x;
  for (uint32_t y = 0; y < 480; ++y) EXPECT_EQ(Pixel(m, 0, y), 99) << "left column, row " << y;
  for (int row = 0; row < 16; ++row) {
    for (int column = 0; column < 8; ++column) {
      EXPECT_EQ(Pixel(m, 1 + column, 1 + row), GlyphBit('A', row, column) ? 255 : 0);
      EXPECT_EQ(Pixel(m, 9 + column, 1 + row), GlyphBit('B', row, column) ? 255 : 0);
    }
  }
  EXPECT_EQ(Pixel(m, 17, 1), 99);
  EXPECT_EQ(Pixel(m, 1, 17), 99);
}

TEST(DrawText, SeventySixBlocksAtFourteenCoverColumns15To622) {
  plat::Machine& m = BootGraphics();
  gfxtest::FillVideo(m, 99);
  BlankBar(14, 200, 76, 0, 0);
  for (uint32_t y = 200; y <= 218; ++y) {
    const bool barRow = y >= 201 && y <= 216;
    EXPECT_EQ(Pixel(m, 14, y), 99);
    EXPECT_EQ(Pixel(m, 623, y), 99);
    for (uint32_t x = 15; x <= 622; ++x) ASSERT_EQ(Pixel(m, x, y), barRow ? 0 : 99) << x << ", " << y;
  }
}

TEST(DrawText, AStringPastColumn639GoesOnAtTheLeftOfTheNextRow) {
  plat::Machine& m = BootGraphics();
  DrawText(630, 50, 1, 2, "\xDB\xDB");  // "██": its first pixel at 631, its second glyph at 639
  for (uint32_t row = 51; row <= 66; ++row) {
    for (uint32_t x = 631; x < 640; ++x) EXPECT_EQ(Pixel(m, x, row), 1);
    for (uint32_t x = 0; x < 7; ++x)
      EXPECT_EQ(Pixel(m, x, row + 1), 1) << "wrapped to " << x << ", " << row + 1;
    EXPECT_EQ(Pixel(m, 7, row + 1), 0);
  }
}

TEST(DrawText, AnEmptyStringDrawsNothing) {
  plat::Machine& m = BootGraphics();
  DrawText(100, 100, 5, 6, "");
  for (uint32_t i = 0; i < 307200; ++i) ASSERT_EQ(Video(m, i), 0);
}

// ---------------------------------------------------------------------------
// The title bar and the list area.

// The pixels that text s drawn at (x, y) must have: the placement rule and the font.
::testing::AssertionResult TextShownAt(plat::Machine& m, uint32_t x, uint32_t y, const std::string& s,
                                       uint8_t ink, uint8_t paper) {
  for (size_t i = 0; i < s.size(); ++i) {
    for (int row = 0; row < 16; ++row) {
      for (int column = 0; column < 8; ++column) {
        const uint8_t want = GlyphBit(static_cast<uint8_t>(s[i]), row, column) ? ink : paper;
        const uint32_t px = x + 1 + 8 * static_cast<uint32_t>(i) + column, py = y + 1 + row;
        if (Pixel(m, px, py) != want) {
          return ::testing::AssertionFailure() << "character " << i << " pixel (" << px << ", " << py
                                               << ") is " << int(Pixel(m, px, py)) << ", not " << int(want);
        }
      }
    }
  }
  return ::testing::AssertionSuccess();
}

TEST(Titles, HelpTitleStartsAt129_94OverABlackBar) {
  plat::Machine& m = BootGraphics();
  gfxtest::FillVideo(m, 33);
  DrawHelpTitle();
  const std::string heading = "Hogyan haszn\xA0ld a Zorbikant!";  // "Hogyan használd a Zorbikant!"
  EXPECT_TRUE(TextShownAt(m, 128, 93, heading, 48, 0));
  // The bar: columns 30 .. 437, rows 94 .. 109, 0 wherever the heading is not.
  for (uint32_t y = 94; y <= 109; ++y) {
    for (uint32_t x = 30; x <= 437; ++x) {
      if (x >= 129 && x < 129 + 8 * 28) continue;
      ASSERT_EQ(Pixel(m, x, y), 0) << x << ", " << y;
    }
    EXPECT_EQ(Pixel(m, 29, y), 33);
    EXPECT_EQ(Pixel(m, 438, y), 33);
  }
  EXPECT_EQ(Pixel(m, 200, 93), 33);
  EXPECT_EQ(Pixel(m, 200, 110), 33);
}

void SetEntry(uint8_t section, uint16_t n, const std::string& title, uint16_t x, uint16_t y) {
  CatalogueEntry& e = SectionCatalogue[section][n];
  e = CatalogueEntry{};
  e.titleLength = static_cast<uint8_t>(title.size());
  std::memcpy(e.title, title.data(), title.size());
  e.kind = 1;
  e.x = x;
  e.y = y;
}

class ListTitle : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ = &BootGraphics();
    InitReaderState();
    SetEntry(2, 3, std::string("Third entry").append(19, ' '), 50, 162);
    SetEntry(2, 5, std::string("Fifth entry").append(19, ' '), 350, 130);
    Reader.currentSection = 2;
    Reader.sectionListActive = 1;
    Reader.previousCursor = 3;
    Reader.cursor = 5;
    gfxtest::FillVideo(*m_, 33);
  }
  plat::Machine* m_ = nullptr;
};

TEST_F(ListTitle, AMovedHighlightRepaintsTheOldEntryAndEchoesTheNewOneInTheBar) {
  Reader.redrawRequest = 1;
  ShowSelection();
  EXPECT_TRUE(TextShownAt(*m_, 50, 162, "Third entry", 48, 0));
  EXPECT_TRUE(TextShownAt(*m_, 350, 130, std::string("Fifth entry").append(19, ' '), 255, 142));
  EXPECT_EQ(Reader.previousCursor, 5);
  // The 30-character title is centred at (640 - 240) / 2 - 80 = 120.
  EXPECT_TRUE(TextShownAt(*m_, 120, 93, std::string("Fifth entry").append(19, ' '), 48, 0));
  EXPECT_EQ(Pixel(*m_, 30, 100), 0);  // the bar
  EXPECT_EQ(Pixel(*m_, 29, 100), 33);
}

TEST_F(ListTitle, AWholeRedrawLeavesTheOldEntryAlone) {
  Reader.redrawRequest = 2;
  ShowSelection();
  EXPECT_EQ(Pixel(*m_, 51, 170), 33);
  EXPECT_TRUE(TextShownAt(*m_, 350, 130, "Fifth entry", 255, 142));
}

TEST_F(ListTitle, WithAnArticleOpenOnlyTheBarChanges) {
  Reader.sectionListActive = 0;
  Reader.redrawRequest = 1;
  ShowSelection();
  EXPECT_EQ(Pixel(*m_, 351, 131), 33);
  EXPECT_EQ(Pixel(*m_, 51, 163), 33);
  EXPECT_EQ(Reader.previousCursor, 3);
  EXPECT_TRUE(TextShownAt(*m_, 120, 93, "Fifth entry", 48, 0));
}

TEST_F(ListTitle, ACursorOnNoEntryShowsAnEmptyBar) {
  Reader.cursor = 200;
  Reader.previousCursor = 0;
  Reader.redrawRequest = 1;
  ShowSelection();
  for (uint32_t x = 30; x <= 437; ++x) ASSERT_EQ(Pixel(*m_, x, 100), 0);
  EXPECT_EQ(Pixel(*m_, 1, 1), 33);
}

TEST(ListArea, ClearingBlanksRows131To402AndColumns15To622Only) {
  plat::Machine& m = BootGraphics();
  gfxtest::FillVideo(m, 33);
  ClearListArea();
  for (uint32_t y = 129; y <= 404; ++y) {
    const bool inside = y >= 131 && y <= 402;
    for (uint32_t x = 13; x <= 624; ++x) {
      const bool want0 = inside && x >= 15 && x <= 622;
      ASSERT_EQ(Pixel(m, x, y), want0 ? 0 : 33) << x << ", " << y;
    }
  }
}

}  // namespace
