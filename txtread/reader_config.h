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

// Catalogue pages: the two columns and the row of slot r of a column (r = 1 .. H).
constexpr ScreenCoord kListLeftX = 5;
constexpr ScreenCoord kListRightX = 46;
constexpr ScreenCoord ListRowY(int r) { return static_cast<ScreenCoord>(6 + r); }
constexpr uint8_t kHeadingInk = 14, kHeadingPaper = 1;
constexpr uint8_t kEntryInk = 11, kEntryPaper = 1;

// Paged text: the colour each text starts in and the colours of the four colour bytes.
constexpr uint8_t kTextStartColour = 11;
constexpr uint8_t kColourF4 = 14, kColourF5 = 11, kColourAB = 10, kColourE8 = 14;
// The order in which ClassifyMarkup tests the markup bytes.
constexpr uint8_t kMarkupOrder[8] = {244, 245, 232, 171, 239, 249, 26, 7};

// Main menu: the scan turns its page when its line count reaches this; the page split
// of this chunk 4; item colours; previousCursor on entry and after the jump back
// to page 1.
constexpr int kMenuScanPageLine = 14;
constexpr uint8_t kMenuLastItemOfPage1 = 8;
constexpr uint8_t kMenuFirstItemOfPage2 = 9;
constexpr uint8_t kMenuItemInk = 14, kMenuItemPaper = 1;
constexpr uint8_t kMenuHighlightInk = 0, kMenuHighlightPaper = 3;
constexpr uint16_t kMenuPreviousCursorStart = 0;
// The Up command moves the menu highlight whether or not the pointer is armed.
constexpr bool kMenuUpOnlyWhileUnarmed = false;

// The pager clears lastKey at the start of every key reading, key or no key.
constexpr bool kPagerClearsLastKeyAlways = true;

// The zone of the quit button (labelled DOS).
constexpr uint8_t kQuitZone = 27;

}  // namespace cfg
