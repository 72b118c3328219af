// The VESA display: the start-up check, mode 101h, the bank window, pixels, palette.
#pragma once

#include <cstdint>

// The main-menu item table of the graphical reader lives in the pool.
constexpr uint32_t kMainMenuTableBytes = 275;
extern uint8_t* MainMenuTable;

struct DisplayState {
  uint8_t granularity;   // KB, from the mode information
  uint8_t currentBank;
  uint16_t lineLength;
};
extern DisplayState Display;

void DisplayStartupCheck();
void SetGraphicsMode();
void ClearVideoMemory();
void SelectBank(uint16_t bank);
void PutPixel(uint16_t x, uint16_t y, uint8_t colour);
uint8_t GetPixel(uint16_t x, uint16_t y);
void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue);
