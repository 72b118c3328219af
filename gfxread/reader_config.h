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

// Catalogue pages: the two columns and the top of slot r of a column (r = 1 .. H).
constexpr ScreenCoord kListLeftX = 50;
constexpr ScreenCoord kListRightX = 350;
constexpr ScreenCoord ListRowY(int r) { return static_cast<ScreenCoord>(130 + 16 * (r - 1)); }
constexpr uint8_t kHeadingInk = 71, kHeadingPaper = 0;
constexpr uint8_t kEntryInk = 48, kEntryPaper = 0;

// Paged text: the colour each text starts in and the colours of the four colour bytes
// (palette indices).
constexpr uint8_t kTextStartColour = 48;
constexpr uint8_t kColourF4 = 71, kColourF5 = 48, kColourAB = 95, kColourE8 = 255;
// The order in which ClassifyMarkup tests the markup bytes.
constexpr uint8_t kMarkupOrder[8] = {244, 245, 171, 232, 239, 249, 26, 7};

// Main menu: the scan turns its page when its line count reaches this; the page split
// of this chunk 4; item colours; previousCursor on entry and after the jump back
// to page 1.
constexpr int kMenuScanPageLine = 18;
constexpr uint8_t kMenuLastItemOfPage1 = 10;
constexpr uint8_t kMenuFirstItemOfPage2 = 11;
constexpr uint8_t kMenuItemInk = 255, kMenuItemPaper = 0;
constexpr uint8_t kMenuHighlightInk = 255, kMenuHighlightPaper = 142;
constexpr uint16_t kMenuPreviousCursorStart = 1;
// The Up command (also a right click outside the buttons) moves the menu highlight only
// while the pointer is not armed.
constexpr bool kMenuUpOnlyWhileUnarmed = true;

// The pager clears lastKey only when a key is waiting, so it keeps the last key read.
constexpr bool kPagerClearsLastKeyAlways = false;

// The zone of the quit button.
constexpr uint8_t kQuitZone = 127;

}  // namespace cfg
