// Pointer zone codes that the core's modes share (the keys are those of
// platform/bios_keys.h, the chunks those of archive/issue_tables.h).
#pragma once

#include <cstdint>

namespace codes {

// Zones of the pointer (list slots are 1 .. P; the quit zone is the program's own).
constexpr uint8_t kZoneSave = 44, kZoneHelp = 59, kZoneBack = 72, kZonePrevious = 73;
constexpr uint8_t kZoneNext = 81, kZoneCorner = 101;

// Picture 20 of the picture file is the graphical reader's whole screen.
constexpr uint8_t kBackgroundPicture = 20;

}  // namespace codes
