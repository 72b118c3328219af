// The sparkle screensaver: the stars' shape and colours, their places at the edges, how it ends.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "core/reader_state.h"
#include "core/screen_updates.h"
#include "gfx/intro.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "tests/support/gfx_machine.h"

namespace {

using gfxtest::Video;

constexpr int kStarOffsets[13][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1},
                                     {0, 1},   {1, 1},  {0, -2}, {-2, 0}, {2, 0}, {0, 2}};

class Screensaver : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ = &gfxtest::BootGraphics();
    InitReaderState();
    SetPointerRange(0, 0, 640, 480);
    plat::MouseSetPosition(*m_, 640, 0);
    gfxtest::FillVideo(*m_, 9);
  }
  plat::Machine* m_ = nullptr;
};

TEST_F(Screensaver, TheFirstStarIsThirteenPixelsOfOneColourOnABlackScreen) {
  std::set<uint32_t> lit;
  int colour = -1;
  bool defaultPalette = false;
  gfxtest::Host().OnEveryDelay([&](plat::Machine& m) {
    if (gfxtest::Host().Delays() != 1) return;
    for (uint32_t i = 0; i < dos::kVideoMemorySize; ++i) {
      if (m.frame[i] != 0) {
        lit.insert(i);
        colour = m.frame[i];
      }
    }
    defaultPalette = m.dac.rgb[1] == std::array<uint8_t, 3>{0, 0, 0x2A} &&
                     m.dac.rgb[10] == std::array<uint8_t, 3>{0x15, 0x3F, 0x15};
    plat::MouseSetPosition(m, 600, 0);
  });
  RunScreensaver();
  EXPECT_TRUE(defaultPalette);
  ASSERT_EQ(lit.size(), 13u);
  EXPECT_GE(colour, 1);
  EXPECT_LE(colour, 9);
  // The centre is the one lit pixel from which the star's 13 offsets give the lit set.
  bool shaped = false;
  for (uint32_t c : lit) {
    std::set<uint32_t> star;
    for (const auto& d : kStarOffsets) star.insert(static_cast<uint32_t>(int(c) + d[1] * 640 + d[0]));
    shaped = shaped || star == lit;
  }
  EXPECT_TRUE(shaped);
}

TEST_F(Screensaver, StarsReachColumn0OfTheNextRowAndRow480ButNeverPastTheirRange) {
  // Over a long run every place comes up: checked at the end of each pass, where every star
  // stands in its current colour.
  bool column0 = false, row480 = false;
  std::set<uint32_t> stray;
  auto look = [&](plat::Machine& m, uint32_t x, uint32_t y) {
    const uint8_t v = m.frame[y * 640 + x];
    if (v == 0) return;
    // Centres lie in 5 .. 638 x 5 .. 478: arms reach columns 3 .. 640 and rows 3 .. 480,
    // and column 640 is column 0 of the next row.
    const bool wrapped = x == 0 && y >= 6 && y <= 479;
    if (wrapped) column0 = true;
    if (y == 480) row480 = true;
    if ((x < 3 && !wrapped) || y < 3 || y > 480) stray.insert(y * 640 + x);
  };
  gfxtest::Host().OnEveryDelay([&](plat::Machine& m) {
    if (gfxtest::Host().Delays() % 50 != 0) return;
    for (uint32_t y = 0; y < 512; ++y) {
      const bool edgeRow = y < 3 || y >= 480;
      for (uint32_t x = 0; x < (edgeRow ? 640u : 3u); ++x) look(m, x, y);
    }
  });
  gfxtest::Host().At(700000, [](plat::Machine& m) { plat::MouseSetPosition(m, 639, 0); });
  RunScreensaver();
  EXPECT_TRUE(column0);
  EXPECT_TRUE(row480);
  EXPECT_TRUE(stray.empty()) << stray.size() << " pixels outside the stars' reach, first at "
                             << *stray.begin();
  int highest = 0;
  for (uint32_t i = 0; i < dos::kVideoMemorySize; ++i) highest = std::max<int>(highest, m_->frame[i]);
  EXPECT_LE(highest, 10);
  EXPECT_FALSE(gfxtest::Host().Overran());
}

TEST_F(Screensaver, OnePixelOutOfTheCornerEndsItAfterThePassWithThePointerUntouched) {
  gfxtest::Host().At(1234, [](plat::Machine& m) { plat::MouseSetPosition(m, 640, 1); });
  RunScreensaver();
  EXPECT_EQ(gfxtest::Host().Delays() % 50, 0u);
  EXPECT_EQ(gfxtest::Host().Delays(), 150u);  // the pass from 1,000 to 1,500 ms ran out
  EXPECT_EQ(m_->mouse.x, 640);
  EXPECT_EQ(m_->mouse.y, 1);
  EXPECT_EQ(Reader.redrawRequest, 3);
}

TEST_F(Screensaver, AKeyEndsItAndWaitsWhileThePointerStepsOutOfTheCorner) {
  gfxtest::Host().At(2222, [](plat::Machine& m) { plat::PushKey(m, {'q', 0x10}); });
  RunScreensaver();
  EXPECT_EQ(gfxtest::Host().Delays() % 50, 0u);
  EXPECT_TRUE(plat::KeyWaiting(*m_));
  EXPECT_EQ(m_->mouse.x, 639);
  EXPECT_EQ(m_->mouse.y, 1);
  EXPECT_EQ(Reader.redrawRequest, 3);
}

}  // namespace
