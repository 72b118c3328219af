// The text-mode reader's constants, against which the reader core is compiled.
#pragma once

#include <cstdint>

namespace cfg {

constexpr const char* kProgramName = "txtread";
constexpr bool kGraphical = false;
constexpr uint32_t kHeapCap = 200000;

using PointerCoord = uint8_t;  // column and row
using ScreenCoord = uint8_t;   // column and row

constexpr int P = 26;  // entries per list page
constexpr int H = 13;  // rows per column
constexpr int L = 13;  // lines per text page

}  // namespace cfg
