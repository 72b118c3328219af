// Pointer hit zones and the movement test, built against one reader's constants: the
// text reader's cells, or (with QV_GRAPHICAL_ZONES) the graphical reader's pixels.
#include <gtest/gtest.h>

#include <cstdint>

#include "core/pointer_motion.h"
#include "core/reader_state.h"
#include "input/hit_zones.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "platform/machine/machine.h"
#include "reader_config.h"
#include "tests/support/text_machine.h"

// Each build of this file names its suites after its reader.
#ifdef QV_GRAPHICAL_ZONES
#define READER_SUITE(name) Graphical##name
#else
#define READER_SUITE(name) Text##name
#endif

namespace {

struct ZoneCase {
  uint16_t x, y;
  ZoneCode code;
};

// clang-format off
#ifdef QV_GRAPHICAL_ZONES
static_assert(cfg::kGraphical);
const ZoneCase kCases[] = {
    // The edge cases the readers are known by.
    {290, 403, 17}, {290, 404, 0}, {350, 132, 18}, {146, 450, 0}, {220, 470, 81}, {300, 475, 59},
    {300, 476, 0}, {640, 0, 101}, {639, 0, 0},
    // Each list row is 16 pixels high; both ends of each column.
    {50, 132, 1}, {49, 132, 0}, {50, 131, 0}, {50, 147, 1}, {50, 148, 2}, {290, 388, 17},
    {291, 200, 0}, {349, 200, 0}, {590, 403, 34}, {591, 403, 0}, {350, 147, 18}, {350, 148, 19},
    // Buttons, inclusive at both ends.
    {30, 425, 73}, {100, 470, 73}, {29, 450, 0}, {101, 450, 0}, {110, 425, 72}, {145, 470, 72},
    {155, 425, 81}, {154, 450, 0}, {400, 425, 44}, {500, 470, 44}, {501, 450, 0}, {520, 425, 127},
    {600, 470, 127}, {601, 450, 0}, {270, 425, 59}, {365, 475, 59}, {269, 450, 0}, {366, 450, 0},
    {100, 424, 0}, {100, 471, 0}, {520, 471, 0}, {300, 424, 0},
    // The corner is one point; far values are no zone.
    {640, 1, 0}, {640, 480, 0}, {0, 0, 0}, {65535, 65535, 0}, {640, 65535, 0},
};
#else
static_assert(!cfg::kGraphical);
const ZoneCase kCases[] = {
    // The edge cases the readers are known by.
    {4, 7, 1}, {34, 19, 13}, {46, 7, 14}, {76, 19, 26}, {35, 10, 0}, {9, 22, 0}, {2, 21, 73},
    {56, 25, 27}, {57, 23, 0}, {80, 1, 101}, {79, 1, 0}, {1, 1, 0},
    // List rows: one zone per row, one more cell to the left of the left titles.
    {3, 7, 0}, {4, 6, 0}, {4, 20, 0}, {34, 8, 2}, {20, 13, 7}, {45, 7, 0}, {77, 19, 0}, {46, 19, 26},
    {60, 12, 19},
    // Buttons: the border rows 21 and 25 count, the separating columns do not.
    {8, 25, 73}, {1, 23, 0}, {10, 21, 81}, {16, 25, 81}, {17, 23, 0}, {18, 21, 72}, {24, 25, 72},
    {25, 23, 0}, {26, 21, 44}, {42, 25, 44}, {43, 23, 0}, {44, 21, 27}, {57, 21, 0}, {70, 23, 0},
    {2, 20, 0}, {56, 20, 0},
    // The corner is one cell; far values are no zone.
    {80, 2, 0}, {80, 25, 0}, {0, 0, 0}, {65535, 65535, 0}, {65535, 1, 0},
};
#endif
// clang-format on

TEST(READER_SUITE(HitZone), Table) {
  for (const ZoneCase& c : kCases) EXPECT_EQ(HitZone(c.x, c.y), c.code) << "(" << c.x << ", " << c.y << ")";
}

// Row r of each list column answers its slot number, at the top and bottom of the row.
TEST(READER_SUITE(HitZone), ListCodesCountRowsFromTheTop) {
#ifdef QV_GRAPHICAL_ZONES
  for (uint16_t r = 1; r <= 17; ++r) {
    const uint16_t top = static_cast<uint16_t>(132 + 16 * (r - 1));
    EXPECT_EQ(HitZone(170, top), r);
    EXPECT_EQ(HitZone(170, top + 15), r);
    EXPECT_EQ(HitZone(470, top), r + 17);
    EXPECT_EQ(HitZone(470, top + 15), r + 17);
  }
#else
  for (uint16_t r = 1; r <= 13; ++r) {
    EXPECT_EQ(HitZone(4, 6 + r), r);
    EXPECT_EQ(HitZone(46, 6 + r), r + 13);
  }
#endif
}

// Driver units of a position that HitZone's units give: pixels, or cells of 8 units.
void PutPointer(plat::Machine& m, int x, int y) {
#ifdef QV_GRAPHICAL_ZONES
  plat::MouseSetPosition(m, x, y);
#else
  plat::MouseSetPosition(m, (x - 1) * 8, (y - 1) * 8);
#endif
}

TEST(READER_SUITE(PointerMoved), KeysCountAsMovementAndStillnessDoesNot) {
  plat::Machine& m = textui::BootText();
  MousePresent = MouseReset();
  Reader.lastKey = 255;  // as start-up leaves it
  PutPointer(m, 5, 5);
  EXPECT_EQ(PointerMoved(), 1);  // the first call after start-up
  EXPECT_EQ(PointerMoved(), 1);  // lastKey still 255
  Reader.lastKey = 0;
  EXPECT_EQ(PointerMoved(), 0);
  EXPECT_EQ(PointerMoved(), 0);
  PutPointer(m, 6, 5);
  EXPECT_EQ(PointerMoved(), 1);
  EXPECT_EQ(PointerMoved(), 0);
  PutPointer(m, 6, 7);
  EXPECT_EQ(PointerMoved(), 1);
  Reader.lastKey = 72;
  for (int i = 0; i < 3; ++i) EXPECT_EQ(PointerMoved(), 1);
  Reader.lastKey = 0;
  EXPECT_EQ(PointerMoved(), 0);
#ifndef QV_GRAPHICAL_ZONES
  // Within one cell the text reader sees no movement.
  plat::MouseSetPosition(m, 5 * 8 + 3, 6 * 8 + 7);
  EXPECT_EQ(PointerMoved(), 0);
#endif
}

}  // namespace
