// The VESA display: the VESA test, mode 101h, the bank window, pixels, palette.
#pragma once

#include <cstdint>

struct DisplayState {
  uint8_t granularity;   // KB, from the mode information
  uint8_t currentBank;
  uint16_t lineLength;
};
extern DisplayState Display;

// Whether a VESA BIOS answers (function 4F00h).
bool VesaPresent();
void SetGraphicsMode();
void ClearVideoMemory();
void SelectBank(uint16_t bank);
void PutPixel(uint16_t x, uint16_t y, uint8_t colour);
uint8_t GetPixel(uint16_t x, uint16_t y);
void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
