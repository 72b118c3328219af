// Scenarios of the real txtread over the sample issue: scripted headless runs whose shots are checked cell by cell.
//
// What a screen must show is worked out here from the issue's own sources (issue/screens,
// issue/menus, issue/texts, issue/articles) and from the screen rules of the text reader (the
// frame, the colours and their monochrome translation, the buttons, the big digits), never from
// recorded shots. Each run plays a script on the headless host in a folder that holds the built
// issue; the last test drives the program in a real terminal emulator, tmux.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/run_program.h"

namespace {

using ::testing::AssertionFailure;
using ::testing::AssertionResult;
using ::testing::AssertionSuccess;

// ---------------------------------------------------------------------------------------------
// Text helpers.

using Cells = std::vector<std::string>;  // one UTF-8 character a cell

Cells SplitUtf8(const std::string& s) {
  Cells out;
  for (size_t i = 0; i < s.size();) {
    const unsigned char c = static_cast<unsigned char>(s[i]);
    const size_t n = c >= 0xF0 ? 4 : c >= 0xE0 ? 3 : c >= 0xC0 ? 2 : 1;
    out.push_back(s.substr(i, n));
    i += n;
  }
  return out;
}

std::string Join(const Cells& cells) {
  std::string s;
  for (const std::string& c : cells) s += c;
  return s;
}

std::string Repeat(const std::string& s, int n) {
  std::string out;
  for (int i = 0; i < n; ++i) out += s;
  return out;
}

std::vector<std::string> SplitLines(const std::string& text) {
  std::vector<std::string> out;
  std::istringstream in(text);
  std::string line;
  while (std::getline(in, line)) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    out.push_back(line);
  }
  return out;
}

std::string ZeroPad2(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

std::string Hex(int v) {
  char b[16];
  std::snprintf(b, sizeof b, "%02Xh", v & 0xFF);
  return b;
}

// "∙" and then each character upper-cased (a-z only) followed by "∙".
std::string SpacedCaps(const std::string& text) {
  std::string out = "∙";
  for (std::string c : SplitUtf8(text)) {
    if (c.size() == 1 && c[0] >= 'a' && c[0] <= 'z') c[0] = static_cast<char>(c[0] - 'a' + 'A');
    out += c + "∙";
  }
  return out;
}

// ---------------------------------------------------------------------------------------------
// Colours: the attribute that the console makes of a foreground and a background, through the
// monochrome translation when the display is monochrome.

struct Look {
  bool mono = false;
  int Attr(int fg, int bg) const {
    if (mono) {
      switch (fg) {
        case 1: case 8: fg = 0; break;
        case 10: case 11: case 14: fg = 7; break;
        case 139: fg = 135; break;
        default: break;
      }
      bg = bg == 1 ? 0 : bg == 3 ? 7 : bg;
    }
    const int fgPart = fg >= 16 ? ((fg & 0x0F) | 0x80) : fg;
    return ((bg & 7) << 4) | fgPart;
  }
};

const Look kColour{false};
const Look kMono{true};

// ---------------------------------------------------------------------------------------------
// Shots.

struct Cell {
  int col = 0, row = 0;
};
const Cell kNoPointer{0, 0};
const Cell kParked{80, 25};  // where every script parks the pointer first

struct Screen {
  std::string name;
  std::vector<Cells> rows;              // 25 rows of 80 cells
  std::vector<std::vector<int>> attrs;  // 25 rows of 80 attributes
  Cell pointer;                         // the cell the driver's pointer shows on, if any

  std::string Text(int col, int row, int n) const {
    std::string s;
    for (int c = col; c < col + n; ++c) s += rows[row - 1][c - 1];
    return s;
  }
  int Attr(int col, int row) const { return attrs[row - 1][col - 1]; }
  // What a cell holding `want` shows: the pointer's cell shows the attribute AND 77h XOR 77h.
  int Shown(int col, int row, int want) const {
    return col == pointer.col && row == pointer.row ? ((want & 0x77) ^ 0x77) : want;
  }
};

// Expected attributes, -1 where nothing is expected.
using AttrGrid = std::vector<std::vector<int>>;
AttrGrid EmptyGrid() { return AttrGrid(25, std::vector<int>(80, -1)); }

AssertionResult GridShown(const Screen& s, const AttrGrid& grid) {
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const int want = grid[row - 1][col - 1];
      if (want < 0) continue;
      if (s.Attr(col, row) != s.Shown(col, row, want))
        return AssertionFailure() << s.name << ": attribute at column " << col << ", row " << row << " is "
                                  << Hex(s.Attr(col, row)) << ", expected " << Hex(s.Shown(col, row, want));
    }
  return AssertionSuccess();
}

AssertionResult AttrRun(const Screen& s, int col, int row, int n, int want) {
  AttrGrid grid = EmptyGrid();
  for (int c = col; c < col + n; ++c) grid[row - 1][c - 1] = want;
  return GridShown(s, grid);
}

// ---------------------------------------------------------------------------------------------
// Runs.

// The built sample issue, copied once per test process into a folder the runs share; every
// run writes its script and shots into a folder of its own.
const std::string& IssueFolder() {
  struct Folder {
    std::string path;
    Folder() : path(qvtest::MakeTempDir("scen-txt-issue")) { qvtest::CopySampleIssue(path); }
    ~Folder() {
      std::error_code ec;
      std::filesystem::remove_all(path, ec);
    }
  };
  static const Folder folder;
  return folder.path;
}

struct Session {
  qvtest::RunResult result;
  std::string shots;

  Session() = default;
  Session(const Session&) = delete;
  Session& operator=(const Session&) = delete;
  ~Session() {
    // A failed scenario keeps its shots for a look.
    std::error_code ec;
    if (!::testing::Test::HasFailure()) std::filesystem::remove_all(shots, ec);
    else std::printf("scenario files kept in %s\n", shots.c_str());
  }

  Screen Shot(const std::string& name, Cell pointer = kParked) const {
    Screen s;
    s.name = name;
    s.pointer = pointer;
    s.rows.assign(25, Cells(80, "?"));
    s.attrs.assign(25, std::vector<int>(80, -1));
    const auto text = SplitLines(qvtest::ReadFile(shots + "/" + name + ".txt"));
    const auto attr = SplitLines(qvtest::ReadFile(shots + "/" + name + ".attr"));
    if (text.size() != 25 || attr.size() != 25) {
      ADD_FAILURE() << "shot " << name << ": " << text.size() << " text rows and " << attr.size()
                    << " attribute rows, not 25 (exit code " << result.exitCode << ", " << result.err << ")";
      return s;
    }
    for (int r = 0; r < 25; ++r) {
      const Cells cells = SplitUtf8(text[r]);
      if (cells.size() != 80 || attr[r].size() != 160) {
        ADD_FAILURE() << "shot " << name << ": row " << r + 1 << " is not 80 cells";
        continue;
      }
      s.rows[r] = cells;
      for (int c = 0; c < 80; ++c) s.attrs[r][c] = std::stoi(attr[r].substr(2 * c, 2), nullptr, 16);
    }
    return s;
  }
};

std::unique_ptr<Session> Play(const std::string& script, const std::vector<std::string>& args = {},
                              std::map<std::string, std::string> env = {}, int timeoutSeconds = 60) {
  auto s = std::make_unique<Session>();
  s->shots = qvtest::MakeTempDir("scen-txt");
  qvtest::WriteFile(s->shots + "/script.txt", script);
  env["QV_HOST"] = "headless";
  env["QV_SCRIPT"] = s->shots + "/script.txt";
  env["QV_SHOTS"] = s->shots;
  s->result = qvtest::RunProgram("txtread", args, env, IssueFolder(), timeoutSeconds);
  return s;
}

// Parks the pointer on the frame's bottom-right corner and passes the three start screens.
const std::string kPastStart = "move 80 25\nkey Enter\nkey Enter\nkey Enter\n";

// "key NAME" for each space-separated name.
std::string Keys(const std::string& names) {
  std::istringstream in(names);
  std::string out, name;
  while (in >> name) out += "key " + name + "\n";
  return out;
}

void ExpectRanOut(const Session& s) {
  EXPECT_EQ(s.result.exitCode, 97) << s.result.err;
  EXPECT_NE(s.result.err.find("script ended"), std::string::npos) << s.result.err;
}

// ---------------------------------------------------------------------------------------------
// The issue's sources.

std::vector<std::string> SourceLines(const std::string& relative) {
  const std::string text = qvtest::ReadFile(qvtest::SourceDir() + "/issue/" + relative);
  if (text.empty()) ADD_FAILURE() << "cannot read issue/" << relative;
  std::vector<std::string> out;
  for (const std::string& line : SplitLines(text))
    if (line.rfind("%%", 0) != 0) out.push_back(line);
  return out;
}

// One character or padding run of a source line, as the reader draws it.
struct Tok {
  bool flex = false;  // padding the builder filled: any number of spaces
  std::string ch;
  int colour = 11;
};

// A source line in drawn characters, each in the colour its markup gives; `colour` carries
// over from line to line, as the reader's drawing colour does.
std::vector<Tok> Tokenize(const std::string& line, int& colour) {
  std::vector<Tok> out;
  const Cells cs = SplitUtf8(line);
  for (size_t i = 0; i < cs.size(); ++i) {
    if (cs[i] != "{") {
      out.push_back({false, cs[i], colour});
      continue;
    }
    if (i + 1 < cs.size() && cs[i + 1] == "{") {
      out.push_back({false, "{", colour});
      ++i;
      continue;
    }
    std::string name;
    size_t j = i + 1;
    for (; j < cs.size() && cs[j] != "}"; ++j) name += cs[j];
    i = j;
    if (name == "y" || name == "w") colour = 14;
    else if (name == "c") colour = 11;
    else if (name == "g") colour = 10;
    else if (name == "pad" || name == "center" || name == "right") out.push_back({true, "", colour});
    else if (name == "nop" || name == "bel" || name == "eof" || name == "noeol") {
    } else if (name.size() == 6 && name.rfind("pic ", 0) == 0) {
      // The link and its two digits are not drawn.
    } else {
      ADD_FAILURE() << "markup these scenarios do not model: {" << name << "}";
    }
  }
  return out;
}

// Lays the tokens over the cells from `ci`: each character on its cell, each padding run over
// any number of spaces, and blanks after the last. `at` gets each character's cell.
bool Place(const std::vector<Tok>& t, size_t ti, const Cells& cells, size_t ci, std::vector<int>& at) {
  if (ti == t.size()) {
    for (; ci < cells.size(); ++ci)
      if (cells[ci] != " ") return false;
    return true;
  }
  if (t[ti].flex) {
    for (size_t k = ci;; ++k) {
      if (Place(t, ti + 1, cells, k, at)) return true;
      if (k >= cells.size() || cells[k] != " ") return false;
    }
  }
  if (ci >= cells.size() || cells[ci] != t[ti].ch) return false;
  at[ti] = static_cast<int>(ci);
  return Place(t, ti + 1, cells, ci + 1, at);
}

// Pages of 13 lines: a text's lines end in CR LF except a last one marked {noeol}.
int PageCount(const std::vector<std::string>& lines) {
  int crs = static_cast<int>(lines.size());
  if (!lines.empty() && lines.back().find("{noeol}") != std::string::npos) --crs;
  return crs == 0 ? 1 : (crs - 1) / 13 + 1;
}

// Rows 7-19 show page `page` of the text from column 3. With `colour` (the drawing colour in
// force when the page starts, carried on to the next page) the attribute of every drawn
// character goes into `grid`; the text's 20th, 40th ... lines start again in colour 11.
AssertionResult PageText(const Screen& s, const std::vector<std::string>& lines, int page, int* colour,
                         const Look& look, AttrGrid* grid) {
  for (int k = 0; k < 13; ++k) {
    const int row = 7 + k;
    const size_t n = static_cast<size_t>((page - 1) * 13 + k);
    const Cells cells(s.rows[row - 1].begin() + 2, s.rows[row - 1].begin() + 79);
    std::vector<Tok> toks;
    if (n < lines.size()) {
      int c = colour ? *colour : 11;
      if ((n + 1) % 20 == 0) c = 11;
      toks = Tokenize(lines[n], c);
      if (colour) *colour = c;
    }
    std::vector<int> at(toks.size(), -1);
    if (!Place(toks, 0, cells, 0, at))
      return AssertionFailure() << s.name << ": row " << row << " shows\n  '" << Join(cells) << "'\nnot line "
                                << n + 1 << "\n  '" << (n < lines.size() ? lines[n] : "") << "'";
    if (colour && grid)
      for (size_t i = 0; i < toks.size(); ++i)
        if (!toks[i].flex) (*grid)[row - 1][at[i] + 2] = look.Attr(toks[i].colour, 1);
  }
  return AssertionSuccess();
}

// A start screen's source: legend, 25 rows of text, 25 rows of legend letters.
struct ScreenImage {
  std::vector<Cells> text;
  AttrGrid attr;
};

ScreenImage LoadScreenImage(const std::string& file) {
  std::map<std::string, int> legend;
  int first = -1;
  std::vector<std::string> text, colour;
  std::string part;
  for (const std::string& line : SourceLines("screens/" + file)) {
    if (line == "[legend]" || line == "[text]" || line == "[colour]") {
      part = line;
    } else if (part == "[legend]") {
      std::istringstream in(line);
      std::string letter, blink;
      int fg = 0, bg = 0;
      if (!(in >> letter >> fg >> bg)) continue;
      const int attr = fg | (bg << 4) | ((in >> blink) ? 0x80 : 0);
      legend[letter] = attr;
      if (first < 0) first = attr;
    } else if (part == "[text]") {
      text.push_back(line);
    } else if (part == "[colour]") {
      colour.push_back(line);
    }
  }
  EXPECT_LE(text.size(), 25u) << file;
  EXPECT_LE(colour.size(), 25u) << file;
  ScreenImage img;
  img.attr = AttrGrid(25, std::vector<int>(80, first));
  for (int r = 0; r < 25; ++r) {
    Cells row = r < static_cast<int>(text.size()) ? SplitUtf8(text[r]) : Cells{};
    row.resize(80, " ");
    img.text.push_back(row);
    if (r < static_cast<int>(colour.size()))
      for (size_t c = 0; c < colour[r].size() && c < 80; ++c) {
        const auto it = legend.find(std::string(1, colour[r][c]));
        if (it != legend.end()) img.attr[r][c] = it->second;
      }
  }
  return img;
}

struct Entry {
  char kind = 'H';    // H heading, A article, P picture
  std::string title;  // the 30 title characters, trailing spaces included
  bool Selectable() const { return kind == 'A' || kind == 'P'; }
};

// Entries 1 ... C of a section; entry n is at index n.
std::vector<Entry> SectionEntries(int section) {
  std::vector<Entry> entries(1);
  for (const std::string& line : SourceLines("menus/section" + ZeroPad2(section) + ".txt")) {
    if (line.size() < 4) continue;
    Entry e;
    e.kind = line[0];
    std::string title = line.substr(4);
    const size_t bar = title.find('|');
    if (bar != std::string::npos) title.resize(bar);
    while (!title.empty() && title.back() == ' ') title.pop_back();
    Cells cells = SplitUtf8(title);
    cells.resize(30, " ");
    e.title = Join(cells);
    entries.push_back(e);
  }
  return entries;
}

int Count(const std::vector<Entry>& e) { return static_cast<int>(e.size()) - 1; }
int ListPages(const std::vector<Entry>& e) { return (Count(e) + 25) / 26; }
int FirstSelectable(const std::vector<Entry>& e, int from) {
  for (int n = from; n <= Count(e); ++n)
    if (e[n].Selectable()) return n;
  return 0;
}
int LastSelectable(const std::vector<Entry>& e) {
  for (int n = Count(e); n >= 1; --n)
    if (e[n].Selectable()) return n;
  return 0;
}
int ListPageOf(int n) { return (n - 1) / 26 + 1; }
Cell EntryCell(int n) {
  const int slot = (n - 1) % 26 + 1;
  return slot <= 13 ? Cell{5, 6 + slot} : Cell{46, 6 + slot - 13};
}

struct MenuItem {
  std::string text;
  int length = 0, page = 0, row = 0, left = 0;
};

// The main menu's items: the text between two {w}, where the pager draws it.
std::vector<MenuItem> MenuItems() {
  std::vector<MenuItem> items;
  const auto lines = SourceLines("texts/mainmenu.txt");
  for (size_t n = 0; n < lines.size(); ++n) {
    const Cells cs = SplitUtf8(lines[n]);
    int drawn = 0;
    bool inside = false;
    MenuItem item;
    for (size_t i = 0; i < cs.size(); ++i) {
      if (cs[i] == "{") {
        std::string name;
        while (++i < cs.size() && cs[i] != "}") name += cs[i];
        if (name != "w") continue;
        if (!inside) {
          item = MenuItem{};
          item.left = drawn + 3;
          item.page = static_cast<int>(n) / 13 + 1;
          item.row = static_cast<int>(n) % 13 + 7;
        } else {
          items.push_back(item);
        }
        inside = !inside;
        continue;
      }
      ++drawn;
      if (inside) {
        item.text += cs[i];
        ++item.length;
      }
    }
  }
  EXPECT_EQ(items.size(), 11u);
  return items;
}

// ---------------------------------------------------------------------------------------------
// The frame and the widgets.

std::vector<Cells> FrameRows() {
  const auto h = [](int n) { return Repeat("─", n); };
  std::vector<std::string> r(25);
  r[0] = "┌" + h(68) + "┬" + h(9) + "┐";
  r[1] = "│" + Repeat(" ", 25) + "∙ ZORBIKAN #10 ≈ Borzangok ∙" + Repeat(" ", 15) + "│    /    │";
  r[2] = "└" + h(68) + "┴" + h(9) + "┘";
  r[3] = "┌" + h(78) + "┐";
  r[4] = "├" + h(19) + "┤" + Repeat(" ", 37) + "├" + h(20) + "┤";
  r[5] = "├" + h(78) + "┤";
  for (int i = 6; i <= 18; ++i) r[i] = "│" + Repeat(" ", 78) + "│";
  r[19] = "└" + h(78) + "┘";
  r[20] = "┌" + h(7) + "┬" + h(7) + "┬" + h(7) + "┬" + h(17) + "┬" + h(13) + "┬" + h(22) + "┐";
  r[21] = "│   ▄   │   ▄   │  ▄█▄  │ ▄▄▄ ▄▄▄ ▄ ▄ ▄▄▄ │ ▄▄  ▄▄▄ ▄▄▄ │" + Repeat(" ", 22) + "│";
  r[22] = "│ ▄████ │ ████▄ │ ▀███▀ │ █▄▄ █▄█ █ █ █▄  │ █ █ █ █ █▄▄ │" + Repeat(" ", 22) + "│";
  r[23] = "│  ▀█▀▀ │ ▀▀█▀  │  ███  │ ▄▄█ █ █ ▀█▀ █▄▄ │ █▄▀ █▄█ ▄▄█ │" + Repeat(" ", 22) + "│";
  r[24] = "└" + h(7) + "┴" + h(7) + "┴" + h(7) + "┴" + h(17) + "┴" + h(13) + "┴" + h(22) + "┘";
  std::vector<Cells> rows;
  for (const std::string& s : r) {
    rows.push_back(SplitUtf8(s));
    EXPECT_EQ(rows.back().size(), 80u) << s;
  }
  return rows;
}

// Cells that only the frame writes, while the reader's screen is up: not the page counter,
// the title line, the text area or the clock.
bool FrameOnly(int col, int row) {
  if (row == 2) return col < 73 || col == 75 || col > 77;
  if (row == 5) return col <= 22 || col >= 58;
  if (row >= 7 && row <= 19) return col <= 2 || col == 80;
  if (row >= 22 && row <= 24) return col <= 59 || col >= 77;
  return true;
}

bool ButtonCell(int col, int row) {
  if (row < 22 || row > 24) return false;
  return (col >= 3 && col <= 7) || (col >= 11 && col <= 15) || (col >= 18 && col <= 24) || (col >= 27 && col <= 41);
}

AssertionResult FrameShown(const Screen& s, const Look& look) {
  static const std::vector<Cells> frame = FrameRows();
  AttrGrid grid = EmptyGrid();
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      if (!FrameOnly(col, row)) continue;
      if (s.rows[row - 1][col - 1] != frame[row - 1][col - 1])
        return AssertionFailure() << s.name << ": frame cell at column " << col << ", row " << row << " shows '"
                                  << s.rows[row - 1][col - 1] << "', not '" << frame[row - 1][col - 1] << "'\n"
                                  << s.Text(1, row, 80);
      if (!ButtonCell(col, row)) grid[row - 1][col - 1] = look.Attr(11, 1);
    }
  return GridShown(s, grid);
}

// The four redrawable buttons in their states' colours (their art is the frame's).
AssertionResult ButtonsShown(const Screen& s, const Look& look, bool prev, bool next, bool back, bool save) {
  struct Button {
    const char* name;
    int col, width, colour;
  };
  const Button buttons[] = {{"previous", 3, 5, prev ? 11 : 8},
                            {"next", 11, 5, next ? 11 : 8},
                            {"back", 18, 7, back ? 11 : 8},
                            {"SAVE", 27, 15, save ? 139 : 11}};
  for (const Button& b : buttons)
    for (int row = 22; row <= 24; ++row) {
      const AssertionResult r = AttrRun(s, b.col, row, b.width, look.Attr(b.colour, 1));
      if (!r) return AssertionFailure() << b.name << " button: " << r.message();
    }
  return AssertionSuccess();
}

AssertionResult CounterShown(const Screen& s, const Look& look, int page, int pages) {
  if (s.Text(73, 2, 2) != ZeroPad2(page) || s.Text(75, 2, 1) != "/" || s.Text(76, 2, 2) != ZeroPad2(pages))
    return AssertionFailure() << s.name << ": page counter '" << s.Text(73, 2, 5) << "', expected "
                              << ZeroPad2(page) << "/" << ZeroPad2(pages);
  AttrGrid grid = EmptyGrid();
  for (int col : {73, 74, 76, 77}) grid[1][col - 1] = look.Attr(14, 1);
  return GridShown(s, grid);
}

const char* const kBigDigits[10][3] = {
    {"▄▄▄", "█ █", "█▄█"}, {"  ▄", "  █", "  █"}, {"▄▄▄", "▄▄█", "█▄▄"}, {"▄▄▄", " ▄█", "▄▄█"},
    {"▄ ▄", "█▄█", "  █"}, {"▄▄▄", "█▄▄", "▄▄█"}, {"▄▄▄", "█▄▄", "█▄█"}, {"▄▄▄", "  █", "  █"},
    {"▄▄▄", "█▄█", "█▄█"}, {"▄▄▄", "█▄█", "▄▄█"}};

// The clock's four big digits at columns 60, 64, 70 and 74 of rows 22-24.
AssertionResult ClockShown(const Screen& s, const Look& look, const std::string& hhmm) {
  const int cols[4] = {60, 64, 70, 74};
  for (int i = 0; i < 4; ++i)
    for (int k = 0; k < 3; ++k) {
      const std::string want = kBigDigits[hhmm[i] - '0'][k];
      if (s.Text(cols[i], 22 + k, 3) != want)
        return AssertionFailure() << s.name << ": clock digit " << i + 1 << " of " << hhmm << ", row " << 22 + k
                                  << " shows '" << s.Text(cols[i], 22 + k, 3) << "', not '" << want << "'";
      const AssertionResult r = AttrRun(s, cols[i], 22 + k, 3, look.Attr(11, 1));
      if (!r) return r;
    }
  return AssertionSuccess();
}

// ---------------------------------------------------------------------------------------------
// Whole screens of the reader.

const std::vector<std::string>& MenuLines() {
  static const std::vector<std::string> lines = SourceLines("texts/mainmenu.txt");
  return lines;
}
const std::vector<std::string>& HelpLines() {
  static const std::vector<std::string> lines = SourceLines("texts/help.txt");
  return lines;
}
// Article 1 (section 1, entry 2), the editorial: hand-written, several pages.
const std::vector<std::string>& EditorialLines() {
  static const std::vector<std::string> lines = SourceLines("articles/eloszo.txt");
  return lines;
}

// The main menu on `page` with item `cursor` highlighted. `colour` as in PageText.
// `back`: the back button as the frame draws it, after a whole-screen redraw (the menu draws
// it disabled only when it is entered).
AssertionResult MenuShown(const Screen& s, const Look& look, int page, int cursor, int* colour = nullptr,
                          bool back = false) {
  static const std::vector<MenuItem> items = MenuItems();
  const int pages = PageCount(MenuLines());
  AttrGrid grid = EmptyGrid();
  AssertionResult r = PageText(s, MenuLines(), page, colour, look, &grid);
  if (!r) return r;
  for (int k = 1; k <= static_cast<int>(items.size()); ++k) {
    const MenuItem& item = items[k - 1];
    if (item.page != page) continue;
    for (int c = item.left; c < item.left + item.length; ++c)
      grid[item.row - 1][c - 1] = k == cursor ? look.Attr(0, 3) : look.Attr(14, 1);
  }
  if (!(r = GridShown(s, grid))) return r;
  // The title line: 35 blanks from column 23 and the item's first 15 characters spaced.
  const Cells head = SplitUtf8(items[cursor - 1].text);
  const Cells title = SplitUtf8(SpacedCaps(Join(Cells(head.begin(), head.begin() + std::min<size_t>(15, head.size())))));
  Cells want(35, " ");
  const int at = (80 - static_cast<int>(title.size())) / 2;
  for (size_t i = 0; i < title.size(); ++i) want[at - 23 + i] = title[i];
  if (s.Text(23, 5, 35) != Join(want))
    return AssertionFailure() << s.name << ": title line '" << s.Text(23, 5, 35) << "', expected '" << Join(want) << "'";
  if (!(r = AttrRun(s, 23, 5, 35, look.Attr(11, 1)))) return r;
  if (!(r = CounterShown(s, look, page, pages))) return r;
  if (!(r = FrameShown(s, look))) return r;
  return ButtonsShown(s, look, page != 1, page != pages, back, false);
}

// Page `page` of a section's list with entry `cursor` highlighted and named on the title line.
AssertionResult ListShown(const Screen& s, const Look& look, int section, int page, int cursor, bool save = false) {
  const std::vector<Entry> e = SectionEntries(section);
  std::vector<Cells> want(13, Cells(77, " "));
  AttrGrid grid = EmptyGrid();
  for (int slot = 1; slot <= 26; ++slot) {
    const int n = (page - 1) * 26 + slot;
    if (n > Count(e)) break;
    const Cell at = EntryCell(n);
    const Cells title = SplitUtf8(e[n].title);
    const int colour = n == cursor ? look.Attr(0, 3) : e[n].kind == 'H' ? look.Attr(14, 1) : look.Attr(11, 1);
    for (int i = 0; i < 30; ++i) {
      want[at.row - 7][at.col - 3 + i] = title[i];
      grid[at.row - 1][at.col - 1 + i] = colour;
    }
  }
  for (int row = 7; row <= 19; ++row)
    if (s.Text(3, row, 77) != Join(want[row - 7]))
      return AssertionFailure() << s.name << ": section " << section << " list page " << page << ", row " << row
                                << " shows\n  '" << s.Text(3, row, 77) << "'\nnot\n  '" << Join(want[row - 7]) << "'";
  AssertionResult r = GridShown(s, grid);
  if (!r) return r;
  const std::string line = "   " + e[cursor].title + "    ";
  if (s.Text(22, 5, 37) != line)
    return AssertionFailure() << s.name << ": title line '" << s.Text(22, 5, 37) << "', expected '" << line << "'";
  if (!(r = AttrRun(s, 25, 5, 30, look.Attr(11, 1)))) return r;
  if (!(r = CounterShown(s, look, page, ListPages(e)))) return r;
  if (!(r = FrameShown(s, look))) return r;
  return ButtonsShown(s, look, page != 1, page != ListPages(e), true, save);
}

// A page of a text in the pager under a section entry's title (an article or the picture notice).
AssertionResult PagerShown(const Screen& s, const Look& look, const std::vector<std::string>& lines, int page,
                           const std::string& entryTitle, int* colour) {
  AttrGrid grid = EmptyGrid();
  AssertionResult r = PageText(s, lines, page, colour, look, &grid);
  if (!r) return r;
  if (!(r = GridShown(s, grid))) return r;
  if (s.Text(25, 5, 30) != entryTitle)
    return AssertionFailure() << s.name << ": title line '" << s.Text(25, 5, 30) << "', expected '" << entryTitle << "'";
  const int pages = PageCount(lines);
  if (!(r = CounterShown(s, look, page, pages))) return r;
  if (!(r = FrameShown(s, look))) return r;
  return ButtonsShown(s, look, page != 1, page != pages, true, false);
}

AssertionResult HelpShown(const Screen& s, const Look& look, int page, int* colour) {
  AttrGrid grid = EmptyGrid();
  AssertionResult r = PageText(s, HelpLines(), page, colour, look, &grid);
  if (!r) return r;
  if (!(r = GridShown(s, grid))) return r;
  if (s.Text(27, 5, 28) != "Hogyan használd a Zorbikant!")
    return AssertionFailure() << s.name << ": help heading '" << s.Text(27, 5, 28) << "'";
  if (!(r = AttrRun(s, 27, 5, 28, look.Attr(11, 1)))) return r;
  const int pages = PageCount(HelpLines());
  if (!(r = CounterShown(s, look, page, pages))) return r;
  if (!(r = FrameShown(s, look))) return r;
  return ButtonsShown(s, look, page != 1, page != pages, true, false);
}

// The farewell screen (chunk 6) printed from the top of a blanked screen in 7 on 0: the
// printed cells of each line hold 07h, the rest of the screen stays 00h.
AssertionResult FarewellScreenShown(const Screen& s) {
  const auto lines = SourceLines("texts/farewell_screen.txt");
  for (int row = 1; row <= 25; ++row) {
    int colour = 11;
    const std::vector<Tok> toks =
        row <= static_cast<int>(lines.size()) ? Tokenize(lines[row - 1], colour) : std::vector<Tok>{};
    std::vector<int> at(toks.size(), -1);
    if (!Place(toks, 0, s.rows[row - 1], 0, at))
      return AssertionFailure() << s.name << ": farewell row " << row << " shows '" << s.Text(1, row, 80) << "'";
    const AssertionResult r = AttrRun(s, 1, row, static_cast<int>(toks.size()), 0x07);
    if (!r) return r;
    if (toks.size() < 80) {
      const AssertionResult rest = AttrRun(s, static_cast<int>(toks.size()) + 1, row, 80 - static_cast<int>(toks.size()), 0);
      if (!rest) return rest;
    }
  }
  return AssertionSuccess();
}

// Lines that a console shows, trailing blanks dropped, match the farewell text (chunk 7).
AssertionResult FarewellTextLines(const std::vector<std::string>& shown) {
  const auto lines = SourceLines("texts/farewell_text.txt");
  if (shown.size() < lines.size())
    return AssertionFailure() << shown.size() << " lines, the farewell text has " << lines.size();
  for (size_t i = 0; i < lines.size(); ++i) {
    int colour = 11;
    const std::vector<Tok> toks = Tokenize(lines[i], colour);
    Cells cells = SplitUtf8(shown[i]);
    if (cells.size() < 80) cells.resize(80, " ");
    std::vector<int> at(toks.size(), -1);
    if (!Place(toks, 0, cells, 0, at))
      return AssertionFailure() << "farewell line " << i + 1 << " is\n  '" << shown[i] << "'\nnot\n  '" << lines[i] << "'";
  }
  return AssertionSuccess();
}

// The program quit: exit code 0 and the farewell text and nothing else left on standard output.
void ExpectQuit(const Session& s) {
  EXPECT_EQ(s.result.exitCode, 0) << s.result.err;
  EXPECT_EQ(s.result.err, "");
  const auto out = SplitLines(s.result.out);
  EXPECT_EQ(out.size(), SourceLines("texts/farewell_text.txt").size()) << s.result.out;
  EXPECT_TRUE(FarewellTextLines(out)) << s.result.out;
  ASSERT_FALSE(s.result.out.empty());
  EXPECT_EQ(s.result.out.back(), '\n');
}

// How the main menu reaches item k (1-10) from item 1 of page 1, and opens it.
std::string OpenSection(int k) {
  if (k <= 8) return Keys(Repeat("Down ", k - 1) + "Enter");
  return Keys("PgDn " + Repeat("Down ", k - 9) + "Enter");
}

// ---------------------------------------------------------------------------------------------
// Start screens.

struct StartCase {
  const char* name;
  std::vector<std::string> args;
  bool mono;
};

void PrintTo(const StartCase& c, std::ostream* os) { *os << c.name; }

class StartScreens : public ::testing::TestWithParam<StartCase> {};

// Chunks 1-3 are copied to the screen as they are, each until a key or a mouse button; in
// monochrome only their characters, over white on black.
TEST_P(StartScreens, ShowTheIssueImagesUntilInput) {
  const StartCase& c = GetParam();
  const auto s = Play(std::string("move 80 25\nshot start1\nkey Space\nshot start2\nclick right\nwait 50\n") +
                          "shot start3\nkey Enter\nshot menu\nkey Esc\nkey Space\n",
                      c.args);
  const char* files[3] = {"title.scr", "credits.scr", "moving.scr"};
  for (int i = 0; i < 3; ++i) {
    const ScreenImage img = LoadScreenImage(files[i]);
    const Screen shot = s->Shot("start" + std::to_string(i + 1), kNoPointer);
    for (int row = 1; row <= 25; ++row) EXPECT_EQ(shot.Text(1, row, 80), Join(img.text[row - 1])) << files[i] << " row " << row;
    AttrGrid want = img.attr;
    if (c.mono)
      for (auto& row : want) std::fill(row.begin(), row.end(), 0x0F);
    EXPECT_TRUE(GridShown(shot, want)) << files[i];
  }
  EXPECT_TRUE(MenuShown(s->Shot("menu"), c.mono ? kMono : kColour, 1, 1));
  ExpectQuit(*s);
}

INSTANTIATE_TEST_SUITE_P(Display, StartScreens,
                         ::testing::Values(StartCase{"colour", {}, false}, StartCase{"mono", {"MONO"}, true}),
                         [](const ::testing::TestParamInfo<StartCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// The main menu.

TEST(MainMenu, FirstScreenHighlightsItemOneInItsFrame) {
  const auto s = Play(kPastStart + "shot menu\nkey Esc\n");
  int colour = 11;
  EXPECT_TRUE(MenuShown(s->Shot("menu"), kColour, 1, 1, &colour));
  // Item 1's highlight and name, as the menu's text puts them.
  const Screen shot = s->Shot("menu");
  EXPECT_EQ(shot.Text(10, 9, 6), "Híradó");
  EXPECT_TRUE(AttrRun(shot, 10, 9, 6, 0x30));
  EXPECT_EQ(shot.Text(33, 5, 13), "∙H∙í∙R∙A∙D∙ó∙");
  ExpectQuit(*s);
}

struct MoveCase {
  const char* name;
  const char* keys;
  int page, cursor;
};

void PrintTo(const MoveCase& c, std::ostream* os) { *os << c.name; }

class MainMenuMoves : public ::testing::TestWithParam<MoveCase> {};

TEST_P(MainMenuMoves, HighlightAndPage) {
  const MoveCase& c = GetParam();
  const auto s = Play(kPastStart + Keys(c.keys) + "shot menu\n");
  EXPECT_TRUE(MenuShown(s->Shot("menu"), kColour, c.page, c.cursor)) << c.keys;
  ExpectRanOut(*s);
}

// Page 1 holds items 1-8, page 2 items 9-11; moves never leave the page shown, page turns
// land on the first item of page 2 or the last of page 1.
const MoveCase kMoves[] = {
    {"down", "Down", 1, 2},
    {"down_stops_at_page_end", "Down Down Down Down Down Down Down Down Down", 1, 8},
    {"up_on_first_does_nothing", "Up", 1, 1},
    {"end", "End", 1, 8},
    {"end_up", "End Up", 1, 7},
    {"end_home", "End Home", 1, 1},
    {"pgdn", "PgDn", 2, 9},
    {"right", "Right", 2, 9},
    {"pgdn_twice_stays", "PgDn PgDn", 2, 9},
    {"pgdn_up_on_first_of_page", "PgDn Up", 2, 9},
    {"pgdn_down", "PgDn Down", 2, 10},
    {"pgdn_down_stops_at_11", "PgDn Down Down Down", 2, 11},
    {"pgdn_end", "PgDn End", 2, 11},
    {"pgdn_end_home", "PgDn End Home", 2, 9},
    {"pgdn_pgup", "PgDn PgUp", 1, 8},
    {"pgdn_left", "PgDn Left", 1, 8},
    {"pgup_on_first_page", "Down PgUp", 1, 2},
};

INSTANTIATE_TEST_SUITE_P(Keys, MainMenuMoves, ::testing::ValuesIn(kMoves),
                         [](const ::testing::TestParamInfo<MoveCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// Every section's list.

class Sections : public ::testing::TestWithParam<int> {};

// Enter on item k opens section k on its first page with the cursor on the first selectable
// entry; End goes to the last selectable entry and its page; Esc comes back to the menu with
// item k highlighted on the page it was chosen from.
TEST_P(Sections, OpenOnFirstPageAndReachTheLastEntry) {
  const int k = GetParam();
  const std::vector<Entry> e = SectionEntries(k);
  ASSERT_GT(Count(e), 1);
  const auto s = Play(kPastStart + OpenSection(k) + "shot first\nkey End\nshot last\nkey Esc\nshot menu\nkey Esc\n");
  EXPECT_TRUE(ListShown(s->Shot("first"), kColour, k, 1, FirstSelectable(e, 2)));
  const int last = LastSelectable(e);
  EXPECT_TRUE(ListShown(s->Shot("last"), kColour, k, ListPageOf(last), last));
  EXPECT_TRUE(MenuShown(s->Shot("menu"), kColour, k <= 8 ? 1 : 2, k));
  ExpectQuit(*s);
}

INSTANTIATE_TEST_SUITE_P(Issue10, Sections, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<int>& p) { return "section" + ZeroPad2(p.param); });

// ---------------------------------------------------------------------------------------------
// The article pager.

// The editorial over its pages: paging forward draws each page in the colours its text sets,
// carried over from the page before; PgDn on the last page does nothing; Home, End, PgUp,
// Left jump; Esc returns to the list with the same entry highlighted.
TEST(Article, PagesForwardAndJumps) {
  const auto& lines = EditorialLines();
  const int pages = PageCount(lines);
  ASSERT_GE(pages, 5);
  const std::vector<Entry> e = SectionEntries(1);
  ASSERT_EQ(e[2].kind, 'A');
  std::string script = kPastStart + Keys("Enter Enter") + "shot p1\n";
  for (int p = 2; p <= pages; ++p) script += std::string(p == 3 ? "key Right\n" : "key PgDn\n") + "shot p" + std::to_string(p) + "\n";
  script += "key PgDn\nshot past_end\nkey Home\nshot home\nkey End\nshot end\nkey PgUp\nshot pgup\nkey Left\nshot left\n";
  script += "key Esc\nshot list\nkey Esc\nkey Esc\n";
  const auto s = Play(script);
  int colour = 11;
  for (int p = 1; p <= pages; ++p)
    EXPECT_TRUE(PagerShown(s->Shot("p" + std::to_string(p)), kColour, lines, p, e[2].title, &colour)) << "page " << p;
  const Screen last = s->Shot("p" + std::to_string(pages));
  const Screen pastEnd = s->Shot("past_end");
  EXPECT_EQ(pastEnd.rows, last.rows);
  EXPECT_EQ(pastEnd.attrs, last.attrs);
  EXPECT_TRUE(PagerShown(s->Shot("home"), kColour, lines, 1, e[2].title, nullptr));
  EXPECT_TRUE(PagerShown(s->Shot("end"), kColour, lines, pages, e[2].title, nullptr));
  EXPECT_TRUE(PagerShown(s->Shot("pgup"), kColour, lines, pages - 1, e[2].title, nullptr));
  EXPECT_TRUE(PagerShown(s->Shot("left"), kColour, lines, pages - 2, e[2].title, nullptr));
  EXPECT_TRUE(ListShown(s->Shot("list"), kColour, 1, 1, 2));
  ExpectQuit(*s);
}

// A picture entry shows chunk 5's notice in the pager under the entry's title; help asked for
// there comes back to the notice, and Esc to the list on the same entry.
TEST(Article, PictureEntryShowsTheNotice) {
  const std::vector<Entry> e = SectionEntries(1);
  ASSERT_EQ(e[3].kind, 'P');
  const auto s = Play(kPastStart + Keys("Enter Down") + "shot list\nkey Enter\nshot notice\nkey F1\nshot help\n" +
                      "key Esc\nshot again\nkey Esc\nshot back\n");
  EXPECT_TRUE(ListShown(s->Shot("list"), kColour, 1, 1, 3));
  const auto notice = SourceLines("texts/notice.txt");
  int colour = 11;
  EXPECT_TRUE(PagerShown(s->Shot("notice"), kColour, notice, 1, e[3].title, &colour));
  EXPECT_EQ(s->Shot("notice").Text(6, 8, 11), "Ez egy kép.");
  EXPECT_TRUE(AttrRun(s->Shot("notice"), 6, 8, 11, 0x1E));
  colour = 11;
  EXPECT_TRUE(HelpShown(s->Shot("help"), kColour, 1, &colour));
  colour = 11;
  EXPECT_TRUE(PagerShown(s->Shot("again"), kColour, notice, 1, e[3].title, &colour));
  EXPECT_TRUE(ListShown(s->Shot("back"), kColour, 1, 1, 3));
  ExpectRanOut(*s);
}

// ---------------------------------------------------------------------------------------------
// Help.

// From the main menu's second page: help from its first page (F1 there does nothing), paged
// in its colours, and back to the main menu's first page with the last section's item (1).
TEST(Help, FromTheMainMenuReturnsToItsFirstPage) {
  const auto s = Play(kPastStart + "key PgDn\nshot menu2\nkey F1\nshot help1\nkey F1\nshot help1_again\nkey PgDn\n" +
                      "shot help2\nkey Esc\nshot menu\nkey Esc\n");
  EXPECT_TRUE(MenuShown(s->Shot("menu2"), kColour, 2, 9));
  int colour = 11;
  EXPECT_TRUE(HelpShown(s->Shot("help1"), kColour, 1, &colour));
  EXPECT_TRUE(HelpShown(s->Shot("help2"), kColour, 2, &colour));
  EXPECT_EQ(s->Shot("help1_again").rows, s->Shot("help1").rows);
  EXPECT_EQ(s->Shot("help1_again").attrs, s->Shot("help1").attrs);
  colour = 11;
  EXPECT_TRUE(MenuShown(s->Shot("menu"), kColour, 1, 1, &colour));
  ExpectQuit(*s);
}

// From page 2 of section 10's list: help, then the list afresh on its first page with the
// cursor on its first selectable entry. Help also set the main menu's return page to 1, so
// Esc shows page 1 with item 10 drawn highlighted at its own place, which is on page 2.
TEST(Help, FromAListStartsTheListAfresh) {
  const std::vector<Entry> e = SectionEntries(10);
  ASSERT_TRUE(e[28].Selectable() && e[29].Selectable());  // PgDn from 2 lands on 28, Down on 29
  const auto s = Play(kPastStart + OpenSection(10) + "key PgDn\nkey Down\nshot list2\nkey F1\nshot help\nkey Esc\n" +
                      "shot list\nkey Esc\nshot menu\nkey Esc\n");
  EXPECT_TRUE(ListShown(s->Shot("list2"), kColour, 10, 2, 29));
  int colour = 11;
  EXPECT_TRUE(HelpShown(s->Shot("help"), kColour, 1, &colour));
  EXPECT_TRUE(ListShown(s->Shot("list"), kColour, 10, 1, FirstSelectable(e, 2)));
  const Screen menu = s->Shot("menu");
  const MenuItem ten = MenuItems()[9];
  ASSERT_EQ(ten.page, 2);
  EXPECT_EQ(menu.Text(ten.left, ten.row, ten.length), "Megoldások");
  EXPECT_TRUE(AttrRun(menu, ten.left, ten.row, ten.length, 0x30));
  EXPECT_EQ(menu.Text(23, 5, 35), Repeat(" ", 6) + SpacedCaps("Megoldások") + Repeat(" ", 8));
  EXPECT_TRUE(CounterShown(menu, kColour, 1, 2));
  EXPECT_EQ(menu.Text(10, 9, 6), "Híradó");
  EXPECT_TRUE(AttrRun(menu, 10, 9, 6, 0x1E));
  ExpectQuit(*s);
}

// From page 3 of an article: help pages on its own, then the article again on page 3, and Esc
// there returns to the list on the same entry.
TEST(Help, FromAnArticlePageReturnsToThatPage) {
  const std::vector<Entry> e = SectionEntries(1);
  const auto& lines = EditorialLines();
  const auto s = Play(kPastStart + Keys("Enter Enter PgDn PgDn") + "shot page3\nkey F1\nshot help1\nkey PgDn\n" +
                      "shot help2\nkey Esc\nshot again\nkey Esc\nshot list\n");
  EXPECT_TRUE(PagerShown(s->Shot("page3"), kColour, lines, 3, e[2].title, nullptr));
  int colour = 11;
  EXPECT_TRUE(HelpShown(s->Shot("help1"), kColour, 1, &colour));
  EXPECT_TRUE(HelpShown(s->Shot("help2"), kColour, 2, &colour));
  EXPECT_TRUE(PagerShown(s->Shot("again"), kColour, lines, 3, e[2].title, nullptr));
  EXPECT_EQ(s->Shot("again").rows, s->Shot("page3").rows);
  EXPECT_TRUE(ListShown(s->Shot("list"), kColour, 1, 1, 2));
  ExpectRanOut(*s);
}

// ---------------------------------------------------------------------------------------------
// The mouse.

// On list rows: hovering acts only once the pointer has moved diagonally since the last key;
// a move along one axis does not arm it, and a click while it is not armed does nothing.
TEST(Mouse, ListRowsArmHoverAndOpen) {
  const std::vector<Entry> e = SectionEntries(1);
  ASSERT_TRUE(e[4].Selectable() && e[5].Selectable() && e[6].Selectable());
  const auto s = Play(kPastStart + "key Enter\nshot list\nmove 10 10\nwait 50\nshot hover4\nkey Down\nshot down5\n" +
                      "move 12 10\nwait 50\nclick left\nwait 50\nshot unarmed\nmove 13 12\nwait 50\nshot hover6\n" +
                      "click left\nwait 50\nshot opened\n");
  EXPECT_TRUE(ListShown(s->Shot("list"), kColour, 1, 1, 2));
  EXPECT_TRUE(ListShown(s->Shot("hover4", {10, 10}), kColour, 1, 1, 4));
  EXPECT_TRUE(ListShown(s->Shot("down5", {10, 10}), kColour, 1, 1, 5));
  EXPECT_TRUE(ListShown(s->Shot("unarmed", {12, 10}), kColour, 1, 1, 5));
  EXPECT_TRUE(ListShown(s->Shot("hover6", {13, 12}), kColour, 1, 1, 6));
  const Screen opened = s->Shot("opened", {13, 12});
  EXPECT_EQ(opened.Text(25, 5, 30), e[6].title);
  EXPECT_EQ(opened.Text(73, 2, 2), "01");
  EXPECT_NE(opened.Text(5, 12, 30), e[6].title);  // the list is gone
  ExpectRanOut(*s);
}

// In the main menu: hovering over an item of the page shown highlights it, a click opens its
// section. The pointer stays armed into the list, where it hovers over the entry in its row.
TEST(Mouse, MainMenuItemsHoverAndOpen) {
  const MenuItem three = MenuItems()[2];
  const Cell on{three.left + 2, three.row};
  const std::string move = "move " + std::to_string(on.col) + " " + std::to_string(on.row) + "\n";
  const auto s = Play(kPastStart + "shot menu\n" + move + "wait 50\nshot hover3\nclick left\nwait 50\nshot section3\n");
  EXPECT_TRUE(MenuShown(s->Shot("menu"), kColour, 1, 1));
  EXPECT_TRUE(MenuShown(s->Shot("hover3", on), kColour, 1, 3));
  const int slot = on.row - 6;
  ASSERT_TRUE(SectionEntries(3)[slot].Selectable());
  EXPECT_TRUE(ListShown(s->Shot("section3", on), kColour, 3, 1, slot));
  ExpectRanOut(*s);
}

// A button held down on the main menu: the reader asks only the mouse until it comes up. The
// shot is taken meanwhile, a virtual second after its turn, the up follows it, and the run
// ends when the script is used up.
TEST(Mouse, ShotWhileAButtonIsHeldThenItsUp) {
  const auto s = Play("key Enter\nkey Enter\nkey Enter\nwait 100\ndown left\nwait 500\nshot held\nup left\n", {}, {}, 30);
  ASSERT_FALSE(qvtest::KilledByTimeout(s->result)) << "the run hung";
  EXPECT_TRUE(MenuShown(s->Shot("held", {41, 13}), kColour, 1, 1));
  ExpectRanOut(*s);
}

// The buttons in an article: left clicks page, right clicks jump, the back button and a right
// click outside every button leave the article; in the list SAVE toggles its blinking state,
// and the DOS cell quits the reader.
TEST(Mouse, ButtonsPageLeaveToggleSaveAndQuit) {
  const auto& lines = EditorialLines();
  const int pages = PageCount(lines);
  const std::vector<Entry> e = SectionEntries(1);
  const auto s = Play(kPastStart + Keys("Enter Enter") + "shot page1\n" +
                      "move 12 23\nclick left\nwait 50\nshot next\n" + "move 4 22\nclick left\nwait 50\nshot prev\n" +
                      "move 14 24\nclick right\nwait 50\nshot end\n" + "move 2 21\nclick right\nwait 50\nshot home\n" +
                      "move 20 23\nclick left\nwait 50\nshot back\n" + "key Enter\nshot reopened\n" +
                      "move 40 13\nclick right\nwait 50\nshot right_out\n" +
                      "move 30 23\nclick left\nwait 50\nshot save_on\n" + "click left\nwait 50\nshot save_off\n" +
                      "move 50 23\nclick left\n");
  EXPECT_TRUE(PagerShown(s->Shot("page1"), kColour, lines, 1, e[2].title, nullptr));
  EXPECT_TRUE(PagerShown(s->Shot("next", {12, 23}), kColour, lines, 2, e[2].title, nullptr));
  EXPECT_TRUE(PagerShown(s->Shot("prev", {4, 22}), kColour, lines, 1, e[2].title, nullptr));
  EXPECT_TRUE(PagerShown(s->Shot("end", {14, 24}), kColour, lines, pages, e[2].title, nullptr));
  EXPECT_TRUE(PagerShown(s->Shot("home", {2, 21}), kColour, lines, 1, e[2].title, nullptr));
  EXPECT_TRUE(ListShown(s->Shot("back", {20, 23}), kColour, 1, 1, 2));
  EXPECT_TRUE(PagerShown(s->Shot("reopened", {20, 23}), kColour, lines, 1, e[2].title, nullptr));
  EXPECT_TRUE(ListShown(s->Shot("right_out", {40, 13}), kColour, 1, 1, 2));
  const Screen on = s->Shot("save_on", {30, 23});
  EXPECT_TRUE(ListShown(on, kColour, 1, 1, 2, true));
  EXPECT_TRUE(AttrRun(on, 27, 22, 3, 0x9B));  // 139: light cyan, blinking, on blue
  EXPECT_TRUE(ListShown(s->Shot("save_off", {30, 23}), kColour, 1, 1, 2, false));
  ExpectQuit(*s);
}

// A click in the main menu that moves the cursor without moving the pointer: the highlight
// shows where the cursor went, and Enter opens that item's section. A right click outside the
// buttons moves up one item, on the page buttons it jumps to the page's first or last item; a
// left click on the back button moves up too. The pointer hovers over item 3 first.
struct MenuClickCase {
  const char* name;
  Cell at;
  const char* button;
  int cursor;
};

void PrintTo(const MenuClickCase& c, std::ostream* os) { *os << c.name; }

class MainMenuClicks : public ::testing::TestWithParam<MenuClickCase> {};

TEST_P(MainMenuClicks, ShowTheHighlightWhereTheCursorWent) {
  const MenuClickCase& c = GetParam();
  const MenuItem three = MenuItems()[2];
  const Cell hover{three.left + 2, three.row};
  const auto move = [](Cell at) { return "move " + std::to_string(at.col) + " " + std::to_string(at.row) + "\nwait 50\n"; };
  const auto s = Play(kPastStart + "shot menu\n" + move(hover) + "shot hover3\n" + move(c.at) + "shot moved\n" + "click " +
                      c.button + "\nwait 50\nshot clicked\nkey Enter\nshot section\n");
  EXPECT_TRUE(MenuShown(s->Shot("hover3", hover), kColour, 1, 3));
  EXPECT_TRUE(MenuShown(s->Shot("moved", c.at), kColour, 1, 3));
  EXPECT_TRUE(MenuShown(s->Shot("clicked", c.at), kColour, 1, c.cursor));
  const std::vector<Entry> e = SectionEntries(c.cursor);
  EXPECT_TRUE(ListShown(s->Shot("section", c.at), kColour, c.cursor, 1, FirstSelectable(e, 2)));
  ExpectRanOut(*s);
}

const MenuClickCase kMenuClicks[] = {
    {"right_outside_moves_up", {30, 12}, "right", 2},
    {"right_on_previous_goes_home", {4, 22}, "right", 1},
    {"right_on_next_goes_to_the_end", {12, 23}, "right", 8},
    {"left_on_back_moves_up", {20, 23}, "left", 2},
};

INSTANTIATE_TEST_SUITE_P(Mouse, MainMenuClicks, ::testing::ValuesIn(kMenuClicks),
                         [](const ::testing::TestParamInfo<MenuClickCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// The star screensaver.

// Stars in light grey on black over a cleared screen while the pointer rests in the top-right
// cell, rows 1-24 and never column 80.
AssertionResult StarsShown(const Screen& s) {
  const std::vector<std::string> glyphs = {" ", "·", "∙", "■", "*"};
  int stars = 0;
  for (int row = 1; row <= 25; ++row)
    for (int col = 1; col <= 80; ++col) {
      const std::string& ch = s.rows[row - 1][col - 1];
      if (std::find(glyphs.begin(), glyphs.end(), ch) == glyphs.end())
        return AssertionFailure() << s.name << ": '" << ch << "' at column " << col << ", row " << row << " is no star";
      if (ch != " ") {
        ++stars;
        if (row == 25 || col == 80) return AssertionFailure() << s.name << ": a star at column " << col << ", row " << row;
      }
    }
  if (stars == 0) return AssertionFailure() << s.name << ": no stars";
  AttrGrid grid(25, std::vector<int>(80, 0x07));
  return GridShown(s, grid);
}

// Pointer away: the frame, the menu and the clock come back at once.
TEST(StarSaver, StarsWhileThePointerIsInTheCornerThenTheScreenComesBack) {
  const auto s = Play(kPastStart + "shot menu\nmove 80 1\nwait 600\nshot stars\nwait 600\nshot stars2\n" +
                      "move 40 13\nwait 500\nshot back\nkey Esc\n");
  EXPECT_TRUE(StarsShown(s->Shot("stars", {80, 1})));
  EXPECT_TRUE(StarsShown(s->Shot("stars2", {80, 1})));
  EXPECT_NE(s->Shot("stars").rows, s->Shot("stars2").rows);  // they twinkle
  const Screen back = s->Shot("back", {40, 13});
  EXPECT_TRUE(MenuShown(back, kColour, 1, 1, nullptr, true));
  EXPECT_TRUE(ClockShown(back, kColour, "1200"));
  ExpectQuit(*s);
}

// A key ends the saver too: it moves the pointer out of the corner and stays for the menu.
TEST(StarSaver, AKeyEndsItAndReachesTheMenu) {
  const auto s = Play(kPastStart + "shot menu\nmove 80 1\nwait 600\nshot stars\nkey Down\nwait 500\nshot back\nkey Esc\n");
  EXPECT_TRUE(StarsShown(s->Shot("stars", {80, 1})));
  EXPECT_TRUE(MenuShown(s->Shot("back", {79, 1}), kColour, 1, 2, nullptr, true));
  ExpectQuit(*s);
}

// ---------------------------------------------------------------------------------------------
// The main menu drawn whole again: after the DOS shell and after the star screensaver.

// The item at the cursor shows highlighted, also when Home or End left the cursor on the item
// it was on (the item highlighted before is then the same one), and the clock's digits are
// back at once, not at the next minute.
struct RedrawCase {
  const char* name;
  const char* keys;
  int page, cursor;
  bool shell;  // the DOS shell; otherwise the star screensaver
};

void PrintTo(const RedrawCase& c, std::ostream* os) { *os << c.name; }

class MainMenuRedrawn : public ::testing::TestWithParam<RedrawCase> {};

TEST_P(MainMenuRedrawn, ShowsTheHighlightAndTheClockAtOnce) {
  const RedrawCase& c = GetParam();
  const Cell away{40, 13};
  const std::string redraw =
      c.shell ? "key F10\nwait 100\n" : "move 80 1\nwait 600\nshot stars\nmove 40 13\nwait 500\n";
  const auto s = Play(kPastStart + Keys(c.keys) + "shot before\n" + redraw + "shot after\n", {},
                      {{"COMSPEC", "/bin/true"}, {"QV_CLOCK", "09:05:00"}});
  EXPECT_TRUE(MenuShown(s->Shot("before"), kColour, c.page, c.cursor));
  if (!c.shell) {
    EXPECT_TRUE(StarsShown(s->Shot("stars", {80, 1})));
  }
  const Screen after = s->Shot("after", c.shell ? kParked : away);
  EXPECT_TRUE(MenuShown(after, kColour, c.page, c.cursor, nullptr, true));
  EXPECT_TRUE(ClockShown(after, kColour, "0905"));
  ExpectRanOut(*s);
}

const RedrawCase kRedraws[] = {
    {"shell_after_home", "Home", 1, 1, true},
    {"shell_after_home_on_page_2", "PgDn Home", 2, 9, true},
    {"shell_after_a_move", "Down", 1, 2, true},
    {"saver_after_home", "Home", 1, 1, false},
    {"saver_after_end_twice", "End End", 1, 8, false},
};

INSTANTIATE_TEST_SUITE_P(Redraw, MainMenuRedrawn, ::testing::ValuesIn(kRedraws),
                         [](const ::testing::TestParamInfo<RedrawCase>& p) { return std::string(p.param.name); });

// ---------------------------------------------------------------------------------------------
// The clock.

TEST(Clock, BigDigitsAndABlinkingSeparator) {
  const auto s = Play(kPastStart + "wait 100\nshot s0\nwait 1000\nshot s1\nwait 1000\nshot s2\n", {},
                      {{"QV_CLOCK", "09:05:00"}});
  const int visible = kColour.Attr(11, 1), hidden = kColour.Attr(1, 1);
  const int want[3] = {visible, hidden, visible};
  for (int i = 0; i < 3; ++i) {
    const Screen shot = s->Shot("s" + std::to_string(i));
    EXPECT_TRUE(ClockShown(shot, kColour, "0905"));
    for (int row : {23, 24}) {
      EXPECT_EQ(shot.Text(68, row, 1), "▀") << shot.name;
      EXPECT_TRUE(AttrRun(shot, 68, row, 1, want[i]));
    }
    EXPECT_EQ(shot.Text(68, 22, 1), " ");
  }
  ExpectRanOut(*s);
}

// The digits change with the minute, the hour with it.
TEST(Clock, TheNextMinuteRedrawsTheDigits) {
  const auto s = Play(kPastStart + "wait 100\nshot before\nwait 2500\nshot after\n", {}, {{"QV_CLOCK", "09:59:58"}});
  EXPECT_TRUE(ClockShown(s->Shot("before"), kColour, "0959"));
  EXPECT_TRUE(ClockShown(s->Shot("after"), kColour, "1000"));
  ExpectRanOut(*s);
}

// ---------------------------------------------------------------------------------------------
// Quitting.

struct QuitCase {
  const char* name;
  std::string script;
  std::vector<std::string> args;
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class Quit : public ::testing::TestWithParam<QuitCase> {};

// The farewell screen on a blanked screen, then the farewell text left on the console.
TEST_P(Quit, FarewellScreenThenFarewellText) {
  const QuitCase& c = GetParam();
  const auto s = Play(c.script, c.args);
  EXPECT_TRUE(FarewellScreenShown(s->Shot("farewell", kNoPointer)));
  ExpectQuit(*s);
}

const QuitCase kQuits[] = {
    {"esc_in_menu", kPastStart + "key Esc\nshot farewell\n", {}},
    {"exit_item", kPastStart + "key PgDn\nkey End\nkey Enter\nshot farewell\n", {}},
    {"exit_item_by_mouse", kPastStart + "key PgDn\nmove 12 11\nwait 50\nclick left\nshot farewell\n", {}},
    {"dos_cell_in_a_list", kPastStart + "key Enter\nshot list\nmove 44 25\nclick left\nshot farewell\n", {}},
    // In monochrome the farewell screen waits for a key or a button instead of fading.
    {"mono_esc", kPastStart + "key Esc\nshot farewell\nkey Space\n", {"mono"}},
    {"mono_click", kPastStart + "key Esc\nshot farewell\nclick left\n", {"mono"}},
};

INSTANTIATE_TEST_SUITE_P(Ways, Quit, ::testing::ValuesIn(kQuits),
                         [](const ::testing::TestParamInfo<QuitCase>& p) { return std::string(p.param.name); });

// Without input the monochrome farewell screen stays: the run ends with it still shown.
TEST(QuitMono, FarewellScreenWaitsForInput) {
  const auto s = Play(kPastStart + "key Esc\nshot farewell\n", {"mono"});
  EXPECT_TRUE(FarewellScreenShown(s->Shot("farewell", kNoPointer)));
  ExpectRanOut(*s);
  EXPECT_NE(s->result.out.find("V I S Z L Á T"), std::string::npos) << s->result.out;
  EXPECT_EQ(s->result.out.find("Köszönjük"), std::string::npos) << s->result.out;
}

// ---------------------------------------------------------------------------------------------
// Monochrome.

struct DisplayCase {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> env;
  bool mono;
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.name; }

class Display : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(Display, SwitchChoosesTheTranslation) {
  const DisplayCase& c = GetParam();
  const auto s = Play(kPastStart + "shot menu\nkey Esc\nkey Space\n", c.args, c.env);
  EXPECT_TRUE(MenuShown(s->Shot("menu"), c.mono ? kMono : kColour, 1, 1));
  ExpectQuit(*s);
}

// "MONO" anywhere in parameter 1 or 2, in any letter case; parameter 3 is not looked at; a
// monochrome adapter or a start in mode 7 chooses monochrome by itself.
const DisplayCase kDisplays[] = {
    {"none", {}, {}, false},
    {"mono", {"mono"}, {}, true},
    {"slash_mono", {"/Mono"}, {}, true},
    {"second_parameter", {"x", "-MONOCHROME"}, {}, true},
    {"third_parameter", {"a", "b", "MONO"}, {}, false},
    {"mono_adapter", {}, {{"QV_DISPLAY", "mono"}}, true},
    {"start_mode_7", {}, {{"QV_START_MODE", "7"}}, true},
};

INSTANTIATE_TEST_SUITE_P(Switches, Display, ::testing::ValuesIn(kDisplays),
                         [](const ::testing::TestParamInfo<DisplayCase>& p) { return std::string(p.param.name); });

// Every screen of a monochrome run holds only the attributes the translation gives.
TEST(Mono, EveryScreenUsesOnlyTheTranslatedAttributes) {
  const auto s = Play(kPastStart + "shot menu\nkey PgDn\nshot menu2\nkey PgUp\nkey Home\nkey Enter\nshot list\n" +
                          "move 30 23\nclick left\nmove 80 25\nwait 50\nshot save_on\n" +
                          "move 30 23\nclick left\nmove 80 25\nwait 50\nshot save_off\n" +
                          "key Enter\nshot article\nkey F1\nshot help\nkey Esc\nkey Esc\nkey Down\nkey Enter\nshot notice\n" +
                          "move 80 1\nwait 600\nshot stars\nmove 40 13\nwait 500\nshot back\nmove 80 25\n" +
                          "key Esc\nkey Esc\nkey Esc\nshot farewell\nkey Enter\n",
                      {"mono"});
  const std::vector<Entry> e = SectionEntries(1);
  EXPECT_TRUE(MenuShown(s->Shot("menu"), kMono, 1, 1));
  EXPECT_TRUE(MenuShown(s->Shot("menu2"), kMono, 2, 9));
  EXPECT_TRUE(ListShown(s->Shot("list"), kMono, 1, 1, 2));
  EXPECT_TRUE(ListShown(s->Shot("save_on"), kMono, 1, 1, 2, true));
  EXPECT_TRUE(AttrRun(s->Shot("save_on"), 27, 22, 15, 0x87));
  EXPECT_TRUE(ListShown(s->Shot("save_off"), kMono, 1, 1, 2, false));
  EXPECT_TRUE(PagerShown(s->Shot("article"), kMono, EditorialLines(), 1, e[2].title, nullptr));
  EXPECT_TRUE(HelpShown(s->Shot("help"), kMono, 1, nullptr));
  EXPECT_TRUE(PagerShown(s->Shot("notice"), kMono, SourceLines("texts/notice.txt"), 1, e[3].title, nullptr));
  EXPECT_TRUE(StarsShown(s->Shot("stars", {80, 1})));
  EXPECT_TRUE(PagerShown(s->Shot("back", {40, 13}), kMono, SourceLines("texts/notice.txt"), 1, e[3].title, nullptr));
  EXPECT_TRUE(FarewellScreenShown(s->Shot("farewell", kNoPointer)));
  for (const char* name : {"menu", "menu2", "list", "save_on", "save_off", "article", "help", "notice", "stars", "back",
                           "farewell"}) {
    const Screen shot = s->Shot(name, kNoPointer);
    for (int row = 1; row <= 25; ++row)
      for (int col = 1; col <= 80; ++col) {
        const int a = shot.Attr(col, row);
        EXPECT_TRUE(a == 0x07 || a == 0x70 || a == 0x00 || a == 0x0F || a == 0x87)
            << name << ": attribute " << Hex(a) << " at column " << col << ", row " << row;
      }
  }
  ExpectQuit(*s);
}

// ---------------------------------------------------------------------------------------------
// A real terminal: tmux.

std::string Shell(const std::string& command) {
  std::string out;
  FILE* p = ::popen(command.c_str(), "r");
  if (p == nullptr) return out;
  char buf[4096];
  size_t n;
  while ((n = std::fread(buf, 1, sizeof buf, p)) > 0) out.append(buf, n);
  ::pclose(p);
  return out;
}

// A tmux server of our own on a private socket, ended with the test.
class Tmux {
 public:
  Tmux() : socket_("qvscen" + std::to_string(::getpid())) {}
  ~Tmux() { Run("kill-server"); }
  std::string Run(const std::string& args) const {
    return Shell("tmux -f /dev/null -L " + socket_ + " " + args + " 2>&1");
  }
  std::vector<std::string> Pane() const { return SplitLines(Run("capture-pane -p -t scen")); }
  // Waits until some line of the pane holds `text`.
  bool WaitFor(const std::string& text, int seconds = 10) const {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
    while (std::chrono::steady_clock::now() < end) {
      for (const std::string& line : Pane())
        if (line.find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }

 private:
  std::string socket_;
};

TEST(Terminal, MainMenuAndFarewellInTmux) {
  if (!QV_TERMINAL_HOST) GTEST_SKIP() << "this build has no terminal host (QV_WITH_TERMINAL=OFF)";
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  Tmux tmux;
  const std::string inner = "cd \"" + IssueFolder() + "\" && env -u QV_HOST -u QV_SCRIPT -u NO_COLOR TERM=xterm-256color \"" +
                            qvtest::BinDir() + "/txtread\"; echo EXIT=$?; sleep 5";
  const std::string started = tmux.Run("new-session -d -x 80 -y 25 -s scen '" + inner + "'");
  ASSERT_EQ(started, "");
  // The three start screens, one key each.
  ASSERT_TRUE(tmux.WaitFor("B O R Z A N G O K"));
  tmux.Run("send-keys -t scen Enter");
  ASSERT_TRUE(tmux.WaitFor("K É S Z Í T Ő I"));
  tmux.Run("send-keys -t scen Enter");
  ASSERT_TRUE(tmux.WaitFor("Í G Y   M O Z O G J"));
  tmux.Run("send-keys -t scen Enter");
  ASSERT_TRUE(tmux.WaitFor("Rovatot a nyilakkal"));

  const std::vector<std::string> menu = tmux.Pane();
  ASSERT_GE(menu.size(), 25u);
  const std::vector<Cells> frame = FrameRows();
  EXPECT_EQ(menu[0], Join(frame[0]));
  EXPECT_EQ(menu[1], "│                         ∙ ZORBIKAN #10 ≈ Borzangok ∙               │  01/02  │");
  EXPECT_EQ(menu[3], Join(frame[3]));
  EXPECT_NE(menu[4].find("├───────────────────┤           ∙H∙í∙R∙A∙D∙ó∙"), std::string::npos) << menu[4];
  EXPECT_NE(menu[8].find("│     1  Híradó       előszó, hírek, pletykák"), std::string::npos) << menu[8];
  EXPECT_NE(menu[10].find("3  Demoscene    partik, demók, csapatok"), std::string::npos) << menu[10];
  EXPECT_NE(menu[12].find("5  Programozás  Pascal és assembly"), std::string::npos) << menu[12];
  EXPECT_NE(menu[15].find("8  Irodalom     novellák, versek, regény"), std::string::npos) << menu[15];
  EXPECT_EQ(menu[19], Join(frame[19]));
  EXPECT_EQ(menu[20], Join(frame[20]));
  EXPECT_EQ(menu[21].substr(0, Join(Cells(frame[21].begin(), frame[21].begin() + 57)).size()),
            Join(Cells(frame[21].begin(), frame[21].begin() + 57)));
  EXPECT_EQ(menu[24], Join(frame[24]));

  // Esc quits; the second Esc ends the fade of the farewell screen.
  tmux.Run("send-keys -t scen Escape");
  ASSERT_TRUE(tmux.WaitFor("V I S Z L Á T"));
  tmux.Run("send-keys -t scen Escape");
  ASSERT_TRUE(tmux.WaitFor("EXIT="));
  const std::vector<std::string> after = tmux.Pane();
  const size_t n = SourceLines("texts/farewell_text.txt").size();
  ASSERT_GT(after.size(), n);
  EXPECT_TRUE(FarewellTextLines(after));
  // The prompt's line (here the exit status) starts on a fresh line after the farewell text.
  EXPECT_EQ(after[n], "EXIT=0");
  for (const std::string& line : after) {
    EXPECT_EQ(line.find("Rovatot"), std::string::npos) << "the menu is still on the screen";
    EXPECT_EQ(line.find("V I S Z L Á T"), std::string::npos) << "the farewell screen is still on the screen";
  }
}

// The wheel in a real terminal: SGR reports of buttons 4 and 5 (here two in one write, as a
// quick turn sends them) scroll the main menu and a section list as Down does and an article
// as PgDn does. The rows above the buttons and the clock are those of the headless host's
// shots of the same steps by keys.
TEST(Terminal, TheWheelScrollsTheMenuAListAndAnArticleInTmux) {
  if (!QV_TERMINAL_HOST) GTEST_SKIP() << "this build has no terminal host (QV_WITH_TERMINAL=OFF)";
  if (std::system("command -v tmux >/dev/null 2>&1") != 0) GTEST_SKIP() << "tmux is not installed";
  const auto reference = Play(kPastStart + Keys("Down Down") + "shot menu\n" + Keys("Enter Down Down") +
                              "shot list\n" + Keys("Enter PgDn") + "shot article\n");
  const auto rows = [&](const std::string& shot) {
    std::vector<std::string> top = SplitLines(qvtest::ReadFile(reference->shots + "/" + shot + ".txt"));
    top.resize(19);
    for (std::string& row : top) row.erase(row.find_last_not_of(' ') + 1);
    return top;
  };
  Tmux tmux;
  const std::string inner = "cd \"" + IssueFolder() + "\" && env -u QV_HOST -u QV_SCRIPT -u NO_COLOR TERM=xterm-256color \"" +
                            qvtest::BinDir() + "/txtread\"; echo EXIT=$?; sleep 5";
  ASSERT_EQ(tmux.Run("new-session -d -x 80 -y 25 -s scen '" + inner + "'"), "");
  for (const char* screen : {"B O R Z A N G O K", "K É S Z Í T Ő I", "Í G Y   M O Z O G J"}) {
    ASSERT_TRUE(tmux.WaitFor(screen));
    tmux.Run("send-keys -t scen Enter");
  }
  ASSERT_TRUE(tmux.WaitFor("Rovatot a nyilakkal"));
  const auto shows = [&](const std::vector<std::string>& want) {
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    std::vector<std::string> top;
    while (std::chrono::steady_clock::now() < end) {
      top = tmux.Pane();
      top.resize(19);
      for (std::string& row : top) row.erase(row.find_last_not_of(' ') + 1);
      if (top == want) return ::testing::AssertionSuccess();
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    auto failure = ::testing::AssertionFailure() << "the pane shows:\n";
    for (const std::string& row : top) failure << row << "\n";
    return failure;
  };
  const std::string twoNotches = "send-keys -t scen -l '\x1b[<65;1;1M\x1b[<65;1;1M'";
  tmux.Run(twoNotches);
  EXPECT_TRUE(shows(rows("menu")));
  tmux.Run("send-keys -t scen Enter");
  tmux.Run(twoNotches);
  EXPECT_TRUE(shows(rows("list")));
  tmux.Run("send-keys -t scen Enter");
  tmux.Run("send-keys -t scen -l '\x1b[<65;1;1M'");
  EXPECT_TRUE(shows(rows("article")));
}

}  // namespace
