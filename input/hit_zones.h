// Pointer hit zones: which part of the screen a pointer position is on.
#pragma once

#include <cstdint>

using ZoneCode = uint8_t;

// In the program's own units: pixels (graphical reader) or column and row (text reader).
ZoneCode HitZone(uint16_t x, uint16_t y);
