// The mouse driver (INT 33h): its visibility counter, position, range and buttons.
#pragma once

#include <cstdint>

namespace plat {

struct Machine;

struct MouseDriver {
  bool installed = true;
  int visibility = -1;           // shown while 0; show never raises it above 0
  uint16_t x = 0, y = 0;
  uint16_t minX = 0, maxX = 639, minY = 0, maxY = 199;
  uint16_t buttons = 0;          // bit 0 left, bit 1 right
};

// A machine without a driver answers 0 to the reset and ignores show, hide and the
// ranges; dos.h's status answers no buttons at (0, 0) there.
uint16_t MouseReset(Machine& m);
void MouseShow(Machine& m);
void MouseHide(Machine& m);
// Where the pointer is put, by function 04h or by the user's hand: clamped to the range.
void MouseSetPosition(Machine& m, int x, int y);
void MouseSetHorizontalRange(Machine& m, uint16_t minimum, uint16_t maximum);
void MouseSetVerticalRange(Machine& m, uint16_t minimum, uint16_t maximum);
// The pointer is drawn (text mode: the driver's cell pointer) while this is true.
bool MouseVisible(const Machine& m);

}  // namespace plat
