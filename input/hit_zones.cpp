// Pointer hit zones of both readers, in each program's own units.
#include "input/hit_zones.h"

#include "input/mouse.h"
#include "reader_config.h"

namespace {

// One rectangle, inclusive at both ends. A list zone (step not 0) numbers its rows:
// code = (y - y1) div step + code; a button zone (step 0) answers its code.
struct Zone {
  uint16_t x1, x2, y1, y2;
  uint8_t code;
  uint8_t step;
};

// The graphical reader, in pixels of the 640 x 480 screen; the range reaches 640 and 480.
constexpr Zone kGraphicalZones[] = {
    {50, 290, 132, 403, 1, 16},    // left column of the list, rows 1 .. 17
    {350, 590, 132, 403, 18, 16},  // right column, rows 1 .. 17
    {30, 100, 425, 470, 73, 0},    // previous page
    {110, 145, 425, 470, 72, 0},   // back
    {155, 220, 425, 470, 81, 0},   // next page
    {400, 500, 425, 470, 44, 0},   // save
    {520, 600, 425, 470, 127, 0},  // quit
    {270, 365, 425, 475, 59, 0},   // help: five pixels deeper than the others
    {640, 640, 0, 0, 101, 0},      // the corner beyond the screen: screensaver
};

// The text reader, in columns 1 .. 80 and rows 1 .. 25. The button zones take the border
// rows 21 and 25 but not the separating columns 9, 17, 25, 43 and 57.
constexpr Zone kTextZones[] = {
    {4, 34, 7, 19, 1, 1},     // left column of the list, rows 1 .. 13
    {46, 76, 7, 19, 14, 1},   // right column, rows 1 .. 13
    {2, 8, 21, 25, 73, 0},    // previous page (left arrow)
    {10, 16, 21, 25, 81, 0},  // next page (right arrow)
    {26, 42, 21, 25, 44, 0},  // SAVE
    {18, 24, 21, 25, 72, 0},  // back (upward arrow)
    {44, 56, 21, 25, 27, 0},  // quit, labelled DOS
    {80, 80, 1, 1, 101, 0},   // top-right corner: screensaver
};

template <size_t N>
ZoneCode Lookup(const Zone (&zones)[N], uint16_t x, uint16_t y) {
  ZoneCode code = 0;
  // In order; a later match would replace an earlier one, though no two zones overlap.
  for (const Zone& z : zones) {
    if (x >= z.x1 && x <= z.x2 && y >= z.y1 && y <= z.y2) {
      code = z.step ? static_cast<ZoneCode>((y - z.y1) / z.step + z.code) : z.code;
    }
  }
  return code;
}

}  // namespace

ZoneCode HitZone(uint16_t x, uint16_t y) {
  if constexpr (cfg::kGraphical) {
    return Lookup(kGraphicalZones, x, y);
  } else {
    return Lookup(kTextZones, x, y);
  }
}
