// The compiled-in chunk directory, chunk loading over a fixture archive, and the shared
// decimal helpers.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>

#include "archive/archive.h"
#include "archive/numbers.h"
#include "platform/dos.h"
#include "tests/support/fixture_issue.h"
#include "tests/support/run_program.h"

namespace {

// Checks the archive code at three levels. The directory tables are compared with fixed rows and
// totals, with no archive open. The LoadChunkTest fixture boots one machine for its whole suite,
// and its tests share the two global buffers, so each loads the chunks it needs. Runs that need
// another archive or may stop the program go through BootIn in a death test's child process, which
// reports back by exit code. The number helpers are plain tables of input and expected result.
struct Row {
  uint16_t chunk;
  uint32_t offset;
  uint16_t packed, unpacked;
};

// Each offset is the sum of the packed sizes before it: chunk 3 starts at 438 + 342 = 780. The
// last row ends the archive, 853052 + 2822 = 855874.
const Row kPrintedRows[] = {
    {1, 0, 438, 4000},       {2, 438, 342, 4000},     {3, 780, 534, 4000},     {4, 1314, 1094, 1527},
    {5, 2408, 86, 81},       {6, 2494, 246, 912},     {7, 2740, 934, 1740},    {8, 3674, 22, 0},
    {9, 3696, 1462, 2858},   {10, 5158, 406, 856},    {11, 5564, 246, 429},    {12, 5810, 118, 297},
    {13, 5928, 230, 429},    {14, 6158, 262, 528},    {15, 6420, 262, 429},    {16, 6682, 214, 429},
    {17, 6896, 630, 1221},   {18, 7526, 342, 1155},   {19, 7868, 1254, 3100},  {20, 9122, 1430, 2905},
    {161, 600912, 26470, 48109}, {227, 853052, 2822, 4502},
};

TEST(ChunkDirectory, PrintedRowsAndSums) {
  for (const Row& r : kPrintedRows) {
    EXPECT_EQ(ChunkOffset(r.chunk), r.offset) << "chunk " << r.chunk;
    EXPECT_EQ(PackedSize[r.chunk], r.packed) << "chunk " << r.chunk;
    EXPECT_EQ(UnpackedSize[r.chunk], r.unpacked) << "chunk " << r.chunk;
  }
  // Entry 0 stands outside the chunks: its 1712 is left out of the packed sum below, and it would
  // break the remainder rule, as 1712 % 16 is 0.
  EXPECT_EQ(PackedSize[0], 1712);
  EXPECT_EQ(UnpackedSize[0], 0);
  uint32_t packed = 0, unpacked = 0;
  for (int n = 1; n <= kChunkCount; ++n) {
    packed += PackedSize[n];
    unpacked += UnpackedSize[n];
    EXPECT_EQ(PackedSize[n] % 16, 6) << "chunk " << n;
    EXPECT_LE(PackedSize[n], kPackedBufferSize) << "chunk " << n;
    EXPECT_LE(UnpackedSize[n], kTextBufferSize) << "chunk " << n;
  }
  EXPECT_EQ(packed, 855874u);
  EXPECT_EQ(unpacked + UnpackedSize[0], 1626322u);
  // The last chunk's end must equal the summed sizes, which ties the offsets to the size table.
  EXPECT_EQ(ChunkOffset(kChunkCount) + PackedSize[kChunkCount], 855874u);
}

// Loading runs in a machine booted on the headless host, in a folder of its own.
class LoadChunkTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    dir_ = new std::string(qvtest::MakeTempDir("archive"));
    qvtest::WriteFixtureIssue(*dir_, false);
    ::setenv("QV_HOST", "headless", 1);
    static char name[] = "archive_test";
    static char* argv[] = {name, nullptr};
    // The machine must be booted before its heap can serve the two buffers. The folder change
    // comes before the open, because OpenIssueArchive is given no path.
    dos::Boot({"txtread", 200000, 1, argv});
    TextBuffer = static_cast<uint8_t*>(dos::HeapAlloc(kTextBufferSize));
    PackedBuffer = static_cast<uint8_t*>(dos::HeapAlloc(kPackedBufferSize));
    ASSERT_EQ(::chdir(dir_->c_str()), 0);
    OpenIssueArchive(false);
  }
  // Takes the length from the directory, not from a terminator, so n must be the chunk loaded
  // last.
  static std::string Text(uint16_t n) {
    return std::string(reinterpret_cast<const char*>(TextBuffer), UnpackedSize[n]);
  }
  // Checks the half-open range from..size; an empty range counts as zero.
  static bool ZeroFrom(const uint8_t* buffer, uint32_t from, uint32_t size) {
    for (uint32_t i = from; i < size; ++i) {
      if (buffer[i] != 0) return false;
    }
    return true;
  }
  static std::string* dir_;
};
std::string* LoadChunkTest::dir_ = nullptr;

TEST_F(LoadChunkTest, EveryChunkUnpacksToItsTextWithAZeroTail) {
  for (uint16_t n = 1; n <= kChunkCount; ++n) {
    LoadChunk(n);
    ASSERT_EQ(Text(n), qvtest::FixtureChunkText(n)) << "chunk " << n;
    ASSERT_TRUE(ZeroFrom(TextBuffer, UnpackedSize[n], kTextBufferSize)) << "chunk " << n;
    // The packed bytes must still stand unchanged in PackedBuffer after unpacking.
    ASSERT_EQ(std::memcmp(PackedBuffer, qvtest::FixtureArchive().data() + ChunkOffset(n), PackedSize[n]), 0);
    ASSERT_TRUE(ZeroFrom(PackedBuffer, PackedSize[n], kPackedBufferSize)) << "chunk " << n;
  }
}

TEST_F(LoadChunkTest, ALoadReplacesEverythingOfTheChunkBefore) {
  // Chunk 161 fills 48109 bytes and chunk 4 only 1527, so a load that failed to clear the tail
  // would leave old text behind.
  LoadChunk(161);
  LoadChunk(4);
  EXPECT_EQ(Text(4), qvtest::FixtureChunkText(4));
  EXPECT_TRUE(ZeroFrom(TextBuffer, 1527, kTextBufferSize));
  LoadChunk(161);
  // Chunk 8 has 22 packed bytes but unpacks to none, so the whole buffer must be zero.
  LoadChunk(8);
  EXPECT_TRUE(ZeroFrom(TextBuffer, 0, kTextBufferSize));
}

TEST_F(LoadChunkTest, NumbersOutsideTheArchiveGiveAnEmptyText) {
  for (uint16_t n : {0, 228, 65535}) {
    // Fills the buffer first; otherwise an ignored load could pass on a buffer that was already
    // empty.
    LoadChunk(20);
    LoadChunk(n);
    EXPECT_TRUE(ZeroFrom(TextBuffer, 0, kTextBufferSize)) << n;
  }
}

TEST_F(LoadChunkTest, TextByteReadsZeroOutsideTheBuffer) {
  LoadChunk(20);
  // Positions count from 1, so kTextBufferSize is the last one inside and 0 is already outside.
  EXPECT_EQ(TextByte(1), static_cast<uint8_t>(qvtest::FixtureChunkText(20)[0]));
  EXPECT_EQ(TextByte(0), 0);
  EXPECT_EQ(TextByte(kTextBufferSize + 1), 0);
  EXPECT_EQ(TextByte(kTextBufferSize + 2), 0);
}

// An archive longer than the directory serves the same chunks; one cut short stops the
// program with error 100 at the first load that reaches past its end. Each run boots a
// machine of its own in a child process.
void BootIn(const std::string& dir) {
  ::setenv("QV_HOST", "headless", 1);
  static char name[] = "archive_test";
  static char* argv[] = {name, nullptr};
  dos::Boot({"txtread", 200000, 1, argv});
  TextBuffer = static_cast<uint8_t*>(dos::HeapAlloc(kTextBufferSize));
  PackedBuffer = static_cast<uint8_t*>(dos::HeapAlloc(kPackedBufferSize));
  if (::chdir(dir.c_str()) != 0) std::_Exit(1);
  OpenIssueArchive(false);
}

[[noreturn]] void LoadUpTo(const std::string& dir, uint16_t last) {
  BootIn(dir);
  for (uint16_t n = 1; n <= last; ++n) LoadChunk(n);
  // Reached only if no load stopped the program, so code 3 means that every chunk up to last was
  // loaded.
  std::_Exit(3);
}

[[noreturn]] void LoadAndCompare(const std::string& dir, uint16_t n) {
  BootIn(dir);
  LoadChunk(n);
  const std::string text(reinterpret_cast<const char*>(TextBuffer), UnpackedSize[n]);
  // The parent sees only the exit code: 4 for equal text, 5 for different text.
  std::_Exit(text == qvtest::FixtureChunkText(n) ? 4 : 5);
}

TEST(LoadChunkDeath, ShortArchiveStopsWithError100) {
  const std::string dir = qvtest::MakeTempDir("short");
  // Keeps chunks 1 to 99 whole and just the first 10 bytes of chunk 100.
  qvtest::WriteFile(dir + "/qv#10.txt", qvtest::FixtureArchive().substr(0, ChunkOffset(100) + 10));
  EXPECT_EXIT(LoadUpTo(dir, 99), ::testing::ExitedWithCode(3), "");
  EXPECT_EXIT(LoadUpTo(dir, 100), ::testing::ExitedWithCode(100), "100");
}

TEST(LoadChunkLonger, AnArchiveWithExtraBytesServesTheSameChunks) {
  const std::string dir = qvtest::MakeTempDir("long");
  qvtest::WriteFile(dir + "/qv#10.txt", qvtest::FixtureArchive() + std::string(5000, 'x'));
  // Chunk 227 ends where the extra bytes begin, so it would show a position or length taken from
  // the file's size.
  EXPECT_EXIT(LoadAndCompare(dir, 227), ::testing::ExitedWithCode(4), "");
  EXPECT_EXIT(LoadAndCompare(dir, 1), ::testing::ExitedWithCode(4), "");
}

TEST(Numbers, ZeroPad2) {
  // Every value below 10 gets one zero in front of its sign and digits, so -12 becomes "0-12";
  // longer numbers are not cut.
  const std::pair<int32_t, const char*> cases[] = {{0, "00"}, {7, "07"}, {9, "09"}, {10, "10"},
                                                   {123, "123"}, {-3, "0-3"}, {-12, "0-12"}};
  for (const auto& [n, text] : cases) EXPECT_EQ(ZeroPad2(n), text) << n;
}

TEST(Numbers, TextToNumber) {
  // Leading blanks and a sign are accepted. A trailing blank, a stray character, a lone sign or a
  // value outside the int32_t range gives 0 for the whole text, not the part read so far.
  const std::pair<const char*, int32_t> cases[] = {
      {"07", 7},    {" 7", 7},          {"7 ", 0},           {"", 0},        {"  ", 0},
      {"-5", -5},   {"+12", 12},        {"1x", 0},           {"\0\0", 0},    {"-", 0},
      {"2147483647", 2147483647},       {"-2147483648", INT32_MIN},          {"2147483648", 0},
      {"99999999999", 0},               {"12", 12},          {" -0", 0},
  };
  for (const auto& [text, n] : cases) EXPECT_EQ(TextToNumber(text), n) << '"' << text << '"';
  // A plain literal ends at its first zero byte, so only this explicit length of 2 passes real
  // zero bytes to the parser.
  EXPECT_EQ(TextToNumber(std::string_view("\0\0", 2)), 0);
}

}  // namespace
