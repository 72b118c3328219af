// Text on the graphical screen: glyphs of the reader's font written opaque, row by row.
#include "gfx/text_draw.h"

#include "gfx/display.h"
#include "fonts/font.h"
#include "platform/dos.h"

namespace {

constexpr uint8_t kFullBlock = 0xDB;
constexpr uint32_t kMaxTextLength = 255;  // the length byte of a string

}  // namespace

void DrawGlyph(uint16_t x, uint16_t y, uint8_t ink, uint8_t paper, uint8_t code) {
  const uint8_t* glyph = FontTable + code * FontGlyphBytes;
  for (uint32_t n = 0; n < FontGlyphRows; ++n) {
    const uint8_t bits = glyph[n];
    // Screen coordinates are 16-bit words, as everywhere in the drawing code.
    const uint16_t row = static_cast<uint16_t>(y + 1 + n);
    const uint32_t p = uint32_t{row} * 640u + x;
    if ((p >> 16) == ((p + 8) >> 16)) {
      // The whole row lies in one bank: one window move at most, then eight bytes.
      const uint16_t bank = static_cast<uint16_t>(p >> 16);
      if (bank != Display.currentBank) SelectBank(bank);
      uint8_t* out = dos::VideoWindow() + (p & 0xFFFF);
      for (int i = 0; i < 8; ++i) out[i] = (bits & (0x80 >> i)) ? ink : paper;
    } else {
      // A row across a bank boundary goes pixel by pixel, each finding its own bank.
      for (int i = 0; i < 8; ++i) {
        PutPixel(static_cast<uint16_t>(x + i), row, (bits & (0x80 >> i)) ? ink : paper);
      }
    }
  }
}

void DrawText(uint16_t x, uint16_t y, uint8_t ink, uint8_t paper, const std::string& text) {
  const uint32_t length = text.size() < kMaxTextLength ? static_cast<uint32_t>(text.size()) : kMaxTextLength;
  for (uint32_t i = 1; i <= length; ++i) {
    DrawGlyph(static_cast<uint16_t>(x + 8 * (i - 1) + 1), y, ink, paper, static_cast<uint8_t>(text[i - 1]));
  }
}

void BlankBar(uint16_t x, uint16_t y, uint8_t count, uint8_t ink, uint8_t paper) {
  DrawText(x, y, ink, paper, std::string(count, static_cast<char>(kFullBlock)));
}
