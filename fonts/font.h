// The reader's 8 x 16 bitmap font: 256 code-page glyphs with the Hungarian letters, compiled in.
#pragma once

#include <cstdint>
#include <string_view>

// Glyphs in the VGA character-generator layout, indexed by character byte: 32 bytes per
// glyph, the 16 rows first (row 0 at the top, the most significant bit the leftmost pixel,
// 1 ink and 0 paper), then 16 bytes that nothing reads, kept 0.
constexpr int FontGlyphBytes = 32;
constexpr int FontGlyphRows = 16;
extern const uint8_t FontTable[256 * FontGlyphBytes];

// The byte of one glyph row drawn as 8 characters, '#' ink and '.' paper, leftmost pixel
// first; -1 for a row of any other length or character, so that a mistyped row in the
// glyph source stops the build instead of becoming a wrong pixel.
constexpr int GlyphRowBits(std::string_view row) {
  if (row.size() != 8) return -1;
  int bits = 0;
  for (char c : row) {
    if (c != '#' && c != '.') return -1;
    bits = (bits << 1) | (c == '#' ? 1 : 0);
  }
  return bits;
}
