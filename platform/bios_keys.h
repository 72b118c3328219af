// The PC's keys as the BIOS keyboard buffer holds them: an ASCII code and a scan code.
// An extended key has ASCII code 0; a program that reads it gets 0, then its scan code.
// Shared by the machine model, its hosts and the programs, so each code is named once.
#pragma once

#include <cstdint>

namespace bios {

struct Key {
  uint8_t ascii, scan;
};

// Scan codes of the keys the programs and hosts name.
namespace scan {
inline constexpr uint8_t kEsc = 0x01, kBackspace = 0x0E, kTab = 0x0F, kEnter = 0x1C, kSpace = 0x39,
                         kF1 = 0x3B, kF2 = 0x3C, kF3 = 0x3D, kF4 = 0x3E, kF5 = 0x3F, kF6 = 0x40,
                         kF7 = 0x41, kF8 = 0x42, kF9 = 0x43, kF10 = 0x44, kHome = 0x47, kUp = 0x48,
                         kPgUp = 0x49, kLeft = 0x4B, kRight = 0x4D, kEnd = 0x4F, kDown = 0x50,
                         kPgDn = 0x51, kIns = 0x52, kDel = 0x53, kF11 = 0x85, kF12 = 0x86;
}  // namespace scan

// ASCII codes of the control keys.
namespace ascii {
inline constexpr uint8_t kBackspace = 8, kTab = 9, kEnter = 13, kEsc = 27, kSpace = 32;
}  // namespace ascii

// The keys as the buffer holds them.
namespace keys {
inline constexpr Key kEnter{ascii::kEnter, scan::kEnter}, kEsc{ascii::kEsc, scan::kEsc},
    kSpace{ascii::kSpace, scan::kSpace}, kBackspace{ascii::kBackspace, scan::kBackspace},
    kTab{ascii::kTab, scan::kTab}, kShiftTab{0, scan::kTab}, kUp{0, scan::kUp}, kDown{0, scan::kDown},
    kLeft{0, scan::kLeft}, kRight{0, scan::kRight}, kHome{0, scan::kHome}, kEnd{0, scan::kEnd},
    kPgUp{0, scan::kPgUp}, kPgDn{0, scan::kPgDn}, kIns{0, scan::kIns}, kDel{0, scan::kDel},
    kF1{0, scan::kF1}, kF2{0, scan::kF2}, kF3{0, scan::kF3}, kF4{0, scan::kF4}, kF5{0, scan::kF5},
    kF6{0, scan::kF6}, kF7{0, scan::kF7}, kF8{0, scan::kF8}, kF9{0, scan::kF9}, kF10{0, scan::kF10},
    kF11{0, scan::kF11}, kF12{0, scan::kF12};
}  // namespace keys

}  // namespace bios
