// The text screen as shown: the pointer's cell, the shot lines and the screen that stays.
#include "platform/machine/screen_text.h"

#include <algorithm>
#include <cstring>

#include "platform/codepage.h"
#include "platform/machine/machine.h"

namespace plat {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;

// The UTF-8 form of every code-page byte, made once before a signal handler may need it.
const lt::GlyphTable& Glyphs() {
  static const lt::GlyphTable table = lt::GlyphsFor("UTF-8");
  return table;
}

}  // namespace

int TextPointerCell(const Machine& m) {
  if (m.mode != VideoMode::kText || !MouseVisible(m)) return -1;
  const int column = std::min(m.mouse.x / 8, kColumns - 1);
  const int row = std::min(m.mouse.y / 8, kRows - 1);
  return row * kColumns + column;
}

std::array<uint8_t, dos::kTextMemorySize> PresentedText(const Machine& m) {
  std::array<uint8_t, dos::kTextMemorySize> cells = m.text;
  if (const int pointer = TextPointerCell(m); pointer >= 0) {
    uint8_t& attr = cells[static_cast<size_t>(pointer) * 2 + 1];
    attr = static_cast<uint8_t>((attr & 0x77) ^ 0x77);
  }
  return cells;
}

std::string TextScreenLines(const Machine& m) {
  const auto cells = PresentedText(m);
  std::string out;
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) cp::AppendUtf8(cp::ToUnicode(cells[(row * kColumns + col) * 2]), &out);
    out += '\n';
  }
  return out;
}

std::string AttributeLines(const Machine& m) {
  static const char kHex[] = "0123456789ABCDEF";
  const auto cells = PresentedText(m);
  std::string out;
  out.reserve(kRows * (kColumns * 2 + 1));
  for (int row = 0; row < kRows; ++row) {
    for (int col = 0; col < kColumns; ++col) {
      const uint8_t a = cells[(row * kColumns + col) * 2 + 1];
      out += kHex[a >> 4];
      out += kHex[a & 0x0F];
    }
    out += '\n';
  }
  return out;
}

void PrepareScreenText() {
  Glyphs();
  lt::PrepareUserText();
}

size_t ScreenThatStaysInto(const Machine& m, char* out, size_t capacity) {
  return ScreenThatStaysInto(m, out, capacity, Glyphs());
}

size_t ScreenThatStaysInto(const Machine& m, char* out, size_t capacity, const lt::GlyphTable& glyphs) {
  const auto blank = [](uint8_t ch) { return ch == 0x00 || ch == 0x20; };
  const auto at = [&m](int row, int column) {
    return m.text[static_cast<size_t>(row * kColumns + column) * 2];
  };
  int lastRow = -1;
  for (int row = 0; row < kRows; ++row)
    for (int column = 0; column < kColumns; ++column)
      if (!blank(at(row, column))) lastRow = row;
  size_t n = 0;
  for (int row = 0; row <= lastRow; ++row) {
    int end = kColumns;
    while (end > 0 && blank(at(row, end - 1))) --end;
    for (int column = 0; column < end; ++column) {
      const uint8_t ch = at(row, column);
      const size_t len = glyphs[ch].length;
      if (n + len > capacity) return n;
      std::memcpy(out + n, glyphs[ch].data, len);
      n += len;
    }
    if (n + 1 > capacity) return n;
    out[n++] = '\n';
  }
  return n;
}

std::string ScreenThatStays(const Machine& m) {
  std::string out(kStayingCapacity, '\0');
  out.resize(ScreenThatStaysInto(m, out.data(), out.size()));
  return out;
}

std::string UserScreenThatStays(const Machine& m) {
  std::string out(kStayingCapacity, '\0');
  out.resize(ScreenThatStaysInto(m, out.data(), out.size(), lt::UserGlyphs()));
  return out;
}

}  // namespace plat
