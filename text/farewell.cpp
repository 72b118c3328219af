// The farewell screens of both readers: printing a chunk through the console, the input
// test and the grey fade.
#include "text/farewell.h"

#include "archive/archive.h"
#include "input/mouse.h"
#include "platform/dos.h"

namespace {

constexpr uint8_t kGreyRegister = 7;  // light grey shows through DAC register 7 in text mode

}  // namespace

void PrintChunk(uint16_t chunk) {
  // Light grey on black; the monochrome translation leaves both colours as they are,
  // so the console is set directly and the graphical reader shares this routine.
  dos::ConTextColor(7);
  dos::ConTextBackground(0);
  dos::ConGotoXY(1, 1);
  uint32_t size = (chunk >= 1 && chunk <= kChunkCount) ? UnpackedSize[chunk] : 0;
  if (size > kTextBufferSize) size = kTextBufferSize;
  dos::ConWrite(TextBuffer, size);
}

uint8_t InputSeen() {
  uint8_t code = 255;
  if (dos::KeyPressed()) {
    code = dos::ReadKey();
    if (code == 0) code = dos::ReadKey();
  }
  const uint8_t seen = (code != 255 || LeftButtonDown() || RightButtonDown()) ? 1 : 0;
  // A click counts once it is released.
  while (LeftButtonDown()) {
  }
  while (RightButtonDown()) {
  }
  return seen;
}

void SetDacColour(uint8_t index, uint8_t red, uint8_t green, uint8_t blue) {
  dos::PortOut(0x3C8, index);
  dos::PortOut(0x3C9, red);
  dos::PortOut(0x3C9, green);
  dos::PortOut(0x3C9, blue);
}

void FadeLightGrey() {
  for (int level = 63; level >= 0; --level) {
    const uint8_t v = static_cast<uint8_t>(level);
    SetDacColour(kGreyRegister, v, v, v);
    dos::Delay(50);
    // Input stops the fade where it is: the register keeps the level last written.
    if (InputSeen()) return;
  }
}
