// The mouse driver (INT 33h): its visibility counter, position, range, buttons and wheel.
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
  // Wheel notches turned since the program last read them, as a wheel-aware driver counts
  // them: negative away from the user, positive toward.
  int16_t wheel = 0;
  // A change of the buttons by the user's hand that the program has not read yet, and
  // since when (the host's monotonic microseconds).
  bool tapHeld = false;
  int64_t tapSinceUs = 0;
  uint32_t tapKeyQueries = 0;    // keyboard queries of the program since then
  uint32_t tapMouseQueries = 0;  // mouse queries of the program since then
  bool tapByWheel = false;       // the held change is a turn of the wheel
};

// Quick taps. The hand's buttons reach the driver in batches (a window's event queue, a
// terminal's read); a press and its release in one batch would cancel out before the
// program polls. So a change of the buttons holds the input behind it until the program
// has read the driver's status (function 03h) kTapHoldMouseQueries times: a program asks
// for the position and then for the buttons in separate calls, and may draw between
// them, so one read of the status is not enough for it to see the change. A program that
// reads only the keyboard is held up no longer than kTapHoldUs and kTapHoldKeyQueries of
// its key queries.
inline constexpr uint32_t kTapHoldMouseQueries = 8;
inline constexpr int64_t kTapHoldUs = 50000;
inline constexpr uint32_t kTapHoldKeyQueries = 8;
// The hand sets the buttons at nowUs; answers whether the driver's buttons changed, which
// starts a hold.
bool MouseButtonsByHand(Machine& m, uint16_t buttons, int64_t nowUs);
// The host may take no more input while this is true.
bool MouseTapHeld(const Machine& m);
// A query of the program at nowUs (mouseQuery: of the driver's status): answers whether
// input must wait at this query. The query that ends the hold still sees the change; the
// next one takes input again.
bool MouseTapHoldAtQuery(Machine& m, bool mouseQuery, int64_t nowUs);
// The program waits for a key and reads no buttons: the hold ends.
void MouseEndTapHold(Machine& m);

// The wheel. The hand turns it by notches (negative: away from the user) at nowUs: they add
// to the driver's counter, which holds at most kWheelLimit either way, and the input behind
// them waits as behind a change of the buttons, until the program reads the counter or the
// hold's limits above have passed. Answers whether the counter changed.
inline constexpr int kWheelLimit = 32767;
bool MouseWheelByHand(Machine& m, int notches, int64_t nowUs);
// The program reads the counter: the notches since its last read; the counter starts again
// from 0. A machine without a driver answers 0.
int MouseReadWheel(Machine& m);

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
