// Scenario tests of gfxread on the headless host over the sample issue: scripted runs whose
// shots are compared, pixel by pixel, with the screens that the issue's data calls for.
#include <gtest/gtest.h>
#include <png.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <optional>
#include <set>
#include <sstream>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "archive/chunk_directory.h"
#include "archive/issue_tables.h"
#include "archive/unpack.h"
#include "fonts/font.h"
#include "gfx/picture_directory.h"
#include "platform/codepage.h"
#include "tests/support/run_program.h"

namespace {

using Bytes = std::vector<uint8_t>;

constexpr int kScreenW = 640, kScreenH = 480;
constexpr int kListPageSize = 34, kColumnRows = 17, kPageLines = 17;

// Palette indices of the reader's screen.
constexpr uint8_t kInkEntry = 48, kInkHeading = 71, kInkItem = 255, kPaperHighlight = 142;
constexpr uint8_t kBackground = 20;

Bytes ToBytes(const std::string& s) { return Bytes(s.begin(), s.end()); }

Bytes Cp(const std::string& utf8) {
  std::string out, error;
  if (!cp::FromUtf8(utf8, &out, &error)) throw std::runtime_error("not in the code page: " + error);
  return ToBytes(out);
}

std::string ZeroPad2(int n) { return (n < 10 ? "0" : "") + std::to_string(n); }

// ---------------------------------------------------------------------------
// The built sample issue, decoded here from its two files.

struct Picture {
  int width = 0, height = 0;
  std::array<uint8_t, 768> palette{};  // as the header holds it: 8-bit components
  Bytes pixels;                        // row by row
};

struct Entry {
  Bytes title;  // the 30 bytes of the menu line
  int kind = 0, number = 0, ordinal = 0;
  int x = 0, y = 0, page = 0;
  bool Selectable() const { return kind == 1 || kind == 2; }
};

Bytes Unpacked(const std::string& file, uint32_t offset, uint32_t packed, uint32_t capacity) {
  if (offset + packed > file.size()) throw std::runtime_error("the built issue file is short");
  Bytes out(capacity);
  const UnpackResult r =
      UnpackChunk(reinterpret_cast<const uint8_t*>(file.data()) + offset, packed, out.data(), capacity);
  if (!r.complete) throw std::runtime_error("a piece of the built issue does not unpack");
  out.resize(r.produced);
  return out;
}

class Issue {
 public:
  static const Issue& Get() {
    static const Issue issue;
    return issue;
  }
  const Bytes& Chunk(int n) const { return chunks_.at(n); }
  const Picture& Pic(int k) const { return pictures_.at(k); }
  const Entry& At(int s, int j) const { return sections_.at(s).at(j - 1); }
  int Count(int s) const { return SectionEntryCount[s]; }
  int ListPages(int s) const { return (Count(s) + kListPageSize - 1) / kListPageSize; }
  // The entry that the list starts on: the first selectable one after the section's title.
  int FirstCursor(int s) const { return NextSelectable(s, 1); }
  int NextSelectable(int s, int j) const {
    for (int n = j + 1; n <= Count(s); ++n)
      if (At(s, n).Selectable()) return n;
    return 0;
  }
  int LastSelectable(int s) const {
    for (int n = Count(s); n >= 1; --n)
      if (At(s, n).Selectable()) return n;
    return 0;
  }
  // The section and entry of an article or a picture by its issue-wide number.
  std::pair<int, int> Find(int kind, int number) const {
    for (int s = 1; s <= kSectionCount; ++s)
      for (int j = 1; j <= Count(s); ++j)
        if (At(s, j).kind == kind && At(s, j).number == number) return {s, j};
    throw std::runtime_error("no entry of kind " + std::to_string(kind) + " number " + std::to_string(number));
  }

 private:
  Issue() {
    const std::string text = qvtest::ReadFile(qvtest::IssueDir() + "/qv#10.txt");
    const std::string pic = qvtest::ReadFile(qvtest::IssueDir() + "/qv#10.pic");
    if (text.empty() || pic.empty()) throw std::runtime_error("the sample issue is not built in " + qvtest::IssueDir());
    chunks_.resize(kChunkCount + 1);
    for (int n = 1; n <= kChunkCount; ++n) {
      if (UnpackedSize[n] == 0) continue;
      chunks_[n] = Unpacked(text, ChunkOffset(n), PackedSize[n], UnpackedSize[n]);
      if (chunks_[n].size() != UnpackedSize[n]) throw std::runtime_error("chunk " + std::to_string(n) + " is short");
    }
    pictures_.resize(kPictureCount + 1);
    for (int k = 1; k <= kPictureCount; ++k) {
      const uint16_t* row = PictureDirectory[k - 1];
      uint32_t at = PictureOffset(static_cast<uint8_t>(k));
      const Bytes header = Unpacked(pic, at, row[kHeaderPieceWord - 1], 800);
      at += row[kHeaderPieceWord - 1];
      Picture& p = pictures_[k];
      p.width = header[8] << 8 | header[9];
      p.height = header[10] << 8 | header[11];
      std::copy(header.begin() + 32, header.begin() + 800, p.palette.begin());
      for (int w = kFirstDataWord; w <= kPictureWords && row[w - 1] != 0; ++w) {
        const Bytes piece = Unpacked(pic, at, row[w - 1], 32768);
        p.pixels.insert(p.pixels.end(), piece.begin(), piece.end());
        at += row[w - 1];
      }
      p.pixels.resize(static_cast<size_t>(p.width) * p.height);
    }
    sections_.resize(kSectionCount + 1);
    int articles = 0, pictures = 0;
    for (int s = 1; s <= kSectionCount; ++s) {
      const Bytes& menu = chunks_[ChunkOfSectionMenu(s)];
      int ordinal = 0;
      for (int j = 1; j <= Count(s); ++j) {
        Entry e;
        const size_t line = 33 * static_cast<size_t>(j - 1);
        e.title.assign(menu.begin() + line, menu.begin() + line + 30);
        e.kind = menu.at(line + 30) - '0';
        if (e.kind == 1) e.number = ++articles;
        if (e.kind == 2) e.number = ++pictures;
        if (e.Selectable()) e.ordinal = ++ordinal;
        e.page = (j - 1) / kListPageSize + 1;
        const int slot = (j - 1) % kListPageSize + 1;
        e.x = slot <= kColumnRows ? 50 : 350;
        e.y = 130 + 16 * ((slot - 1) % kColumnRows);
        sections_[s].push_back(e);
      }
    }
  }

  std::vector<Bytes> chunks_;
  std::vector<Picture> pictures_;
  std::vector<std::vector<Entry>> sections_;
};

// ---------------------------------------------------------------------------
// What a page of paged text puts on the screen.

struct Glyph {
  int x, y;  // where DrawGlyph puts it: columns x .. x + 7, rows y + 1 .. y + 16
  uint8_t ink, code;
  uint32_t position;  // of its byte in the text, from 1
};

struct Link {
  int picture, x, y;
};

struct PageDrawing {
  std::vector<Glyph> glyphs;
  std::vector<Link> links;  // every link of the page, in text order; the last one is shown
};

class PagedText {
 public:
  explicit PagedText(const Bytes& text) : text_(text) {
    starts_ = {0, 1};
    uint32_t crs = 0;
    for (uint32_t u = 1; u <= text_.size(); ++u) {
      if (At(u) != 13) continue;
      if (++crs % kPageLines == 0) starts_.push_back(u + 2);
    }
    if (crs % kPageLines != 0 || crs == 0) starts_.push_back(static_cast<uint32_t>(text_.size()) + 2);
    pages_ = crs == 0 ? 1 : static_cast<int>((crs - 1) / kPageLines + 1);
  }
  int Pages() const { return pages_; }

  // Page `page` drawn with `colour` in force before it; `colour` is left as the drawing ends.
  PageDrawing Draw(int page, uint8_t* colour) const {
    PageDrawing d;
    const uint32_t start = starts_.at(page);
    for (uint32_t back = 100; back >= 1; --back)
      if (start > back) Markup(start - back, colour);
    int drawX = 14, drawY = 130, lines = 0;
    uint32_t p = start;
    do {
      const uint8_t b = At(p);
      if (!Markup(p, colour) && b != 13 && b != 10) {
        d.glyphs.push_back({drawX + 1, drawY, *colour, b, p});
        drawX += 8;
      } else if (b == 249) {
        d.links.push_back({LinkNumber(At(p + 1), At(p + 2)), drawX, drawY});
        p += 2;
      }
      if (At(p) == 13) {
        ++lines;
        drawY += 16;
        drawX = 14;
      }
      ++p;
    } while (lines != kPageLines && p < text_.size());
    return d;
  }

 private:
  uint8_t At(uint32_t p) const { return p >= 1 && p <= text_.size() ? text_[p - 1] : 0; }
  bool Markup(uint32_t p, uint8_t* colour) const {
    switch (At(p)) {
      case 244: *colour = 71; return true;
      case 245: *colour = 48; return true;
      case 171: *colour = 95; return true;
      case 232: *colour = 255; return true;
      case 239: case 249: case 26: case 7: return true;
      default: return false;
    }
  }
  // Two characters as a decimal number: leading blanks skipped, anything else gives 0.
  static int LinkNumber(uint8_t a, uint8_t b) {
    std::string s{static_cast<char>(a), static_cast<char>(b)};
    s.erase(0, s.find_first_not_of(' '));
    if (s.empty() || !std::all_of(s.begin(), s.end(), [](char c) { return c >= '0' && c <= '9'; })) return 0;
    return std::stoi(s);
  }

  Bytes text_;
  std::vector<uint32_t> starts_;  // starts_[p]: first position of page p
  int pages_ = 1;
};

// The colour carried from one drawn page of a pager run to the next.
struct PagerRun {
  explicit PagerRun(const Bytes& text) : paged(text) {}
  PageDrawing Draw(int page) { return paged.Draw(page, &colour); }
  PagedText paged;
  uint8_t colour = 48;
};

// The main menu's items where the page drawing puts them.
struct MenuItem {
  int page = 0, left = 0, top = 0, right = 0;
  Bytes title;  // the first 15 characters
};

std::vector<MenuItem> FindMenuItems() {
  const Bytes& text = Issue::Get().Chunk(kMainMenuChunk);
  PagerRun run(text);
  std::map<uint32_t, std::pair<int, Glyph>> drawn;  // position -> page, glyph
  for (int page = 1; page <= run.paged.Pages(); ++page)
    for (const Glyph& g : run.Draw(page).glyphs) drawn.emplace(g.position, std::make_pair(page, g));
  std::vector<MenuItem> items(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != 232) continue;
    const size_t close = std::find(text.begin() + i + 1, text.end(), 232) - text.begin();
    const auto first = drawn.find(static_cast<uint32_t>(i + 2));
    if (close == text.size() || first == drawn.end()) throw std::runtime_error("a menu item is not drawn");
    MenuItem m;
    m.page = first->second.first;
    m.left = first->second.second.x - 1;
    m.top = first->second.second.y;
    m.right = m.left + 8 * static_cast<int>(close - i - 1);
    m.title.assign(text.begin() + i + 1, text.begin() + std::min(close, i + 16));
    items.push_back(m);
    i = close;
  }
  if (items.size() != 12) throw std::runtime_error("the main menu does not hold 11 items");
  return items;
}

// Items 1 to 11 (item 0 is not used).
const std::vector<MenuItem>& MenuItems() {
  static const std::vector<MenuItem> items = FindMenuItems();
  return items;
}

// ---------------------------------------------------------------------------
// The screen that a shot must show: palette indices and the palette they show through.

struct Rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// An 8-bit component as the DAC keeps it (6 bits) and a shot shows it again.
uint8_t Shown(uint8_t c) {
  const uint8_t v = c >> 2;
  return static_cast<uint8_t>(v << 2 | v >> 4);
}

std::array<Rgb, 256> PaletteOf(const Picture& p) {
  std::array<Rgb, 256> dac;
  for (int i = 0; i < 256; ++i) dac[i] = {Shown(p.palette[3 * i]), Shown(p.palette[3 * i + 1]), Shown(p.palette[3 * i + 2])};
  return dac;
}

// The software pointer, from its outline (o, 231) and fill (#, 255).
constexpr const char* kSprite[16] = {
    "oo..............", "o#o.............", "o##o............", "o###o...........",
    "o####o..........", "o#####o.........", "o######o........", "o#######o.......",
    "o########o......", "o#####ooooo.....", "o##o##o.........", "o#o.o##o........",
    "oo..o##o........", "o....o##o.......", ".....o##o.......", "......ooo.......",
};

// What the screen must show: palette indices, all 0 at first, and the palette they show
// through (the palette of the picture that loaded it).
class Screen {
 public:
  explicit Screen(const Picture& paletteOwner) : index(kScreenW * kScreenH, 0), dac(PaletteOf(paletteOwner)) {}

  void Put(int x, int y, uint8_t v) {
    const long at = static_cast<long>(y) * kScreenW + x;  // past column 639 is the next row
    if (at >= 0 && at < static_cast<long>(index.size())) index[at] = v;
  }
  void Glyph(int x, int y, uint8_t ink, uint8_t paper, uint8_t code) {
    for (int row = 0; row < FontGlyphRows; ++row) {
      const uint8_t bits = FontTable[code * FontGlyphBytes + row];
      for (int col = 0; col < 8; ++col) Put(x + col, y + 1 + row, (bits & (0x80 >> col)) ? ink : paper);
    }
  }
  void Text(int x, int y, uint8_t ink, uint8_t paper, const Bytes& s) {
    for (size_t i = 0; i < s.size(); ++i) Glyph(x + 8 * static_cast<int>(i) + 1, y, ink, paper, s[i]);
  }
  void Text(int x, int y, uint8_t ink, uint8_t paper, const std::string& s) { Text(x, y, ink, paper, ToBytes(s)); }
  void BlankBar(int glyphs, int x, int y) { Text(x, y, 0, 0, Bytes(glyphs, 0xDB)); }
  void PictureAt(const Picture& p, int x0, int y0) {
    for (int y = 0; y < p.height; ++y)
      for (int x = 0; x < p.width; ++x) Put(x0 + x, y0 + y, p.pixels[static_cast<size_t>(y) * p.width + x]);
  }
  void Icon(int n, int bx, int by) { PictureAt(Issue::Get().Pic(21 + n), bx - 1, 409 + by); }
  // Sprite pixel (sx, sy), from 1, lands at (px + sx, py + sy); nothing past the last column or row.
  void Pointer(int px, int py) {
    for (int sy = 1; sy <= 16; ++sy)
      for (int sx = 1; sx <= 16; ++sx) {
        const char c = kSprite[sy - 1][sx - 1];
        if (c != '.' && px + sx < kScreenW && py + sy < kScreenH) Put(px + sx, py + sy, c == 'o' ? 231 : 255);
      }
  }
  Rgb At(int x, int y) const { return dac[index[static_cast<size_t>(y) * kScreenW + x]]; }

  Bytes index;
  std::array<Rgb, 256> dac;
};

// A picture shown by itself: full screen, or centred on a blanked screen.
Screen PictureScreen(int k) {
  const Picture& p = Issue::Get().Pic(k);
  Screen s(p);
  if (p.width == 640 && p.height == 480) s.PictureAt(p, 0, 0);
  else s.PictureAt(p, (640 - (p.width - 1)) / 2, (480 - (p.height - 1)) / 2);
  return s;
}

// The icons that the button bar shows, 0 where it shows the background picture's own look.
struct Buttons {
  int prev = 0, back = 0, next = 0, help = 0, save = 0;
};

// Bar position (bx, by) of every icon that a button shows.
std::pair<int, int> PlaceOf(int icon) {
  static const std::map<int, std::pair<int, int>> places = {
      {1, {28, 15}},   {2, {30, 15}},   {6, {108, 16}},  {5, {109, 13}}, {10, {154, 13}}, {9, {159, 14}},
      {8, {269, 13}},  {7, {270, 12}},  {11, {401, 13}}, {12, {401, 14}}, {3, {527, 12}},
  };
  return places.at(icon);
}

Screen ReaderScreen(const Buttons& b) {
  const Picture& background = Issue::Get().Pic(kBackground);
  Screen s(background);
  s.PictureAt(background, 0, 0);
  for (int icon : {b.prev, b.back, b.next, b.help, b.save}) {
    if (icon == 0) continue;
    const auto [bx, by] = PlaceOf(icon);
    s.Icon(icon, bx, by);
  }
  return s;
}

void ClearListArea(Screen& s) {
  for (int i = 1; i <= 17; ++i) s.BlankBar(76, 14, 114 + 16 * i);
}

void Counter(Screen& s, int page, int pages) { s.Text(535, 93, kInkEntry, 0, ZeroPad2(page) + " / " + ZeroPad2(pages)); }

// A text on the title bar, blanked first: centred 80 pixels left of the screen's middle.
void TitleBar(Screen& s, const Bytes& text) {
  s.BlankBar(51, 29, 93);
  s.Text((640 - 8 * static_cast<int>(text.size())) / 2 - 80, 93, kInkEntry, 0, text);
}

void EntryTitle(Screen& s, const Entry& e) { TitleBar(s, e.title); }

void HelpTitle(Screen& s) { TitleBar(s, Cp("Hogyan használd a Zorbikant!")); }

// A section list's page with `cursor` highlighted and named on the title bar.
void ListView(Screen& s, int section, int cursor) {
  const Issue& issue = Issue::Get();
  const int page = issue.At(section, cursor).page;
  ClearListArea(s);
  for (int j = (page - 1) * kListPageSize + 1; j <= std::min(page * kListPageSize, issue.Count(section)); ++j) {
    const Entry& e = issue.At(section, j);
    s.Text(e.x, e.y, e.kind == 0 ? kInkHeading : kInkEntry, 0, e.title);
  }
  const Entry& c = issue.At(section, cursor);
  s.Text(c.x, c.y, kInkItem, kPaperHighlight, c.title);
  EntryTitle(s, c);
  Counter(s, page, issue.ListPages(section));
}

Buttons ListButtons(int section, int cursor, Buttons b) {
  const Issue& issue = Issue::Get();
  const int page = issue.At(section, cursor).page;
  b.prev = page != 1 ? 1 : 2;
  b.next = page != issue.ListPages(section) ? 10 : 9;
  return b;
}

// A page of the pager's text area, its link's picture and its counter.
void PagerView(Screen& s, PagerRun& run, int page) {
  const PageDrawing d = run.Draw(page);
  ClearListArea(s);
  for (const Glyph& g : d.glyphs) s.Glyph(g.x, g.y, g.ink, 0, g.code);
  if (!d.links.empty() && d.links.back().picture >= 1 && d.links.back().picture <= kPictureCount)
    s.PictureAt(Issue::Get().Pic(d.links.back().picture), d.links.back().x, d.links.back().y);
  Counter(s, page, run.paged.Pages());
}

Buttons PagerButtons(const PagerRun& run, int page, Buttons b) {
  b.prev = page != 1 ? 1 : 2;
  b.next = page != run.paged.Pages() ? 10 : 9;
  return b;
}

Bytes SpacedCaps(const Bytes& text) {
  Bytes out{0xF9};  // ∙
  for (uint8_t c : text) {
    out.push_back(c >= 'a' && c <= 'z' ? static_cast<uint8_t>(c - 'a' + 'A') : c);
    out.push_back(0xF9);
  }
  return out;
}

// The title bar naming main-menu item `cursor`, and the item highlighted in the text.
void MenuHighlight(Screen& s, const std::vector<MenuItem>& items, int cursor) {
  TitleBar(s, SpacedCaps(items[cursor].title));
  s.Text(items[cursor].left, items[cursor].top, kInkItem, kPaperHighlight, items[cursor].title);
}

// The main menu as RunMainMenu leaves it: back disabled, save off.
Screen MenuScreen(PagerRun& run, int page, int cursor, Buttons b = {0, 5, 0, 0, 12}) {
  Screen s = ReaderScreen(PagerButtons(run, page, b));
  PagerView(s, run, page);
  MenuHighlight(s, MenuItems(), cursor);
  return s;
}

// ---------------------------------------------------------------------------
// Shots.

struct Image {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  Rgb At(int x, int y) const {
    const size_t i = 3 * (static_cast<size_t>(y) * width + x);
    return {rgb[i], rgb[i + 1], rgb[i + 2]};
  }
};

std::optional<Image> ReadPng(const std::string& path) {
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&png, path.c_str())) return std::nullopt;
  png.format = PNG_FORMAT_RGB;
  Image img;
  img.width = static_cast<int>(png.width);
  img.height = static_cast<int>(png.height);
  img.rgb.resize(PNG_IMAGE_SIZE(png));
  if (!png_image_finish_read(&png, nullptr, img.rgb.data(), 0, nullptr)) return std::nullopt;
  return img;
}

void WritePng(const std::string& path, const Screen& s) {
  std::vector<uint8_t> rgb;
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) {
      const Rgb c = s.At(x, y);
      rgb.insert(rgb.end(), {c.r, c.g, c.b});
    }
  png_image png{};
  png.version = PNG_IMAGE_VERSION;
  png.width = kScreenW;
  png.height = kScreenH;
  png.format = PNG_FORMAT_RGB;
  png_image_write_to_file(&png, path.c_str(), 0, rgb.data(), 0, nullptr);
}

std::string Describe(Rgb c) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "(%u, %u, %u)", c.r, c.g, c.b);
  return buf;
}

// The shot `name` of the run in `dir` shows exactly the screen `want`. On a mismatch the
// wanted screen is written beside the shot, as NAME.expected.png, to look at.
::testing::AssertionResult Shows(const std::string& dir, const std::string& name, const Screen& want) {
  const std::string path = dir + "/" + name + ".png";
  const std::optional<Image> shot = ReadPng(path);
  if (!shot) return ::testing::AssertionFailure() << "no shot " << path;
  if (shot->width != kScreenW || shot->height != kScreenH)
    return ::testing::AssertionFailure() << path << " is " << shot->width << " x " << shot->height;
  int wrong = 0, x0 = kScreenW, y0 = kScreenH, x1 = -1, y1 = -1;
  std::ostringstream first;
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) {
      if (shot->At(x, y) == want.At(x, y)) continue;
      if (wrong++ < 4)
        first << "\n  (" << x << ", " << y << "): want " << Describe(want.At(x, y)) << " (index "
              << int(want.index[y * kScreenW + x]) << "), shot " << Describe(shot->At(x, y));
      x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
    }
  if (wrong == 0) return ::testing::AssertionSuccess();
  WritePng(dir + "/" + name + ".expected.png", want);
  return ::testing::AssertionFailure() << name << ": " << wrong << " pixels differ within (" << x0 << ", " << y0
                                       << ") - (" << x1 << ", " << y1 << ")" << first.str() << "\n  wanted: " << dir
                                       << "/" << name << ".expected.png";
}

// ---------------------------------------------------------------------------
// Scripts and runs.

class Script {
 public:
  Script& Key(const std::string& name, int times = 1) {
    for (int i = 0; i < times; ++i) text_ += "key " + name + "\n";
    keysPending_ = keysPending_ || times > 0;
    return *this;
  }
  Script& Move(int x, int y) {
    Settle();
    text_ += "move " + std::to_string(x) + " " + std::to_string(y) + "\n";
    return Wait(50);  // the reader's next steps see it before anything else comes
  }
  Script& Click(const std::string& button) {
    Settle();
    text_ += "click " + button + "\n";
    return Wait(50);
  }
  Script& Wait(int ms) {
    text_ += "wait " + std::to_string(ms) + "\n";
    return *this;
  }
  Script& Shot(const std::string& name) {
    text_ += "shot " + name + "\n";
    keysPending_ = false;
    return *this;
  }
  // Past both intro pictures to the main menu.
  Script& ToMenu() { return Key("Enter", 2); }
  // From the main menu's first page into section s.
  Script& OpenSection(int s) { return Key("Down", s - 1).Key("Enter"); }
  // From the start of section s's list to entry j.
  Script& ToEntry(int s, int j) {
    const Issue& issue = Issue::Get();
    if (j == issue.LastSelectable(s)) return Key("End");
    return Key("Down", issue.At(s, j).ordinal - 1);
  }
  // Script lines as they stand, with no settling shot before them.
  Script& Lines(const std::string& text) {
    text_ += text;
    return *this;
  }
  const std::string& Text() const { return text_; }

 private:
  // Keys go into the keyboard buffer at once, so a mouse command after them would act before
  // the reader has read them. A shot waits until it has read them and drawn what they made.
  void Settle() {
    if (keysPending_) Shot("settled" + std::to_string(++settles_));
  }

  std::string text_;
  bool keysPending_ = false;
  int settles_ = 0;
};

// A run's folder, removed when the test has passed so far; kept to look at otherwise.
struct GfxRun {
  GfxRun() = default;
  GfxRun(GfxRun&& other) noexcept : result(std::move(other.result)), dir(std::exchange(other.dir, {})) {}
  ~GfxRun() {
    std::error_code ignored;
    if (!dir.empty() && !::testing::Test::HasFailure()) std::filesystem::remove_all(dir, ignored);
  }
  qvtest::RunResult result;
  std::string dir;
};

GfxRun RunGfx(const std::string& tag, const Script& script, std::map<std::string, std::string> env = {},
              int timeoutSeconds = 60) {
  GfxRun run;
  run.dir = qvtest::MakeTempDir("gfxscen-" + tag);
  qvtest::CopySampleIssue(run.dir);
  qvtest::WriteFile(run.dir + "/script.txt", script.Text());
  env["QV_HOST"] = "headless";
  env["QV_SCRIPT"] = run.dir + "/script.txt";
  env["QV_SHOTS"] = run.dir;
  run.result = qvtest::RunProgram("gfxread", {}, env, run.dir, timeoutSeconds);
  return run;
}

// A run that does not quit uses up its script and is ended by the host.
void ExpectScriptUsedUp(const GfxRun& run) {
  EXPECT_EQ(run.result.exitCode, 97) << run.result.err;
  EXPECT_NE(run.result.err.find("script ended"), std::string::npos) << run.result.err;
}

// What the console shows of a text printed from its top-left corner, as the host leaves it on
// standard output: rows without trailing blanks, up to the last one that holds text.
std::vector<std::string> ConsoleRows(const Bytes& text) {
  std::vector<std::string> rows(1);
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == 13 && i + 1 < text.size() && text[i + 1] == 10) {
      rows.emplace_back();
      ++i;
    } else {
      rows.back() += static_cast<char>(text[i]);
    }
  }
  for (std::string& r : rows) {
    r.erase(r.find_last_not_of(' ') + 1);
    r = cp::ToUtf8(r);
  }
  while (!rows.empty() && rows.back().empty()) rows.pop_back();
  return rows;
}

std::vector<std::string> Lines(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// Standard output holds the farewell text and nothing else, each row ended by a newline.
::testing::AssertionResult IsFarewellText(const std::string& out) {
  const std::vector<std::string> want = ConsoleRows(Issue::Get().Chunk(kFarewellTextChunk));
  const std::vector<std::string> seen = Lines(out);
  for (size_t i = 0; i < std::max(want.size(), seen.size()); ++i) {
    const std::string w = i < want.size() ? want[i] : "(nothing)", o = i < seen.size() ? seen[i] : "(nothing)";
    if (w != o) return ::testing::AssertionFailure() << "line " << i + 1 << ": want '" << w << "', seen '" << o << "'";
  }
  if (!out.empty() && out.back() != '\n') return ::testing::AssertionFailure() << "the last row has no newline";
  return ::testing::AssertionSuccess();
}

// The exported file of picture k holds its header, its pixels and its palette.
::testing::AssertionResult IsPcxOf(const std::string& path, int k) {
  const std::string f = qvtest::ReadFile(path);
  const Picture& p = Issue::Get().Pic(k);
  auto u = [&](size_t i) { return static_cast<uint8_t>(f[i]); };
  if (f.size() < 128 + 769) return ::testing::AssertionFailure() << path << " has " << f.size() << " bytes";
  if (u(0) != 0x0A || u(1) != 0x05 || u(2) != 0x01 || u(3) != 0x08)
    return ::testing::AssertionFailure() << path << " does not start with 0A 05 01 08";
  if ((u(8) | u(9) << 8) != p.width - 1 || (u(10) | u(11) << 8) != p.height - 1 || (u(66) | u(67) << 8) != p.width)
    return ::testing::AssertionFailure() << path << ": the header's sizes are not " << p.width << " x " << p.height;
  const size_t paletteAt = f.size() - 769;
  if (u(paletteAt) != 12 || !std::equal(p.palette.begin(), p.palette.end(), f.begin() + paletteAt + 1,
                                        [](uint8_t a, char b) { return a == static_cast<uint8_t>(b); }))
    return ::testing::AssertionFailure() << path << ": the palette block is not picture " << k << "'s";
  Bytes pixels;
  for (size_t i = 128; i < paletteAt;) {
    const uint8_t b = u(i++);
    if (b >= 0xC0 && i < paletteAt) pixels.insert(pixels.end(), b - 0xC0, u(i++));
    else pixels.push_back(b);
  }
  if (pixels != p.pixels) return ::testing::AssertionFailure() << path << ": the pixels are not picture " << k << "'s";
  return ::testing::AssertionSuccess();
}

std::string PcxName(int k) { return "qv10-0" + ZeroPad2(k) + ".pcx"; }

// ---------------------------------------------------------------------------
// The intro: picture 19 until a key or a button, then 21; F2 on a picture exports it.

struct IntroCase {
  const char* name;
  const char* endFirst;   // what ends picture 19: a key, or "click left|right"
  const char* endSecond;  // the same for picture 21
};

void PrintTo(const IntroCase& c, std::ostream* os) { *os << c.name; }

void EndPicture(Script& script, const std::string& how) {
  if (how.rfind("click ", 0) == 0) script.Click(how.substr(6));
  else script.Key(how);
}

class GfxIntroTest : public ::testing::TestWithParam<IntroCase> {};

TEST_P(GfxIntroTest, ShowsBothPicturesAndExportsOnlyOnF2) {
  const IntroCase& c = GetParam();
  Script script;
  script.Shot("first");
  EndPicture(script, c.endFirst);
  script.Shot("second");
  EndPicture(script, c.endSecond);
  script.Shot("menu");
  const GfxRun run = RunGfx(c.name, script);
  ExpectScriptUsedUp(run);
  EXPECT_TRUE(Shows(run.dir, "first", PictureScreen(19)));
  EXPECT_TRUE(Shows(run.dir, "second", PictureScreen(21)));
  PagerRun menu(Issue::Get().Chunk(kMainMenuChunk));
  Screen want = MenuScreen(menu, 1, 1);
  want.Pointer(320, 240);
  EXPECT_TRUE(Shows(run.dir, "menu", want));
  for (const auto& [k, how] : {std::pair{19, c.endFirst}, std::pair{21, c.endSecond}}) {
    const bool exports = std::string(how) == "F2";
    EXPECT_EQ(qvtest::FileExists(run.dir + "/" + PcxName(k)), exports) << PcxName(k);
    if (exports) {
      EXPECT_TRUE(IsPcxOf(run.dir + "/" + PcxName(k), k));
    }
  }
}

INSTANTIATE_TEST_SUITE_P(ScenarioGfx, GfxIntroTest,
                         ::testing::Values(IntroCase{"enter", "Enter", "Enter"}, IntroCase{"f2_first", "F2", "Space"},
                                           IntroCase{"f2_both", "F2", "F2"},
                                           IntroCase{"left_click", "click left", "Esc"},
                                           IntroCase{"right_click", "click right", "click left"},
                                           IntroCase{"letter", "x", "Enter"}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------------------
// The main menu: items 1-10 on its first page, 11 on the second.

TEST(ScenarioGfxMenu, PagesAndItemMovesByKey) {
  Script script;
  script.ToMenu().Shot("start");
  script.Key("Down", 2).Shot("down2");
  script.Key("Up", 3).Shot("up_past_first");  // Up on item 1 does nothing
  script.Key("Down", 12).Shot("down_past_last");  // Down stops at item 10, the last of page 1
  script.Key("PgDn").Shot("page2");
  script.Key("Down").Key("PgDn").Shot("page2_still");
  script.Key("PgUp").Shot("page1_back");
  script.Key("Right").Shot("right");
  script.Key("Left").Shot("left");
  script.Key("End").Shot("end");
  script.Key("Home").Shot("home");
  const GfxRun run = RunGfx("menu_keys", script);
  ExpectScriptUsedUp(run);

  // Items 1-10 stand on the menu's first page, 11 alone on its second.
  for (int k = 1; k <= 11; ++k) EXPECT_EQ(MenuItems()[k].page, k <= 10 ? 1 : 2) << "item " << k;
  PagerRun menu(Issue::Get().Chunk(kMainMenuChunk));
  // Each shot: the page the pager draws next, and the item highlighted on it. Home and End
  // move the highlight without turning the page, so nothing but the highlight is drawn again.
  struct Step {
    const char* shot;
    int page, cursor;
    bool pageDrawn;
  };
  const Step steps[] = {
      {"start", 1, 1, true},         {"down2", 1, 3, false},          {"up_past_first", 1, 1, false},
      {"down_past_last", 1, 10, false}, {"page2", 2, 11, true},        {"page2_still", 2, 11, false},
      {"page1_back", 1, 10, true},   {"right", 2, 11, true},          {"left", 1, 10, true},
      {"end", 1, 10, false},         {"home", 1, 1, false},
  };
  Screen current(Issue::Get().Pic(kBackground));
  for (const Step& st : steps) {
    SCOPED_TRACE(st.shot);
    if (st.pageDrawn) current = MenuScreen(menu, st.page, st.cursor);
    else MenuHighlight(current, MenuItems(), st.cursor);
    // The item highlighted before goes back to the menu's own colours when it is on this page.
    Screen want = current;
    for (int k = 1; k <= 11; ++k)
      if (k != st.cursor && MenuItems()[k].page == st.page) {
        const MenuItem& m = MenuItems()[k];
        want.Text(m.left, m.top, kInkItem, 0, m.title);
      }
    current = want;
    want.Pointer(320, 240);
    EXPECT_TRUE(Shows(run.dir, st.shot, want));
  }
}

// The DOS shell in the main menu: the menu is drawn whole again from the background on, with
// the item at the cursor highlighted, also after Home or End on the item the cursor was on.
// Buttons that the redraw does not draw show the background's own look.
TEST(ScenarioGfxMenu, DosShellRedrawsTheMenuWithItsHighlight) {
  struct Case {
    const char* keys;
    int page, cursor;
  };
  const Case cases[] = {{"Home", 1, 1}, {"End", 1, 10}, {"PgDn", 2, 11}};
  Script script;
  script.ToMenu();
  for (const Case& c : cases) {
    script.Key(c.keys).Key(c.keys).Shot(std::string("before_") + c.keys);
    script.Key("F10").Wait(300).Shot(std::string("after_") + c.keys);
  }
  const GfxRun run = RunGfx("menu_shell", script, {{"COMSPEC", "/bin/true"}});
  ExpectScriptUsedUp(run);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    PagerRun menu(Issue::Get().Chunk(kMainMenuChunk));
    Screen after = MenuScreen(menu, c.page, c.cursor, {0, 5, 0, 0, 0});
    after.Pointer(320, 240);
    EXPECT_TRUE(Shows(run.dir, std::string("after_") + c.keys, after));
  }
}

// ---------------------------------------------------------------------------
// Every section's list, opened from the main menu, and the way back to the menu.

class GfxSectionTest : public ::testing::TestWithParam<int> {};

TEST_P(GfxSectionTest, ListsItsFirstPageAndReturnsToItsMenuItem) {
  const int section = GetParam();
  const Issue& issue = Issue::Get();
  Script script;
  script.ToMenu().OpenSection(section).Shot("list").Key("Esc").Shot("menu");
  const GfxRun run = RunGfx("section" + std::to_string(section), script);
  ExpectScriptUsedUp(run);

  const int cursor = issue.FirstCursor(section);
  Screen list = ReaderScreen(ListButtons(section, cursor, {0, 6, 0, 0, 12}));
  ListView(list, section, cursor);
  list.Pointer(320, 240);
  EXPECT_TRUE(Shows(run.dir, "list", list));

  PagerRun menu(issue.Chunk(kMainMenuChunk));
  Screen back = MenuScreen(menu, 1, section);
  back.Pointer(320, 240);
  EXPECT_TRUE(Shows(run.dir, "menu", back));
}

INSTANTIATE_TEST_SUITE_P(ScenarioGfx, GfxSectionTest, ::testing::Range(1, 11));

// A list of several pages turned by keys: each page drawn with its own entries and counter.
TEST(ScenarioGfxList, LongestSectionTurnsItsPages) {
  const Issue& issue = Issue::Get();
  const int section = 10;
  ASSERT_EQ(issue.ListPages(section), 3);
  Script script;
  script.ToMenu().OpenSection(section).Key("End").Shot("end").Key("Home").Shot("home");
  const GfxRun run = RunGfx("section_pages", script);
  ExpectScriptUsedUp(run);
  for (const auto& [shot, cursor] : {std::pair{"end", issue.LastSelectable(section)},
                                     std::pair{"home", issue.NextSelectable(section, 0)}}) {
    Screen want = ReaderScreen(ListButtons(section, cursor, {0, 6, 0, 0, 12}));
    ListView(want, section, cursor);
    want.Pointer(320, 240);
    EXPECT_TRUE(Shows(run.dir, shot, want)) << shot;
  }
}

// ---------------------------------------------------------------------------
// A picture entry: the picture centred on a blanked screen until any input, then the whole
// list screen drawn again; F2 there exports the picture.

struct PictureCase {
  const char* name;
  int picture;
  const char* dismiss;  // a key, or "click left|right"
};

void PrintTo(const PictureCase& c, std::ostream* os) { *os << c.name; }

class GfxPictureEntryTest : public ::testing::TestWithParam<PictureCase> {};

TEST_P(GfxPictureEntryTest, ShowsCentredThenRedrawsTheList) {
  const PictureCase& c = GetParam();
  const Issue& issue = Issue::Get();
  const auto [section, entry] = issue.Find(2, c.picture);
  Script script;
  script.ToMenu().OpenSection(section).ToEntry(section, entry).Shot("list").Key("Enter").Shot("picture");
  EndPicture(script, c.dismiss);
  script.Shot("after");
  const GfxRun run = RunGfx(c.name, script);
  ExpectScriptUsedUp(run);

  const Picture& p = issue.Pic(c.picture);
  ASSERT_FALSE(p.width == 640 && p.height == 480);
  Screen before = ReaderScreen(ListButtons(section, entry, {0, 6, 0, 0, 12}));
  ListView(before, section, entry);
  before.Pointer(320, 240);
  EXPECT_TRUE(Shows(run.dir, "list", before));
  // Centred at ((640 - (w - 1)) div 2, (480 - (h - 1)) div 2); the rest of the screen is index 0
  // of the picture's own palette, and the pointer stays hidden while it is shown.
  EXPECT_TRUE(Shows(run.dir, "picture", PictureScreen(c.picture)));
  // The whole screen again: the background, the list page, the save button; the back button
  // is not drawn again and shows the background's own look.
  Screen after = ReaderScreen(ListButtons(section, entry, {0, 0, 0, 0, 12}));
  ListView(after, section, entry);
  after.Pointer(320, 240);
  EXPECT_TRUE(Shows(run.dir, "after", after));
  const bool exports = std::string(c.dismiss) == "F2";
  EXPECT_EQ(qvtest::FileExists(run.dir + "/" + PcxName(c.picture)), exports);
  if (exports) {
    EXPECT_TRUE(IsPcxOf(run.dir + "/" + PcxName(c.picture), c.picture));
  }
}

INSTANTIATE_TEST_SUITE_P(ScenarioGfx, GfxPictureEntryTest,
                         ::testing::Values(PictureCase{"first_picture", 1, "Space"},
                                           PictureCase{"picture_320x200", 4, "F2"},
                                           PictureCase{"one_piece", 13, "click left"},
                                           PictureCase{"odd_height", 17, "click right"},
                                           PictureCase{"last_picture", 18, "Esc"}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------------------
// Articles whose pages link pictures: the picture at the place of its link, after the text.

struct ArticlePage {
  int article = 0, page = 0;
};

// The first page of the issue's articles whose links satisfy `want`.
ArticlePage FindPage(const std::function<bool(int article, const PageDrawing&, int page, int pages)>& want) {
  const Issue& issue = Issue::Get();
  for (int a = 1; a <= kArticleCount; ++a) {
    PagerRun run(issue.Chunk(ChunkOfArticle(a)));
    for (int page = 1; page <= run.paged.Pages(); ++page)
      if (want(a, run.Draw(page), page, run.paged.Pages())) return {a, page};
  }
  return {};
}

bool ShowsPicture(const Link& l) { return l.picture >= 1 && l.picture <= kPictureCount; }

struct LinkCase {
  const char* name;
  std::function<bool(int article, const PageDrawing&, int page, int pages)> select;
  bool byEnd;  // reach the page with End rather than page by page
};

void PrintTo(const LinkCase& c, std::ostream* os) { *os << c.name; }

class GfxLinkedPictureTest : public ::testing::TestWithParam<LinkCase> {};

TEST_P(GfxLinkedPictureTest, ShowsTheLastLinkOfThePageAtItsPlace) {
  const LinkCase& c = GetParam();
  const Issue& issue = Issue::Get();
  const ArticlePage at = FindPage(c.select);
  ASSERT_NE(at.article, 0) << "the sample issue has no such page";
  const auto [section, entry] = issue.Find(1, at.article);
  Script script;
  script.ToMenu().OpenSection(section).ToEntry(section, entry).Key("Enter");
  if (c.byEnd) script.Key("End");
  else script.Key("PgDn", at.page - 1);
  script.Shot("page");
  const GfxRun run = RunGfx(c.name, script);
  ExpectScriptUsedUp(run);

  PagerRun pages(issue.Chunk(ChunkOfArticle(at.article)));
  if (c.byEnd) pages.Draw(1);
  else
    for (int p = 1; p < at.page; ++p) pages.Draw(p);
  PagerRun drawing = pages;
  const PageDrawing d = drawing.Draw(at.page);
  Screen want = ReaderScreen(PagerButtons(pages, at.page, {0, 6, 0, 0, 12}));
  EntryTitle(want, issue.At(section, entry));
  PagerView(want, pages, at.page);
  want.Pointer(320, 240);
  EXPECT_TRUE(Shows(run.dir, "page", want)) << "article " << at.article << " page " << at.page;
  // Only the last link counts: where an earlier one would stand, the page shows what its
  // text puts there (black between the lines).
  for (size_t i = 0; i + 1 < d.links.size(); ++i) {
    if (!ShowsPicture(d.links[i])) continue;
    const Picture& other = issue.Pic(d.links[i].picture);
    const Picture& shown = issue.Pic(d.links.back().picture);
    int differs = 0;
    for (int y = 0; y < other.height; ++y)
      for (int x = 0; x < other.width; ++x) {
        const int sx = d.links[i].x + x, sy = d.links[i].y + y;
        const bool underShown = sx >= d.links.back().x && sx < d.links.back().x + shown.width &&
                                sy >= d.links.back().y && sy < d.links.back().y + shown.height;
        if (!underShown && want.index[sy * kScreenW + sx] != other.pixels[y * other.width + x]) ++differs;
      }
    EXPECT_GT(differs, other.width * other.height / 2) << "link " << i + 1 << " would look shown";
  }
}

INSTANTIATE_TEST_SUITE_P(
    ScenarioGfx, GfxLinkedPictureTest,
    ::testing::Values(
        LinkCase{"one_link",
                 [](int, const PageDrawing& d, int, int) { return d.links.size() == 1 && ShowsPicture(d.links[0]); },
                 false},
        LinkCase{"two_links",
                 [](int, const PageDrawing& d, int, int) {
                   return d.links.size() == 2 && ShowsPicture(d.links[0]) && ShowsPicture(d.links[1]);
                 },
                 false},
        // A text whose very last bytes are a link still shows it on its last page.
        LinkCase{"link_at_the_end",
                 [](int article, const PageDrawing& d, int page, int pages) {
                   const Bytes& text = Issue::Get().Chunk(ChunkOfArticle(article));
                   return page == pages && page > 1 && text.size() >= 3 && text[text.size() - 3] == 249 &&
                          !d.links.empty() && ShowsPicture(d.links.back());
                 },
                 true}),
    [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------------------
// Help from an article page, and back to the same page.

// The first article of the issue with at least three pages.
int ArticleOfPages(int pages) {
  for (int a = 1; a <= kArticleCount; ++a)
    if (PagedText(Issue::Get().Chunk(ChunkOfArticle(a))).Pages() >= pages) return a;
  return 0;
}

TEST(ScenarioGfxHelp, FromAnArticlePageReturnsToThatPage) {
  const Issue& issue = Issue::Get();
  const int article = ArticleOfPages(3);
  ASSERT_NE(article, 0);
  const auto [section, entry] = issue.Find(1, article);
  Script script;
  script.ToMenu().OpenSection(section).ToEntry(section, entry).Key("Enter").Key("PgDn", 2).Shot("page3");
  script.Key("F1").Shot("help").Key("F1").Shot("help_again");
  script.Key("Esc").Shot("back").Key("Esc").Shot("list");
  const GfxRun run = RunGfx("help_article", script);
  ExpectScriptUsedUp(run);

  PagerRun text(issue.Chunk(ChunkOfArticle(article)));
  text.Draw(1);
  text.Draw(2);
  Screen page3 = ReaderScreen(PagerButtons(text, 3, {0, 6, 0, 0, 12}));
  EntryTitle(page3, issue.At(section, entry));
  PagerView(page3, text, 3);
  page3.Pointer(320, 240);
  EXPECT_TRUE(Shows(run.dir, "page3", page3));

  PagerRun help(issue.Chunk(kHelpTextChunk));
  Screen helpScreen = ReaderScreen(PagerButtons(help, 1, {0, 6, 0, 7, 12}));
  HelpTitle(helpScreen);
  PagerView(helpScreen, help, 1);
  helpScreen.Pointer(320, 240);
  EXPECT_TRUE(Shows(run.dir, "help", helpScreen));
  EXPECT_TRUE(Shows(run.dir, "help_again", helpScreen));  // F1 inside help does nothing

  // The article again, at page 3, in a pager run of its own: the colour starts afresh.
  PagerRun reopened(issue.Chunk(ChunkOfArticle(article)));
  Screen back = ReaderScreen(PagerButtons(reopened, 3, {0, 6, 0, 8, 12}));
  EntryTitle(back, issue.At(section, entry));
  PagerView(back, reopened, 3);
  back.Pointer(320, 240);
  EXPECT_TRUE(Shows(run.dir, "back", back));

  Screen list = ReaderScreen(ListButtons(section, entry, {0, 6, 0, 8, 12}));
  ListView(list, section, entry);
  list.Pointer(320, 240);
  EXPECT_TRUE(Shows(run.dir, "list", list));
}

// ---------------------------------------------------------------------------
// The pointer: hovering highlights once it has moved diagonally, and a click opens.

TEST(ScenarioGfxPointer, HoverAndClickInASectionList) {
  const Issue& issue = Issue::Get();
  const int section = 1;
  const int first = issue.FirstCursor(section);
  // An article in the left column of page 1, two or more entries after the first cursor.
  int target = 0;
  for (int j = first + 2; j <= kColumnRows && target == 0; ++j)
    if (issue.At(section, j).kind == 1 && issue.NextSelectable(section, j) != 0) target = j;
  ASSERT_NE(target, 0);
  const int below = issue.NextSelectable(section, target);
  const Entry& t = issue.At(section, target);
  const int x = t.x + 10, y = t.y + 2 + 4;  // inside the row's zone, which starts at y + 2

  Script script;
  script.ToMenu().OpenSection(section).Move(x, y).Shot("hover");
  script.Key("Down").Click("left").Shot("click_unarmed");
  script.Move(x, y - 16).Shot("vertical_only");  // one axis only: still not armed
  script.Move(x + 1, y + 1).Shot("hover_again").Click("left").Shot("opened");
  const GfxRun run = RunGfx("pointer_list", script);
  ExpectScriptUsedUp(run);

  const Buttons bar = ListButtons(section, target, {0, 6, 0, 0, 12});
  Screen hover = ReaderScreen(bar);
  ListView(hover, section, target);
  hover.Pointer(x, y);
  EXPECT_TRUE(Shows(run.dir, "hover", hover));
  // A key disarms the pointer: the click on the row that it stands on does nothing.
  Screen unarmed = ReaderScreen(bar);
  ListView(unarmed, section, below);
  unarmed.Pointer(x, y);
  EXPECT_TRUE(Shows(run.dir, "click_unarmed", unarmed));
  Screen vertical = ReaderScreen(bar);
  ListView(vertical, section, below);
  vertical.Pointer(x, y - 16);
  EXPECT_TRUE(Shows(run.dir, "vertical_only", vertical));
  Screen again = ReaderScreen(bar);
  ListView(again, section, target);
  again.Pointer(x + 1, y + 1);
  EXPECT_TRUE(Shows(run.dir, "hover_again", again));

  PagerRun text(issue.Chunk(ChunkOfArticle(t.number)));
  Screen opened = ReaderScreen(PagerButtons(text, 1, {0, 6, 0, 0, 12}));
  EntryTitle(opened, t);
  PagerView(opened, text, 1);
  opened.Pointer(x + 1, y + 1);
  EXPECT_TRUE(Shows(run.dir, "opened", opened));
}

TEST(ScenarioGfxPointer, HoverAndClickInTheMainMenu) {
  const std::vector<MenuItem>& items = MenuItems();
  const MenuItem& three = items[3];
  const int x = three.left + 4, y = three.top + 5;
  Script script;
  script.ToMenu().Move(x, y).Shot("hover");
  script.Key("PgDn").Move(x + 1, y + 1).Shot("other_page");  // item 3 is not on page 2
  script.Key("PgUp").Move(x, y).Click("left").Shot("section3");
  const GfxRun run = RunGfx("pointer_menu", script);
  ExpectScriptUsedUp(run);

  PagerRun menu(Issue::Get().Chunk(kMainMenuChunk));
  Screen hover = MenuScreen(menu, 1, 1);
  hover.Text(items[1].left, items[1].top, kInkItem, 0, items[1].title);
  MenuHighlight(hover, items, 3);
  hover.Pointer(x, y);
  EXPECT_TRUE(Shows(run.dir, "hover", hover));

  Screen page2 = MenuScreen(menu, 2, 11);
  page2.Pointer(x + 1, y + 1);
  EXPECT_TRUE(Shows(run.dir, "other_page", page2));

  // The pointer stays armed (no key came since it moved), so the list's first step moves
  // the highlight to the row under it when that row holds a selectable entry.
  ASSERT_TRUE(x >= 50 && x <= 290 && y >= 132 && y <= 403);
  const int slot = (y - 132) / 16 + 1;
  const int cursor = Issue::Get().At(3, slot).Selectable() ? slot : Issue::Get().FirstCursor(3);
  Screen list = ReaderScreen(ListButtons(3, cursor, {0, 6, 0, 0, 12}));
  ListView(list, 3, cursor);
  list.Pointer(x, y);
  EXPECT_TRUE(Shows(run.dir, "section3", list));
}

// A button held down in a section list: the reader asks only the mouse until it comes up. The
// shot is taken meanwhile, a virtual second after its turn, the up follows it, and the run
// ends when the script is used up.
TEST(ScenarioGfxPointer, ShotWhileAButtonIsHeldThenItsUp) {
  Script script;
  script.Lines("key Enter\nkey Enter\nkey Enter\nwait 100\ndown left\nwait 500\nshot held\nup left\n");
  const GfxRun run = RunGfx("held", script, {}, 30);
  ASSERT_FALSE(qvtest::KilledByTimeout(run.result)) << "the run hung";
  // The third Enter opened section 1; the pointer stands where the driver's reset put it.
  const int first = Issue::Get().FirstCursor(1);
  Screen held = ReaderScreen(ListButtons(1, first, {0, 6, 0, 0, 12}));
  ListView(held, 1, first);
  held.Pointer(320, 240);
  EXPECT_TRUE(Shows(run.dir, "held", held));
  ExpectScriptUsedUp(run);
}

// ---------------------------------------------------------------------------
// Every button by click: the pager's page buttons, help, back, a right click outside the
// buttons, the save toggle in a list, and quitting.

TEST(ScenarioGfxButtons, EveryButtonByClick) {
  const Issue& issue = Issue::Get();
  const int article = ArticleOfPages(3);
  ASSERT_NE(article, 0);
  const auto [section, entry] = issue.Find(1, article);
  constexpr int kPrev[2] = {60, 440}, kBack[2] = {125, 440}, kNext[2] = {185, 440}, kHelp[2] = {300, 440},
                kSave[2] = {450, 440}, kQuit[2] = {560, 440}, kAside[2] = {600, 300};
  Script script;
  script.ToMenu().OpenSection(section).ToEntry(section, entry).Key("Enter");
  script.Move(kNext[0], kNext[1]).Click("left").Shot("next");
  script.Click("right").Shot("end");
  script.Move(kPrev[0], kPrev[1]).Click("left").Shot("prev");
  script.Click("right").Shot("home");
  script.Move(kHelp[0], kHelp[1]).Click("left").Shot("help");
  script.Move(kBack[0], kBack[1]).Click("left").Shot("help_left");
  script.Click("left").Shot("article_left");
  script.Key("Enter").Move(kAside[0], kAside[1]).Click("right").Shot("right_aside");
  script.Move(kSave[0], kSave[1]).Click("left").Shot("save_on").Click("right").Shot("save_off");
  script.Move(kQuit[0], kQuit[1]).Click("left");
  const GfxRun run = RunGfx("buttons", script);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_TRUE(IsFarewellText(run.result.out));

  const Entry& e = issue.At(section, entry);
  PagerRun text(issue.Chunk(ChunkOfArticle(article)));
  text.Draw(1);
  const int last = text.paged.Pages();
  auto page = [&](int p, int px, int py, const Buttons& b) {
    Screen s = ReaderScreen(PagerButtons(text, p, b));
    EntryTitle(s, e);
    PagerView(s, text, p);
    s.Pointer(px, py);
    return s;
  };
  const Buttons bar{0, 6, 0, 0, 12};
  EXPECT_TRUE(Shows(run.dir, "next", page(2, kNext[0], kNext[1], bar)));
  EXPECT_TRUE(Shows(run.dir, "end", page(last, kNext[0], kNext[1], bar)));
  EXPECT_TRUE(Shows(run.dir, "prev", page(last - 1, kPrev[0], kPrev[1], bar)));
  EXPECT_TRUE(Shows(run.dir, "home", page(1, kPrev[0], kPrev[1], bar)));

  PagerRun help(issue.Chunk(kHelpTextChunk));
  Screen helpScreen = ReaderScreen(PagerButtons(help, 1, {0, 6, 0, 7, 12}));
  HelpTitle(helpScreen);
  PagerView(helpScreen, help, 1);
  helpScreen.Pointer(kHelp[0], kHelp[1]);
  EXPECT_TRUE(Shows(run.dir, "help", helpScreen));

  // Back from help: the article again at the page help was asked on, in a fresh pager run.
  text = PagerRun(issue.Chunk(ChunkOfArticle(article)));
  EXPECT_TRUE(Shows(run.dir, "help_left", page(1, kBack[0], kBack[1], {0, 6, 0, 8, 12})));

  Screen list = ReaderScreen(ListButtons(section, entry, {0, 6, 0, 8, 12}));
  ListView(list, section, entry);
  Screen listBack = list;
  listBack.Pointer(kBack[0], kBack[1]);
  EXPECT_TRUE(Shows(run.dir, "article_left", listBack));
  Screen aside = list;
  aside.Pointer(kAside[0], kAside[1]);
  EXPECT_TRUE(Shows(run.dir, "right_aside", aside));

  // The save button toggles its image by either click; in a list nothing is saved yet.
  for (const auto& [shot, icon] : {std::pair{"save_on", 11}, std::pair{"save_off", 12}}) {
    Screen s = ReaderScreen(ListButtons(section, entry, {0, 6, 0, 8, icon}));
    ListView(s, section, entry);
    s.Pointer(kSave[0], kSave[1]);
    EXPECT_TRUE(Shows(run.dir, shot, s)) << shot;
  }
  for (const auto& f : std::filesystem::directory_iterator(run.dir))
    EXPECT_NE(f.path().filename().string().rfind("qv10cikk", 0), 0u) << f.path();
}

// ---------------------------------------------------------------------------
// The sparkle screensaver in the corner (640, 0): stars in colours 1-10 of the default
// palette on black, until the pointer leaves the corner or a key comes.

// Entries 1 to 10 of the VGA's default palette, as 6-bit levels.
constexpr uint8_t kDefaultColours[11][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15},
};

Rgb DefaultColour(int i) {
  auto level = [](uint8_t v) { return static_cast<uint8_t>(v << 2 | v >> 4); };
  return {level(kDefaultColours[i][0]), level(kDefaultColours[i][1]), level(kDefaultColours[i][2])};
}

struct SaverCase {
  const char* name;
  bool inList;   // in section 1's list rather than the main menu
  bool byKey;    // ended by the key Down rather than by moving the pointer
};

void PrintTo(const SaverCase& c, std::ostream* os) { *os << c.name; }

class GfxScreensaverTest : public ::testing::TestWithParam<SaverCase> {};

TEST_P(GfxScreensaverTest, StarsUntilThePointerLeavesOrAKeyComes) {
  const SaverCase& c = GetParam();
  const Issue& issue = Issue::Get();
  constexpr int kAwayX = 600, kAwayY = 300;
  Script script;
  script.ToMenu();
  if (c.inList) script.OpenSection(1);
  script.Move(640, 0).Wait(2000).Shot("stars");
  if (c.byKey) script.Key("Down");
  else script.Move(kAwayX, kAwayY);
  script.Wait(1000).Shot("after");
  const GfxRun run = RunGfx(c.name, script);
  ExpectScriptUsedUp(run);

  const std::optional<Image> stars = ReadPng(run.dir + "/stars.png");
  ASSERT_TRUE(stars);
  int lit = 0, whole = 0, foreign = 0;
  std::set<int> colours;
  auto colourAt = [&](int x, int y) {
    if (x < 0 || y < 0 || x >= kScreenW || y >= kScreenH) return -1;
    for (int i = 0; i <= 10; ++i)
      if (stars->At(x, y) == DefaultColour(i)) return i;
    return -2;
  };
  for (int y = 0; y < kScreenH; ++y)
    for (int x = 0; x < kScreenW; ++x) {
      const int i = colourAt(x, y);
      if (i == -2) ++foreign;
      if (i <= 0) continue;
      ++lit;
      colours.insert(i);
      // A whole star: the 3 x 3 square and the four arms two pixels out, in one colour.
      static constexpr int kStar[13][2] = {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1},
                                           {0, 1},   {1, 1},  {0, -2}, {-2, 0}, {2, 0}, {0, 2}};
      bool complete = true;
      for (const auto& d : kStar) complete = complete && colourAt(x + d[0], y + d[1]) == i;
      if (complete) ++whole;
    }
  EXPECT_EQ(foreign, 0) << "pixels in colours other than black and entries 1-10";
  EXPECT_GE(whole, 25) << "whole stars";
  EXPECT_GE(lit, 25 * 13);
  EXPECT_GE(colours.size(), 5u);

  // The whole screen again from the background on; buttons that the redraw does not draw
  // show the background's own look.
  Screen after(issue.Pic(kBackground));
  if (c.inList) {
    const int cursor = c.byKey ? issue.NextSelectable(1, issue.FirstCursor(1)) : issue.FirstCursor(1);
    after = ReaderScreen(ListButtons(1, cursor, {0, 0, 0, 0, 12}));
    ListView(after, 1, cursor);
  } else {
    PagerRun menu(issue.Chunk(kMainMenuChunk));
    after = MenuScreen(menu, 1, c.byKey ? 2 : 1, {0, 5, 0, 0, 0});
    if (c.byKey) after.Text(MenuItems()[1].left, MenuItems()[1].top, kInkItem, 0, MenuItems()[1].title);
  }
  // A key leaves the pointer at (639, 1), where the sprite is clipped away entirely.
  if (!c.byKey) after.Pointer(kAwayX, kAwayY);
  EXPECT_TRUE(Shows(run.dir, "after", after));
}

INSTANTIATE_TEST_SUITE_P(ScenarioGfx, GfxScreensaverTest,
                         ::testing::Values(SaverCase{"menu_moved", false, false}, SaverCase{"menu_key", false, true},
                                           SaverCase{"list_moved", true, false}, SaverCase{"list_key", true, true}),
                         [](const auto& tc) { return std::string(tc.param.name); });

// ---------------------------------------------------------------------------
// Quitting: the farewell screen fades, the farewell text stays on standard output, exit 0.

struct QuitCase {
  const char* name;
  std::function<void(Script&)> quit;
};

void PrintTo(const QuitCase& c, std::ostream* os) { *os << c.name; }

class GfxQuitTest : public ::testing::TestWithParam<QuitCase> {};

TEST_P(GfxQuitTest, LeavesTheFarewellTextAndExitsZero) {
  const QuitCase& c = GetParam();
  Script script;
  script.ToMenu();
  c.quit(script);
  script.Shot("farewell");
  const GfxRun run = RunGfx(c.name, script);
  EXPECT_EQ(run.result.exitCode, 0) << run.result.err;
  EXPECT_TRUE(IsFarewellText(run.result.out));
  EXPECT_EQ(run.result.err, "");
  // The farewell screen as it fades, in the text mode.
  const std::string shown = qvtest::ReadFile(run.dir + "/farewell.txt");
  std::vector<std::string> rows = Lines(shown);
  for (std::string& r : rows) r.erase(r.find_last_not_of(' ') + 1);
  const std::vector<std::string> want = ConsoleRows(Issue::Get().Chunk(kFarewellScreenChunk));
  ASSERT_EQ(rows.size(), 25u) << shown;
  for (size_t i = 0; i < want.size() && i < rows.size(); ++i) EXPECT_EQ(rows[i], want[i]) << "row " << i + 1;
}

INSTANTIATE_TEST_SUITE_P(
    ScenarioGfx, GfxQuitTest,
    ::testing::Values(QuitCase{"esc_in_menu", [](Script& s) { s.Key("Esc"); }},
                      QuitCase{"item_11", [](Script& s) { s.Key("PgDn").Key("Enter"); }},
                      QuitCase{"item_11_by_click",
                               [](Script& s) {
                                 const MenuItem& m = MenuItems()[11];
                                 s.Key("PgDn").Move(m.left + 3, m.top + 3).Click("left");
                               }},
                      QuitCase{"button_in_list", [](Script& s) { s.OpenSection(2).Move(560, 440).Click("left"); }},
                      QuitCase{"button_right_in_article",
                               [](Script& s) { s.OpenSection(1).Key("Enter").Move(560, 440).Click("right"); }}),
    [](const auto& tc) { return std::string(tc.param.name); });

}  // namespace
