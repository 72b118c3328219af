// Tests of qvtool's pieces: text without markup, colours, accent folding, PCX encoding, the text rules.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "archive/chunk_directory.h"
#include "tests/support/run_program.h"
#include "tools/qvtool/image.h"
#include "tools/qvtool/issue.h"
#include "tools/qvtool/text.h"

namespace {

using namespace qvtool;

// ---------------------------------------------------------------------------
// Paged text as plain UTF-8 lines, with and without colour.

struct TextCase {
  const char* name;
  std::string text;    // chunk bytes
  std::string plain;   // without colour
  std::string colour;  // with colour
};

void PrintTo(const TextCase& c, std::ostream* os) { *os << c.name; }

class PlainTextTest : public ::testing::TestWithParam<TextCase> {};

TEST_P(PlainTextTest, DropsMarkupAndMapsColours) {
  const TextCase& c = GetParam();
  EXPECT_EQ(PlainText(c.text, false), c.plain);
  EXPECT_EQ(PlainText(c.text, true), c.colour);
}

const std::string kCyan = "\x1b[96m", kYellow = "\x1b[93m", kGreen = "\x1b[92m", kReset = "\x1b[0m";

INSTANTIATE_TEST_SUITE_P(
    Qvtool, PlainTextTest,
    ::testing::Values(
        TextCase{"empty", "", "", ""},
        TextCase{"crlf_lines", "ab\r\ncd\r\n", "ab\ncd\n",
                 kCyan + "ab" + kReset + "\n" + kCyan + "cd" + kReset + "\n"},
        TextCase{"last_line_without_crlf", "ab\r\ncd", "ab\ncd\n",
                 kCyan + "ab" + kReset + "\n" + kCyan + "cd" + kReset + "\n"},
        // An empty line sets no colour, and the colour set on one line carries on to the next.
        TextCase{"colour_carries_over",
                 "a\xf4"
                 "b\r\n\r\nc\xf5"
                 "d",
                 "ab\n\ncd\n",
                 kCyan + "a" + kYellow + "b" + kReset + "\n\n" + kYellow + "c" + kCyan + "d" + kReset + "\n"},
        TextCase{"every_colour_byte",
                 "\xab"
                 "g\xe8"
                 "w\xf5"
                 "c\xf4"
                 "y",
                 "gwcy\n", kGreen + "g" + kYellow + "w" + kCyan + "c" + kYellow + "y" + kReset + "\n"},
        TextCase{"colour_bytes_in_a_row_set_it_once", "\xf4\xab\xf5x", "x\n", kCyan + "x" + kReset + "\n"},
        TextCase{"silent_bytes",
                 "a\x07"
                 "b\xef"
                 "c\x1a",
                 "abc\n", kCyan + "abc" + kReset + "\n"},
        TextCase{"picture_link_and_its_digits",
                 "ab\xf9"
                 "07cd",
                 "abcd\n", kCyan + "abcd" + kReset + "\n"},
        // A link at the end of a line takes only what the line holds; the line end stays.
        TextCase{"link_without_digits_at_line_end", "ab\xf9\r\ncd", "ab\ncd\n",
                 kCyan + "ab" + kReset + "\n" + kCyan + "cd" + kReset + "\n"},
        TextCase{"link_as_last_byte", "ab\xf9", "ab\n", kCyan + "ab" + kReset + "\n"},
        TextCase{"cr_without_lf_ends_the_line", "ab\rcd\n", "ab\ncd\n",
                 kCyan + "ab" + kReset + "\n" + kCyan + "cd" + kReset + "\n"},
        TextCase{"code_page_letters", "\x93\x96\xa0\xa7\x8d", "őűáŐÍ\n", kCyan + "őűáŐÍ" + kReset + "\n"},
        TextCase{"control_bytes_show_as_symbols", std::string("\x01\x09\x00", 3), "☺○ \n",
                 kCyan + "☺○ " + kReset + "\n"}),
    [](const auto& tc) { return std::string(tc.param.name); });

TEST(QvtoolText, PlainLinesAreTheLinesOfPlainText) {
  const std::string text =
      "\xf4"
      "one\r\n\r\nt\xf9"
      "12wo\r\nthree";
  EXPECT_EQ(PlainLines(text), (std::vector<std::string>{"one", "", "two", "three"}));
}

// ---------------------------------------------------------------------------
// Accent- and case-blind search.

TEST(QvtoolSearch, FoldsHungarianLettersToTheirBase) {
  const struct {
    const char* in;
    std::u32string out;
  } cases[] = {
      {"ŐőÖöÓóÒOo", U"ooooooooo"}, {"ŰűÜüÚúUu", U"uuuuuuuu"},     {"ÁáÉéÍíÀâ", U"aaeeiiaa"},
      {"Çñ ß×÷", U"cn ß×÷"},       {"ABC xyz 09", U"abc xyz 09"}, {"≈§", U"≈§"},
  };
  for (const auto& c : cases) {
    std::u32string folded;
    ASSERT_TRUE(FoldForSearch(c.in, &folded)) << c.in;
    EXPECT_EQ(folded, c.out) << c.in;
  }
  std::u32string folded;
  EXPECT_FALSE(FoldForSearch("\xff", &folded));
  EXPECT_FALSE(FoldForSearch("a\xc3", &folded));
}

TEST(QvtoolSearch, EveryWordMustOccurAndEachLineHoldingOneIsListed) {
  const std::vector<std::string> lines = {"Az első sor", "semmi", "A MÁSODIK szó", "első és második"};
  const auto words = [](std::vector<std::string> ws) {
    std::vector<std::u32string> out;
    for (const std::string& w : ws) {
      std::u32string f;
      FoldForSearch(w, &f);
      out.push_back(f);
    }
    return out;
  };
  EXPECT_EQ(MatchingLines(lines, words({"ELSO"})), (std::vector<int>{1, 4}));
  EXPECT_EQ(MatchingLines(lines, words({"elsö", "masodik"})), (std::vector<int>{1, 3, 4}));
  EXPECT_TRUE(MatchingLines(lines, words({"első", "harmadik"})).empty());
  EXPECT_TRUE(MatchingLines({}, words({"a"})).empty());
}

// ---------------------------------------------------------------------------
// The PCX encoder's runs, as the reader's export writes them.

Picture OneRow(std::vector<uint8_t> pixels) {
  Picture p;
  p.width = static_cast<int>(pixels.size());
  p.height = 1;
  p.pixels = std::move(pixels);
  for (size_t i = 0; i < p.palette.size(); ++i) p.palette[i] = static_cast<uint8_t>(i * 7);
  return p;
}

TEST(QvtoolPcx, RunsOfALine) {
  const struct {
    const char* name;
    std::vector<uint8_t> line;
    std::string encoded;
  } cases[] = {
      {"100 of 5: 63 and 37", std::vector<uint8_t>(100, 5), "\xff\x05\xe5\x05"},
      {"single 200 gets C1", {200}, "\xc1\xc8"},
      {"single 191 stands alone", {191}, "\xbf"},
      {"single 192 gets C1", {192}, "\xc1\xc0"},
      {"two of 5", {5, 5}, "\xc2\x05"},
      {"changing values", {1, 2, 2, 3}, "\x01\xc2\x02\x03"},
      {"exactly 63", std::vector<uint8_t>(63, 0), std::string("\xff\x00", 2)},
      {"64 leaves a lone one", std::vector<uint8_t>(64, 0), std::string("\xff\x00\x00", 3)},
  };
  for (const auto& c : cases) {
    const std::string pcx = EncodePcx(OneRow(c.line));
    ASSERT_EQ(pcx.size(), 128 + c.encoded.size() + 769) << c.name;
    EXPECT_EQ(pcx.substr(128, c.encoded.size()), c.encoded) << c.name;
  }
}

TEST(QvtoolPcx, HeaderRowsAndPalette) {
  Picture p;
  p.width = 3;  // odd: no padding byte
  p.height = 2;
  p.pixels = {7, 7, 7, 7, 7, 7};
  for (size_t i = 0; i < p.palette.size(); ++i) p.palette[i] = static_cast<uint8_t>(255 - i % 256);
  const std::string pcx = EncodePcx(p);
  std::string header(128, '\0');
  header[0] = 10, header[1] = 5, header[2] = 1, header[3] = 8;
  header[8] = 2, header[10] = 1, header[65] = 1, header[66] = 3, header[68] = 1;
  EXPECT_EQ(pcx.substr(0, 128), header);
  // Runs never cross the end of a row.
  EXPECT_EQ(pcx.substr(128, 4), "\xc3\x07\xc3\x07");
  ASSERT_EQ(pcx.size(), 128u + 4 + 769);
  EXPECT_EQ(pcx[132], 12);
  EXPECT_EQ(pcx.substr(133), std::string(p.palette.begin(), p.palette.end()));
}

// ---------------------------------------------------------------------------
// The text rules, on the sample issue's texts with one thing broken at a time.

std::vector<std::string> SampleChunks() {
  const std::string archive = qvtest::ReadFile(qvtest::IssueDir() + "/qv#10.txt");
  std::vector<std::string> chunks(kChunkCount + 1);
  for (int n = 1; n <= kChunkCount; ++n) {
    ChunkText c = DecodeChunk(archive, n);
    EXPECT_EQ(c.fault, "") << n;
    chunks[static_cast<size_t>(n)] = c.text;
  }
  return chunks;
}

using Chunks = std::vector<std::string>;

// With the byte numbers of the reports: 1-based, thousands separated.
std::string Number(size_t n) {
  std::string digits = std::to_string(n), out;
  for (size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return out;
}

struct RuleCase {
  const char* name;
  std::string (*breakIt)(Chunks&);  // breaks one rule and answers the fault that names it
};

void PrintTo(const RuleCase& c, std::ostream* os) { *os << c.name; }

class TextRulesTest : public ::testing::TestWithParam<RuleCase> {};

TEST(QvtoolRules, TheSampleIssueKeepsThemAll) {
  const std::vector<std::string> faults = CheckTextRules(SampleChunks());
  EXPECT_TRUE(faults.empty()) << faults.front();
}

TEST_P(TextRulesTest, NamesTheBrokenRule) {
  Chunks chunks = SampleChunks();
  const std::string want = GetParam().breakIt(chunks);
  const std::vector<std::string> faults = CheckTextRules(chunks);
  ASSERT_EQ(faults.size(), 1u) << (faults.empty() ? "no fault" : faults.back());
  EXPECT_EQ(faults.front(), want);
}

INSTANTIATE_TEST_SUITE_P(
    Qvtool, TextRulesTest,
    ::testing::Values(
        RuleCase{"menu_kind",
                 [](Chunks& c) -> std::string {
                   c[11][33 * 2 + 30] = '5';
                   return "section 2 menu (chunk 11), line 3: kind '5' is none of 0, 1, 2";
                 }},
        RuleCase{"menu_line_end",
                 [](Chunks& c) -> std::string {
                   c[12][33 * 4 + 31] = ' ';
                   return "section 3 menu (chunk 12), line 5: bytes 32 and 33 are not CR LF; every later "
                          "line is read shifted";
                 }},
        RuleCase{"menu_short",
                 [](Chunks& c) -> std::string {
                   c[13].resize(33 * 12);
                   return "section 4 menu (chunk 13): 396 bytes; its 13 lines need at least 427";
                 }},
        RuleCase{"article_count",
                 [](Chunks& c) -> std::string {
                   c[14][33 * 3 + 30] = c[14][33 * 3 + 30] == '1' ? '2' : '1';
                   return c[14][33 * 3 + 30] == '2'
                              ? "the section menus hold 207 articles; the archive holds 208"
                              : "the section menus hold 209 articles; the archive holds 208";
                 }},
        RuleCase{"main_menu_item",
                 [](Chunks& c) -> std::string {
                   const size_t open = c[4].find('\xe8'), close = c[4].find('\xe8', open + 1);
                   c[4].erase(open,
                              close + 1 - open);  // the first item, from its opening byte to its closing one
                   return "main menu (chunk 4): 10 items; the readers need 11";
                 }},
        RuleCase{"cr_without_lf",
                 [](Chunks& c) -> std::string {
                   const size_t at = c[57].find("\r\n");
                   c[57].erase(at + 1, 1);
                   return "article 38 (chunk 57): a CR without its LF at byte " + Number(at + 1);
                 }},
        RuleCase{
            "too_many_pages",
            [](Chunks& c) -> std::string {
              const auto crs = std::count(c[30].begin(), c[30].end(), '\r');
              for (auto i = crs; i < 13 * 98 + 1; ++i) c[30] += "\r\n";
              return "article 11 (chunk 30): 99 pages of 13 lines in txtread; the readers hold at most 98";
            }},
        RuleCase{"wide_line",
                 [](Chunks& c) -> std::string {
                   c[9].insert(0, std::string(77, 'x') + "\r\n");
                   return "help (chunk 9): line 1 draws 77 characters; a page line holds 76";
                 }},
        RuleCase{"link_past_the_pictures",
                 [](Chunks& c) -> std::string {
                   c[25] +=
                       "\xf9"
                       "40";
                   return "article 6 (chunk 25): a picture link to picture 40 at byte " +
                          Number(c[25].size() - 2) + "; the picture file holds 39";
                 }}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
