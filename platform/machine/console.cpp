// The console over text memory: window, cursor, the control bytes, scrolling and colours.
#include "platform/machine/console.h"

#include <cstring>

#include "platform/codepage.h"
#include "platform/hosts/host.h"
#include "platform/machine/machine.h"

namespace plat {
namespace {

// Turns output bytes into character and attribute pairs in text memory. ConsolePut handles control
// bytes or stores a cell, then advances the cursor, and a line feed on the window's bottom row
// scrolls through ConsoleScrollUp. Window and cursor are kept as absolute, 1-based positions, and
// the cursor stays inside the window.
constexpr int kColumns = 80;
constexpr int kRows = 25;

uint8_t* CellAt(Machine& m, int column, int row) {
  // Two bytes per cell: column 1 of row 2 starts at byte 80 * 2 = 160.
  return &m.text[static_cast<size_t>((row - 1) * kColumns + (column - 1)) * 2];
}

void LineFeed(Machine& m) {
  Console& c = m.console;
  if (c.cy < c.y2) {
    ++c.cy;
  } else {
    // The cursor keeps its row and column; the window's contents move instead.
    ConsoleScrollUp(m);
  }
}

}  // namespace

void ConsoleWindow(Machine& m, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
  // A rectangle that does not fit the screen leaves the window as it was.
  if (x1 < 1 || x1 > x2 || x2 > kColumns || y1 < 1 || y1 > y2 || y2 > kRows) return;
  Console& c = m.console;
  c.x1 = x1;
  c.y1 = y1;
  c.x2 = x2;
  c.y2 = y2;
  c.cx = x1;
  c.cy = y1;
}

void ConsoleClear(Machine& m) {
  Console& c = m.console;
  for (int row = c.y1; row <= c.y2; ++row) {
    for (int col = c.x1; col <= c.x2; ++col) {
      uint8_t* cell = CellAt(m, col, row);
      cell[0] = ' ';
      cell[1] = c.attr;
    }
  }
  c.cx = c.x1;
  c.cy = c.y1;
}

void ConsoleGoto(Machine& m, uint8_t column, uint8_t row) {
  Console& c = m.console;
  // Computed as int so that large arguments cannot wrap past 255 and pass the check below.
  const int x = c.x1 + column - 1;
  const int y = c.y1 + row - 1;
  // A place outside the window leaves the cursor where it was.
  if (column < 1 || row < 1 || x > c.x2 || y > c.y2) return;
  c.cx = static_cast<uint8_t>(x);
  c.cy = static_cast<uint8_t>(y);
}

void ConsoleScrollUp(Machine& m) {
  Console& c = m.console;
  const size_t width = static_cast<size_t>(c.x2 - c.x1 + 1) * 2;
  // Going top to bottom reads each row before it is overwritten; a one-row window is only blanked.
  for (int row = c.y1; row < c.y2; ++row) std::memmove(CellAt(m, c.x1, row), CellAt(m, c.x1, row + 1), width);
  for (int col = c.x1; col <= c.x2; ++col) {
    uint8_t* cell = CellAt(m, col, c.y2);
    cell[0] = ' ';
    cell[1] = c.attr;
  }
}

void ConsolePut(Machine& m, uint8_t ch) {
  Console& c = m.console;
  switch (ch) {
    case 7:
      if (m.host) m.host->Bell(m);
      return;
    case 8:
      // Moves without erasing, and stops at the window's left edge.
      if (c.cx > c.x1) --c.cx;
      return;
    case 10:
      LineFeed(m);
      return;
    case 13:
      c.cx = c.x1;
      return;
    default:
      break;
  }
  uint8_t* cell = CellAt(m, c.cx, c.cy);
  cell[0] = ch;
  cell[1] = c.attr;
  // Wrapping happens at once, so filling the bottom-right cell already scrolls the window.
  if (c.cx < c.x2) {
    ++c.cx;
  } else {
    c.cx = c.x1;
    LineFeed(m);
  }
}

uint8_t ForegroundRule(uint8_t attribute, uint8_t colour) {
  // Colours from 16 set bit 7: 20 becomes 84h, which turns attribute 17h into 94h.
  if (colour >= 16) colour = static_cast<uint8_t>((colour & 0x0F) | 0x80);
  return static_cast<uint8_t>((attribute & 0x70) | colour);
}

uint8_t BackgroundRule(uint8_t attribute, uint8_t colour) {
  // Bit 7 and the foreground survive: colour 12 is cut to 4, turning 9Fh into CFh.
  return static_cast<uint8_t>((attribute & 0x8F) | ((colour & 7) << 4));
}

std::string ConsoleStreamText(uint8_t ch) {
  switch (ch) {
    case 7: return "\a";
    case 8: return "\b";
    case 10: return "\n";
    case 13: return "";
    default: break;
  }
  std::string s;
  cp::AppendUtf8(cp::ToUnicode(ch), &s);
  return s;
}

}  // namespace plat
