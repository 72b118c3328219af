// The video BIOS's mode sets and VBE: the bank window and the information blocks.
#include "platform/machine/video_bios.h"

#include <algorithm>
#include <cstring>

#include "platform/machine/machine.h"

namespace plat {
namespace {

void PutWord(uint8_t* p, uint16_t v) {
  p[0] = static_cast<uint8_t>(v);
  p[1] = static_cast<uint8_t>(v >> 8);
}

void ZeroScratch(Machine& m) {
  std::fill(m.frame.begin() + dos::kVideoMemorySize, m.frame.end(), 0);
}

}  // namespace

void SetTextMode(Machine& m, uint8_t biosMode) {
  m.mode = VideoMode::kText;
  m.biosMode = biosMode;
  for (size_t i = 0; i < m.text.size(); i += 2) {
    m.text[i] = ' ';
    m.text[i + 1] = 0x07;
  }
  LoadTextModeDac(m.dac);
  LoadTextAttributePalette(m.attributePalette);
  m.console = Console{};
  m.cursorShape = 0x0607;
}

void SetGraphicsMode(Machine& m, bool keepMemory) {
  m.mode = VideoMode::kGraphics;
  if (!keepMemory) std::fill(m.frame.begin(), m.frame.end(), 0);
  LoadGraphicsModeDac(m.dac);
  for (int i = 0; i < 16; ++i) m.attributePalette[i] = static_cast<uint8_t>(i);
  m.windowStart = 0;
  ZeroScratch(m);
  m.scratchTouched = false;
}

void SetWindowPosition(Machine& m, uint16_t position) {
  // Only a window that reached past video memory can have written into the scratch
  // area, so only leaving such a window needs it cleared (a 64 KB fill on every bank
  // switch would cost more than the drawing).
  if (m.scratchTouched) ZeroScratch(m);
  m.windowStart = uint32_t{position} * m.settings.granularityKb * 1024u;
  m.scratchTouched = uint64_t{m.windowStart} + dos::kWindowSize > dos::kVideoMemorySize;
}

uint8_t* WindowBytes(Machine& m) {
  if (m.windowStart >= dos::kVideoMemorySize) return m.frame.data() + dos::kVideoMemorySize;
  return m.frame.data() + m.windowStart;
}

void FillControllerInfo(const Machine&, uint8_t* b) {
  std::memset(b, 0, 512);
  std::memcpy(b, "VESA", 4);
  PutWord(b + 4, 0x0102);                                       // VBE version 1.2
  PutWord(b + 18, dos::kVideoMemorySize / dos::kWindowSize);    // memory in 64 KB blocks
}

void FillModeInfo(const Machine& m, uint16_t mode, uint8_t* b) {
  std::memset(b, 0, 256);
  if ((mode & 0x3FFF) != 0x101) return;
  PutWord(b + 0, 0x001B);               // supported, optional info, BIOS output, colour, graphics
  b[2] = 0x07;                          // window A: exists, readable, writable
  PutWord(b + 4, m.settings.granularityKb);
  PutWord(b + 6, 64);                   // window size in KB
  PutWord(b + 8, 0xA000);
  PutWord(b + 16, 640);                 // bytes per scan line
  PutWord(b + 18, 640);
  PutWord(b + 20, 480);
  b[22] = 8;                            // character cell
  b[23] = 16;
  b[24] = 1;                            // planes
  b[25] = 8;                            // bits per pixel
  b[26] = 1;                            // banks
  b[27] = 4;                            // packed pixel
  b[29] = 0;                            // image pages beyond the first
  b[30] = 1;
}

}  // namespace plat
