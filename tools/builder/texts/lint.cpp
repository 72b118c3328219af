// The lint of the built texts: what the readers' fixed tables and page layout expect of them.
#include <algorithm>
#include <map>
#include <string_view>

#include "archive/issue_tables.h"
#include "platform/codepage.h"
#include "tools/builder/texts/articles.h"
#include "tools/builder/texts/build_texts.h"
#include "tools/builder/texts/notation.h"
#include "tools/builder/texts/prose.h"
#include "tools/common/paged_lines.h"
#include "tools/common/reader_pages.h"

namespace qvbuild {
namespace {

using qvcommon::SplitAtCr;

using qvcommon::kGfxItemsOnPage1;
using qvcommon::kGfxPageLines;
using qvcommon::kMaxPages;
using qvcommon::kTxtItemsOnPage1;
using qvcommon::kTxtPageLines;

// Page area of gfxread, where a linked picture must lie.
constexpr int kAreaLeft = 15, kAreaRight = 622, kAreaTop = 131, kAreaBottom = 402;

std::string Name(int n) {
  if (n >= kFirstArticleChunk) return "article " + std::to_string(n - kFirstArticleChunk + 1) + " (chunk " + std::to_string(n) + ")";
  return "chunk " + std::to_string(n);
}

// Column (drawn characters before it) of each drawn non-blank character of a line.
std::vector<int> InkColumns(std::string_view line) {
  std::vector<int> columns;
  int column = 0;
  for (size_t i = 0; i < line.size(); ++i) {
    const uint8_t b = static_cast<uint8_t>(line[i]);
    if (b == kPictureLink) {
      i += 2;
      continue;
    }
    if (IsMarkupByte(b) || b == '\n') continue;
    if (b != ' ') columns.push_back(column);
    ++column;
  }
  return columns;
}

void LintLineEnds(int n, std::string_view text, std::vector<std::string>* problems) {
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))
      problems->push_back(Name(n) + ": a CR at byte " + std::to_string(i + 1) + " without its LF");
    if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r'))
      problems->push_back(Name(n) + ": an LF at byte " + std::to_string(i + 1) + " without its CR");
  }
}

void LintPaged(int n, std::string_view text, std::vector<std::string>* problems) {
  LintLineEnds(n, text, problems);
  const std::vector<std::string_view> lines = SplitAtCr(text);
  for (size_t k = 0; k < lines.size(); ++k) {
    const int width = DrawnWidth(lines[k]);
    if (width > kPageWidth)
      problems->push_back(Name(n) + ": line " + std::to_string(k + 1) + " has " + std::to_string(width) +
                          " drawn characters; at most 76 fit");
  }
  const size_t crs = static_cast<size_t>(std::count(text.begin(), text.end(), '\r'));
  for (int perPage : {kGfxPageLines, kTxtPageLines}) {
    const size_t pages = crs == 0 ? 1 : (crs - 1) / static_cast<size_t>(perPage) + 1;
    if (pages > kMaxPages)
      problems->push_back(Name(n) + ": " + std::to_string(pages) + " pages of " + std::to_string(perPage) +
                          " lines; the page table holds 98");
  }
}

void LintLinks(int n, std::string_view text, bool article, std::vector<std::string>* problems) {
  const std::vector<std::string_view> lines = SplitAtCr(text);
  const size_t pageLines = kGfxPageLines;
  for (size_t k = 0; k < lines.size(); ++k) {
    std::string_view line = lines[k];
    int column = 0;
    for (size_t i = 0; i < line.size(); ++i) {
      const uint8_t b = static_cast<uint8_t>(line[i]);
      if (b != kPictureLink) {
        if (!IsMarkupByte(b)) ++column;
        continue;
      }
      const std::string where = Name(n) + ", line " + std::to_string(k + 1) + ": picture link";
      const std::string_view digits = line.substr(i + 1, 2);
      i += 2;
      if (!article) {
        problems->push_back(where + " outside an article");
        continue;
      }
      if (digits.size() != 2 || !isdigit(static_cast<unsigned char>(digits[0])) ||
          !isdigit(static_cast<unsigned char>(digits[1]))) {
        problems->push_back(where + " without its two digits");
        continue;
      }
      const int picture = (digits[0] - '0') * 10 + (digits[1] - '0');
      const PictureSize size = LinkedPictureSize(picture);
      if (size.width == 0) {
        problems->push_back(where + " to picture " + std::to_string(picture) +
                            "; articles link only to 13-18 and 34-39, drawn in the screen's palette");
        continue;
      }
      const int pageLine = static_cast<int>(k % pageLines);
      const int x = 14 + 8 * column, y = 130 + 16 * pageLine;
      if (x < kAreaLeft || y < kAreaTop || x + size.width - 1 > kAreaRight || y + size.height - 1 > kAreaBottom) {
        problems->push_back(where + " " + std::to_string(picture) + " at (" + std::to_string(x) + ", " +
                            std::to_string(y) + ") reaches outside the page area");
        continue;
      }
      const int covered = (size.height + 15) / 16 + 1;
      const int firstBlank = column, lastBlank = column + (size.width + 7) / 8 - 1;
      for (int r = 0; r < covered; ++r) {
        const size_t under = k + static_cast<size_t>(r);
        if (under >= lines.size() || under / pageLines != k / pageLines) break;
        for (int ink : InkColumns(lines[under])) {
          if (ink >= firstBlank && ink <= lastBlank) {
            problems->push_back(where + " " + std::to_string(picture) + " covers text on line " +
                                std::to_string(under + 1) + ", column " + std::to_string(ink + 1));
            break;
          }
        }
      }
    }
  }
}

void LintMenus(const BuiltTexts& built, std::vector<std::string>* problems) {
  int articles = 0, pictures = 0;
  for (int s = 1; s <= kSectionCount; ++s) {
    const int n = ChunkOfSectionMenu(s);
    const std::string name = "section " + std::to_string(s) + " menu";
    const std::string& text = built.chunks[n].text;
    const int count = SectionEntryCount[s];
    const bool lastEnds = !(s == 1 || s == 10);
    const size_t expected = static_cast<size_t>(count) * kSectionMenuLineBytes - (lastEnds ? 0 : 2);
    if (text.size() != expected) {
      problems->push_back(name + ": " + std::to_string(text.size()) + " bytes; " + std::to_string(count) +
                          " lines of 33 bytes make " + std::to_string(expected));
      continue;
    }
    bool selectable = false;
    for (int k = 0; k < count; ++k) {
      const size_t at = static_cast<size_t>(k) * kSectionMenuLineBytes;
      const char kind = text[at + kSectionMenuTitleBytes];
      if (kind < '0' || kind > '2')
        problems->push_back(name + ", line " + std::to_string(k + 1) + ": kind '" + std::string(1, kind) + "'");
      const bool last = k + 1 == count;
      if (!(last && !lastEnds) && (text[at + 31] != '\r' || text[at + 32] != '\n'))
        problems->push_back(name + ", line " + std::to_string(k + 1) + ": not ended by CR LF at bytes 32, 33");
      if (text.substr(at, kSectionMenuTitleBytes).find_first_of("\r\n") != std::string::npos)
        problems->push_back(name + ", line " + std::to_string(k + 1) + ": a line end inside the title");
      if (k == 0 && kind != '0') problems->push_back(name + ": entry 1 is not a heading");
      if (kind == '1') ++articles;
      if (kind == '2') ++pictures;
      selectable = selectable || kind == '1' || kind == '2';
    }
    if (!selectable) problems->push_back(name + ": no selectable entry");
  }
  if (articles != kArticleCount)
    problems->push_back("the menus hold " + std::to_string(articles) + " articles; the archive has 208");
  if (pictures != 18) problems->push_back("the menus hold " + std::to_string(pictures) + " pictures; the catalogue pictures are 1 to 18");
}

void LintMainMenu(std::string_view text, std::vector<std::string>* problems) {
  struct Program {
    const char* name;
    int lines;
    int lastOfFirstPage;
  };
  for (const Program& program : {Program{"gfxread", kGfxPageLines, kGfxItemsOnPage1}, Program{"txtread", kTxtPageLines, kTxtItemsOnPage1}}) {
    const std::vector<MainMenuItemPlace> items = ScanMainMenuItems(text, program.lines);
    if (items.size() != 11) {
      problems->push_back(std::string("main menu: ") + std::to_string(items.size()) + " items; it needs 11");
      continue;
    }
    for (size_t k = 0; k < items.size(); ++k) {
      const int want = static_cast<int>(k) + 1 <= program.lastOfFirstPage ? 1 : 2;
      if (items[k].page != want)
        problems->push_back(std::string("main menu: ") + program.name + " finds item " + std::to_string(k + 1) +
                            " on page " + std::to_string(items[k].page) + ", not " + std::to_string(want));
      if (items[k].title.empty() || items[k].title.size() > 15)
        problems->push_back("main menu: item " + std::to_string(k + 1) + " has " +
                            std::to_string(items[k].title.size()) + " characters; 1 to 15 show");
    }
  }
  for (const std::string_view line : SplitAtCr(text)) {
    if (DrawnWidth(line) == 0) problems->push_back("main menu: an empty line, which the item scan does not count");
    if (DrawnWidth(line) >= 76) problems->push_back("main menu: a line of 76 characters or more, which the item scan breaks");
    for (char ch : line) {
      const uint8_t b = static_cast<uint8_t>(ch);
      if (IsMarkupByte(b) && b != kColourYellow && b != kColourCyan && b != kColourWhite)
        problems->push_back("main menu: markup byte " + std::to_string(b) + "; only 244, 245 and 232 keep the items in place");
    }
    if (std::count(line.begin(), line.end(), static_cast<char>(kColourWhite)) % 2 != 0)
      problems->push_back("main menu: an item not closed on its line");
  }
}

std::string Quoted(const std::string& text) {
  const std::string shown = text.size() > 70 ? text.substr(0, 67) + "..." : text;
  return "\"" + cp::ToUtf8(shown) + "\"";
}

}  // namespace

std::vector<std::string> RepetitionProblems(const BuiltTexts& built) {
  struct Place {
    int chunk, line;
  };
  std::map<std::string, std::vector<Place>> paragraphs, sentences;
  for (int n = kMainMenuChunk; n <= kChunkCount; ++n) {
    for (const ProseParagraph& p : ProseParagraphs(built.chunks[n].text)) {
      if (DrawnWidth(p.text) > kParagraphLimit) paragraphs[p.text].push_back({n, p.line});
      for (const std::string& sentence : Sentences(p.text))
        if (DrawnWidth(sentence) > kSentenceLimit) sentences[sentence].push_back({n, p.line});
    }
  }
  std::vector<std::string> problems;
  auto report = [&](const char* what, const std::map<std::string, std::vector<Place>>& seen, size_t allowed) {
    for (const auto& [text, places] : seen) {
      if (places.size() <= allowed) continue;
      std::string where;
      for (size_t k = 0; k < places.size() && k < 6; ++k)
        where += (k ? ", " : "") + Name(places[k].chunk) + " line " + std::to_string(places[k].line);
      if (places.size() > 6) where += ", ...";
      problems.push_back(std::string(what) + " " + std::to_string(places.size()) + " times: " + Quoted(text) + " in " + where);
    }
  };
  report("a paragraph", paragraphs, 1);
  report("a sentence", sentences, static_cast<size_t>(kSentenceRepeats));
  return problems;
}

std::vector<std::string> LintTexts(const BuiltTexts& built) {
  std::vector<std::string> problems;
  LintMenus(built, &problems);
  LintMainMenu(built.chunks[kMainMenuChunk].text, &problems);
  for (int n : {kMainMenuChunk, kPictureNoticeTextChunk, kHelpTextChunk}) {
    LintPaged(n, built.chunks[n].text, &problems);
    LintLinks(n, built.chunks[n].text, false, &problems);
  }
  for (int n = kFirstArticleChunk; n <= kChunkCount; ++n) {
    LintPaged(n, built.chunks[n].text, &problems);
    LintLinks(n, built.chunks[n].text, true, &problems);
  }
  for (int n : {kFarewellScreenChunk, kFarewellTextChunk}) {
    LintLineEnds(n, built.chunks[n].text, &problems);
    for (const std::string_view line : SplitAtCr(built.chunks[n].text))
      if (line.size() > static_cast<size_t>(kConsoleWidth))
        problems.push_back(Name(n) + ": a console line of " + std::to_string(line.size()) + " characters wraps");
  }
  return problems;
}

}  // namespace qvbuild
