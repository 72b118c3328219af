// Both real programs over data files damaged on purpose, one table edge at a time: the reader must end each scan or lookup where its table ends.
//
// Each case unpacks one or more chunks of the sample archive, changes their text (a section of
// headings only, an article number past the last chunk, a picture number past the picture
// directory or wrapped to 0, a text of more than 98 pages, a twelfth or an unclosed main-menu
// item), packs them again into their places and drives the program there with a headless
// script. What it must then show is the reader's documented answer to that damage, checked on
// the screen shots, the files left behind, standard output and the exit code.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <map>
#include <ostream>
#include <mutex>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "archive/chunk_directory.h"
#include "archive/issue_tables.h"
#include "archive/unpack.h"
#include "tests/support/run_program.h"
#include "tools/packer/packer.h"

namespace {

constexpr const char* kArchive = "qv#10.txt";
constexpr const char* kPictures = "qv#10.pic";
constexpr uint8_t kItemMark = 232;

// ---------------------------------------------------------------------------------------------
// Chunks out of and back into the archive.

std::string ChunkText(const std::string& archive, uint16_t n) {
  std::vector<uint8_t> text(60000);
  const auto* packed = reinterpret_cast<const uint8_t*>(archive.data()) + ChunkOffset(n);
  const UnpackResult r = UnpackChunk(packed, PackedSize[n], text.data(), static_cast<uint32_t>(text.size()));
  if (!r.complete || r.produced != UnpackedSize[n])
    throw std::runtime_error("chunk " + std::to_string(n) + " of the sample does not unpack to its size");
  return std::string(text.begin(), text.begin() + r.produced);
}

// Packs text into chunk n's place, the rest of the place filled with zeros (past the end code,
// where the unpacker never looks). The directory is compiled in, so the text keeps its length.
void PutChunk(std::string& archive, uint16_t n, const std::string& text) {
  if (text.size() != UnpackedSize[n]) throw std::logic_error("chunk " + std::to_string(n) + " changed its length");
  const std::vector<uint8_t> packed =
      qvpack::Pack({reinterpret_cast<const uint8_t*>(text.data()), text.size()});
  if (packed.size() > PackedSize[n])
    throw std::logic_error("chunk " + std::to_string(n) + " packs to " + std::to_string(packed.size()) +
                           " bytes, its place holds " + std::to_string(PackedSize[n]));
  std::string place(PackedSize[n], '\0');
  std::copy(packed.begin(), packed.end(), place.begin());
  archive.replace(ChunkOffset(n), PackedSize[n], place);
}

char& KindDigit(std::string& menu, int entry) {
  return menu[static_cast<size_t>(kSectionMenuLineBytes * (entry - 1) + kSectionMenuTitleBytes)];
}

// Rewrites kind digits: edit(section, entry, digit) may change the digit of every entry.
void EditKinds(std::string& archive, const std::function<void(int, int, char&)>& edit) {
  for (int s = 1; s <= kSectionCount; ++s) {
    const uint16_t n = ChunkOfSectionMenu(s);
    std::string menu = ChunkText(archive, n);
    const std::string before = menu;
    for (int j = 1; j <= SectionEntryCount[s]; ++j) edit(s, j, KindDigit(menu, j));
    if (menu != before) PutChunk(archive, n, menu);
  }
}

// The number that the catalogue gives entry j of section s: its article number, or its picture
// number in gfxread's 8-bit count.
int NumberOf(const std::string& archive, int section, int entry) {
  int articles = 0, pictures = 0;
  for (int s = 1; s <= section; ++s) {
    const std::string menu = ChunkText(archive, ChunkOfSectionMenu(s));
    for (int j = 1; j <= SectionEntryCount[s]; ++j) {
      const char d = menu[static_cast<size_t>(kSectionMenuLineBytes * (j - 1) + kSectionMenuTitleBytes)];
      if (d == '1') ++articles;
      if (d == '2') pictures = (pictures + 1) % 256;
      if (s == section && j == entry) return d == '1' ? articles : d == '2' ? pictures : -1;
    }
  }
  return -1;
}

// Makes `extra` more article lines out of the last non-article lines of the issue, so that the
// last entry of section 10 (an article) gets article number 208 + extra.
void AddArticles(std::string& archive, int extra) {
  std::vector<std::pair<int, int>> turn;
  for (int s = 10; s >= 1 && static_cast<int>(turn.size()) < extra; --s) {
    const std::string menu = ChunkText(archive, ChunkOfSectionMenu(s));
    for (int j = SectionEntryCount[s]; j >= 1 && static_cast<int>(turn.size()) < extra; --j)
      if (menu[static_cast<size_t>(kSectionMenuLineBytes * (j - 1) + kSectionMenuTitleBytes)] != '1') turn.push_back({s, j});
  }
  EditKinds(archive, [&](int s, int j, char& d) {
    for (const auto& [ts, tj] : turn)
      if (ts == s && tj == j) d = '1';
  });
}

// Positions of the 232 bytes of chunk 4: item k opens at [2k - 2] and closes at [2k - 1].
std::vector<size_t> ItemMarks(const std::string& menu) {
  std::vector<size_t> at;
  for (size_t i = 0; i < menu.size(); ++i)
    if (static_cast<uint8_t>(menu[i]) == kItemMark) at.push_back(i);
  if (at.size() != 22) throw std::runtime_error("the sample's main menu does not hold 11 closed items");
  return at;
}

// Replaces what follows item 11's opening mark, up to its line's CR, with `with`, padded with
// blanks to the same length.
void RewriteLastItemLine(std::string& archive, const std::string& with) {
  std::string menu = ChunkText(archive, kMainMenuChunk);
  const size_t from = ItemMarks(menu)[20] + 1, cr = menu.find('\r', from);
  if (with.size() > cr - from) throw std::logic_error("the new item line is longer than the old one");
  menu.replace(from, cr - from, with + std::string(cr - from - with.size(), ' '));
  PutChunk(archive, kMainMenuChunk, menu);
}

// "Kilépés" in the issue's code page: item 11, the exit.
const std::string kExitTitle = "Kil\x82p\x82s";

// ---------------------------------------------------------------------------------------------
// Screens.

struct Png {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  uint32_t At(int x, int y) const {
    const size_t i = 3 * (static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x));
    return static_cast<uint32_t>(rgb[i] << 16 | rgb[i + 1] << 8 | rgb[i + 2]);
  }
};

Png ReadPng(const std::string& path) {
  Png p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return p;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return Png{};
  p.width = static_cast<int>(image.width);
  p.height = static_cast<int>(image.height);
  return p;
}

// Pixels of rows [y0, y1) of the graphics reader's text area (x 15 .. 622, inside its frame)
// that are not its paper, the colour of most of the area.
int InkInRows(const Png& p, int y0, int y1) {
  if (p.width != 640 || p.height != 480) return -1;
  std::map<uint32_t, int> colours;
  for (int y = 131; y < 402; ++y)
    for (int x = 15; x < 15 + 76 * 8; ++x) ++colours[p.At(x, y)];
  uint32_t paper = 0;
  int most = 0;
  for (const auto& [colour, count] : colours)
    if (count > most) paper = colour, most = count;
  int ink = 0;
  for (int y = y0; y < y1; ++y)
    for (int x = 15; x < 15 + 76 * 8; ++x)
      if (p.At(x, y) != paper) ++ink;
  return ink;
}

// The graphics reader's title bar, rows 93 .. 109 of the screen, as raw bytes.
std::string TitleBar(const Png& p) {
  if (p.width != 640) return "";
  return std::string(p.rgb.begin() + 3 * 640 * 93, p.rgb.begin() + 3 * 640 * 110);
}

// A text shot's rows, each as a vector of code points' UTF-8 strings, so that column c (from 1)
// is cells[c - 1].
std::vector<std::vector<std::string>> Cells(const std::string& shot) {
  std::vector<std::vector<std::string>> rows;
  std::istringstream in(shot);
  for (std::string line; std::getline(in, line);) {
    std::vector<std::string> cells;
    for (size_t i = 0; i < line.size();) {
      size_t n = 1;
      const auto b = static_cast<uint8_t>(line[i]);
      if (b >= 0xF0) n = 4;
      else if (b >= 0xE0) n = 3;
      else if (b >= 0xC0) n = 2;
      cells.push_back(line.substr(i, n));
      i += n;
    }
    rows.push_back(cells);
  }
  return rows;
}

// Columns [from, to] of row r of a text shot, both from 1.
std::string TextAt(const std::string& shot, int r, int from, int to) {
  const auto rows = Cells(shot);
  std::string out;
  if (r < 1 || r > static_cast<int>(rows.size())) return out;
  for (int c = from; c <= to && c <= static_cast<int>(rows[r - 1].size()); ++c) out += rows[r - 1][c - 1];
  return out;
}

std::string AttrAt(const std::string& attr, int r, int from, int to) {
  std::istringstream in(attr);
  std::string line;
  for (int i = 1; i <= r; ++i) std::getline(in, line);
  return line.substr(static_cast<size_t>(2 * (from - 1)), static_cast<size_t>(2 * (to - from + 1)));
}

// Where a word stands in a text shot: row and column from 1, or {0, 0}.
std::pair<int, int> Find(const std::string& shot, const std::string& word) {
  const auto rows = Cells(shot);
  for (size_t r = 0; r < rows.size(); ++r) {
    std::string line;
    for (const std::string& c : rows[r]) line += c;
    const size_t at = line.find(word);
    if (at == std::string::npos) continue;
    int column = 1;
    for (size_t i = 0; i < at; ++column) i += rows[r][static_cast<size_t>(column - 1)].size();
    return {static_cast<int>(r) + 1, column};
  }
  return {0, 0};
}

// ---------------------------------------------------------------------------------------------
// Runs.

struct ProgramRun {
  qvtest::RunResult result;
  std::map<std::string, std::string> text, attr;  // txtread's shots by name
  std::map<std::string, Png> png;                  // gfxread's shots by name
  std::map<std::string, std::string> pngBytes;
  std::vector<std::string> filesLeft;  // files in the run's folder besides the data, script and shots
};

bool Gfx(const std::string& program) { return program == "gfxread"; }

// Past the start screens (or the intro) into the main menu, then the pointer out of the way (once
// the menu is up: the mouse reset before it puts the pointer in the middle).
std::string Start(const std::string& program) {
  return Gfx(program) ? "key Enter\nkey Enter\nmark menu\nmove 639 479\n" : "key Enter\nkey Enter\nkey Enter\nmark menu\nmove 80 25\n";
}
// From the main menu: the farewell, and a key to end it.
const std::string kQuit = "key Esc\nwait 20000\nkey Space\n";

// From the main menu into section s (the menu's first page holds items 1 to 10 in gfxread, 1 to
// 8 in txtread).
std::string OpenSection(const std::string& program, int s) {
  std::string keys = "key PgUp\nkey Home\n";
  const int pageTwo = Gfx(program) ? 11 : 9;
  if (s < pageTwo) {
    for (int i = 1; i < s; ++i) keys += "key Down\n";
  } else {
    keys += "key PgDn\n";
    for (int i = pageTwo; i < s; ++i) keys += "key Down\n";
  }
  return keys + "key Enter\n";
}

ProgramRun RunWith(const std::string& program, const std::string& archive, const std::string& script) {
  const std::string dir = qvtest::MakeTempDir("crafted-" + program);
  qvtest::WriteFile(dir + "/" + kArchive, archive);
  if (Gfx(program)) qvtest::WriteFile(dir + "/" + kPictures, qvtest::SampleIssueFile(kPictures));
  qvtest::WriteFile(dir + "/script.txt", script);
  ProgramRun run;
  run.result = qvtest::RunProgram(program, {},
                                  {{"QV_HOST", "headless"}, {"QV_SCRIPT", dir + "/script.txt"}, {"QV_SHOTS", dir},
                                   {"COMSPEC", "/bin/true"}, {"SHELL", "/bin/true"}},
                                  dir, 120);
  for (const auto& f : std::filesystem::directory_iterator(dir)) {
    const std::string name = f.path().filename().string(), stem = f.path().stem().string();
    const std::string ext = f.path().extension().string();
    if (name == kArchive || name == kPictures || name == "script.txt") continue;
    if (ext == ".txt") run.text[stem] = qvtest::ReadFile(f.path().string());
    else if (ext == ".attr") run.attr[stem] = qvtest::ReadFile(f.path().string());
    else if (ext == ".png") {
      run.png[stem] = ReadPng(f.path().string());
      run.pngBytes[stem] = qvtest::ReadFile(f.path().string());
    } else run.filesLeft.push_back(name);
  }
  // QV_CRAFTED_KEEP keeps the run's folder, shots and all, to look at a failure.
  if (std::getenv("QV_CRAFTED_KEEP")) {
    std::printf("%s run kept in %s\n", program.c_str(), dir.c_str());
    return run;
  }
  std::error_code ec;
  std::filesystem::remove_all(dir, ec);
  return run;
}

// What quitting from the main menu of the untouched issue leaves on standard output.
const std::string& FarewellOutput(const std::string& program) {
  static std::map<std::string, std::string> outputs;
  static std::mutex lock;
  std::lock_guard<std::mutex> guard(lock);
  auto it = outputs.find(program);
  if (it == outputs.end()) {
    const ProgramRun r = RunWith(program, qvtest::SampleIssueFile(kArchive), Start(program) + kQuit);
    if (r.result.exitCode != 0) throw std::runtime_error(program + " does not quit over the sample issue");
    it = outputs.emplace(program, r.result.out).first;
  }
  return it->second;
}

// Same screen: the same text and attributes, or the same picture file.
bool SameScreen(const ProgramRun& r, const std::string& a, const std::string& b) {
  if (!r.pngBytes.empty()) return r.pngBytes.count(a) && r.pngBytes.count(b) && r.pngBytes.at(a) == r.pngBytes.at(b);
  return r.text.count(a) && r.text.count(b) && r.text.at(a) == r.text.at(b) && r.attr.at(a) == r.attr.at(b);
}

// ---------------------------------------------------------------------------------------------
// The cases.

struct Crafted {
  std::string name;
  std::string program;
  std::function<void(std::string& archive)> damage;
  std::function<std::string(const std::string& archive)> script;
  // Checks the run; it gets the damaged archive, for checks that read it back.
  std::function<void(const ProgramRun& run, const std::string& archive)> check;
};

// A text of blank lines whose page 98 opens with "NINETYEIGHT" and whose page 99 with
// "BEYOND", for the 17-line pages of gfxread and the 13-line pages of txtread alike.
std::string LongText(size_t length) {
  std::string text;
  for (int line = 1; text.size() < length; ++line) {
    if (line == 97 * 17 + 1 || line == 97 * 13 + 1) text += "NINETYEIGHT";
    if (line == 98 * 17 + 1 || line == 98 * 13 + 1) text += "BEYOND";
    text += "\r\n";
  }
  text.resize(length);
  return text;
}
constexpr uint16_t kLongArticleChunk = 21;  // article 2: entry 4 of section 1, two Downs below the first cursor

void CheckOver98Pages(const ProgramRun& r, const std::string& program) {
  if (Gfx(program)) {
    // Page 1 and page 97 are blank; page 98, the last, shows its first line and nothing else.
    EXPECT_EQ(InkInRows(r.png.at("first"), 131, 402), 0);
    EXPECT_GT(InkInRows(r.png.at("end"), 131, 147), 0) << "page 98's first line is not shown";
    EXPECT_EQ(InkInRows(r.png.at("end"), 147, 402), 0);
    EXPECT_EQ(InkInRows(r.png.at("back"), 131, 402), 0);
  } else {
    for (const auto& [shot, page, marker] : {std::tuple{"first", "01", ""}, std::tuple{"end", "98", "NINETYEIGHT"},
                                             std::tuple{"back", "97", ""}}) {
      const std::string& t = r.text.at(shot);
      EXPECT_EQ(TextAt(t, 2, 73, 74), page) << shot;
      EXPECT_EQ(TextAt(t, 2, 76, 77), "98") << shot << ": the page count stops at 98";
      EXPECT_EQ(TextAt(t, 7, 3, 13), std::string(marker).empty() ? std::string(11, ' ') : marker) << shot;
      EXPECT_EQ(t.find("BEYOND"), std::string::npos) << shot;
    }
  }
  EXPECT_TRUE(SameScreen(r, "end", "next")) << "Page Down turned past page 98";
}

// An article whose number is past the last chunk: an empty text of one page.
void CheckEmptyArticle(const ProgramRun& r, const std::string& program) {
  if (Gfx(program)) {
    EXPECT_EQ(InkInRows(r.png.at("article"), 131, 402), 0) << "the text area is not empty";
    EXPECT_NE(r.pngBytes.at("article"), r.pngBytes.at("list")) << "no article view was opened";
  } else {
    const std::string& t = r.text.at("article");
    for (int row = 7; row <= 19; ++row) EXPECT_EQ(TextAt(t, row, 3, 79), std::string(77, ' ')) << "row " << row;
    EXPECT_EQ(TextAt(t, 2, 73, 74), "01");
    EXPECT_EQ(TextAt(t, 2, 76, 77), "01");
    EXPECT_NE(r.text.at("article"), r.text.at("list")) << "no article view was opened";
  }
  EXPECT_TRUE(SameScreen(r, "article", "turned")) << "an empty text has no second page";
}

std::vector<Crafted> Cases() {
  std::vector<Crafted> cases;
  for (const std::string program : {"txtread", "gfxread"}) {
    // Section 1 made of headings only: the cursor stays on entry 1 and nothing opens.
    cases.push_back({"NoSelectableEntry", program,
                     [](std::string& a) { EditKinds(a, [](int s, int, char& d) { if (s == 1) d = '0'; }); },
                     [program](const std::string&) {
                       return Start(program) + OpenSection(program, 1) + "shot list\n" +
                              "key Down\nkey End\nkey PgDn\nkey Right\nkey Up\nkey Enter\nshot after\n" +
                              "key Esc\nshot menu\n" + kQuit;
                     },
                     [program](const ProgramRun& r, const std::string&) {
                       EXPECT_TRUE(SameScreen(r, "list", "after")) << "a key moved the cursor or opened something";
                       EXPECT_FALSE(SameScreen(r, "list", "menu"));
                       if (!Gfx(program)) {
                         // The cursor is entry 1, a heading, highlighted and named on the title line.
                         std::string highlighted;
                         for (int i = 0; i < 30; ++i) highlighted += "30";
                         EXPECT_EQ(AttrAt(r.attr.at("list"), 7, 5, 34), highlighted);
                         EXPECT_EQ(TextAt(r.text.at("list"), 5, 25, 54), TextAt(r.text.at("list"), 7, 5, 34));
                       }
                     }});
    // The last article of section 10 numbered 209 or 236: chunk 228 or 255, past the archive.
    for (const int extra : {1, 28}) {
      cases.push_back({"ArticleChunk" + std::to_string(ChunkOfArticle(kArticleCount + extra)), program,
                       [extra](std::string& a) { AddArticles(a, extra); },
                       [program](const std::string&) {
                         return Start(program) + OpenSection(program, 10) + "key End\nshot list\nkey Enter\nshot article\n" +
                                "key PgDn\nkey End\nshot turned\nkey Esc\nshot back\nkey Esc\n" + kQuit;
                       },
                       [program, extra](const ProgramRun& r, const std::string& a) {
                         ASSERT_EQ(NumberOf(a, 10, 94), 208 + extra);
                         CheckEmptyArticle(r, program);
                         EXPECT_TRUE(SameScreen(r, "list", "back")) << "the list does not come back as it was";
                       }});
    }
    // An article of more than 98 pages.
    cases.push_back({"TextOver98Pages", program,
                     [](std::string& a) { PutChunk(a, kLongArticleChunk, LongText(UnpackedSize[kLongArticleChunk])); },
                     [program](const std::string&) {
                       return Start(program) + OpenSection(program, 1) + "key Down\nkey Down\nkey Enter\nshot first\n" +
                              "key End\nshot end\nkey PgDn\nshot next\nkey PgUp\nshot back\nkey Esc\nkey Esc\n" + kQuit;
                     },
                     [program](const ProgramRun& r, const std::string&) { CheckOver98Pages(r, program); }});
    // A twelfth item after the exit item, on its line: never stored, never highlighted.
    cases.push_back({"TwelfthMenuItem", program,
                     [](std::string& a) {
                       RewriteLastItemLine(a, kExitTitle + "\xE8  \xE8Tizenkettedik\xE8");
                     },
                     [program](const std::string&) {
                       std::string s = Start(program) + "key PgDn\nkey End\nshot end\nkey Down\nshot down\n";
                       // The pointer over the twelfth item (txtread: found in the shot, below).
                       // gfxread: it stands on the first line of page 2, at x 143 .. 247.
                       s += Gfx(program) ? "move 190 138\nwait 200\nshot hover\n" : "@hover\nwait 200\nshot hover\n";
                       return s + "key Enter\nwait 20000\nkey Space\n";
                     },
                     [program](const ProgramRun& r, const std::string&) {
                       EXPECT_TRUE(SameScreen(r, "end", "down")) << "Down went past item 11";
                       if (Gfx(program)) {
                         EXPECT_EQ(TitleBar(r.png.at("hover")), TitleBar(r.png.at("end")))
                             << "hovering the twelfth item changed the title";
                         EXPECT_NE(r.pngBytes.at("hover"), r.pngBytes.at("end")) << "the pointer did not move";
                       } else {
                         EXPECT_EQ(TextAt(r.text.at("end"), 5, 1, 80).find("∙K∙I∙L∙é∙P∙é∙S∙") != std::string::npos, true)
                             << r.text.at("end");
                         EXPECT_EQ(r.text.at("hover"), r.text.at("end")) << "hovering the twelfth item changed the title";
                         EXPECT_EQ(AttrAt(r.attr.at("hover"), 5, 1, 80), AttrAt(r.attr.at("end"), 5, 1, 80));
                       }
                     }});
    // Item 11 left unclosed: it runs to the end of the text and keeps its first 15 characters.
    cases.push_back({"UnclosedMenuItem", program,
                     [](std::string& a) { RewriteLastItemLine(a, kExitTitle + "QQQQQQQQ\xF5" "b\xA3" "cs\xA3"); },
                     [program](const std::string&) {
                       return Start(program) + "key PgDn\nkey End\nshot end\nkey Enter\nwait 20000\nkey Space\n";
                     },
                     [program](const ProgramRun& r, const std::string& a) {
                       // No later 232 in the text: the item cannot have been closed anywhere.
                       const std::string menu = ChunkText(a, kMainMenuChunk);
                       ASSERT_EQ(std::count(menu.begin(), menu.end(), '\xE8'), 21);
                       // The same title as an item closed right after those 15 characters.
                       std::string closed = qvtest::SampleIssueFile(kArchive);
                       RewriteLastItemLine(closed, kExitTitle + "QQQQQQQQ\xE8\xF5" "b\xA3" "cs\xA3");
                       const ProgramRun ref = RunWith(program, closed, Start(program) + "key PgDn\nkey End\nshot end\n");
                       if (Gfx(program)) {
                         EXPECT_EQ(TitleBar(r.png.at("end")), TitleBar(ref.png.at("end")));
                         EXPECT_FALSE(TitleBar(r.png.at("end")).empty());
                       } else {
                         EXPECT_NE(r.text.at("end").find("∙K∙I∙L∙é∙P∙é∙S∙Q∙Q∙Q∙Q∙Q∙Q∙Q∙Q∙"), std::string::npos)
                             << r.text.at("end");
                         EXPECT_EQ(r.text.at("end"), ref.text.at("end"));
                       }
                     }});
  }
  // Picture entries numbered 40 (one past the picture file) and 0 (the 8-bit count wrapped at
  // the 256th picture): nothing is shown, the key that ends the wait is read, F2 exports nothing.
  for (const auto& numberAndEntry : {std::pair{40, 24}, std::pair{0, 81}}) {
    const int number = numberAndEntry.first, entry = numberAndEntry.second;
    cases.push_back({"PictureNumber" + std::to_string(number), "gfxread",
                     [entry](std::string& a) {
                       // The entry is the last selectable one of section 10, where End puts the cursor.
                       EditKinds(a, [entry](int s, int j, char& d) {
                         if (s == 10) d = j <= entry ? '2' : '0';
                         if (s < 10 && entry == 81) d = '2';
                       });
                     },
                     [](const std::string&) {
                       return Start("gfxread") + OpenSection("gfxread", 10) + "key End\n" + "shot list\nkey Enter\nshot shown\nkey F2\nshot after\nkey Esc\n" + kQuit;
                     },
                     [number, entry](const ProgramRun& r, const std::string& a) {
                       ASSERT_EQ(NumberOf(a, 10, entry), number);
                       EXPECT_TRUE(SameScreen(r, "list", "shown")) << "something was drawn for picture " << number;
                       EXPECT_TRUE(SameScreen(r, "list", "after"));
                       EXPECT_TRUE(r.filesLeft.empty()) << "a file was left: " << r.filesLeft[0];
                     }});
  }
  return cases;
}

// How a case is named in test lists and failures.
void PrintTo(const Crafted& c, std::ostream* os) { *os << c.name << " in " << c.program; }

class CraftedData : public ::testing::TestWithParam<Crafted> {};

TEST_P(CraftedData, EndsWithItsDefinedResult) {
  const Crafted& c = GetParam();
  std::string archive = qvtest::SampleIssueFile(kArchive);
  c.damage(archive);
  ASSERT_NE(archive, qvtest::SampleIssueFile(kArchive));
  std::string script = c.script(archive);
  ProgramRun run;
  const size_t hover = script.find("@hover\n");
  if (hover != std::string::npos) {
    // The pointer goes where the first part of the run showed the twelfth item.
    const ProgramRun first = RunWith(c.program, archive, script.substr(0, hover));
    ASSERT_TRUE(first.text.count("end"));
    const auto [row, column] = Find(first.text.at("end"), "Tizenkettedik");
    ASSERT_GT(row, 0) << "the twelfth item is not on the page:\n" << first.text.at("end");
    script.replace(hover, 7, "move " + std::to_string(column + 3) + " " + std::to_string(row) + "\n");
  }
  run = RunWith(c.program, archive, script);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_EQ(run.result.err, "");
  EXPECT_EQ(run.result.out, FarewellOutput(c.program)) << "the run did not end with the farewell";
  c.check(run, archive);
}

INSTANTIATE_TEST_SUITE_P(Cases, CraftedData, ::testing::ValuesIn(Cases()),
                         [](const ::testing::TestParamInfo<Crafted>& info) {
                           return info.param.name + "_" + info.param.program;
                         });

}  // namespace
