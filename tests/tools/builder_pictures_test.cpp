// Tests of the picture directory and of the built "qv#10.pic": sizes, pieces, headers, buttons, the screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "archive/unpack.h"
#include "gfx/picture_directory.h"
#include "tools/builder/pictures/build_pictures.h"
#include "tools/builder/pictures/catalog.h"
#include "tools/packer/packer.h"

namespace {

// ---------------------------------------------------------------------------------------------
// The directory.

// Offsets of pictures 1 .. 39 as the issue's directory lists them.
constexpr uint32_t kListedOffsets[39] = {
    0,      20266,  34020,  41924,  64486,  90484,  122198, 151368, 177382, 203966,
    220144, 243106, 268052, 274496, 281772, 287784, 293284, 307020, 342900, 386214,
    449048, 508282, 510614, 512786, 515646, 518602, 520326, 521986, 525422, 528954,
    531142, 533618, 537086, 540762, 557014, 571778, 578350, 586426, 600326};

TEST(PictureDirectory, OffsetsAreTheListedOnes) {
  EXPECT_EQ(PictureOffset(1), 0u);
  EXPECT_EQ(PictureOffset(20), 386214u);
  for (uint8_t k = 1; k <= 39; ++k) EXPECT_EQ(PictureOffset(k), kListedOffsets[k - 1]) << "picture " << int(k);
  EXPECT_EQ(PictureFileSize(), 609762u);
}

TEST(PictureDirectory, NumbersOutsideTheTableNameNoPicture) {
  for (int k : {0, 40, 99, 255}) EXPECT_EQ(PictureOffset(uint8_t(k)), 0u) << k;
}

TEST(PictureDirectory, RowsHoldTheirPiecesFirstAndZerosAfter) {
  for (int k = 1; k <= 39; ++k) {
    const uint16_t* row = PictureDirectory[k - 1];
    int pieces = 0;
    while (pieces < 10 && row[kFirstDataWord - 1 + pieces] != 0) ++pieces;
    for (int j = pieces; j < 10; ++j) EXPECT_EQ(row[kFirstDataWord - 1 + j], 0) << "picture " << k;
    // The count word is the number of data pieces, but 9 for the three full-screen pictures.
    EXPECT_EQ(row[kCountWord - 1], (k >= 19 && k <= 21) ? 9 : pieces) << "picture " << k;
    EXPECT_GT(row[kHeaderPieceWord - 1], 0) << "picture " << k;
  }
}

// ---------------------------------------------------------------------------------------------
// The drawn pictures, and the built file. Each is made once per test program run.

std::string IssueSourceDir() {
  const char* root = std::getenv("QV_SOURCE_DIR");
  return std::string(root ? root : ".") + "/issue";
}

// The 39 pictures as the recipes draw them with the frozen knobs, without packing.
class Drawn : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    qvbuild::KnobSet knobs;
    ok_ = qvbuild::ReadKnobs(IssueSourceDir(), &knobs, &error_);
    for (uint8_t k = 1; ok_ && k <= 39; ++k) {
      const qvbuild::PictureRecipe* recipe = qvbuild::FindRecipe(k);
      ok_ = recipe != nullptr;
      if (ok_) pictures_.push_back(qvbuild::RenderPicture(*recipe, knobs));
    }
  }
  void SetUp() override { ASSERT_TRUE(ok_) << error_; }

  static const qvbuild::PictureInfo& Picture(int k) { return pictures_[size_t(k - 1)]; }
  static uint8_t ScreenPixel(int x, int y) { return Picture(20).pixels[size_t(y) * 640 + size_t(x)]; }

  static bool ok_;
  static std::vector<qvbuild::PictureInfo> pictures_;
  static std::string error_;
};

bool Drawn::ok_ = false;
std::vector<qvbuild::PictureInfo> Drawn::pictures_;
std::string Drawn::error_;

// The whole picture file, packed and padded.
class PictureFile : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    sourceDir_ = IssueSourceDir();
    built_ = qvbuild::BuildPictureFile(sourceDir_, &file_, &pictures_, &error_);
  }
  void SetUp() override { ASSERT_TRUE(built_) << error_; }

  static const qvbuild::PictureInfo& Picture(int k) { return pictures_[size_t(k - 1)]; }

  static std::string sourceDir_;
  static bool built_;
  static std::vector<uint8_t> file_;
  static std::vector<qvbuild::PictureInfo> pictures_;
  static std::string error_;
};

std::string PictureFile::sourceDir_;
bool PictureFile::built_ = false;
std::vector<uint8_t> PictureFile::file_;
std::vector<qvbuild::PictureInfo> PictureFile::pictures_;
std::string PictureFile::error_;

TEST_F(PictureFile, HasExactlyTheDirectorysSize) {
  EXPECT_EQ(file_.size(), 609762u);
  EXPECT_EQ(pictures_.size(), 39u);
}

// Every piece, read as the reader reads it (its directory size from its offset), unpacks to the
// size the reader expects, reaches its end code within its packed length and gives back the
// drawn header or pixels.
TEST_F(PictureFile, EveryPieceUnpacksToItsSizeWithinItsLength) {
  for (uint8_t k = 1; k <= 39; ++k) {
    const qvbuild::PictureInfo& pic = Picture(k);
    const std::vector<uint8_t> header = qvbuild::MakeHeaderPiece(pic);
    uint32_t at = PictureOffset(k);
    const uint32_t total = uint32_t(pic.width) * pic.height;
    for (uint8_t w = kHeaderPieceWord; w <= kPictureWords; ++w) {
      const uint32_t budget = PictureDirectory[k - 1][w - 1];
      if (budget == 0) break;
      const uint32_t first = (w - kFirstDataWord) * 32768u;
      const uint32_t expected = w == kHeaderPieceWord ? 800u : std::min<uint32_t>(32768u, total - first);
      std::vector<uint8_t> out(expected + 64, 0xEE);
      const UnpackResult r = UnpackChunk(file_.data() + at, budget, out.data(), uint32_t(out.size()));
      SCOPED_TRACE("picture " + std::to_string(k) + " word " + std::to_string(w));
      ASSERT_TRUE(r.complete);
      EXPECT_EQ(r.produced, expected);
      EXPECT_LE(r.consumed, budget);
      // The stream's own length: a packer stream ends exactly where its end code ends, and the
      // padding after it is zeros.
      EXPECT_TRUE(std::all_of(file_.begin() + at + r.consumed, file_.begin() + at + budget,
                              [](uint8_t b) { return b == 0; }));
      const uint8_t* want = w == kHeaderPieceWord ? header.data() : pic.pixels.data() + first;
      EXPECT_TRUE(std::equal(out.begin(), out.begin() + expected, want));
      at += budget;
    }
  }
}

struct Size {
  int k, w, h;
};
// The sizes of the sample issue's pictures: a spread from 256 x 128 up to 560 x 368 for the
// catalogue, 640 x 480 for the full-screen three, small ones for the articles.
constexpr Size kSizes[] = {
    {1, 512, 384},  {2, 480, 400},  {3, 560, 368},  {4, 320, 200},  {5, 400, 320},  {6, 288, 224},
    {7, 304, 208},  {8, 384, 336},  {9, 352, 256},  {10, 256, 240}, {11, 320, 192}, {12, 272, 224},
    {13, 256, 128}, {14, 224, 144}, {15, 208, 144}, {16, 192, 160}, {17, 320, 224}, {18, 384, 224},
    {19, 640, 480}, {20, 640, 480}, {21, 640, 480}, {34, 256, 128}, {35, 240, 128}, {36, 160, 96},
    {37, 192, 112}, {38, 224, 128}, {39, 176, 112}};

TEST_F(PictureFile, HeadersGiveTheFixedSizes) {
  for (const Size& s : kSizes) {
    const uint32_t at = PictureOffset(uint8_t(s.k));
    uint8_t h[800];
    const UnpackResult r = UnpackChunk(file_.data() + at, PictureDirectory[s.k - 1][1], h, sizeof h);
    ASSERT_TRUE(r.complete && r.produced == 800) << "picture " << s.k;
    EXPECT_EQ(h[8] << 8 | h[9], s.w) << "picture " << s.k;
    EXPECT_EQ(h[10] << 8 | h[11], s.h) << "picture " << s.k;
  }
  // One catalogue picture is exactly one data piece, one is the centred 320 x 200.
  EXPECT_EQ(Picture(13).width * Picture(13).height, 32768);
  EXPECT_EQ(Picture(4).width * Picture(4).height, 64000);
}

TEST_F(Drawn, IconsFitTheirBlocks) {
  for (int k = 22; k <= 33; ++k) {
    EXPECT_LE(Picture(k).width * Picture(k).height, 6200) << "icon " << k - 21;
    EXPECT_GT(Picture(k).width * Picture(k).height, 0) << "icon " << k - 21;
  }
}

// Pictures that are drawn on the reader's screen carry its palette, since drawing them at a
// place leaves the screen's palette as it is.
TEST_F(Drawn, PlacedPicturesShareTheScreenPalette) {
  for (int k : {13, 14, 15, 16, 17, 18, 22, 23, 24, 25, 26, 27, 28, 29, 30, 31, 32, 33, 34, 35, 36, 37, 38, 39})
    EXPECT_EQ(Picture(k).palette, Picture(20).palette) << "picture " << k;
}

// Switching a button's state draws its other image: every pixel of one image's rectangle that the
// other does not cover must already be the screen's.
TEST_F(Drawn, ButtonImagesLeaveNoRemains) {
  std::string error;
  EXPECT_TRUE(qvbuild::LintPictures(pictures_, &error)) << error;
  // Icon 4 is the quit button as the screen shows it, at icon 3's place.
  const qvbuild::PictureInfo& idle = Picture(25);
  for (uint32_t y = 0; y < idle.height; ++y)
    for (uint32_t x = 0; x < idle.width; ++x)
      ASSERT_EQ(idle.pixels[y * idle.width + x], ScreenPixel(int(526 + x), int(421 + y)));
}

// The lint notices a stray pixel outside the part that both images of a button cover, and a
// picture whose size needs another number of pieces.
TEST_F(Drawn, LintFindsRemainsAndWrongSizes) {
  std::vector<qvbuild::PictureInfo> changed = pictures_;
  qvbuild::PictureInfo& icon1 = changed[21];  // at (27, 424); icon 2 starts at column 29
  icon1.pixels[0] = uint8_t(icon1.pixels[0] + 1);
  std::string error;
  EXPECT_FALSE(qvbuild::LintPictures(changed, &error));
  EXPECT_NE(error.find("icon 1 leaves 1 pixels behind when icon 2 replaces it, the first at (27, 424)"),
            std::string::npos)
      << error;

  changed = pictures_;
  changed[12].height = 129;  // 256 x 129 needs two pieces
  changed[12].pixels.resize(256 * 129);
  EXPECT_FALSE(qvbuild::LintPictures(changed, &error));
  EXPECT_NE(error.find("picture 13: 256 x 129 needs 2 data pieces, the directory has 1"), std::string::npos)
      << error;

  changed = pictures_;
  changed[22].width = 100;  // icon 2 of 100 x 63
  changed[22].height = 63;
  changed[22].pixels.assign(6300, 0);
  EXPECT_FALSE(qvbuild::LintPictures(changed, &error));
  EXPECT_NE(error.find("icon 2): 6300 pixels"), std::string::npos) << error;
}

// ---------------------------------------------------------------------------------------------
// Picture 20, the reader's screen.

struct Area {
  const char* name;
  int x0, y0, x1, y1;
};
// The places that the reader draws into with black paper, so the picture must be black there.
constexpr Area kBlackAreas[] = {
    {"title bar", 30, 94, 437, 109},
    {"page counter", 536, 94, 599, 109},
    {"catalogue and page area", 15, 131, 622, 402},
};

TEST_F(Drawn, ScreenIsBlackWhereTheReaderWrites) {
  for (const Area& a : kBlackAreas) {
    int stray = 0;
    for (int y = a.y0; y <= a.y1; ++y)
      for (int x = a.x0; x <= a.x1; ++x) stray += ScreenPixel(x, y) != 0;
    EXPECT_EQ(stray, 0) << a.name;
  }
  // ... and framed: the rows and columns just outside the page area are not black.
  for (int x = 15; x <= 622; ++x) {
    ASSERT_NE(ScreenPixel(x, 130), 0) << x;
    ASSERT_NE(ScreenPixel(x, 403), 0) << x;
  }
  for (int y = 131; y <= 402; ++y) {
    ASSERT_NE(ScreenPixel(14, y), 0) << y;
    ASSERT_NE(ScreenPixel(623, y), 0) << y;
  }
}

// Each hit zone of the bar shows a button: a drawn face with shapes on it, not bare panel.
TEST_F(Drawn, ButtonsStandAtTheirHitZones) {
  constexpr Area kZones[] = {{"previous", 30, 425, 100, 470}, {"back", 110, 425, 145, 470},
                             {"next", 155, 425, 220, 470},    {"help", 270, 425, 365, 475},
                             {"save", 400, 425, 500, 470},    {"quit", 520, 425, 600, 470}};
  for (const Area& z : kZones) {
    std::vector<int> seen(256, 0);
    for (int y = z.y0; y <= z.y1; ++y)
      for (int x = z.x0; x <= z.x1; ++x) ++seen[ScreenPixel(x, y)];
    const int colours = int(std::count_if(seen.begin(), seen.end(), [](int n) { return n > 0; }));
    EXPECT_GE(colours, 6) << z.name;
  }
}

double Luminance(const qvbuild::PictureInfo& p, int i) {
  return 0.2126 * p.palette[size_t(3 * i)] + 0.7152 * p.palette[size_t(3 * i + 1)] +
         0.0722 * p.palette[size_t(3 * i + 2)];
}

TEST_F(Drawn, ScreenPaletteShowsTheReadersColours) {
  const qvbuild::PictureInfo& s = Picture(20);
  auto rgb = [&](int i) {
    return std::array<int, 3>{s.palette[size_t(3 * i)], s.palette[size_t(3 * i + 1)], s.palette[size_t(3 * i + 2)]};
  };
  EXPECT_EQ(rgb(0), (std::array<int, 3>{0, 0, 0}));
  EXPECT_EQ(rgb(255), (std::array<int, 3>{255, 255, 255}));
  // Text colours stand out on black.
  for (int ink : {48, 71, 95, 255}) EXPECT_GT(Luminance(s, ink), 150) << ink;
  // 48 cyan-ish (blue and green over red), 71 yellow (red and green over blue), 95 green.
  EXPECT_TRUE(rgb(48)[2] > rgb(48)[0] && rgb(48)[1] > rgb(48)[0]);
  EXPECT_TRUE(rgb(71)[0] > 200 && rgb(71)[1] > 180 && rgb(71)[2] < 120);
  EXPECT_TRUE(rgb(95)[1] > rgb(95)[0] && rgb(95)[1] > rgb(95)[2]);
  // 142 is a mid blue: white text reads on it, and it shows against black.
  EXPECT_TRUE(rgb(142)[2] > rgb(142)[0] && rgb(142)[2] > 150);
  EXPECT_LT(Luminance(s, 142), 120);
  EXPECT_GT(Luminance(s, 142), 40);
  // The pointer: its outline 231 shows on black and differs clearly from the fill 255.
  EXPECT_GT(Luminance(s, 231), 70);
  EXPECT_LT(Luminance(s, 231), 180);
}

// ---------------------------------------------------------------------------------------------
// Fitting and its messages.

TEST(PictureFit, APieceOverItsBudgetIsNamedWithItsSizes) {
  // Picture 19's first data piece must be flat: a noisy one does not fit its 438 bytes.
  const qvbuild::PictureRecipe* recipe = qvbuild::FindRecipe(19);
  ASSERT_NE(recipe, nullptr);
  qvbuild::KnobSet knobs(39);
  qvbuild::PictureInfo pic = qvbuild::RenderPicture(*recipe, knobs);
  uint32_t seed = 1;
  for (size_t i = 0; i < 32768; ++i) {
    seed = seed * 1103515245u + 12345u;
    pic.pixels[i] = uint8_t(seed >> 24);
  }
  std::vector<qvbuild::PieceFit> fits;
  std::string error;
  ASSERT_TRUE(qvbuild::FitPicture(19, pic, &fits, &error)) << error;
  ASSERT_EQ(fits.size(), 11u);
  EXPECT_FALSE(fits[1].Fits());
  const std::string message = qvbuild::DescribeFit(fits[1]);
  EXPECT_EQ(message.rfind("picture 19 piece 1: packed ", 0), 0u) << message;
  EXPECT_NE(message.find(" bytes, budget 438, unpacked 32768 of 32768"), std::string::npos) << message;
  // The header and the other pieces are unaffected.
  EXPECT_TRUE(fits[0].Fits());
  EXPECT_EQ(fits[10].expected, 12288u);
}

TEST(PictureFit, APictureOfTheWrongSizeIsRefused) {
  qvbuild::PictureInfo pic;
  pic.width = 640;
  pic.height = 400;  // eight pieces and a bit: nine, where picture 19 has ten
  pic.pixels.assign(640 * 400, 0);
  std::vector<qvbuild::PieceFit> fits;
  std::string error;
  EXPECT_FALSE(qvbuild::FitPicture(19, pic, &fits, &error));
  EXPECT_EQ(error, "picture 19: 640 x 400 needs 8 data pieces, the directory has 10");
  EXPECT_FALSE(qvbuild::FitPicture(40, pic, &fits, &error));
}

// The knobs file: every picture once, with exactly one knob per data piece.
class KnobsFile : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() /
           ("qv_knobs_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::create_directories(dir_ / "pictures");
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  void Write(const std::string& text) { std::ofstream(dir_ / "pictures" / "knobs.txt") << text; }
  std::string Lines(int skip, const std::string& replace = "") {
    std::string text = "# comment\n";
    for (int k = 1; k <= 39; ++k) {
      if (k == skip) {
        text += replace;
        continue;
      }
      int pieces = 0;
      while (pieces < 10 && PictureDirectory[k - 1][2 + pieces] != 0) ++pieces;
      text += std::to_string(k) + " 0";
      for (int j = 0; j < pieces; ++j) text += std::to_string(j).insert(0, 1, ' ');
      text += "  # picture\n";
    }
    return text;
  }
  std::filesystem::path dir_;
};

TEST_F(KnobsFile, ReadsOneLinePerPicture) {
  Write(Lines(0));
  qvbuild::KnobSet knobs;
  std::string error;
  ASSERT_TRUE(qvbuild::ReadKnobs(dir_.string(), &knobs, &error)) << error;
  ASSERT_EQ(knobs.size(), 39u);
  EXPECT_EQ(knobs[18].piece[9], 9);
  EXPECT_EQ(knobs[0].piece[5], 5);
}

TEST_F(KnobsFile, RefusesMissingShortLongAndRepeatedLines) {
  struct Case {
    std::string replace, message;
  };
  const Case cases[] = {
      {"", "no line for picture 7"},
      {"7 0 1\n", "picture 7 needs 2 piece knobs"},
      {"7 0 1 2 3\n", "more knobs than picture 7 has pieces"},
      {"6 0 1 2\n", "picture 6 is not a new picture number"},
      {"40 0 1\n", "picture 40 is not a new picture number"},
  };
  for (const Case& c : cases) {
    Write(Lines(7, c.replace));
    qvbuild::KnobSet knobs;
    std::string error;
    EXPECT_FALSE(qvbuild::ReadKnobs(dir_.string(), &knobs, &error)) << c.message;
    EXPECT_NE(error.find(c.message), std::string::npos) << error;
  }
  std::filesystem::remove(dir_ / "pictures" / "knobs.txt");
  qvbuild::KnobSet knobs;
  std::string error;
  EXPECT_FALSE(qvbuild::ReadKnobs(dir_.string(), &knobs, &error));
  EXPECT_NE(error.find("cannot be read"), std::string::npos) << error;
}

// Same sources, same bytes: a second build, drawn and packed on the calling thread alone where
// the first used several, gives the same file and the same pixels.
TEST_F(PictureFile, BuildsTheSameBytesAgain) {
  std::vector<uint8_t> again;
  std::vector<qvbuild::PictureInfo> pictures;
  std::string error;
  ::setenv("QV_BUILD_THREADS", "1", 1);
  const bool built = qvbuild::BuildPictureFile(sourceDir_, &again, &pictures, &error);
  ::unsetenv("QV_BUILD_THREADS");
  ASSERT_TRUE(built) << error;
  EXPECT_TRUE(again == file_);
  ASSERT_EQ(pictures.size(), pictures_.size());
  for (size_t k = 0; k < pictures.size(); ++k) EXPECT_TRUE(pictures[k].pixels == pictures_[k].pixels) << k + 1;
}

}  // namespace
