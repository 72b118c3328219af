// Mouse driver calls as both readers make them. Every query polls the driver afresh.
#include "input/mouse.h"

#include "platform/dos.h"

uint8_t MousePresent = 0;

namespace {

// Notches that the driver has reported and the reader has not taken yet.
int wheelNotches = 0;

struct Status {
  uint16_t buttons, x, y;
};

Status Poll() {
  Status s{};
  dos::MouseFn3Status(&s.buttons, &s.x, &s.y);
  return s;
}

}  // namespace

uint8_t MouseReset() { return dos::MouseFn0Reset() != 0 ? 1 : 0; }

void MouseShow() {
  if (MousePresent) dos::MouseFn1Show();
}

void MouseHide() {
  if (MousePresent) dos::MouseFn2Hide();
}

uint8_t LeftButtonDown() { return MousePresent && (Poll().buttons & 1) ? 1 : 0; }
uint8_t RightButtonDown() { return MousePresent && (Poll().buttons & 2) ? 1 : 0; }

uint16_t PointerX() { return Poll().x; }
uint16_t PointerY() { return Poll().y; }

void SetPointer(uint16_t x, uint16_t y) { dos::MouseFn4SetPosition(x, y); }

void SetPointerRange(uint16_t x1, uint16_t y1, uint16_t x2, uint16_t y2) {
  dos::MouseFn7HorizontalRange(x1, x2);
  dos::MouseFn8VerticalRange(y1, y2);
}

uint8_t PointerColumn() { return MousePresent ? static_cast<uint8_t>(Poll().x / 8 + 1) : 1; }
uint8_t PointerRow() { return MousePresent ? static_cast<uint8_t>(Poll().y / 8 + 1) : 1; }

void SetPointerCell(uint8_t column, uint8_t row) {
  dos::MouseFn4SetPosition(static_cast<uint16_t>((column - 1) * 8), static_cast<uint16_t>((row - 1) * 8));
}

bool WheelNotchDue() { return wheelNotches != 0; }

void DropWheelNotches() {
  wheelNotches = 0;
  if (MousePresent) static_cast<void>(dos::MouseWheel());
}

int8_t TakeWheelNotch() {
  if (!MousePresent) return 0;
  if (wheelNotches == 0) wheelNotches = dos::MouseWheel();
  if (wheelNotches == 0) return 0;
  const int8_t notch = wheelNotches < 0 ? -1 : 1;
  wheelNotches -= notch;
  return notch;
}
