// The PCX export: its bytes, a file read back by ImageMagick, and failures that keep an older file.
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <set>
#include <string>
#include <vector>

#include "gfx/picture_directory.h"
#include "gfx/pictures.h"
#include "platform/dos.h"
#include "tests/support/gfx_machine.h"
#include "tests/support/run_program.h"

namespace {

using Bytes = std::vector<uint8_t>;

Bytes ReadBytes(const std::string& path) {
  const std::string s = qvtest::ReadFile(path);
  return Bytes(s.begin(), s.end());
}

std::string Path(const std::string& name) { return gfxtest::Folder() + "/" + name; }

std::set<std::string> FolderEntries() {
  std::set<std::string> names;
  if (DIR* d = ::opendir(gfxtest::Folder().c_str())) {
    while (dirent* e = ::readdir(d)) {
      const std::string n = e->d_name;
      if (n != "." && n != "..") names.insert(n);
    }
    ::closedir(d);
  }
  return names;
}

uint16_t Word(const Bytes& b, size_t at) { return static_cast<uint16_t>(b[at] | b[at + 1] << 8); }

// The lines of picture 13 (rows of 100 pixels) as the encoder must write them.
const Bytes kLines[gfxtest::kPcxFixtureRows] = {
    {0xFF, 0x05, 0xE5, 0x05},              // 100 of 5: 63 and 37
    {0xC1, 0xC8, 0xFF, 0x05, 0xE4, 0x05},  // a single 200 takes a count of 1
    {0xBF, 0xFF, 0x07, 0xE4, 0x07},        // a single 191 stands alone
    {0xC2, 0x05, 0xFF, 0x09, 0xE3, 0x09},  // two of 5
    {0xC1, 0xC0, 0xFF, 0xFF, 0xE4, 0xFF},  // a single 192, then 99 of 255
    {0xFF, 0x01, 0xDB, 0x01, 0xCA, 0x03},  // 90 of 1, 10 of 3 at the end of the line
    {0xCA, 0x03, 0xFF, 0x04, 0xDB, 0x04},  // and 10 of 3 again: runs stop at a line's end
    {},                                    // 100 single pixels below 192: the pixels themselves
};

Bytes ExpectedPicture13() {
  Bytes h(128, 0);
  h[0] = 10;
  h[1] = 5;
  h[2] = 1;
  h[3] = 8;
  h[8] = 99;    // Xmax
  h[10] = 7;    // Ymax
  h[65] = 1;    // planes
  h[66] = 100;  // bytes per line
  h[68] = 1;    // palette type
  Bytes file = h;
  for (int row = 0; row < gfxtest::kPcxFixtureRows; ++row) {
    const Bytes line = kLines[row].empty() ? gfxtest::PcxFixtureRow(row) : kLines[row];
    file.insert(file.end(), line.begin(), line.end());
  }
  file.push_back(12);
  const auto& palette = gfxtest::FixturePicture(13).palette;
  file.insert(file.end(), palette.begin(), palette.end());
  return file;
}

class PcxExport : public ::testing::Test {
 protected:
  void SetUp() override { m_ = &gfxtest::BootGraphics(); }
  plat::Machine* m_ = nullptr;
};

TEST_F(PcxExport, HeaderLinesAndPaletteAreByteForByteTheFormat) {
  SavePictureAsPcx(13);
  EXPECT_EQ(ReadBytes(Path("qv10-013.pcx")), ExpectedPicture13());
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"qv#10.pic", "qv10-013.pcx"}));
}

TEST_F(PcxExport, AnOddWidthGetsNoPaddingAndRowsRunAcrossPieces) {
  // Picture 17 is 257 x 256 in three pieces; its rows of runs of 32 cross the pieces' ends.
  SavePictureAsPcx(17);
  const Bytes file = ReadBytes(Path("qv10-017.pcx"));
  ASSERT_GT(file.size(), 128u + 769u);
  EXPECT_EQ(Word(file, 8), 256);
  EXPECT_EQ(Word(file, 10), 255);
  EXPECT_EQ(Word(file, 66), 257);
  // Decode the lines: each must give exactly 257 pixels, the picture's row.
  const gfxtest::Picture& p = gfxtest::FixturePicture(17);
  size_t at = 128;
  for (uint32_t y = 0; y < 256; ++y) {
    std::vector<uint8_t> row;
    while (row.size() < 257) {
      ASSERT_LT(at, file.size() - 769);
      const uint8_t b = file[at++];
      if (b >= 192) {
        row.insert(row.end(), b - 192u, file[at++]);
      } else {
        row.push_back(b);
      }
    }
    ASSERT_EQ(row.size(), 257u) << "a run crossed the end of row " << y;
    for (uint32_t x = 0; x < 257; ++x) ASSERT_EQ(row[x], p.At(x, y)) << x << ", " << y;
  }
  EXPECT_EQ(at, file.size() - 769);
  EXPECT_EQ(file[at], 12);
}

TEST_F(PcxExport, ExportingAgainReplacesAnOlderLongerFile) {
  qvtest::WriteFile(Path("qv10-013.pcx"), std::string(100000, 'x'));
  SavePictureAsPcx(13);
  SavePictureAsPcx(13);
  EXPECT_EQ(ReadBytes(Path("qv10-013.pcx")), ExpectedPicture13());
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"qv#10.pic", "qv10-013.pcx"}));
}

// ---------------------------------------------------------------------------
// Read back by an independent reader.

bool ImageMagickHere() {
  // A stand-in convert that only turns PNGs into PPMs answers -version with a refusal.
  const std::string out = gfxtest::Folder() + "/version.txt";
  if (std::system(("convert -version > '" + out + "' 2>&1").c_str()) != 0) return false;
  const bool real = qvtest::ReadFile(out).find("ImageMagick") != std::string::npos;
  ::unlink(out.c_str());
  return real;
}

// A binary PPM's size and RGB bytes.
bool ReadPpm(const std::string& path, uint32_t* width, uint32_t* height, Bytes* rgb) {
  const std::string s = qvtest::ReadFile(path);
  size_t at = 0;
  auto word = [&]() {
    while (at < s.size() && (std::isspace(static_cast<unsigned char>(s[at])) || s[at] == '#')) {
      if (s[at] == '#') {
        while (at < s.size() && s[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    const size_t from = at;
    while (at < s.size() && !std::isspace(static_cast<unsigned char>(s[at]))) ++at;
    return s.substr(from, at - from);
  };
  if (word() != "P6") return false;
  *width = static_cast<uint32_t>(std::stoul(word()));
  *height = static_cast<uint32_t>(std::stoul(word()));
  if (word() != "255") return false;
  ++at;  // the one blank after the maximum
  rgb->assign(s.begin() + static_cast<std::ptrdiff_t>(at), s.end());
  return rgb->size() == size_t{*width} * *height * 3;
}

class ReadBack : public ::testing::TestWithParam<uint8_t> {};

TEST_P(ReadBack, ImageMagickSeesThePicturesPixelsInItsPalette) {
  gfxtest::BootGraphics();
  if (!ImageMagickHere())
    GTEST_SKIP() << "ImageMagick's convert is not installed (Debian package imagemagick)";
  const uint8_t k = GetParam();
  SavePictureAsPcx(k);
  const std::string pcx = Path("qv10-0" + std::to_string(k) + ".pcx"), ppm = Path("back.ppm");
  ASSERT_EQ(std::system(("convert '" + pcx + "' -depth 8 '" + ppm + "' 2>&1").c_str()), 0);
  uint32_t w = 0, h = 0;
  Bytes rgb;
  ASSERT_TRUE(ReadPpm(ppm, &w, &h, &rgb));
  const gfxtest::Picture& p = gfxtest::FixturePicture(k);
  ASSERT_EQ(w, p.width);
  ASSERT_EQ(h, p.height);
  for (uint32_t i = 0; i < p.pixels.size(); ++i) {
    const uint8_t* want = &p.palette[3 * p.pixels[i]];
    ASSERT_TRUE(rgb[3 * i] == want[0] && rgb[3 * i + 1] == want[1] && rgb[3 * i + 2] == want[2])
        << "pixel " << i % w << ", " << i / w;
  }
}

INSTANTIATE_TEST_SUITE_P(Pictures, ReadBack, ::testing::Values(uint8_t{17}, uint8_t{20}),
                         [](const ::testing::TestParamInfo<uint8_t>& p) {
                           return "picture" + std::to_string(p.param);
                         });

// ---------------------------------------------------------------------------
// Failures: the program stops with the error, the earlier file stays as it was and the
// new one is gone.

constexpr char kOld[] = "an earlier export";

TEST_F(PcxExport, AFullDiskStopsWith101AndKeepsTheEarlierFile) {
  qvtest::WriteFile(Path("qv10-017.pcx"), kOld);
  m_->settings.diskFree = m_->bytesWritten + 1000;
  EXPECT_EXIT(SavePictureAsPcx(17), ::testing::ExitedWithCode(101), "I/O error 101");
  EXPECT_EQ(qvtest::ReadFile(Path("qv10-017.pcx")), kOld);
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"qv#10.pic", "qv10-017.pcx"}));
}

TEST_F(PcxExport, APictureFileThatEndsTooSoonStopsWith100AndKeepsTheEarlierFile) {
  const uint32_t end = PictureOffset(17) + PictureDirectory[16][1] + PictureDirectory[16][2] + 50;
  const std::string cut = gfxtest::FixturePictureFile().substr(0, end);
  gfxtest::BootGraphics(&cut);
  qvtest::WriteFile(Path("qv10-017.pcx"), kOld);
  EXPECT_EXIT(SavePictureAsPcx(17), ::testing::ExitedWithCode(100), "I/O error 100");
  EXPECT_EQ(qvtest::ReadFile(Path("qv10-017.pcx")), kOld);
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"qv#10.pic", "qv10-017.pcx"}));
}

TEST_F(PcxExport, ANameThatIsNoPlainFileStopsWithTheOpenErrorAndIsLeftAlone) {
  ASSERT_EQ(::mkdir(Path("qv10-013.pcx").c_str(), 0755), 0);
  EXPECT_EXIT(SavePictureAsPcx(13), ::testing::ExitedWithCode(EISDIR), "I/O error");
  struct stat st {};
  ASSERT_EQ(::stat(Path("qv10-013.pcx").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"qv#10.pic", "qv10-013.pcx"}));
}

// A link that someone else planted is not followed, however writable its target.
TEST_F(PcxExport, SomeoneElsesLinkStopsWithEaccesAndIsLeftAlone) {
  qvtest::WriteFile(Path("target"), kOld);
  ASSERT_EQ(::symlink("target", Path("qv10-014.pcx").c_str()), 0);
  const uid_t someoneElse = ::geteuid() == 65534 ? 65533 : 65534;
  if (::lchown(Path("qv10-014.pcx").c_str(), someoneElse, someoneElse) != 0)
    GTEST_SKIP() << "only root may give a link away";
  EXPECT_EXIT(SavePictureAsPcx(14), ::testing::ExitedWithCode(EACCES), "I/O error");
  struct stat st {};
  ASSERT_EQ(::lstat(Path("qv10-014.pcx").c_str(), &st), 0);
  EXPECT_TRUE(S_ISLNK(st.st_mode));
  EXPECT_EQ(qvtest::ReadFile(Path("target")), kOld);
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"qv#10.pic", "qv10-014.pcx", "target"}));
}

std::string LinkText(const std::string& path) {
  char buffer[4096];
  const ssize_t n = ::readlink(path.c_str(), buffer, sizeof buffer);
  return n < 0 ? std::string() : std::string(buffer, static_cast<size_t>(n));
}

// A leftover under the old new-file name, or any other, is never opened, followed or
// removed: here a link to another file, which the export once wrote through.
TEST_F(PcxExport, LeftoversAreNeverFollowedNorRemoved) {
  qvtest::WriteFile(Path("v"), "precious\n");
  ASSERT_EQ(::symlink("v", Path(".qv10-013.pcx.tmp").c_str()), 0);
  ASSERT_EQ(::mkdir(Path(".qv10-017.pcx.tmp").c_str(), 0755), 0);
  ASSERT_EQ(::mkfifo(Path(".qv10-013.pcx.AAAAAA.tmp").c_str(), 0666), 0);
  ASSERT_EQ(::symlink("nowhere", Path(".qv10-013.pcx.BBBBBB.tmp").c_str()), 0);
  SavePictureAsPcx(13);
  SavePictureAsPcx(17);
  EXPECT_EQ(ReadBytes(Path("qv10-013.pcx")), ExpectedPicture13());
  EXPECT_EQ(LinkText(Path("qv10-013.pcx")), "");
  EXPECT_EQ(qvtest::ReadFile(Path("v")), "precious\n");
  EXPECT_EQ(LinkText(Path(".qv10-013.pcx.tmp")), "v");
  EXPECT_EQ(LinkText(Path(".qv10-013.pcx.BBBBBB.tmp")), "nowhere");
  struct stat st {};
  ASSERT_EQ(::lstat(Path(".qv10-013.pcx.AAAAAA.tmp").c_str(), &st), 0);
  EXPECT_TRUE(S_ISFIFO(st.st_mode));
  ASSERT_EQ(::lstat(Path(".qv10-017.pcx.tmp").c_str(), &st), 0);
  EXPECT_TRUE(S_ISDIR(st.st_mode));
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"qv#10.pic", "qv10-013.pcx", "qv10-017.pcx", "v",
                                                    ".qv10-013.pcx.tmp", ".qv10-017.pcx.tmp",
                                                    ".qv10-013.pcx.AAAAAA.tmp", ".qv10-013.pcx.BBBBBB.tmp"}));
}

// The user's own link to a plain file elsewhere: the export lands in that file, written
// beside it, which keeps its permission bits; the link stays a link.
TEST_F(PcxExport, TheUsersOwnLinkIsExportedThrough) {
  ASSERT_EQ(::mkdir(Path("sub").c_str(), 0755), 0);
  qvtest::WriteFile(Path("sub/real"), kOld);
  ASSERT_EQ(::chmod(Path("sub/real").c_str(), 0600), 0);
  ASSERT_EQ(::symlink("sub/real", Path("qv10-013.pcx").c_str()), 0);
  SavePictureAsPcx(13);
  EXPECT_EQ(LinkText(Path("qv10-013.pcx")), "sub/real");
  EXPECT_EQ(ReadBytes(Path("sub/real")), ExpectedPicture13());
  struct stat st {};
  ASSERT_EQ(::stat(Path("sub/real").c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 07777, 0600u);
  EXPECT_EQ(FolderEntries(), (std::set<std::string>{"qv#10.pic", "qv10-013.pcx", "sub"}));
  DIR* d = ::opendir(Path("sub").c_str());
  ASSERT_NE(d, nullptr);
  std::set<std::string> sub;
  while (dirent* e = ::readdir(d)) sub.insert(e->d_name);
  ::closedir(d);
  EXPECT_EQ(sub, (std::set<std::string>{".", "..", "real"}));
}

TEST_F(PcxExport, AFileThatMayNotBeWrittenStopsWithEaccesAndIsLeftAlone) {
  if (::geteuid() == 0) GTEST_SKIP() << "root may write any file";
  qvtest::WriteFile(Path("qv10-013.pcx"), kOld);
  ASSERT_EQ(::chmod(Path("qv10-013.pcx").c_str(), 0444), 0);
  EXPECT_EXIT(SavePictureAsPcx(13), ::testing::ExitedWithCode(EACCES), "I/O error");
  EXPECT_EQ(qvtest::ReadFile(Path("qv10-013.pcx")), kOld);
  // A folder that takes no new file stops the export at its creation.
  ::unlink(Path("qv10-013.pcx").c_str());
  ASSERT_EQ(::chmod(gfxtest::Folder().c_str(), 0555), 0);
  EXPECT_EXIT(SavePictureAsPcx(13), ::testing::ExitedWithCode(EACCES), "I/O error");
  ::chmod(gfxtest::Folder().c_str(), 0755);
}

// ---------------------------------------------------------------------------
// The file operations that the export stands on.

TEST_F(PcxExport, FileOperationsAnswerZeroOrTheError) {
  qvtest::WriteFile(Path("plain"), "old");
  qvtest::WriteFile(Path("new"), "new");
  ASSERT_EQ(::mkdir(Path("folder").c_str(), 0755), 0);
  ASSERT_EQ(::symlink("plain", Path("link").c_str()), 0);
  struct Case {
    const char* name;
    int writable;
  };
  for (const Case& c : {Case{"missing", 0}, Case{"plain", 0}, Case{"folder", EISDIR}, Case{"link", EACCES}}) {
    EXPECT_EQ(dos::FileCheckWritable(Path(c.name).c_str()), c.writable) << c.name;
  }
  EXPECT_EQ(dos::FileRename(Path("new").c_str(), Path("plain").c_str()), 0);
  EXPECT_EQ(qvtest::ReadFile(Path("plain")), "new");
  EXPECT_EQ(dos::FileRename(Path("new").c_str(), Path("plain").c_str()), ENOENT);
  EXPECT_EQ(dos::FileRemove(Path("plain").c_str()), 0);
  EXPECT_EQ(dos::FileRemove(Path("plain").c_str()), ENOENT);
  EXPECT_FALSE(qvtest::FileExists(Path("plain")));
}

}  // namespace
