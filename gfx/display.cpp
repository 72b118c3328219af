// The VESA display driver: the VESA test, mode 101h and the 64 KB window moved bank by
// bank over video memory.
#include "gfx/display.h"

#include <cstring>

#include "platform/dos.h"

DisplayState Display = {64, 0, 640};

namespace {
constexpr uint16_t kMode101 = 0x0101;
}

bool VesaPresent() {
  uint8_t controllerInfo[512] = {};
  return dos::VbeFn00ControllerInfo(controllerInfo) != 0;
}

void SetGraphicsMode() {
  Display.lineLength = 640;
  dos::VbeFn02SetMode(kMode101);
  uint8_t modeInfo[256] = {};
  dos::VbeFn01ModeInfo(kMode101, modeInfo);
  Display.granularity = modeInfo[4];
  Display.currentBank = 0;
}

void SelectBank(uint16_t bank) {
  // A granularity of 0 would be a broken mode block; treat it as 64 KB steps.
  const uint8_t granularity = Display.granularity != 0 ? Display.granularity : 64;
  dos::VbeFn05SetWindow(static_cast<uint16_t>(bank * 64u / granularity));
  Display.currentBank = static_cast<uint8_t>(bank);
}

void ClearVideoMemory() {
  for (uint16_t bank = 0; bank <= 4; ++bank) {
    SelectBank(bank);
    std::memset(dos::VideoWindow(), 0, dos::kWindowSize);
  }
  SelectBank(0);
}

void PutPixel(uint16_t x, uint16_t y, uint8_t colour) {
  const uint32_t p = static_cast<uint32_t>(y) * 640u + x;
  // Past the end of video memory a pixel reaches nothing that is ever shown, so it costs no
  // window move: an unclipped picture whose rows wrap out there would otherwise move the
  // window (and clear its scratch) at every pixel.
  if (p >= dos::kVideoMemorySize) return;
  const uint16_t bank = static_cast<uint16_t>(p >> 16);
  if (bank != Display.currentBank) SelectBank(bank);
  dos::VideoWindow()[p & 0xFFFF] = colour;
}

uint8_t GetPixel(uint16_t x, uint16_t y) {
  const uint32_t p = static_cast<uint32_t>(y) * 640u + x;
  if (p >= dos::kVideoMemorySize) return 0;  // what the window shows past video memory
  const uint16_t bank = static_cast<uint16_t>(p >> 16);
  if (bank != Display.currentBank) SelectBank(bank);
  return dos::VideoWindow()[p & 0xFFFF];
}

void SetPaletteEntry(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  dos::PortOut(0x3C8, index);
  dos::PortOut(0x3C9, red >> 2);
  dos::PortOut(0x3C9, green >> 2);
  dos::PortOut(0x3C9, blue >> 2);
}
