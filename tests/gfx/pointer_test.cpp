// The software pointer: its sprite, the save-under, clipping at the screen's edges, following the mouse.
#include <gtest/gtest.h>

#include <algorithm>
#include <string_view>
#include <vector>

#include "gfx/screen_layout.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "tests/support/gfx_machine.h"

namespace {

using gfxtest::Pixel;
using gfxtest::Video;

// The arrow as it must look: '.' transparent, 'o' 231, '#' 255.
constexpr std::string_view kArrow[16] = {
    "oo..............", "o#o.............", "o##o............", "o###o...........",
    "o####o..........", "o#####o.........", "o######o........", "o#######o.......",
    "o########o......", "o#####ooooo.....", "o##o##o.........", "o#o.o##o........",
    "oo..o##o........", "o....o##o.......", ".....o##o.......", "......ooo.......",
};

uint8_t Arrow(int sx, int sy) {  // both from 1
  const char c = kArrow[sy - 1][sx - 1];
  return c == 'o' ? 231 : c == '#' ? 255 : 0;
}

class Pointer : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ = &gfxtest::BootGraphics();
    MousePresent = 1;
    SetPointerRange(0, 0, 640, 480);
    // Every byte of video memory different from its neighbours, none of them 231 or 255.
    for (uint32_t i = 0; i < dos::kVideoMemorySize; ++i) Video(*m_, i) = static_cast<uint8_t>(i * 7 % 229);
    before_.assign(m_->frame.begin(), m_->frame.begin() + dos::kVideoMemorySize);
  }
  void TearDown() override {
    HidePointer();
    MousePresent = 0;
  }
  uint8_t Before(uint32_t x, uint32_t y) const { return before_[y * 640 + x]; }
  // Linear offsets whose bytes differ from the pattern.
  std::vector<uint32_t> Changed() const {
    std::vector<uint32_t> out;
    for (uint32_t i = 0; i < dos::kVideoMemorySize; ++i) {
      if (m_->frame[i] != before_[i]) out.push_back(i);
    }
    return out;
  }
  plat::Machine* m_ = nullptr;
  std::vector<uint8_t> before_;
};

TEST_F(Pointer, TheArrowStandsOnePixelRightAndBelowAndHidingPutsTheScreenBack) {
  PlacePointer(100, 50);
  ShowPointer();
  uint32_t drawn = 0;
  for (int sy = 1; sy <= 16; ++sy) {
    for (int sx = 1; sx <= 16; ++sx) {
      const uint8_t want = Arrow(sx, sy) != 0 ? Arrow(sx, sy) : Before(100 + sx, 50 + sy);
      ASSERT_EQ(Pixel(*m_, 100 + sx, 50 + sy), want) << sx << ", " << sy;
      drawn += Arrow(sx, sy) != 0;
    }
  }
  EXPECT_EQ(Changed().size(), drawn);
  HidePointer();
  EXPECT_TRUE(Changed().empty());
}

TEST_F(Pointer, ShowingTwiceDrawsOnceAndHidingTwiceRestoresOnce) {
  PlacePointer(10, 10);
  ShowPointer();
  ShowPointer();  // must not save the arrow itself as what lies under it
  HidePointer();
  EXPECT_TRUE(Changed().empty());
  Pixel(*m_, 11, 11) = 250;  // drawn while the pointer is hidden
  HidePointer();
  EXPECT_EQ(Pixel(*m_, 11, 11), 250);
}

TEST_F(Pointer, AtColumn640NothingIsDrawnYetTheSquareIsSavedAndWrittenBack) {
  PlacePointer(640, 200);
  ShowPointer();
  EXPECT_TRUE(Changed().empty());
  // The square's bytes are those at linear (200 + sy) * 640 + 640 + sx: columns 1 .. 16 of
  // rows 202 .. 217. Hiding writes the saved bytes back where the arrow is not clear.
  Pixel(*m_, 1, 202) = 250;  // under the arrow's first outline pixel (1, 1)
  Pixel(*m_, 3, 202) = 251;  // under a clear pixel (3, 1)
  HidePointer();
  EXPECT_EQ(Pixel(*m_, 1, 202), Before(1, 202));
  EXPECT_EQ(Pixel(*m_, 3, 202), 251);
}

TEST_F(Pointer, At630_470OnlyTheFirstNineRowsAndColumnsAreDrawn) {
  PlacePointer(630, 470);
  ShowPointer();
  std::vector<uint32_t> want;
  for (int sy = 1; sy <= 9; ++sy) {
    for (int sx = 1; sx <= 9; ++sx) {
      if (Arrow(sx, sy) != 0) want.push_back((470 + sy) * 640 + 630 + sx);
    }
  }
  std::sort(want.begin(), want.end());
  EXPECT_EQ(Changed(), want);
  for (uint32_t i : want) EXPECT_EQ(m_->frame[i], Arrow(int(i % 640) - 630, int(i / 640) - 470));
  HidePointer();
  EXPECT_TRUE(Changed().empty());
}

TEST_F(Pointer, TrackingAHiddenPointerOnlyRemembersWhereTheMouseIs) {
  PlacePointer(100, 100);
  plat::MouseSetPosition(*m_, 200, 150);
  TrackPointer();
  EXPECT_TRUE(Changed().empty());
  ShowPointer();
  EXPECT_EQ(Pixel(*m_, 201, 151), 231);
  EXPECT_EQ(Pixel(*m_, 101, 101), Before(101, 101));
}

TEST_F(Pointer, AMoveInEitherCoordinateRedrawsTheArrow) {
  struct Move {
    uint16_t fromX, fromY, toX, toY;
  };
  for (const Move& mv : {Move{100, 100, 100, 120}, Move{100, 120, 130, 120}}) {
    plat::MouseSetPosition(*m_, mv.fromX, mv.fromY);
    PlacePointer(mv.fromX, mv.fromY);
    ShowPointer();
    plat::MouseSetPosition(*m_, mv.toX, mv.toY);
    TrackPointer();
    EXPECT_EQ(Pixel(*m_, mv.toX + 1, mv.toY + 1), 231) << mv.toX << ", " << mv.toY;
    EXPECT_EQ(Pixel(*m_, mv.toX + 2, mv.toY + 3), 255) << mv.toX << ", " << mv.toY;
    HidePointer();
    EXPECT_TRUE(Changed().empty()) << mv.toX << ", " << mv.toY;
  }
}

TEST_F(Pointer, TrackingWithoutAMoveDrawsNothing) {
  plat::MouseSetPosition(*m_, 300, 300);
  PlacePointer(300, 300);
  ShowPointer();
  Pixel(*m_, 301, 301) = 7;  // someone drew over the arrow
  TrackPointer();
  EXPECT_EQ(Pixel(*m_, 301, 301), 7);
}

TEST_F(Pointer, WithoutAMouseNothingIsEverDrawn) {
  MousePresent = 0;
  PlacePointer(100, 100);
  ShowPointer();
  plat::MouseSetPosition(*m_, 50, 50);
  TrackPointer();
  HidePointer();
  ShowPointer();
  EXPECT_TRUE(Changed().empty());
  MousePresent = 1;
  HidePointer();  // it was never shown: nothing to put back
  EXPECT_TRUE(Changed().empty());
}

}  // namespace
