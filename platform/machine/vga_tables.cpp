// The VGA's default tables and the loading of them.
#include "platform/machine/vga_tables.h"

#include <algorithm>
#include <iterator>

namespace plat {
namespace {

// Component levels of the 24 hues of one run of the 256-colour table, as indices into
// the run's five levels (lo, l1, l2, l3, hi).
constexpr uint8_t kHueWalk[24][3] = {
    {0, 0, 4}, {1, 0, 4}, {2, 0, 4}, {3, 0, 4}, {4, 0, 4}, {4, 0, 3}, {4, 0, 2}, {4, 0, 1},
    {4, 0, 0}, {4, 1, 0}, {4, 2, 0}, {4, 3, 0}, {4, 4, 0}, {3, 4, 0}, {2, 4, 0}, {1, 4, 0},
    {0, 4, 0}, {0, 4, 1}, {0, 4, 2}, {0, 4, 3}, {0, 4, 4}, {0, 3, 4}, {0, 2, 4}, {0, 1, 4},
};
constexpr uint8_t kRunLevels[9][5] = {
    {0x00, 0x10, 0x1F, 0x2F, 0x3F}, {0x1F, 0x27, 0x2F, 0x37, 0x3F}, {0x2D, 0x31, 0x36, 0x3A, 0x3F},
    {0x00, 0x07, 0x0E, 0x15, 0x1C}, {0x0E, 0x11, 0x15, 0x18, 0x1C}, {0x14, 0x16, 0x18, 0x1A, 0x1C},
    {0x00, 0x04, 0x08, 0x0C, 0x10}, {0x08, 0x0A, 0x0C, 0x0E, 0x10}, {0x0B, 0x0C, 0x0D, 0x0F, 0x10},
};
constexpr uint8_t kEgaColours[16][3] = {
    {0x00, 0x00, 0x00}, {0x00, 0x00, 0x2A}, {0x00, 0x2A, 0x00}, {0x00, 0x2A, 0x2A},
    {0x2A, 0x00, 0x00}, {0x2A, 0x00, 0x2A}, {0x2A, 0x15, 0x00}, {0x2A, 0x2A, 0x2A},
    {0x15, 0x15, 0x15}, {0x15, 0x15, 0x3F}, {0x15, 0x3F, 0x15}, {0x15, 0x3F, 0x3F},
    {0x3F, 0x15, 0x15}, {0x3F, 0x15, 0x3F}, {0x3F, 0x3F, 0x15}, {0x3F, 0x3F, 0x3F},
};
constexpr uint8_t kGreys[16] = {0x00, 0x05, 0x08, 0x0B, 0x0E, 0x11, 0x14, 0x18,
                                0x1C, 0x20, 0x24, 0x28, 0x2D, 0x32, 0x38, 0x3F};
// Mode 3's attribute controller: text colour -> DAC entry.
constexpr uint8_t kTextAttributePalette[16] = {0, 1, 2, 3, 4, 5, 20, 7, 56, 57, 58, 59, 60, 61, 62, 63};

}  // namespace

void LoadTextModeDac(Dac& dac) {
  for (auto& e : dac.rgb) e = {0, 0, 0};
  for (int i = 0; i < 64; ++i) {
    const auto bit = [i](int b) { return (i >> b) & 1; };
    dac.rgb[i] = {static_cast<uint8_t>(0x2A * bit(2) + 0x15 * bit(5)),
                  static_cast<uint8_t>(0x2A * bit(1) + 0x15 * bit(4)),
                  static_cast<uint8_t>(0x2A * bit(0) + 0x15 * bit(3))};
  }
}

void LoadGraphicsModeDac(Dac& dac) {
  for (int i = 0; i < 16; ++i) dac.rgb[i] = {kEgaColours[i][0], kEgaColours[i][1], kEgaColours[i][2]};
  for (int i = 0; i < 16; ++i) dac.rgb[16 + i] = {kGreys[i], kGreys[i], kGreys[i]};
  for (int run = 0; run < 9; ++run) {
    for (int hue = 0; hue < 24; ++hue) {
      auto& e = dac.rgb[32 + run * 24 + hue];
      for (int c = 0; c < 3; ++c) e[c] = kRunLevels[run][kHueWalk[hue][c]];
    }
  }
  for (int i = 248; i < 256; ++i) dac.rgb[i] = {0, 0, 0};
}

void LoadTextAttributePalette(std::array<uint8_t, 16>& palette) {
  std::copy(std::begin(kTextAttributePalette), std::end(kTextAttributePalette), palette.begin());
}

}  // namespace plat
