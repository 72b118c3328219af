// The graphical reader's constants, against which the reader core is compiled.
#pragma once

#include <cstdint>

namespace cfg {

constexpr const char* kProgramName = "gfxread";
constexpr bool kGraphical = true;
constexpr uint32_t kHeapCap = 350000;

using PointerCoord = uint16_t;  // pixels
using ScreenCoord = uint16_t;   // pixels

constexpr int P = 34;  // entries per list page
constexpr int H = 17;  // rows per column
constexpr int L = 17;  // lines per text page

}  // namespace cfg
