// The cell renderer of the terminal host: frames from the machine, and the least bytes
// that bring the terminal from the frame it shows to the next.
#include "platform/hosts/terminal/term_output.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/codepage.h"

namespace vt {
namespace {

// The VGA's 16 colours in ANSI order: the reference for the nearest ANSI colour, so a
// screen in the default DAC colours maps one to one.
constexpr std::array<Rgb, 16> kAnsiReference = {{
    {0x00, 0x00, 0x00},
    {0xAA, 0x00, 0x00},
    {0x00, 0xAA, 0x00},
    {0xAA, 0x55, 0x00},
    {0x00, 0x00, 0xAA},
    {0xAA, 0x00, 0xAA},
    {0x00, 0xAA, 0xAA},
    {0xAA, 0xAA, 0xAA},
    {0x55, 0x55, 0x55},
    {0xFF, 0x55, 0x55},
    {0x55, 0xFF, 0x55},
    {0xFF, 0xFF, 0x55},
    {0x55, 0x55, 0xFF},
    {0xFF, 0x55, 0xFF},
    {0x55, 0xFF, 0xFF},
    {0xFF, 0xFF, 0xFF},
}};

constexpr uint8_t kCubeLevels[6] = {0, 95, 135, 175, 215, 255};

int Distance(Rgb a, Rgb b) {
  const int dr = a.r - b.r, dg = a.g - b.g, db = a.b - b.b;
  return dr * dr + dg * dg + db * db;
}

// Brightness in four steps for a terminal without colours: 0 black, 1 dim, 2 normal,
// 3 bright. The VGA's dark grey is dim, light grey normal, white bright; blue is black,
// as a monochrome display shows it.
int MonoLevel(Rgb c) {
  const int luma = (2 * c.r + 5 * c.g + c.b) / 8;
  return luma < 0x30 ? 0 : luma < 0x70 ? 1 : luma < 0xC8 ? 2 : 3;
}

bool Blank(uint8_t ch) { return ch == 0x00 || ch == 0x20 || ch == 0xFF; }

// The UTF-8 text of every code-page byte, built once.
const lt::GlyphTable& Glyphs() {
  static const lt::GlyphTable table = lt::GlyphsFor("UTF-8");
  return table;
}

void AppendNumber(int n, std::string* out) {
  char digits[12];
  int len = 0;
  do {
    digits[len++] = static_cast<char>('0' + n % 10);
    n /= 10;
  } while (n > 0);
  while (len > 0) out->push_back(digits[--len]);
}

void AppendMove(int row, int column, std::string* out) {
  out->append("\x1b[");
  AppendNumber(row, out);
  out->push_back(';');
  AppendNumber(column, out);
  out->push_back('H');
}

void AppendRgb(const char* lead, Rgb c, std::string* out) {
  out->append(lead);
  AppendNumber(c.r, out);
  out->push_back(';');
  AppendNumber(c.g, out);
  out->push_back(';');
  AppendNumber(c.b, out);
}

// Two cells look the same: a blank shows only its background.
bool SameLook(const Cell& a, const Cell& b) {
  if (Blank(a.ch) && Blank(b.ch)) return a.bg == b.bg;
  return a == b;
}

}  // namespace

void PrepareGlyphs() {
  Glyphs();
  plat::PrepareScreenText();
}

ColourDepth ChooseColourDepth(const char* colorterm, const char* noColor, int terminfoColours) {
  if (noColor != nullptr && noColor[0] != '\0') return ColourDepth::kMono;
  if (colorterm != nullptr &&
      (std::strcmp(colorterm, "truecolor") == 0 || std::strcmp(colorterm, "24bit") == 0))
    return ColourDepth::kTrue;
  if (terminfoColours >= 256) return ColourDepth::k256;
  if (terminfoColours >= 16) return ColourDepth::kAnsi16;
  if (terminfoColours >= 8) return ColourDepth::kAnsi8;
  return ColourDepth::kMono;
}

uint8_t Nearest256(Rgb c) {
  auto cubeIndex = [](uint8_t v) {
    int best = 0;
    for (int i = 1; i < 6; ++i)
      if (std::abs(kCubeLevels[i] - v) < std::abs(kCubeLevels[best] - v)) best = i;
    return best;
  };
  const int ri = cubeIndex(c.r), gi = cubeIndex(c.g), bi = cubeIndex(c.b);
  const Rgb cube{kCubeLevels[ri], kCubeLevels[gi], kCubeLevels[bi]};
  const int cubeCode = 16 + 36 * ri + 6 * gi + bi;
  // The grey ramp 232..255 runs 8, 18, .. 238.
  const int mean = (c.r + c.g + c.b) / 3;
  const int gi2 = std::clamp((mean - 8 + 5) / 10, 0, 23);
  const auto level = static_cast<uint8_t>(8 + 10 * gi2);
  const Rgb grey{level, level, level};
  return static_cast<uint8_t>(Distance(c, grey) < Distance(c, cube) ? 232 + gi2 : cubeCode);
}

uint8_t NearestAnsi(Rgb c, int count) {
  int best = 0;
  for (int i = 1; i < std::clamp(count, 1, 16); ++i)
    if (Distance(c, kAnsiReference[i]) < Distance(c, kAnsiReference[best])) best = i;
  return static_cast<uint8_t>(best);
}

std::string SgrFor(Rgb fg, Rgb bg, ColourDepth depth) {
  Output out;
  out.depth = depth;
  return SgrFor(fg, bg, out);
}

std::string SgrFor(Rgb fg, Rgb bg, const Output& out) {
  const ColourDepth depth = out.depth;
  if (depth == ColourDepth::kMono) {
    // Brightness: dark on light is the terminal's reverse video; invisible text is shown
    // as a blank (see RenderFrame); dim and bold for the dark and bright levels.
    const int f = MonoLevel(fg), b = MonoLevel(bg);
    const bool reverse = (b > f || (f == b && b > 0)) && out.hasReverse;
    const bool dim = b < f && f == 1 && out.hasDim;
    const bool bold = b < f && f == 3 && out.hasBold;
    if (!out.ansi || !out.ansiColours) {
      std::string s = out.reset;
      if (reverse) s += out.reverse;
      if (dim) s += out.dim;
      if (bold) s += out.bold;
      return s;
    }
    return reverse ? "\x1b[0;7m" : dim ? "\x1b[0;2m" : bold ? "\x1b[0;1m" : "\x1b[0m";
  }
  if (!out.ansiColours) {
    // The description's own strings: 256 colours by the palette's index, 16 by the ANSI
    // index (the description maps 8 to 15 to its bright forms), 8 with bold for bright.
    std::string s = out.reset;
    if (depth == ColourDepth::k256 || depth == ColourDepth::kTrue) {
      s += out.colour(Nearest256(fg), false);
      s += out.colour(Nearest256(bg), true);
    } else if (depth == ColourDepth::kAnsi16) {
      s += out.colour(NearestAnsi(fg, 16), false);
      s += out.colour(NearestAnsi(bg, 16), true);
    } else {
      const int f = NearestAnsi(fg, 16);
      if (f >= 8 && out.hasBold) s += out.bold;
      s += out.colour(f & 7, false);
      s += out.colour(NearestAnsi(bg, 8), true);
    }
    return s;
  }
  std::string s = "\x1b[";
  switch (depth) {
    case ColourDepth::kTrue:
      AppendRgb("38;2;", fg, &s);
      AppendRgb(";48;2;", bg, &s);
      break;
    case ColourDepth::k256:
      s.append("38;5;");
      AppendNumber(Nearest256(fg), &s);
      s.append(";48;5;");
      AppendNumber(Nearest256(bg), &s);
      break;
    case ColourDepth::kAnsi16: {
      const int f = NearestAnsi(fg, 16), b = NearestAnsi(bg, 16);
      AppendNumber(f < 8 ? 30 + f : 90 + f - 8, &s);
      s.push_back(';');
      AppendNumber(b < 8 ? 40 + b : 100 + b - 8, &s);
      break;
    }
    case ColourDepth::kAnsi8:
    case ColourDepth::kMono: {
      // Eight colours: bold brightens the foreground, as on the Linux console. The
      // background is one of the VGA's dark colours 0 to 7, which the eight have.
      const int f = NearestAnsi(fg, 16), b = NearestAnsi(bg, 8);
      s.append(f >= 8 && out.hasBold ? "0;1;" : "0;");
      AppendNumber(30 + (f & 7), &s);
      s.push_back(';');
      AppendNumber(40 + b, &s);
      break;
    }
  }
  s.push_back('m');
  return s;
}

std::string WithoutPadding(const std::string& s) {
  std::string out;
  out.reserve(s.size());
  for (size_t i = 0; i < s.size(); ++i) {
    if (s[i] == '$' && i + 1 < s.size() && s[i + 1] == '<') {
      const size_t end = s.find('>', i + 2);
      if (end != std::string::npos) {
        i = end;
        continue;
      }
    }
    out.push_back(s[i]);
  }
  return out;
}

Frame ComposeFrame(const plat::Machine& m, bool blinkOn, bool* hasBlink) {
  Frame f;
  std::array<Rgb, 16> palette;
  for (uint8_t c = 0; c < 16; ++c) {
    const auto rgb = plat::TextColourRgb(m, c);
    palette[c] = {rgb[0], rgb[1], rgb[2]};
  }
  const auto cells = plat::PresentedText(m);
  bool blinking = false;
  for (int i = 0; i < kColumns * kRows; ++i) {
    const uint8_t attr = cells[2 * i + 1];
    const uint8_t bg = (attr >> 4) & 7;
    uint8_t fg = attr & 0x0F;
    if (attr & 0x80) {
      blinking = true;
      if (!blinkOn) fg = bg;
    }
    f.cells[i] = {cells[2 * i], palette[fg], palette[bg]};
  }
  if (hasBlink) *hasBlink = blinking;
  // Cursor shape: bit 5 of the start line turns the cursor off, and the VGA shows none
  // when the start line lies below the end line.
  const uint8_t start = m.cursorShape >> 8, end = m.cursorShape & 0xFF;
  f.cursorVisible = (start & 0x20) == 0 && (start & 0x1F) <= (end & 0x1F);
  f.cursorColumn = static_cast<uint8_t>(std::clamp<int>(m.console.cx, 1, kColumns));
  f.cursorRow = static_cast<uint8_t>(std::clamp<int>(m.console.cy, 1, kRows));
  return f;
}

std::string RenderFrame(const Frame* previous, const Frame& next, ColourDepth depth) {
  Output out;
  out.depth = depth;
  return RenderFrame(previous, next, out);
}

std::string RenderFrame(const Frame* previous, const Frame& next, const Output& out) {
  const lt::GlyphTable& glyphs = out.glyphs ? *out.glyphs : Glyphs();
  const ColourDepth depth = out.depth;
  const auto move = [&out](int row, int column, std::string* to) {
    if (out.ansi) {
      AppendMove(row + out.top, column + out.left, to);
    } else if (out.move) {
      to->append(out.move(row + out.top, column + out.left));
    }
  };
  std::string body;
  int cursorRow = -1, cursorColumn = -1;
  std::string currentSgr;
  Rgb currentBg;
  bool alternate = false;  // the terminal is in its alternate character set
  const auto setSgr = [&](const std::string& sgr) {
    if (sgr == currentSgr) return;
    // A description's reset may also leave the alternate set: leave it first.
    if (alternate) body.append(out.leaveAlternate);
    alternate = false;
    body.append(sgr);
    currentSgr = sgr;
  };
  for (int row = 1; row <= kRows; ++row) {
    for (int column = 1; column <= kColumns; ++column) {
      const int i = (row - 1) * kColumns + (column - 1);
      const Cell& cell = next.cells[i];
      if (previous != nullptr && SameLook(previous->cells[i], cell)) continue;
      if (out.skipLastCell && row == kRows && column == kColumns) continue;
      if (cursorRow != row || cursorColumn != column) move(row, column, &body);
      uint8_t ch = cell.ch;
      if (Blank(ch)) {
        // Only the background shows: any SGR with it will do.
        if (currentSgr.empty() || depth == ColourDepth::kMono || !(currentBg == cell.bg)) {
          setSgr(SgrFor(depth == ColourDepth::kMono ? cell.bg : cell.fg, cell.bg, out));
          currentBg = cell.bg;
        }
      } else {
        setSgr(SgrFor(cell.fg, cell.bg, out));
        currentBg = cell.bg;
        if (depth == ColourDepth::kMono && MonoLevel(cell.fg) == MonoLevel(cell.bg)) ch = ' ';
      }
      if (const char a = out.alternate[ch]; a != 0) {
        if (!alternate) body.append(out.enterAlternate);
        alternate = true;
        body.push_back(a);
      } else {
        if (alternate) body.append(out.leaveAlternate);
        alternate = false;
        body.append(glyphs[ch].data, glyphs[ch].length);
      }
      // Past the last column the terminal's cursor position is not ours to assume.
      cursorRow = row;
      cursorColumn = column < kColumns ? column + 1 : -1;
    }
  }
  if (alternate) body.append(out.leaveAlternate);
  const std::string hide = out.ansi ? "\x1b[?25l" : out.hideCursor;
  const std::string show = out.ansi ? "\x1b[?25h" : out.showCursor;
  const bool cursorChanged = previous == nullptr || previous->cursorVisible != next.cursorVisible ||
                             (next.cursorVisible && (previous->cursorColumn != next.cursorColumn ||
                                                     previous->cursorRow != next.cursorRow));
  std::string result;
  if (body.empty()) {
    if (!cursorChanged) return result;
    if (next.cursorVisible) {
      move(next.cursorRow, next.cursorColumn, &result);
      result.append(show);
    } else {
      result.append(hide);
    }
    return result;
  }
  result.reserve(body.size() + 32);
  if (out.ansi) result.append("\x1b[?2026h");
  result.append(hide);
  result.append(body);
  if (next.cursorVisible) {
    move(next.cursorRow, next.cursorColumn, &result);
    result.append(show);
  }
  if (out.ansi) result.append("\x1b[?2026l");
  return result;
}

}  // namespace vt
