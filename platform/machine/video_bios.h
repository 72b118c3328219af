// The video BIOS and VBE: the mode sets, VBE's window onto video memory and its info blocks.
#pragma once

#include <cstdint>

namespace plat {

struct Machine;

enum class VideoMode : uint8_t { kNone, kText, kGraphics };

// Video BIOS mode set of a text mode (3, or 7): text memory all spaces in attribute 07h,
// the mode-3 DAC table and attribute palette, the console window the full screen with
// the cursor at its top-left, attribute 07h, the BIOS's cursor shape 0607h.
void SetTextMode(Machine& m, uint8_t biosMode);
// VBE mode 101h: the whole video memory 0 (unless keepMemory, bit 15 of the mode
// number), the default 256-colour DAC table, window A at bank 0.
void SetGraphicsMode(Machine& m, bool keepMemory);
// VBE function 05h: window A at position (granularity units). The scratch tail is zeroed.
void SetWindowPosition(Machine& m, uint16_t position);
// The 65,536 bytes that window A shows now (the scratch tail when it lies past memory).
uint8_t* WindowBytes(Machine& m);
// Fills a VBE controller information block (512 bytes) / mode information block (256).
void FillControllerInfo(const Machine& m, uint8_t* buffer512);
void FillModeInfo(const Machine& m, uint16_t mode, uint8_t* block256);

}  // namespace plat
