// Lays out generated articles from a section's written paragraphs, tables and maps, to an exact size.
#include "tools/builder/texts/articles.h"

#include <algorithm>
#include <cstdlib>
#include <map>
#include <numeric>
#include <sstream>

#include "tools/builder/texts/notation.h"
#include "tools/builder/texts/templates.h"

namespace qvbuild {
namespace {

constexpr int kMargin = 2;        // every line of running text starts two columns in
constexpr int kRuleWidth = 74;    // frames and rules: columns 1 … 74 after the margin
constexpr int kGfxPageLines = 17; // gfxread's page, where linked pictures are placed

// Code-page bytes of the drawing characters the layouts use.
namespace glyph {
constexpr char kH = '\xC4', kV = '\xB3', kTL = '\xDA', kTR = '\xBF', kBL = '\xC0', kBR = '\xD9';
constexpr char kLT = '\xC3', kRT = '\xB4', kTT = '\xC2', kBT = '\xC1', kX = '\xC5';
constexpr char kDH = '\xCD', kDV = '\xBA', kDTL = '\xC9', kDTR = '\xBB', kDBL = '\xC8', kDBR = '\xBC';
constexpr char kFull = '\xDB', kLight = '\xB0', kHalf = '\xDD', kWavy = '\xF7';
}  // namespace glyph

const std::string kY(1, static_cast<char>(kColourYellow));
const std::string kC(1, static_cast<char>(kColourCyan));
const std::string kG(1, static_cast<char>(kColourGreen));

std::string At(const std::string& where, int line) { return where + ":" + std::to_string(line) + ": "; }

std::string Spaces(int n) { return std::string(static_cast<size_t>(std::max(0, n)), ' '); }
std::string Run(char c, int n) { return std::string(static_cast<size_t>(std::max(0, n)), c); }

char Upper(char ch) { return UpperLetter(ch); }

std::string UpperText(std::string_view s) {
  std::string out;
  for (char ch : s) out += Upper(ch);
  return out;
}

std::string SpacedText(std::string_view s) {
  std::string out;
  for (size_t i = 0; i < s.size(); ++i) {
    if (i) out += ' ';
    out += s[i];
  }
  return out;
}

std::string TrimSpaces(std::string s) {
  while (!s.empty() && s.back() == ' ') s.pop_back();
  size_t a = 0;
  while (a < s.size() && s[a] == ' ') ++a;
  return s.substr(a);
}

std::string Centered(const std::string& s, int width) {
  return Spaces((width - DrawnWidth(s)) / 2) + s;
}

std::string RightAligned(const std::string& s, int width) { return Spaces(width - DrawnWidth(s)) + s; }

// Splits a paragraph into words at spaces; markup stays inside its word.
std::vector<std::string> Words(const std::string& text) {
  std::vector<std::string> words;
  std::string word;
  for (char ch : text) {
    if (ch == ' ') {
      if (!word.empty()) words.push_back(word);
      word.clear();
    } else {
      word += ch;
    }
  }
  if (!word.empty()) words.push_back(word);
  return words;
}

// Running text: margin, a first-line indent, lines of at most `width` drawn characters.
std::vector<std::string> Wrap(const std::string& text, int width, int indent) {
  std::vector<std::string> lines;
  std::string line = Spaces(kMargin + indent);
  int used = indent;
  bool empty = true;
  for (const std::string& word : Words(text)) {
    const int w = DrawnWidth(word);
    if (!empty && used + 1 + w > width) {
      lines.push_back(line);
      line = Spaces(kMargin);
      used = 0;
      empty = true;
    }
    if (!empty) {
      line += ' ';
      ++used;
    }
    line += word;
    used += w;
    empty = false;
  }
  if (!empty) lines.push_back(line);
  return lines;
}

size_t Bytes(const std::vector<std::string>& lines) {
  size_t n = 0;
  for (const std::string& line : lines) n += line.size() + 2;
  return n;
}

// --- The generated blocks ----------------------------------------------------------------

std::vector<std::string> TitleBlock(const PoolStyle& style, const std::string& title,
                                    const std::string& author) {
  std::vector<std::string> lines{""};
  const std::string upper = UpperText(TrimSpaces(title));
  const std::string shown = DrawnWidth(upper) <= 34 ? SpacedText(upper) : upper;
  const int inner = kRuleWidth - 2;
  if (style.box == "double" || style.box == "single") {
    const bool dbl = style.box == "double";
    const char h = dbl ? glyph::kDH : glyph::kH, v = dbl ? glyph::kDV : glyph::kV;
    const std::string pad = Spaces((inner - DrawnWidth(shown)) / 2);
    const std::string rest = Spaces(inner - DrawnWidth(shown) - DrawnWidth(pad));
    lines.push_back(Spaces(kMargin) + (dbl ? glyph::kDTL : glyph::kTL) + Run(h, inner) +
                    (dbl ? glyph::kDTR : glyph::kTR));
    lines.push_back(Spaces(kMargin) + v + pad + kY + shown + kC + rest + v);
    lines.push_back(Spaces(kMargin) + (dbl ? glyph::kDBL : glyph::kBL) + Run(h, inner) +
                    (dbl ? glyph::kDBR : glyph::kBR));
  } else {
    lines.push_back(Centered(kY + shown + kC, kPageWidth));
    lines.push_back(Centered(Run(glyph::kH, DrawnWidth(shown) + 4), kPageWidth));
  }
  if (!author.empty()) lines.push_back(RightAligned("\xA1rta: " + author, kMargin + kRuleWidth));
  lines.push_back("");
  return lines;
}

std::vector<std::string> HeadBlock(const std::string& head) {
  const std::string left = Spaces(kMargin) + Run(glyph::kH, 2) + glyph::kRT + " " + kY + head + kC + " " + glyph::kLT;
  return {"", left + Run(glyph::kH, kMargin + kRuleWidth - DrawnWidth(left)), ""};
}

std::vector<std::string> RatingBlock(const std::vector<std::string>& labels, Random* rng) {
  const int inner = 44;
  std::vector<std::string> lines{""};
  lines.push_back(Spaces(kMargin) + glyph::kTL + Run(glyph::kH, inner) + glyph::kTR);
  // The points go from 5 to 9: the texts weigh strengths against faults. A label written with
  // a trailing '*' counts twice in the total, as the scoring article says of playability.
  int sum = 0, weights = 0;
  for (const std::string& written : labels) {
    const bool twice = !written.empty() && written.back() == '*';
    const std::string label = twice ? written.substr(0, written.size() - 1) : written;
    const int value = 5 + rng->Below(5);
    sum += value * (twice ? 2 : 1);
    weights += twice ? 2 : 1;
    std::string row = " " + label + " ";
    row += Run('.', 22 - DrawnWidth(row));
    row += " " + Run(glyph::kFull, value) + Run(glyph::kLight, 10 - value);
    row += value == 10 ? " 10" : "  " + std::to_string(value);
    lines.push_back(Spaces(kMargin) + glyph::kV + row + Spaces(inner - DrawnWidth(row)) + glyph::kV);
  }
  const int total = weights == 0 ? 0 : std::min(99, sum * 10 / weights + rng->Below(7) - 3);
  lines.push_back(Spaces(kMargin) + glyph::kLT + Run(glyph::kH, inner) + glyph::kRT);
  const std::string verdict = " \x99sszes\xA1tve: " + kY + std::to_string(total) + "%" + kC;
  lines.push_back(Spaces(kMargin) + glyph::kV + verdict + Spaces(inner - DrawnWidth(verdict)) + glyph::kV);
  lines.push_back(Spaces(kMargin) + glyph::kBL + Run(glyph::kH, inner) + glyph::kBR);
  return lines;
}

// A dungeon map of rooms on a grid, joined by corridors that form a spanning tree and a few
// loops, as walkthroughs drew them.
std::vector<std::string> MapBlock(int level, Random* rng, int small, const SlotFillers& world) {
  // small > 0 asks for a smaller map: fewer rows first, then fewer rooms a row.
  const int rows = std::max(1, 2 + rng->Below(2) - small), cols = std::max(2, 4 + rng->Below(2) - std::max(0, small - 1));
  const int cellW = 14, boxW = 10, cellH = 4;
  const int width = cols * cellW, height = rows * cellH - 1;
  std::vector<std::string> grid(static_cast<size_t>(height), std::string(static_cast<size_t>(width), ' '));
  std::vector<bool> right(static_cast<size_t>(rows * cols)), down(static_cast<size_t>(rows * cols));
  // Spanning tree: each room after the first joins a random neighbour already placed.
  std::vector<int> order(static_cast<size_t>(rows * cols));
  std::iota(order.begin(), order.end(), 0);
  std::vector<bool> in(order.size());
  in[0] = true;
  for (int added = 1; added < rows * cols;) {
    const int a = rng->Below(rows * cols);
    if (!in[static_cast<size_t>(a)]) continue;
    const int dir = rng->Below(4);
    const int r = a / cols, c = a % cols;
    int b = -1;
    if (dir == 0 && c + 1 < cols) b = a + 1;
    if (dir == 1 && c > 0) b = a - 1;
    if (dir == 2 && r + 1 < rows) b = a + cols;
    if (dir == 3 && r > 0) b = a - cols;
    if (b < 0 || in[static_cast<size_t>(b)]) continue;
    in[static_cast<size_t>(b)] = true;
    ++added;
    const int lo = std::min(a, b);
    if (std::abs(a - b) == 1) right[static_cast<size_t>(lo)] = true;
    else down[static_cast<size_t>(lo)] = true;
  }
  for (int k = 0; k < 2; ++k) {
    const int a = rng->Below(rows * cols);
    if (a % cols + 1 < cols) right[static_cast<size_t>(a)] = true;
  }
  const char* marks = "SKA!?$";
  std::vector<char> label(static_cast<size_t>(rows * cols), ' ');
  label[0] = 'S';
  label.back() = 'X';
  for (int k = 0; k < 3; ++k) label[static_cast<size_t>(1 + rng->Below(rows * cols - 2))] = marks[1 + rng->Below(5)];
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const int x = c * cellW, y = r * cellH;
      const size_t id = static_cast<size_t>(r * cols + c);
      grid[y][x] = glyph::kTL;
      grid[y][x + boxW - 1] = glyph::kTR;
      grid[y + 2][x] = glyph::kBL;
      grid[y + 2][x + boxW - 1] = glyph::kBR;
      for (int i = 1; i < boxW - 1; ++i) grid[y][x + i] = grid[y + 2][x + i] = glyph::kH;
      grid[y + 1][x] = grid[y + 1][x + boxW - 1] = glyph::kV;
      const std::string name = std::to_string(r * cols + c + 1);
      grid[y + 1][x + 2] = label[id];
      for (size_t i = 0; i < name.size(); ++i) grid[y + 1][x + 6 + i] = name[i];
    }
  }
  // The corridors after all the rooms, so that no room's wall covers a junction.
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < cols; ++c) {
      const int x = c * cellW, y = r * cellH;
      const size_t id = static_cast<size_t>(r * cols + c);
      if (right[id]) {
        grid[y + 1][x + boxW - 1] = glyph::kLT;
        for (int i = boxW; i < cellW; ++i) grid[y + 1][x + i] = glyph::kH;
        grid[y + 1][x + cellW] = glyph::kRT;
      }
      if (down[id]) {
        grid[y + 2][x + 4] = glyph::kTT;
        grid[y + 3][x + 4] = glyph::kV;
        grid[y + 4][x + 4] = glyph::kBT;
      }
    }
  }
  std::vector<std::string> lines{"", Spaces(kMargin) + kY + "T\x82rk\x82p: " + std::to_string(level) + ". szint" + kC, ""};
  for (std::string& row : grid) {
    while (!row.empty() && row.back() == ' ') row.pop_back();
    lines.push_back(Spaces(kMargin + 4) + row);
  }
  lines.push_back("");
  lines.push_back(Spaces(kMargin) + "S start   K kulcs   A ajt\xA2   ! csapda   ? titok   $ kincs   X kij\xA0rat");
  if (!world.rooms.empty()) {
    // The game's own names of the rooms, a level's share of the article's list.
    std::string row = Spaces(kMargin);
    const size_t first = static_cast<size_t>(level - 1) * 15;
    for (int k = 0; k < rows * cols; ++k) {
      const std::string& room = world.rooms[(first + static_cast<size_t>(k)) % world.rooms.size()];
      const std::string entry = std::to_string(k + 1) + " " + room;
      if (DrawnWidth(row) + 3 + DrawnWidth(entry) > kMargin + kRuleWidth) {
        lines.push_back(row);
        row = Spaces(kMargin);
      }
      row += (row.size() > static_cast<size_t>(kMargin) ? "   " : "") + entry;
    }
    lines.push_back(row);
  }
  return lines;
}

// A tracker pattern as music columns printed them: rows, four channels of note, sample, effect.
std::vector<std::string> PatternBlock(Random* rng) {
  static const char* notes[] = {"C-", "C#", "D-", "D#", "E-", "F-", "F#", "G-", "G#", "A-", "A#", "H-"};
  const int number = rng->Below(40);
  std::vector<std::string> lines{"", Spaces(kMargin) + kY + "Pattern " + (number < 10 ? "0" : "") + std::to_string(number) + kC, ""};
  const std::string rule = Run(glyph::kH, 12);
  lines.push_back(Spaces(kMargin) + glyph::kTL + Run(glyph::kH, 4) + glyph::kTT + rule + glyph::kTT + rule + glyph::kTT + rule + glyph::kTT + rule + glyph::kTR);
  int root[4];
  for (int ch = 0; ch < 4; ++ch) root[ch] = rng->Below(12);
  const int rowsShown = 16;
  for (int row = 0; row < rowsShown; ++row) {
    std::string line = Spaces(kMargin) + glyph::kV + " " + (row < 10 ? "0" : "") + std::to_string(row) + " " + glyph::kV;
    for (int ch = 0; ch < 4; ++ch) {
      const bool beat = ch == 0 ? row % 4 == 0 : ch == 1 ? row % 8 == 4 : ch == 2 ? row % 2 == 0 : rng->Below(3) == 0;
      std::string cell;
      if (beat) {
        const int n = (root[ch] + (ch >= 2 ? rng->Below(3) * 2 : 0)) % 12;
        const int octave = ch == 0 ? 1 : ch == 1 ? 2 : 3;
        cell = std::string(notes[n]) + std::to_string(octave) + " 0" + std::to_string(ch + 1) + " " + (ch == 3 ? "C20" : "000");
      } else {
        cell = "--- 00 000";
      }
      line += " " + cell + " " + glyph::kV;
    }
    lines.push_back(line);
  }
  lines.push_back(Spaces(kMargin) + glyph::kBL + Run(glyph::kH, 4) + glyph::kBT + rule + glyph::kBT + rule + glyph::kBT + rule + glyph::kBT + rule + glyph::kBR);
  return lines;
}

// A bar chart of names from the pool with made-up measurements, as hardware tests printed them.
std::vector<std::string> ChartBlock(const std::vector<std::string>& names, const std::string& title, Random* rng) {
  std::vector<std::string> lines{""};
  if (names.empty()) return lines;
  // The pool lists its names from the weakest to the strongest: the values rise with the
  // place in the list, give or take a little, and the chart shows the best first.
  const int total = static_cast<int>(names.size());
  const int count = std::min(total, 5 + rng->Below(3));
  std::vector<int> pick(static_cast<size_t>(total));
  std::iota(pick.begin(), pick.end(), 0);
  for (size_t i = pick.size(); i > 1; --i) std::swap(pick[i - 1], pick[static_cast<size_t>(rng->Below(static_cast<int>(i)))]);
  pick.resize(static_cast<size_t>(count));
  std::vector<std::pair<int, int>> rows;  // value, name
  for (int k : pick) rows.push_back({std::min(99, 12 + (k + 1) * 80 / total + rng->Below(7)), k});
  std::sort(rows.begin(), rows.end(), std::greater<>());
  lines.push_back(Spaces(kMargin) + kY + (title.empty() ? std::string("M\x82r\x82si eredm\x82nyek (pont, t\x94""bb = jobb)") : title) + kC);
  lines.push_back("");
  for (const auto& [value, k] : rows) {
    std::string row = Spaces(kMargin) + names[static_cast<size_t>(k)] + " ";
    row += Run('.', 26 - DrawnWidth(row)) + " ";
    row += Run(glyph::kFull, value * 36 / 100) + (value % 3 == 0 ? std::string(1, glyph::kHalf) : "");
    row += " " + std::to_string(value);
    lines.push_back(row);
  }
  return lines;
}

// Competition results: place, entry, points.
std::vector<std::string> ResultsBlock(const std::vector<std::string>& names, Random* rng) {
  std::vector<std::string> lines{""};
  if (names.empty()) return lines;
  std::vector<int> pick(names.size());
  std::iota(pick.begin(), pick.end(), 0);
  for (size_t i = pick.size(); i > 1; --i) std::swap(pick[i - 1], pick[static_cast<size_t>(rng->Below(static_cast<int>(i)))]);
  const int count = std::min<int>(static_cast<int>(pick.size()), 6 + rng->Below(4));
  int points = 300 + rng->Below(200);
  lines.push_back(Spaces(kMargin) + glyph::kTL + Run(glyph::kH, 6) + glyph::kTT + Run(glyph::kH, 34) + glyph::kTT + Run(glyph::kH, 9) + glyph::kTR);
  lines.push_back(Spaces(kMargin) + glyph::kV + kY + " Hely " + kC + glyph::kV + kY + " N\x82v" + Spaces(30) + kC + glyph::kV + kY + "  Pont   " + kC + glyph::kV);
  lines.push_back(Spaces(kMargin) + glyph::kLT + Run(glyph::kH, 6) + glyph::kX + Run(glyph::kH, 34) + glyph::kX + Run(glyph::kH, 9) + glyph::kRT);
  for (int i = 0; i < count; ++i) {
    const std::string place = std::to_string(i + 1) + ".";
    const std::string& name = names[static_cast<size_t>(pick[static_cast<size_t>(i)])];
    const std::string score = std::to_string(points);
    lines.push_back(Spaces(kMargin) + glyph::kV + Spaces(5 - static_cast<int>(place.size())) + place + " " + glyph::kV + " " +
                    name + Spaces(33 - DrawnWidth(name)) + glyph::kV + Spaces(7 - static_cast<int>(score.size())) + score + "  " + glyph::kV);
    points -= 10 + rng->Below(40);
  }
  lines.push_back(Spaces(kMargin) + glyph::kBL + Run(glyph::kH, 6) + glyph::kBT + Run(glyph::kH, 34) + glyph::kBT + Run(glyph::kH, 9) + glyph::kBR);
  return lines;
}

// A chart of the month: place, title from the pool's names, votes, and how it moved.
std::vector<std::string> ToplistBlock(const std::vector<std::string>& names, Random* rng) {
  std::vector<std::string> lines{""};
  if (names.empty()) return lines;
  std::vector<int> pick(names.size());
  std::iota(pick.begin(), pick.end(), 0);
  for (size_t i = pick.size(); i > 1; --i) std::swap(pick[i - 1], pick[static_cast<size_t>(rng->Below(static_cast<int>(i)))]);
  const int count = std::min<int>(static_cast<int>(pick.size()), 10);
  int votes = 150 + rng->Below(150);
  lines.push_back(Spaces(kMargin) + kY + "Az olvas\xA2k sikerlist\xA0ja" + kC);
  lines.push_back("");
  for (int i = 0; i < count; ++i) {
    const std::string place = (i + 1 < 10 ? " " : "") + std::to_string(i + 1) + ".";
    const std::string& name = names[static_cast<size_t>(pick[static_cast<size_t>(i)])];
    const int move = rng->Below(5);
    const std::string arrow = move == 0 ? "\x1E" : move == 1 ? "\x1F" : move == 2 ? "\xFA" : move == 3 ? "\x1E" : "\xFA";
    std::string row = Spaces(kMargin + 2) + place + "  " + name + " ";
    row += Run('.', 44 - DrawnWidth(row)) + " " + std::to_string(votes) + " szavazat  " + arrow;
    lines.push_back(row);
    votes -= 5 + rng->Below(20);
  }
  return lines;
}

// A picture's palette as drawing programs listed it: colour number and its three levels.
std::vector<std::string> PaletteBlock(Random* rng) {
  std::vector<std::string> lines{"", Spaces(kMargin) + kY + "A k\x82p palett\xA0j\xA0nak egy r\x82sze" + kC, ""};
  lines.push_back(Spaces(kMargin + 3) + "Sz\xA1n   V\x94r\x94s  Z\x94ld  K\x82k     Sz\xA1n   V\x94r\x94s  Z\x94ld  K\x82k");
  const int first = 16 * rng->Below(14);
  int r = rng->Below(20), g = rng->Below(20), b = rng->Below(20);
  const int dr = rng->Below(4), dg = rng->Below(4), db = rng->Below(4);
  auto cell = [](int v) { return (v < 10 ? "  " : " ") + std::to_string(v); };
  for (int i = 0; i < 8; ++i) {
    std::string row = Spaces(kMargin + 3);
    for (int half = 0; half < 2; ++half) {
      const int k = first + i + half * 8;
      const int step = i + half * 8;
      const std::string number = std::to_string(k);
      row += Spaces(4 - static_cast<int>(number.size())) + number + "   " + cell(std::min(63, r + dr * step)) + "   " +
             cell(std::min(63, g + dg * step)) + "  " + cell(std::min(63, b + db * step)) + (half == 0 ? "     " : "");
    }
    lines.push_back(row);
  }
  return lines;
}

// An enlarged sprite, as pixel-art lessons printed a detail: a mirrored figure of shades,
// each pixel two cells wide.
std::vector<std::string> SpriteBlock(Random* rng) {
  static const char* shades[] = {"  ", "\xB0\xB0", "\xB1\xB1", "\xB2\xB2", "\xDB\xDB"};
  const int half = 6, rows = 10;
  std::vector<std::string> lines{"", Spaces(kMargin) + kY + "Egy figura nagy\xA1tva, pontr\xA2l pontra" + kC, ""};
  std::vector<std::vector<int>> px(rows, std::vector<int>(half));
  for (int r = 0; r < rows; ++r)
    for (int c = 0; c < half; ++c) {
      const int edge = std::abs(r - rows / 2) + (half - 1 - c);
      px[r][c] = rng->Below(10) < 7 - edge ? 1 + std::min(3, rng->Below(4) + (edge < 2 ? 1 : 0)) : 0;
    }
  for (int r = 0; r < rows; ++r) {
    std::string row = Spaces(kMargin + 20);
    for (int c = 0; c < half; ++c) row += shades[px[r][c]];
    for (int c = half - 1; c >= 0; --c) row += shades[px[r][c]];
    while (!row.empty() && row.back() == ' ') row.pop_back();
    lines.push_back(row);
  }
  return lines;
}

// A stretch of the code table, as programming columns printed it: code and character.
std::vector<std::string> AsciiBlock(Random* rng) {
  const int first = 32 + 16 * rng->Below(6);
  std::vector<std::string> lines{"", Spaces(kMargin) + kY + "A k\x82szlet " + std::to_string(first) + " \x82s " +
                                         std::to_string(first + 31) + " k\x94z\x94tti k\xA2""djai" + kC, ""};
  for (int row = 0; row < 8; ++row) {
    std::string line = Spaces(kMargin + 3);
    for (int col = 0; col < 4; ++col) {
      const int code = first + row + col * 8;
      const std::string number = std::to_string(code);
      static const char* hex = "0123456789ABCDEF";
      line += Spaces(3 - static_cast<int>(number.size())) + number + "  " + hex[code >> 4] + hex[code & 15] + "h  " +
              static_cast<char>(code) + (col < 3 ? "      " : "");
    }
    lines.push_back(line);
  }
  return lines;
}

// Level codes, as cheat columns printed them: a code of letters for each level.
std::vector<std::string> CodesBlock(Random* rng, int small = 0) {
  std::vector<std::string> lines{"", Spaces(kMargin) + kY + "P\xA0lyak\xA2""dok" + kC, ""};
  const int levels = std::max(2, 8 + rng->Below(9) - 4 * small);
  const char* letters = "ABCDEFGHJKLMNPRSTVXZ";
  for (int i = 1; i <= levels; i += 2) {
    std::string row;
    for (int j = i; j < i + 2 && j <= levels; ++j) {
      std::string code;
      for (int k = 0; k < 6; ++k) code += letters[rng->Below(20)];
      const std::string label = std::to_string(j) + ". p\xA0lya ";
      row += Spaces(kMargin + 3) + label + Run('.', 14 - static_cast<int>(label.size())) + " " + kG + code + kC;
    }
    lines.push_back(row);
  }
  return lines;
}

// A linked picture: the link where the picture's left edge goes, then the blank lines that
// the picture covers (one more than its height in text rows).
std::vector<std::string> PictureBlock(int picture) {
  const PictureSize size = LinkedPictureSize(picture);
  const int column = std::max(1, (kPageWidth - size.width / 8) / 2);
  std::string link = Spaces(column) + static_cast<char>(kPictureLink);
  link += static_cast<char>('0' + picture / 10);
  link += static_cast<char>('0' + picture % 10);
  std::vector<std::string> lines{link};
  const int rows = (size.height + 15) / 16 + 1;
  for (int i = 1; i < rows; ++i) lines.push_back("");
  return lines;
}

// The last line of a picture block must stay on its page, inside the page area.
int LastLinkLine(int picture) { return (273 - LinkedPictureSize(picture).height) / 16; }

// Picks the least-used entry not yet taken by this article, ties broken by the draw.
int PickLeastUsed(std::vector<int>* uses, const std::vector<bool>& taken, Random* rng,
                  const std::vector<size_t>* sizes = nullptr, size_t fitsIn = SIZE_MAX, bool inOrder = false) {
  if (inOrder) {
    // The first one of the pool's order that is free and fits.
    for (size_t i = 0; i < uses->size(); ++i)
      if (!taken[i] && (!sizes || (*sizes)[i] <= fitsIn)) return static_cast<int>(i);
    return -1;
  }
  int best = -1, bestUse = 0;
  uint64_t bestTie = 0;
  for (size_t i = 0; i < uses->size(); ++i) {
    if (taken[i]) continue;
    if (sizes && (*sizes)[i] > fitsIn) continue;
    const uint64_t tie = rng->Next();
    if (best < 0 || (*uses)[i] < bestUse || ((*uses)[i] == bestUse && tie < bestTie)) {
      best = static_cast<int>(i);
      bestUse = (*uses)[i];
      bestTie = tie;
    }
  }
  return best;
}

}  // namespace

PictureSize LinkedPictureSize(int picture) {
  switch (picture) {
    case 13: return {256, 128};
    case 14: return {224, 144};
    case 15: return {208, 144};
    case 16: return {192, 160};
    case 17: return {320, 240};
    case 18: return {384, 224};
    case 34: return {256, 128};
    case 35: return {240, 128};
    case 36: return {160, 96};
    case 37: return {192, 112};
    case 38: return {224, 128};
    case 39: return {176, 112};
    default: return {0, 0};
  }
}

namespace {

struct StyleLine {
  std::string text;
  int number;
};

bool ApplyStyleLine(const StyleLine& line, const std::string& where, PoolStyle* style, std::string* error) {
  std::istringstream fields(line.text);
  std::string key;
  fields >> key;
  std::string rest;
  std::getline(fields, rest);
  rest = TrimSpaces(rest);
  if (key.empty()) return true;
  const std::string raw = rest;  // the separator keeps its markers
  TextLine converted;
  if (key != "separator" && !ParseNotationLine(rest, where, line.number, TextKind::kPlain, &converted, error)) return false;
  rest = converted.bytes;
  auto number = [&](int* out) {
    char* endp = nullptr;
    const long v = std::strtol(rest.c_str(), &endp, 10);
    if (rest.empty() || *endp != '\0') return false;
    *out = static_cast<int>(v);
    return true;
  };
  bool ok = true;
  if (key == "width") ok = number(&style->width) && style->width >= 30 && style->width <= kRuleWidth;
  else if (key == "heads") ok = number(&style->headEvery) && style->headEvery >= 0;
  else if (key == "blocks") ok = number(&style->blocks) && style->blocks >= 0;
  else if (key == "blockevery") ok = number(&style->blockEvery) && style->blockEvery >= 1;
  else if (key == "box") {
    ok = rest == "double" || rest == "single" || rest == "none";
    style->box = rest;
  } else if (key == "separator") {
    TextLine marked;
    if (!ParseNotationLine(raw, where, line.number, TextKind::kRunning, &marked, error)) return false;
    style->separator = TrimSpaces(marked.bytes);
    ok = DrawnWidth(style->separator) <= kRuleWidth;
  } else if (key == "borrow") {
    style->borrow.clear();
    std::string item;
    std::istringstream items(rest);
    while (std::getline(items, item, ',')) {
      item = TrimSpaces(item);
      const int section = std::atoi(item.c_str());
      if (section < 1 || section > 10) ok = false;
      if (!item.empty()) style->borrow.push_back(item);
    }
  } else if (key == "ordered") {
    ok = rest == "yes" || rest == "no";
    style->ordered = rest == "yes";
  } else if (key == "charttitle") {
    style->chartTitle = rest;
  } else if (key == "mix") {
    ok = rest == "yes" || rest == "no";
    style->mix = rest == "yes";
  }
  else if (key == "compose") {
    std::istringstream range(rest);
    range >> style->composeMin >> style->composeMax;
    ok = static_cast<bool>(range) && style->composeMin >= 1 && style->composeMax >= style->composeMin && style->composeMax <= 12;
  } else if (key == "size") {
    std::istringstream range(rest);
    range >> style->sizeMin >> style->sizeMax;
    ok = static_cast<bool>(range) && style->sizeMin >= 1000 && style->sizeMax >= style->sizeMin && style->sizeMax <= 30000;
  } else if (key == "ratings" || key == "extras") {
    std::vector<std::string>& list = key == "ratings" ? style->ratings : style->extras;
    list.clear();
    std::string item;
    std::istringstream items(rest);
    while (std::getline(items, item, ',')) {
      item = TrimSpaces(item);
      if (item.empty()) continue;
      if (key == "extras" && item != "map" && item != "pattern" && item != "chart" && item != "results" &&
          item != "codes" && item != "toplist" && item != "palette" && item != "ascii" && item != "sprite")
        ok = false;
      list.push_back(item);
    }
  } else {
    *error = At(where, line.number) + "unknown style key \"" + key + "\"";
    return false;
  }
  if (!ok) {
    *error = At(where, line.number) + "bad value for \"" + key + "\" (width 30-74, heads and blocks >= 0, " +
             "box double, single or none, size MIN MAX within 1000-30000, compose MIN MAX within 1-12, mix and ordered yes or no, borrow N or \"N KEY\", ...; extras map, pattern, chart, results, codes, toplist, palette, ascii, sprite)";
    return false;
  }
  return true;
}

}  // namespace

bool ParseSectionPool(std::string_view source, const std::string& where, SectionPool* pool,
                      std::string* error) {
  *pool = SectionPool{};
  pool->general.where = where;
  std::map<std::string, std::vector<StyleLine>> styleLines;  // "" for the general style
  std::vector<std::string> keys;                            // themes in the order they appear
  enum class Part { kNone, kStyle, kAuthors, kHeads, kNames, kOpen, kBody, kClose, kBlocks, kSentences, kParts } part = Part::kNone;

  ArticlePool* target = &pool->general;
  std::string key, paragraph;
  std::vector<std::string> block;
  std::vector<std::string>* paragraphs = nullptr;
  std::vector<std::vector<std::string>>* nameParts = nullptr;
  // A template being read: it may go on over lines that start with two spaces.
  std::string pending;
  int pendingLine = 0;
  auto endTemplate = [&]() {
    if (pending.empty()) return true;
    SentenceTemplate t;
    if (!ParseTemplate(pending, where + ":" + std::to_string(pendingLine), &t, error)) return false;
    target->sentences.push_back(std::move(t));
    pending.clear();
    return true;
  };
  auto endParagraph = [&] {
    if (paragraphs && !paragraph.empty()) paragraphs->push_back(paragraph);
    paragraph.clear();
  };
  auto endBlock = [&] {
    while (!block.empty() && block.back().empty()) block.pop_back();
    if (!block.empty()) target->blocks.push_back(block);
    block.clear();
  };
  int number = 0;
  size_t start = 0;
  while (start <= source.size()) {
    size_t end = source.find('\n', start);
    if (end == std::string_view::npos) end = source.size();
    std::string_view raw = source.substr(start, end - start);
    start = end + 1;
    ++number;
    if (!raw.empty() && raw.back() == '\r') raw.remove_suffix(1);
    if (raw.substr(0, 2) == "%%") continue;
    if (raw.size() > 2 && raw.front() == '[' && raw.back() == ']') {
      endParagraph();
      if (!endTemplate()) return false;
      if (part == Part::kBlocks) endBlock();
      // "[body]" is the section's own part; "[body Pascal]" a theme's, for articles whose
      // title starts with "Pascal".
      std::string name(raw.substr(1, raw.size() - 2));
      const size_t space = name.find(' ');
      key.clear();
      if (space != std::string::npos) {
        TextLine converted;
        if (!ParseNotationLine(name.substr(space + 1), where, number, TextKind::kPlain, &converted, error)) return false;
        key = converted.bytes;
        name = name.substr(0, space);
      }
      if (key.empty()) {
        target = &pool->general;
      } else {
        auto found = std::find_if(pool->themes.begin(), pool->themes.end(), [&](const auto& t) { return t.first == key; });
        if (found == pool->themes.end()) {
          pool->themes.emplace_back(key, ArticlePool{});
          found = pool->themes.end() - 1;
          found->second.where = where + " [" + name + " " + std::string(raw.substr(space + 2, raw.size() - space - 3)) + "]";
        }
        target = &found->second;
      }
      paragraphs = nullptr;
      if (name == "style") part = Part::kStyle;
      else if (name == "authors") part = Part::kAuthors;
      else if (name == "heads") part = Part::kHeads;
      else if (name == "names") part = Part::kNames;
      else if (name == "open") { part = Part::kOpen; paragraphs = &target->open; }
      else if (name == "body") { part = Part::kBody; paragraphs = &target->body; }
      else if (name == "close") { part = Part::kClose; paragraphs = &target->close; }
      else if (name == "blocks") part = Part::kBlocks;
      else if (name == "sentences") part = Part::kSentences;
      else if (name == "placeparts" || name == "itemparts" || name == "foeparts" || name == "heroparts") {
        part = Part::kParts;
        nameParts = name == "placeparts" ? &target->parts.place : name == "itemparts" ? &target->parts.item
                  : name == "foeparts" ? &target->parts.foe : &target->parts.hero;
      } else {
        *error = At(where, number) + "unknown part [" + name + "]";
        return false;
      }
      continue;
    }
    if (part == Part::kStyle) {
      styleLines[key].push_back({std::string(raw), number});
      continue;
    }
    if (part == Part::kNone) {
      if (!TrimSpaces(std::string(raw)).empty()) {
        *error = At(where, number) + "text before the first [part]";
        return false;
      }
      continue;
    }
    if (part == Part::kSentences || part == Part::kParts) {
      const bool goesOn = raw.substr(0, 2) == "  ";
      TextLine line;
      if (!ParseNotationLine(raw, where, number, part == Part::kParts ? TextKind::kPlain : TextKind::kRunning, &line, error))
        return false;
      const std::string text = TrimSpaces(line.bytes);
      if (part == Part::kParts) {
        std::vector<std::string> pieces = Words(text);
        if (!pieces.empty()) nameParts->push_back(std::move(pieces));
        continue;
      }
      if (text.empty()) {
        if (!endTemplate()) return false;
      } else if (goesOn && !pending.empty()) {
        pending += ' ' + text;
      } else {
        if (!endTemplate()) return false;
        pending = text;
        pendingLine = number;
      }
      continue;
    }
    if (part == Part::kBlocks) {
      if (raw == "---") {
        endBlock();
        continue;
      }
      TextLine line;
      if (!ParseNotationLine(raw, where, number, TextKind::kPaged, &line, error)) return false;
      if (!block.empty() || !line.bytes.empty()) block.push_back(line.bytes);
      continue;
    }
    const bool plain = part == Part::kAuthors || part == Part::kNames;
    TextLine line;
    const TextKind kind = plain ? TextKind::kPlain : part == Part::kHeads ? TextKind::kPaged : TextKind::kRunning;
    if (!ParseNotationLine(raw, where, number, kind, &line, error)) return false;
    const std::string text = TrimSpaces(line.bytes);
    if (part == Part::kAuthors || part == Part::kHeads || part == Part::kNames) {
      if (!text.empty()) (part == Part::kAuthors ? target->authors : part == Part::kHeads ? target->heads : target->names).push_back(text);
      continue;
    }
    if (text.empty()) {
      endParagraph();
    } else {
      if (!paragraph.empty()) paragraph += ' ';
      paragraph += text;
    }
  }
  endParagraph();
  if (part == Part::kBlocks) endBlock();
  if (!endTemplate()) return false;

  for (const StyleLine& line : styleLines[""])
    if (!ApplyStyleLine(line, where, &pool->general.style, error)) return false;
  const ArticlePool& general = pool->general;
  for (auto& [themeKey, theme] : pool->themes) {
    theme.style = general.style;
    for (const StyleLine& line : styleLines[themeKey])
      if (!ApplyStyleLine(line, where, &theme.style, error)) return false;
    // What a theme does not say it takes from the section.
    if (theme.authors.empty()) theme.authors = general.authors;
    if (theme.heads.empty()) theme.heads = general.heads;
    if (theme.names.empty()) theme.names = general.names;
    if (theme.open.empty()) theme.open = general.open;
    if (theme.body.empty() || theme.style.mix) theme.body.insert(theme.body.end(), general.body.begin(), general.body.end());
    if (theme.close.empty()) theme.close = general.close;
    if (theme.blocks.empty()) theme.blocks = general.blocks;
    if (theme.sentences.empty() || theme.style.mix)
      theme.sentences.insert(theme.sentences.end(), general.sentences.begin(), general.sentences.end());
    else
      theme.spare = general.sentences;
    for (auto [mine, section] : {std::pair{&theme.parts.place, &general.parts.place}, std::pair{&theme.parts.item, &general.parts.item},
                                 std::pair{&theme.parts.foe, &general.parts.foe}, std::pair{&theme.parts.hero, &general.parts.hero}})
      if (mine->empty()) *mine = *section;
  }
  for (const ArticlePool* p : pool->All()) {
    if (p->sentences.empty() && (p->body.empty() || p->open.empty() || p->close.empty())) {
      *error = p->where + ": a pool needs [sentences], or [open], [body] and [close] paragraphs";
      return false;
    }
    if (p->authors.empty()) {
      *error = p->where + ": a pool needs [authors]";
      return false;
    }
  }
  return true;
}

SlotFillers FillersFor(const ArticlePool& pool, int article, const std::string& title) {
  SlotFillers f;
  f.title = f.game = TrimSpaces(title);
  f.names = pool.names;
  // Each article's names are its own: no two of 80 consecutive articles share one.
  f.places = AllocateNames(pool.parts.place, 6, article, 0xC0FFEE01ull);
  f.items = AllocateNames(pool.parts.item, 3, article, 0xC0FFEE02ull);
  f.foes = AllocateNames(pool.parts.foe, 2, article, 0xC0FFEE03ull);
  f.heroes = AllocateNames(pool.parts.hero, 2, article, 0xC0FFEE04ull);
  if (!f.places.empty()) {
    // The rooms of its maps: its own places first, then rooms any building has.
    static const char* const kRooms[] = {
        "El\x93""csarnok", "Kamra", "Folyos\xA2", "Pince", "Terem", "K\x94nyvt\xA0r", "K\xA0polna", "Konyha",
        "L\x82pcs\x93h\xA0z", "Kincst\xA0r", "B\x94rt\x94n", "Fegyverterem", "Udvar", "Torony", "Rakt\xA0r",
        "Ist\xA0ll\xA2", "\xA7rszoba", "Tr\xA2nterem", "Kert", "Kripta", "Csigal\x82pcs\x93", "Kazamata",
        "Csatorna", "Erk\x82ly", "Padl\xA0s", "M\x96hely", "Labor", "Kapuh\xA0z", "Bolt\xA1v", "Akna"};
    f.rooms = f.places;
    const size_t n = sizeof kRooms / sizeof kRooms[0];
    for (size_t k = 0; k < n; ++k) f.rooms.push_back(kRooms[(k + static_cast<size_t>(article) * 7) % n]);
  }
  return f;
}

bool SectionPool::Has(std::string_view key) const {
  return std::any_of(themes.begin(), themes.end(), [&](const auto& t) { return t.first == key; });
}

const ArticlePool& SectionPool::For(std::string_view title, std::string_view key) const {
  for (const auto& [themeKey, theme] : themes)
    if (!key.empty() && themeKey == key) return theme;
  const ArticlePool* best = &general;
  size_t bestLength = 0;
  for (const auto& [themeKey, theme] : themes) {
    if (themeKey.size() > bestLength && title.substr(0, themeKey.size()) == themeKey) {
      best = &theme;
      bestLength = themeKey.size();
    }
  }
  return *best;
}

std::vector<const ArticlePool*> SectionPool::All() const {
  std::vector<const ArticlePool*> all{&general};
  for (const auto& theme : themes) all.push_back(&theme.second);
  return all;
}

bool GenerateArticle(const ArticlePool& pool, const ArticleRequest& request, PoolUsage* usage,
                     std::string* text, std::string* error, ArticleFit* fit) {
  const std::string name = "article " + std::to_string(request.article);
  Random rng(0x5A0B1CA0ull ^ (static_cast<uint64_t>(request.article) << 20) ^
             static_cast<uint64_t>(request.variant) * 0x9E3779B97F4A7C15ull);
  usage->open.resize(pool.open.size());
  usage->body.resize(pool.body.size());
  usage->close.resize(pool.close.size());
  usage->blocks.resize(pool.blocks.size());
  usage->heads.resize(pool.heads.size());
  usage->borrowed.resize(pool.borrowed.size());
  usage->sentences.resize(pool.sentences.size());
  usage->spare.resize(pool.spare.size());
  const PoolStyle& style = pool.style;
  const int width = style.width;
  const IssueUsage none;
  const IssueUsage& issued = request.issued ? *request.issued : none;
  const SlotFillers fillers = FillersFor(pool, request.article, request.title);
  ArticleFit done;

  // The prose this article has taken so far, on top of what the issue had before it: no
  // paragraph twice, no long sentence more than the limit allows.
  IssueUsage mine;
  auto sentenceUses = [&](const std::string& key) { return issued.SentenceCount(key) + mine.SentenceCount(key); };
  auto freshLines = [&](const std::string& text) {
    for (const ProseParagraph& p : ProseParagraphs(text)) {
      if (DrawnWidth(p.text) > kParagraphLimit && (issued.paragraphs.count(p.text) || mine.paragraphs.count(p.text))) return false;
      for (const std::string& sentence : Sentences(p.text))
        if (DrawnWidth(sentence) > kSentenceLimit && sentenceUses(sentence) >= kSentenceRepeats) return false;
    }
    return true;
  };
  auto linesText = [](const std::vector<std::string>& unit) {
    std::string t;
    for (const std::string& l : unit) t += l + "\r\n";
    return t;
  };
  // A paragraph as it will stand: wrapped, as the limits see it.
  auto fresh = [&](const std::string& paragraph) { return freshLines(linesText(Wrap(paragraph, width, 3))); };

  // A paragraph of 3 … 6 sentences from the templates, the least used first, that fits in
  // `room` bytes; empty when the templates can give no fresh one.
  // relaxed: sentences past their limit are taken too (a paragraph still new as a whole),
  // the last resort of a pool that is short of material.
  // fewest: the fewest sentences it may have; 0 for the style's own least. Near an article's
  // end a shorter paragraph fits where no full one does.
  std::map<const std::vector<SentenceTemplate>*, std::vector<int>> usedHere;  // templates' uses in this article
  auto composeFrom = [&](const std::vector<SentenceTemplate>& templates, std::vector<int>* uses, size_t room,
                         bool relaxed, int fewest = 0) -> std::string {
    if (templates.empty()) return {};
    const int want = style.composeMin + rng.Below(style.composeMax - style.composeMin + 1);
    std::vector<std::string> chosen;
    std::vector<size_t> from;
    IssueUsage here;  // this paragraph's own sentences
    std::vector<size_t> order(templates.size());
    std::iota(order.begin(), order.end(), 0);
    std::vector<uint64_t> tie(order.size());
    for (uint64_t& t : tie) t = rng.Next();
    // The templates this article has used least first, then the issue's least used.
    std::vector<int> here0 = usedHere[&templates];
    here0.resize(templates.size());
    std::sort(order.begin(), order.end(), [&](size_t x, size_t y) {
      if (here0[x] != here0[y]) return here0[x] < here0[y];
      return (*uses)[x] != (*uses)[y] ? (*uses)[x] < (*uses)[y] : tie[x] < tie[y];
    });
    for (size_t i : order) {
      if (static_cast<int>(chosen.size()) >= want) break;
      const SentenceTemplate& t = templates[i];
      for (int attempt = 0; attempt < 4; ++attempt) {
        const std::string sentence = ExpandTemplate(t, fillers, &rng);
        const std::string key = ProseKey(sentence);
        const int uses = sentenceUses(key) + here.SentenceCount(key);
        const bool longOne = DrawnWidth(key) > kSentenceLimit;
        if (longOne && uses >= kSentenceRepeats && !relaxed) continue;
        if (uses > 0 && attempt < 3) continue;  // a sentence not yet used, while there may be one
        if (longOne) ++here.sentences[key];
        chosen.push_back(sentence);
        from.push_back(i);
        break;
      }
    }
    const size_t least = std::min<size_t>(static_cast<size_t>(fewest > 0 ? fewest : style.composeMin), templates.size());
    while (chosen.size() >= least && !chosen.empty()) {
      std::string paragraph;
      for (const std::string& sentence : chosen) paragraph += (paragraph.empty() ? "" : " ") + sentence;
      const size_t bytes = Bytes(Wrap(paragraph, width, 3)) + 2;
      bool newParagraph = true;
      for (const ProseParagraph& p : ProseParagraphs(linesText(Wrap(paragraph, width, 3))))
        newParagraph = newParagraph && !issued.paragraphs.count(p.text) && !mine.paragraphs.count(p.text);
      if (bytes <= room && (relaxed ? newParagraph : fresh(paragraph))) {
        std::vector<int>& inArticle = usedHere[&templates];
        inArticle.resize(templates.size());
        for (size_t k = 0; k < chosen.size(); ++k) {
          ++(*uses)[from[k]];
          if (inArticle[from[k]]++ > 0) ++done.sameTemplate;
        }
        ++done.composed;
        return paragraph;
      }
      chosen.pop_back();
      from.pop_back();
    }
    return {};
  };
  auto compose = [&](size_t room, bool relaxed = false) { return composeFrom(pool.sentences, &usage->sentences, room, relaxed); };
  auto take = [&](const std::string& text) { mine.AddText(text); };

  std::vector<std::string> lines;
  // Units join with one empty line between them, never two.
  auto append = [&](const std::vector<std::string>& more) {
    size_t from = 0;
    while (from < more.size() && more[from].empty() && !lines.empty() && lines.back().empty()) ++from;
    std::vector<std::string> added(more.begin() + static_cast<long>(from), more.end());
    take(linesText(added));
    lines.insert(lines.end(), added.begin(), added.end());
  };

  const std::string& author = pool.authors[static_cast<size_t>(rng.Below(static_cast<int>(pool.authors.size())))];
  append(TitleBlock(style, request.title, author));
  const size_t minimalOrnament = 2 + 4 + 2;  // margin, four rule characters, CR LF

  // A written paragraph of `list` that the issue has not used, the least used of the pool
  // first, that fits in room; else a composed one; else empty.
  auto writtenOrComposed = [&](const std::vector<std::string>& list, std::vector<int>* uses, size_t room, bool composedFirst) {
    std::string chosen;
    if (composedFirst) chosen = compose(room);
    if (chosen.empty()) {
      std::vector<bool> taken(list.size());
      std::vector<size_t> sizes;
      for (size_t i = 0; i < list.size(); ++i) {
        taken[i] = !fresh(list[i]);
        sizes.push_back(Bytes(Wrap(list[i], width, 3)) + 2);
      }
      const int k = PickLeastUsed(uses, taken, &rng, &sizes, room);
      if (k >= 0) {
        ++(*uses)[static_cast<size_t>(k)];
        chosen = list[static_cast<size_t>(k)];
      }
    }
    if (chosen.empty() && !composedFirst) chosen = compose(room);
    return chosen;
  };

  // The ending, laid out first so that the body knows how much room it has.
  std::vector<std::string> ending;
  if (!style.ratings.empty()) ending = RatingBlock(style.ratings, &rng);
  ending.push_back("");
  {
    const size_t room = request.size - std::min(request.size, Bytes(lines) + Bytes(ending) + minimalOrnament + 2);
    const std::string close = writtenOrComposed(pool.close, &usage->close, std::min<size_t>(room, 700), false);
    for (const std::string& l : Wrap(close, width, 3)) ending.push_back(l);
    if (!close.empty()) ending.push_back("");
    take(linesText(ending));
  }

  auto fixedSize = [&]() { return Bytes(lines) + Bytes(ending) + minimalOrnament; };
  if (fixedSize() > request.size) {
    *error = name + ": " + std::to_string(request.size) + " bytes are too few for its title and ending";
    return false;
  }
  auto roomLeft = [&]() { return request.size - std::min(request.size, fixedSize()); };
  auto fits = [&](const std::vector<std::string>& unit) { return fixedSize() + Bytes(unit) <= request.size; };

  std::vector<bool> blockTaken(pool.blocks.size()), headTaken(pool.heads.size());
  // A block appears once in the issue, as a paragraph does.
  for (size_t i = 0; i < pool.blocks.size(); ++i) blockTaken[i] = usage->blocks[i] > 0 || !freshLines(linesText(pool.blocks[i]));
  std::vector<int> pictures = request.pictures;
  int blocksLeft = std::min<int>(style.blocks, static_cast<int>(pool.blocks.size()));
  size_t extraTurn = static_cast<size_t>(rng.Below(8));
  int level = 1;
  int sinceHead = 0;

  auto placePictures = [&]() {
    while (!pictures.empty()) {
      const int page = static_cast<int>(lines.size()) % kGfxPageLines;
      std::vector<std::string> block = PictureBlock(pictures.front());
      if (page == 0) block.insert(block.begin(), "");
      else if (page > LastLinkLine(pictures.front())) return;
      block.push_back("");
      if (!fits(block)) return;
      // Not through append: the link must stay on the line counted above.
      lines.insert(lines.end(), block.begin(), block.end());
      pictures.erase(pictures.begin());
    }
  };
  auto addBlock = [&]() {
    const int b = PickLeastUsed(&usage->blocks, blockTaken, &rng);
    if (b < 0) return false;
    std::vector<std::string> unit{""};
    for (const std::string& l : pool.blocks[static_cast<size_t>(b)]) unit.push_back(l);
    unit.push_back("");
    blockTaken[static_cast<size_t>(b)] = true;
    if (fits(unit)) {
      append(unit);
      ++usage->blocks[static_cast<size_t>(b)];
      --blocksLeft;
    }
    return true;
  };

  {
    const std::string open = writtenOrComposed(pool.open, &usage->open, roomLeft(), false);
    if (!open.empty()) {
      std::vector<std::string> unit = Wrap(open, width, 3);
      unit.push_back("");
      append(unit);
    }
  }
  // One generated table, map or listing; false when it no longer fits. Past `anyCount`,
  // charts and lists may come more than three times.
  size_t extrasAdded = 0;
  std::map<std::string, int> extrasOfKind;
  auto addExtra = [&](size_t turn, bool anyCount) {
    const std::string& kind = style.extras[(extraTurn + turn) % style.extras.size()];
    // Charts, tables and lists say their piece three times at most; maps, codes and
    // patterns may go on.
    if (!anyCount && kind != "map" && kind != "codes" && kind != "pattern" && extrasOfKind[kind] >= 3) return false;
    std::vector<std::string> unit;
    // Maps and codes come smaller when the article has little room left.
    if (kind == "map" || kind == "codes") {
      for (int small = 0; small < 4; ++small) {
        Random trial = rng;
        unit = kind == "map" ? MapBlock(level, &trial, small, fillers) : CodesBlock(&trial, small);
        unit.push_back("");
        if (fits(unit) || small == 3) {
          rng = trial;
          break;
        }
      }
      if (!fits(unit)) return false;
      if (kind == "map") ++level;
    } else {
      if (kind == "pattern") unit = PatternBlock(&rng);
      else if (kind == "chart") unit = ChartBlock(pool.names, style.chartTitle, &rng);
      else if (kind == "ascii") unit = AsciiBlock(&rng);
      else if (kind == "sprite") unit = SpriteBlock(&rng);
      else if (kind == "results") unit = ResultsBlock(pool.names, &rng);
      else if (kind == "toplist") unit = ToplistBlock(pool.names, &rng);
      else if (kind == "palette") unit = PaletteBlock(&rng);
      else unit = CodesBlock(&rng);
      unit.push_back("");
      if (!fits(unit)) return false;
    }
    append(unit);
    ++extrasAdded;
    ++extrasOfKind[kind];
    return true;
  };
  std::vector<bool> borrowedTaken(pool.borrowed.size());
  std::vector<size_t> borrowedSizes;
  for (const std::string& p : pool.borrowed) borrowedSizes.push_back(Bytes(Wrap(p, width, 3)) + 2);
  bool borrowedHead = false;
  const size_t separatorBytes = style.separator.empty() ? 0 : Centered(style.separator, kPageWidth).size() + 4;
  // What a paragraph may take of the room left, its separator line counted.
  auto paragraphRoom = [&]() { return roomLeft() > separatorBytes ? roomLeft() - separatorBytes : 0; };
  // In a walkthrough's order the written paragraphs come first, each once.
  std::vector<bool> bodyTaken(pool.body.size()), repeatTaken(pool.body.size());
  for (int paragraphs = 0;; ++paragraphs) {
    if (paragraphs >= 1) placePictures();
    if (style.headEvery > 0 && sinceHead >= style.headEvery && !pool.heads.empty()) {
      int h = PickLeastUsed(&usage->heads, headTaken, &rng, nullptr, SIZE_MAX, style.ordered);
      if (h < 0) {
        std::fill(headTaken.begin(), headTaken.end(), false);
        h = PickLeastUsed(&usage->heads, headTaken, &rng, nullptr, SIZE_MAX, style.ordered);
      }
      std::vector<std::string> unit = HeadBlock(pool.heads[static_cast<size_t>(h)]);
      if (fits(unit)) {
        append(unit);
        headTaken[static_cast<size_t>(h)] = true;
        ++usage->heads[static_cast<size_t>(h)];
      }
      sinceHead = 0;
    }
    // A generated block or a verbatim one now and then.
    const int every = style.blockEvery;
    const bool blockTurn = paragraphs > 0 && (every == 1 || paragraphs % every == 1);
    const size_t turn = static_cast<size_t>(paragraphs / every);
    const bool extraNow = !style.extras.empty() && (blocksLeft == 0 || (turn + extraTurn) % 2 == 0);
    if (blockTurn && extraNow) addExtra(turn, false);
    else if (blockTurn && blocksLeft > 0) addBlock();

    // The next paragraph: written and composed ones in turn, each fresh to the issue and
    // fitting the room, so that the text ends close to its size.
    const size_t room = paragraphRoom();
    std::string paragraph;
    if (style.ordered) {
      // The pool's order: the first written paragraph that is free, fresh and fits.
      for (size_t i = 0; i < pool.body.size() && paragraph.empty(); ++i) {
        if (bodyTaken[i] || !fresh(pool.body[i])) continue;
        if (Bytes(Wrap(pool.body[i], width, 3)) + 2 > room) continue;
        bodyTaken[i] = true;
        ++usage->body[i];
        paragraph = pool.body[i];
      }
      if (paragraph.empty()) paragraph = compose(room);
    } else {
      paragraph = writtenOrComposed(pool.body, &usage->body, room, paragraphs % 2 == 1);
    }
    if (paragraph.empty()) {
      // The written and composed prose is used up, or too long for what is left. The article
      // goes on with its blocks while it may have more, then with what the pools it borrows
      // from say, then with generated tables; what is left the ending takes.
      if (blocksLeft > 0 && addBlock()) continue;
      std::vector<bool> stale(pool.borrowed.size());
      for (size_t i = 0; i < pool.borrowed.size(); ++i) stale[i] = borrowedTaken[i] || !fresh(pool.borrowed[i]);
      const int q = PickLeastUsed(&usage->borrowed, stale, &rng, &borrowedSizes, room);
      if (q >= 0) {
        if (!borrowedHead && !pool.heads.empty()) {
          std::vector<std::string> head = HeadBlock(pool.heads[static_cast<size_t>(rng.Below(static_cast<int>(pool.heads.size())))]);
          if (fits(head)) append(head);
          borrowedHead = true;
        }
        std::vector<std::string> unit = Wrap(pool.borrowed[static_cast<size_t>(q)], width, 3);
        unit.push_back("");
        borrowedTaken[static_cast<size_t>(q)] = true;
        if (fits(unit)) {
          append(unit);
          ++usage->borrowed[static_cast<size_t>(q)];
        }
        continue;
      }
      bool added = false;
      for (size_t k = 0; k < style.extras.size() && !added; ++k) added = addExtra(extrasAdded + k, false);
      if (added) continue;
      // Only then, while the pools are short of material, a paragraph the issue has already
      // printed: counted, so that the report shows where material is missing.
      // A theme that has used up its own sentences goes on with its section's.
      if (roomLeft() >= 250 && !pool.spare.empty())
        paragraph = composeFrom(pool.spare, &usage->spare, paragraphRoom(), false);
      // Before anything repeats: a shorter paragraph, down to one sentence, from the theme's
      // templates and then the section's, still new to the issue.
      for (const auto* list : {&pool.sentences, &pool.spare}) {
        if (roomLeft() < 120 || !paragraph.empty() || list->empty()) continue;
        std::vector<int>* uses = list == &pool.sentences ? &usage->sentences : &usage->spare;
        paragraph = composeFrom(*list, uses, paragraphRoom(), false, 1);
      }
      if (roomLeft() >= 250 && paragraph.empty() && !pool.sentences.empty()) {
        paragraph = compose(paragraphRoom(), true);
        if (!paragraph.empty()) ++done.repeated;
      }
      if (roomLeft() >= 250 && paragraph.empty()) {
        std::vector<size_t> sizes;
        for (const std::string& p : pool.body) sizes.push_back(Bytes(Wrap(p, width, 3)) + 2 + separatorBytes);
        const int again = PickLeastUsed(&usage->body, repeatTaken, &rng, &sizes, roomLeft());
        if (again >= 0) {
          repeatTaken[static_cast<size_t>(again)] = true;
          ++usage->body[static_cast<size_t>(again)];
          ++done.repeated;
          paragraph = pool.body[static_cast<size_t>(again)];
        }
      }
      for (size_t k = 0; k < style.extras.size() && !added && paragraph.empty() && roomLeft() > 400; ++k)
        added = addExtra(extrasAdded + k, true);
      if (added) continue;
      if (paragraph.empty() && roomLeft() >= 500 && std::find(repeatTaken.begin(), repeatTaken.end(), false) == repeatTaken.end() &&
          !repeatTaken.empty()) {
        // Every paragraph of the pool is in this article already: rather than empty pages,
        // the article takes them once more.
        std::fill(repeatTaken.begin(), repeatTaken.end(), false);
        continue;
      }
      if (paragraph.empty()) break;
    }
    std::vector<std::string> unit = Wrap(paragraph, width, 3);
    unit.push_back("");
    if (!style.separator.empty()) {
      unit.push_back(Centered(style.separator, kPageWidth));
      unit.push_back("");
    }
    append(unit);
    ++sinceHead;
  }
  if (!pictures.empty()) {
    *error = name + ": no room for picture " + std::to_string(pictures.front()) +
             " on a page where it fits; give the article more text";
    return false;
  }

  // The ending, and the ornament that takes up what is left: a rule of 4 … 74 characters,
  // blank lines before it, and one space after the last paragraph for an odd byte.
  lines.insert(lines.end(), ending.begin() + (!lines.empty() && lines.back().empty() && !ending.empty() && ending.front().empty() ? 1 : 0), ending.end());
  size_t gap = request.size - Bytes(lines) - minimalOrnament;
  done.filler = gap;
  const size_t rule = 4 + std::min<size_t>(gap, kRuleWidth - 4);
  gap -= rule - 4;
  lines.push_back(Spaces(kMargin) + Run(glyph::kWavy, static_cast<int>(rule)));
  // Then spaces at the ends of the lines, from the last one up, which nobody sees; only what
  // they cannot take (a pool short of material) becomes blank lines before the ornament.
  for (size_t k = lines.size(); k-- > 0 && gap > 0;) {
    const size_t room = static_cast<size_t>(std::max(0, kPageWidth - DrawnWidth(lines[k])));
    const size_t take = std::min(room, gap);
    lines[k] += Spaces(static_cast<int>(take));
    gap -= take;
  }
  while (gap >= 2) {
    lines.insert(lines.end() - 2, "");
    gap -= 2;
  }
  if (gap == 1) lines[lines.size() - 2] += ' ';
  text->clear();
  for (const std::string& l : lines) *text += l + "\r\n";
  if (text->size() != request.size) {
    *error = name + ": laid out to " + std::to_string(text->size()) + " bytes instead of " +
             std::to_string(request.size);
    return false;
  }
  for (const std::string& l : lines) {
    if (DrawnWidth(l) > kPageWidth) {
      *error = name + ": a line of " + std::to_string(DrawnWidth(l)) + " characters";
      return false;
    }
  }
  if (fit) *fit = done;
  return true;
}

}  // namespace qvbuild
