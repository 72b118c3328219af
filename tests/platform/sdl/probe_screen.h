// The screens that the SDL2 probe shows, shared by the probe and the test that checks its window.
#pragma once

#include <cstdint>
#include <string>

#include "platform/codepage.h"

namespace probe {

// Mode 101h: five upright bands of 128 pixels in palette entries 1, 2, 3, 4 (levels set
// by the probe) and 14 (the default table's yellow, 3F 3F 15).
constexpr int kBands = 5;
constexpr int kBandWidth = 128;
constexpr uint8_t kBandIndex[kBands] = {1, 2, 3, 4, 14};
constexpr uint8_t kBandLevels[4][3] = {{63, 0, 0}, {0, 63, 0}, {0, 0, 63}, {21, 42, 63}};
// Key p turns entry 1 into these levels.
constexpr uint8_t kChangedLevels[3] = {63, 63, 0};

inline void FillPattern(uint8_t* frame640x480) {
  for (int y = 0; y < 480; ++y)
    for (int x = 0; x < 640; ++x) frame640x480[y * 640 + x] = kBandIndex[x / kBandWidth];
}

// Mode 3 after key t: lines written straight into text memory, with light grey (entry 7)
// darkened to kGreyLevel as a fade leaves it, and the cursor hidden.
struct TextLine {
  int column, row;  // from 1
  uint8_t attr;
  const char* utf8;
};
constexpr TextLine kTextLines[] = {
    {1, 1, 0x1E, "Árvíztűrő tükörfúrógép ŐŰ"},
    {1, 2, 0x07, "light grey through DAC entry 7"},
    {20, 12, 0x4F, "┌────┐ ░▒▓█ §"},
    {80, 25, 0x70, "X"},
};
constexpr uint8_t kGreyLevel = 20;

inline void WriteText(uint8_t* text4000) {
  for (const TextLine& line : kTextLines) {
    std::string bytes, error;
    if (!cp::FromUtf8(line.utf8, &bytes, &error)) continue;
    int at = ((line.row - 1) * 80 + (line.column - 1)) * 2;
    for (char c : bytes) {
      if (at >= 4000) break;
      text4000[at] = static_cast<uint8_t>(c);
      text4000[at + 1] = line.attr;
      at += 2;
    }
  }
}

}  // namespace probe
