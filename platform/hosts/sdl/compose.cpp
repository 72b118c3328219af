// The screen as the window shows it: video memory through the DAC, or the text cells in
// the reader's font with blinking and the cursor.
#include <algorithm>
#include <cstddef>

#include "fonts/font.h"
#include "platform/hosts/sdl/host_sdl.h"

namespace plat::sdl {
namespace {

constexpr int kColumns = 80;
constexpr int kRows = 25;
constexpr size_t kVisibleBytes = size_t{kScreenWidth} * kGraphicsHeight;

}  // namespace

void ComposeGraphics(const Machine& m, uint32_t* pixels, int pitch) {
  std::array<uint32_t, 256> lut;
  for (int i = 0; i < 256; ++i) lut[i] = Argb(m.dac.rgb[i]);
  const size_t available = std::min(m.frame.size(), kVisibleBytes);
  for (int y = 0; y < kGraphicsHeight; ++y) {
    uint32_t* row = pixels + static_cast<ptrdiff_t>(y) * pitch;
    for (int x = 0; x < kScreenWidth; ++x) {
      const size_t at = static_cast<size_t>(y) * kScreenWidth + x;
      row[x] = at < available ? lut[m.frame[at]] : lut[0];
    }
  }
}

bool CursorRows(uint16_t shape, int* first, int* last) {
  const int start = shape >> 8, end = shape & 0xFF;
  if (start & 0x20) return false;
  const int s = start & 0x1F, e = end & 0x1F;
  if (s > e) return false;
  if (e < 8) {
    *first = 2 * s + 1;
    *last = std::max(*first, 2 * e);
  } else {
    if (s > 15) return false;
    *first = s;
    *last = std::min(e, 15);
  }
  return true;
}

TextDependence ComposeText(const Machine& m, bool blinkOn, bool cursorOn, uint32_t* pixels, int pitch) {
  TextDependence depends;
  std::array<uint32_t, 16> colour;
  for (uint8_t c = 0; c < 16; ++c) {
    const auto rgb = TextColourRgb(m, c);
    colour[c] = 0xFF000000u | uint32_t{rgb[0]} << 16 | uint32_t{rgb[1]} << 8 | rgb[2];
  }
  const auto cells = PresentedText(m);
  for (int row = 0; row < kRows; ++row) {
    for (int column = 0; column < kColumns; ++column) {
      const size_t i = static_cast<size_t>(row * kColumns + column) * 2;
      const uint8_t ch = cells[i], attr = cells[i + 1];
      const uint32_t bg = colour[(attr >> 4) & 7];
      uint32_t fg = colour[attr & 0x0F];
      if (attr & 0x80) {
        depends.blink = true;
        if (!blinkOn) fg = bg;
      }
      const uint8_t* glyph = FontTable + static_cast<size_t>(ch) * FontGlyphBytes;
      for (int line = 0; line < FontGlyphRows; ++line) {
        uint32_t* out = pixels + static_cast<ptrdiff_t>(row * FontGlyphRows + line) * pitch + column * 8;
        const uint8_t bits = glyph[line];
        for (int bit = 0; bit < 8; ++bit) out[bit] = (bits & (0x80 >> bit)) ? fg : bg;
      }
    }
  }
  int first = 0, last = 0;
  if (CursorRows(m.cursorShape, &first, &last)) {
    depends.cursor = true;
    const int column = std::clamp<int>(m.console.cx, 1, kColumns) - 1;
    const int row = std::clamp<int>(m.console.cy, 1, kRows) - 1;
    if (cursorOn) {
      // The VGA draws the cursor in the cell's foreground colour.
      const uint8_t attr = cells[static_cast<size_t>(row * kColumns + column) * 2 + 1];
      const uint32_t fg = colour[attr & 0x0F];
      for (int line = first; line <= last; ++line) {
        uint32_t* out = pixels + static_cast<ptrdiff_t>(row * FontGlyphRows + line) * pitch + column * 8;
        std::fill(out, out + 8, fg);
      }
    }
  }
  return depends;
}

void CaptureShown(const Machine& m, const ShownPhases* phases, std::vector<uint8_t>* out) {
  out->clear();
  out->push_back(static_cast<uint8_t>(m.mode));
  const auto append = [out](const void* bytes, size_t n) {
    const auto* p = static_cast<const uint8_t*>(bytes);
    out->insert(out->end(), p, p + n);
  };
  if (m.mode == VideoMode::kGraphics) {
    append(m.frame.data(), std::min(m.frame.size(), kVisibleBytes));
    append(m.dac.rgb.data(), sizeof m.dac.rgb);
  } else if (m.mode == VideoMode::kText) {
    const auto cells = PresentedText(m);
    append(cells.data(), cells.size());
    append(m.dac.rgb.data(), sizeof m.dac.rgb);
    append(m.attributePalette.data(), m.attributePalette.size());
    append(&m.cursorShape, sizeof m.cursorShape);
    out->push_back(m.console.cx);
    out->push_back(m.console.cy);
    if (phases != nullptr) {
      out->push_back(phases->blink);
      out->push_back(phases->cursor);
    }
  }
}

}  // namespace plat::sdl
