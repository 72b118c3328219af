// Pictures in their three ways, the wait after a picture, the intro, and the button images.
#include <gtest/gtest.h>

#include <cstdio>
#include <vector>

#include "core/reader_state.h"
#include "core/screen_updates.h"
#include "gfx/buttons.h"
#include "gfx/display.h"
#include "gfx/intro.h"
#include "gfx/picture_directory.h"
#include "gfx/pictures.h"
#include "gfx/screen_layout.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "tests/support/gfx_machine.h"
#include "tests/support/run_program.h"

namespace {

using gfxtest::FixturePicture;
using gfxtest::Pixel;
using gfxtest::Video;

// Where the first difference between picture k drawn from linear offset `at` on and video
// memory lies, or success.
::testing::AssertionResult DrawnLinearlyFrom(plat::Machine& m, uint8_t k, uint32_t at) {
  const gfxtest::Picture& p = FixturePicture(k);
  for (uint32_t i = 0; i < p.pixels.size(); ++i) {
    if (Video(m, at + i) != p.pixels[i]) {
      return ::testing::AssertionFailure() << "picture pixel " << i << " at linear " << at + i << " is "
                                           << int(Video(m, at + i)) << ", not " << int(p.pixels[i]);
    }
  }
  return ::testing::AssertionSuccess();
}

::testing::AssertionResult DrawnAt(plat::Machine& m, uint8_t k, uint32_t x0, uint32_t y0) {
  const gfxtest::Picture& p = FixturePicture(k);
  for (uint32_t y = 0; y < p.height; ++y) {
    for (uint32_t x = 0; x < p.width; ++x) {
      if (Pixel(m, x0 + x, y0 + y) != p.At(x, y)) {
        return ::testing::AssertionFailure() << "picture pixel (" << x << ", " << y << ") is "
                                             << int(Pixel(m, x0 + x, y0 + y)) << ", not " << int(p.At(x, y));
      }
    }
  }
  return ::testing::AssertionSuccess();
}

uint32_t BytesNot(plat::Machine& m, uint8_t value, uint32_t from, uint32_t to) {
  uint32_t n = 0;
  for (uint32_t i = from; i < to; ++i) n += Video(m, i) != value;
  return n;
}

// The pointer drawn in the middle of a screen full of 9s, and a mouse range that the
// picture routine must set back.
class Pictures : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ = &gfxtest::BootGraphics();
    gfxtest::FillVideo(*m_, 9);
    MousePresent = 1;
    PlacePointer(300, 200);
    ShowPointer();
    SetPointerRange(0, 0, 100, 100);
    defaultDac_ = m_->dac.rgb;
  }
  void TearDown() override {
    HidePointer();
    MousePresent = 0;
  }
  void ExpectRangeWhole() {
    EXPECT_EQ(m_->mouse.maxX, 640);
    EXPECT_EQ(m_->mouse.maxY, 480);
  }
  plat::Machine* m_ = nullptr;
  decltype(plat::Dac::rgb) defaultDac_;
};

TEST_F(Pictures, AFullScreenPictureFillsTheScreenBankByBankAndShowsItsPalette) {
  ShowPicture(20, 0, 0);
  EXPECT_TRUE(DrawnLinearlyFrom(*m_, 20, 0));  // the pointer is not on it
  // Past the tenth piece the last bank keeps what it held.
  EXPECT_EQ(BytesNot(*m_, 9, 307200, dos::kVideoMemorySize), 0u);
  EXPECT_TRUE(gfxtest::DacHoldsPalette(*m_, FixturePicture(20).palette));
  EXPECT_EQ(Display.currentBank, 0);
  ExpectRangeWhole();
  // The pointer was taken off and is left off: showing it now draws it.
  ShowPointer();
  EXPECT_EQ(Pixel(*m_, 301, 201), 231);
}

TEST_F(Pictures, APictureOtherThan640x480IsCentredOnABlankedScreen) {
  ShowPicture(4, 0, 0);
  // 320 x 200: x0 = (640 - 319) div 2 = 160, y0 = (480 - 199) div 2 = 140.
  EXPECT_TRUE(DrawnAt(*m_, 4, 160, 140));
  uint32_t outside = 0;
  for (uint32_t y = 0; y < 480; ++y) {
    for (uint32_t x = 0; x < 640; ++x) {
      if (x >= 160 && x < 480 && y >= 140 && y < 340) continue;
      outside += Pixel(*m_, x, y) != 0;
    }
  }
  EXPECT_EQ(outside, 0u);
  EXPECT_TRUE(gfxtest::DacHoldsPalette(*m_, FixturePicture(4).palette));
  ExpectRangeWhole();
}

TEST_F(Pictures, APictureAtAPlaceIsDrawnPixelByPixelInTheScreensPalette) {
  // Picture 20 at (1, 0): the same bytes one offset on, the palette as it was.
  ShowPicture(20, 1, 0);
  EXPECT_EQ(Video(*m_, 0), 9);
  EXPECT_TRUE(DrawnLinearlyFrom(*m_, 20, 1));
  EXPECT_EQ(Video(*m_, 307201), 9);
  EXPECT_EQ(m_->dac.rgb, defaultDac_);
  ExpectRangeWhole();
}

TEST_F(Pictures, APictureOfExactlyOnePieceDrawsWholeAtItsPlace) {
  ShowPicture(14, 10, 20);
  EXPECT_TRUE(DrawnAt(*m_, 14, 10, 20));
  EXPECT_EQ(Pixel(*m_, 9, 20), 9);
  EXPECT_EQ(Pixel(*m_, 266, 20), 9);
  EXPECT_EQ(Pixel(*m_, 10, 148), 9);
  EXPECT_EQ(m_->dac.rgb, defaultDac_);
}

TEST_F(Pictures, ANumberOutside1To39ShowsAndExportsNothing) {
  const std::vector<uint8_t> frame = m_->frame;
  for (int k : {0, 40, 255}) {
    ShowPicture(static_cast<uint8_t>(k), 0, 0);
    ShowPicture(static_cast<uint8_t>(k), 5, 5);
    ShowFullScreenPicture(static_cast<uint8_t>(k));
    SavePictureAsPcx(static_cast<uint8_t>(k));
    EXPECT_EQ(m_->frame, frame) << k;
    EXPECT_EQ(m_->dac.rgb, defaultDac_) << k;
  }
  EXPECT_FALSE(qvtest::FileExists(gfxtest::Folder() + "/qv10-000.pcx"));
  EXPECT_FALSE(qvtest::FileExists(gfxtest::Folder() + "/qv10-040.pcx"));
}

// A picture file that ends inside picture k, `pieces` data pieces after its header.
std::string CutInside(uint8_t k, int pieces) {
  uint32_t end = PictureOffset(k) + PictureDirectory[k - 1][kHeaderPieceWord - 1];
  for (int j = 0; j < pieces; ++j) end += PictureDirectory[k - 1][kFirstDataWord - 1 + j];
  return gfxtest::FixturePictureFile().substr(0, end + 10);
}

// The first count pixels of picture k stand in video memory from offset 0 on.
bool StartsWith(plat::Machine& m, uint8_t k, uint32_t count) {
  const gfxtest::Picture& p = FixturePicture(k);
  for (uint32_t i = 0; i < count; ++i) {
    if (Video(m, i) != p.pixels[i]) return false;
  }
  return true;
}

TEST(PicturesWhileDrawn, TheFullScreenWayKeepsThePaletteBlackUntilThePictureIsComplete) {
  const std::string cut = CutInside(20, 5);
  gfxtest::BootGraphics(&cut);
  // The run stops at the short read; the state at that moment goes to standard error.
  gfxtest::Host().OnClose([](plat::Machine& m) {
    std::fprintf(stderr, "lit=%d drawn=%d\n", gfxtest::LitDacEntries(m), int(StartsWith(m, 20, 5 * 32768)));
  });
  // Five pieces in: banks 0 and 1 and half of bank 2 hold the picture, every colour is black.
  EXPECT_EXIT(ShowPicture(20, 0, 0), ::testing::ExitedWithCode(100), "lit=0 drawn=1");
}

TEST(PicturesWhileDrawn, TheCentredWayKeepsThePaletteBlackUntilThePictureIsComplete) {
  const std::string cut = CutInside(4, 1);
  plat::Machine& m = gfxtest::BootGraphics(&cut);
  gfxtest::FillVideo(m, 9);
  gfxtest::Host().OnClose([](plat::Machine& mm) {
    // The screen was blanked and the first piece drawn: 32,768 pixels of the picture.
    std::fprintf(stderr, "lit=%d picture=%d\n", gfxtest::LitDacEntries(mm),
                 int(BytesNot(mm, 0, 0, 307200) > 30000));
  });
  EXPECT_EXIT(ShowPicture(4, 0, 0), ::testing::ExitedWithCode(100), "lit=0 picture=1");
}

// ---------------------------------------------------------------------------
// The wait after a shown picture.

TEST_F(Pictures, F2ExportsTheShownPictureAndChangesNothingOnTheScreen) {
  ShowPicture(14, 10, 20);
  const std::vector<uint8_t> frame = m_->frame;
  plat::PushKey(*m_, {0, 0x3C});
  WaitAnyInput(14);
  EXPECT_TRUE(qvtest::FileExists(gfxtest::Folder() + "/qv10-014.pcx"));
  EXPECT_EQ(m_->frame, frame);
  EXPECT_FALSE(plat::KeyWaiting(*m_));
}

TEST_F(Pictures, AnyOtherKeyIsConsumedAndExportsNothing) {
  for (plat::BiosKey key : {plat::BiosKey{0, 0x3B}, plat::BiosKey{'a', 0x1E}, plat::BiosKey{0x3C, 0}}) {
    plat::PushKey(*m_, key);
    WaitAnyInput(14);
    EXPECT_FALSE(plat::KeyWaiting(*m_)) << int(key.ascii) << "/" << int(key.scan);
  }
  EXPECT_FALSE(qvtest::FileExists(gfxtest::Folder() + "/qv10-014.pcx"));
}

TEST_F(Pictures, AButtonEndsTheWaitOnlyOnceItIsReleased) {
  gfxtest::TestHost& host = gfxtest::Host();
  for (uint16_t bit : {uint16_t{1}, uint16_t{2}}) {
    const uint64_t t = host.Now();
    host.At(t + 50, [bit](plat::Machine& m) { m.mouse.buttons = bit; });
    host.At(t + 90, [](plat::Machine& m) { m.mouse.buttons = 0; });
    WaitAnyInput(14);
    EXPECT_GE(host.Now(), t + 90) << "button " << bit;
    EXPECT_LT(host.Now(), t + 100) << "button " << bit;
  }
  EXPECT_FALSE(host.Overran());
}

TEST(Intro, ShowsPictures19And21AndF2ThereExportsTheOneOnTheScreen) {
  plat::Machine& m = gfxtest::BootGraphics();
  MousePresent = 0;
  plat::PushKey(m, {0, 0x3C});  // F2 on picture 19
  plat::PushKey(m, {' ', 0x39});
  PlayIntro();
  EXPECT_EQ(MousePresent, 1);
  EXPECT_TRUE(qvtest::FileExists(gfxtest::Folder() + "/qv10-019.pcx"));
  EXPECT_FALSE(qvtest::FileExists(gfxtest::Folder() + "/qv10-021.pcx"));
  EXPECT_TRUE(DrawnLinearlyFrom(m, 21, 0));
  EXPECT_TRUE(gfxtest::DacHoldsPalette(m, FixturePicture(21).palette));
  EXPECT_FALSE(plat::KeyWaiting(m));
  MousePresent = 0;
}

// ---------------------------------------------------------------------------
// Button images.

class Buttons : public ::testing::Test {
 protected:
  void SetUp() override {
    m_ = &gfxtest::BootGraphics();
    LoadIcons();
    gfxtest::FillVideo(*m_, 9);
  }
  // Icon n (picture 21 + n) with its top-left corner at screen (x, y), and 9s around it.
  ::testing::AssertionResult IconAt(uint8_t n, uint32_t x, uint32_t y) {
    const gfxtest::Picture& p = FixturePicture(static_cast<uint8_t>(21 + n));
    if (auto r = DrawnAt(*m_, p.k, x, y); !r) return r << " (icon " << int(n) << ")";
    if (Pixel(*m_, x - 1, y) != 9 || Pixel(*m_, x, y - 1) != 9 || Pixel(*m_, x + p.width, y) != 9 ||
        Pixel(*m_, x, y + p.height) != 9) {
      return ::testing::AssertionFailure() << "icon " << int(n) << " runs past its rectangle";
    }
    return ::testing::AssertionSuccess();
  }
  plat::Machine* m_ = nullptr;
};

TEST_F(Buttons, EachStateShowsItsImageAtItsPlace) {
  struct Case {
    const char* what;
    void (*draw)();
    uint8_t icon;
    uint32_t x, y;
  };
  const Case cases[] = {
      {"previous on", [] { DrawPrevButton(true); }, 1, 27, 424},
      {"previous off", [] { DrawPrevButton(false); }, 2, 29, 424},
      {"back on", [] { DrawBackButton(true); }, 6, 107, 425},
      {"back off", [] { DrawBackButton(false); }, 5, 108, 422},
      {"next on", [] { DrawNextButton(true); }, 10, 153, 422},
      {"next off", [] { DrawNextButton(false); }, 9, 158, 423},
      {"help on", [] { DrawHelpButton(true); }, 8, 268, 422},
      {"help off", [] { DrawHelpButton(false); }, 7, 269, 421},
      {"quitting", [] { DrawIcon(3, 527, 12); }, 3, 526, 421},
  };
  for (const Case& c : cases) {
    gfxtest::FillVideo(*m_, 9);
    SelectBank(0);  // the image must find bank 4 itself
    c.draw();
    EXPECT_TRUE(IconAt(c.icon, c.x, c.y)) << c.what;
    EXPECT_EQ(Display.currentBank, 4) << c.what;
  }
}

TEST_F(Buttons, TheSaveButtonFollowsSaveMode) {
  InitReaderState();
  for (uint8_t mode : {0, 1, 2, 1}) {
    gfxtest::FillVideo(*m_, 9);
    Reader.flags.saveMode = mode;
    DrawSaveButton();
    // Icon 12 holds exactly 6,200 pixels (100 x 62); it reaches below the screen.
    if (mode == 1) {
      EXPECT_TRUE(IconAt(11, 400, 422)) << "saveMode " << int(mode);
    } else {
      EXPECT_TRUE(IconAt(12, 400, 423)) << "saveMode " << int(mode);
    }
  }
}

TEST_F(Buttons, AButtonDrawnUnderThePointerIsWhatTheSaveUnderKeeps) {
  MousePresent = 1;
  PlacePointer(30, 426);
  ShowPointer();
  DrawPrevButton(true);
  EXPECT_EQ(Pixel(*m_, 31, 427), 231);  // the arrow stays on top
  HidePointer();
  EXPECT_TRUE(IconAt(1, 27, 424));
  MousePresent = 0;
}

TEST_F(Buttons, NumbersOutsideTheTableDrawNothing) {
  const std::vector<uint8_t> frame = m_->frame;
  for (uint16_t n : {0, 13, 255}) DrawIcon(n, 28, 15);
  EXPECT_EQ(m_->frame, frame);
}

}  // namespace
