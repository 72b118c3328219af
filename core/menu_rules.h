// The main menu's item scan, its two item records and its item moves, as pure functions
// of the program's numbers so that both readers' tables can be checked from one build.
#pragma once

#include <cstdint>

#include "archive/menu_scan.h"

// One pass over positions 1 .. length of the TextBuffer (archive/menu_scan.h); the page
// turns when the line count reaches pageLine. An item whose closing byte is missing ends
// with the text.
void ScanMainMenuItems(uint32_t length, int pageLine, MenuScan* out);

// The graphical reader's record: 25 bytes, as the pool block of 275 bytes holds 11 of them.
struct __attribute__((packed)) GraphicalMenuItem {
  uint8_t page;
  uint16_t left, right, bottom, top;  // pixels
  uint8_t titleLength;
  uint8_t title[kMenuTitleChars];
};
static_assert(sizeof(GraphicalMenuItem) == 25, "the pool holds 11 records of 25 bytes");

// The text-mode reader's record, in columns and the page's line.
struct TextMenuItem {
  uint8_t page;
  uint8_t left, right;  // columns of the first and the last character
  uint8_t row;          // line of the page, 1 .. 13; the screen row is row + 6
  uint8_t titleLength;
  uint8_t title[kMenuTitleChars];
};

GraphicalMenuItem ToGraphicalItem(const MenuScanItem& s);
TextMenuItem ToTextItem(const MenuScanItem& s);

// Whether the pointer at (x, y) is on the item on the page shown; an item the text does
// not hold is never hit.
bool GraphicalItemHit(const GraphicalMenuItem& item, uint8_t page, uint16_t x, uint16_t y);
bool TextItemHit(const TextMenuItem& item, uint8_t page, uint16_t column, uint16_t row);

// The numbers in which the two programs' item moves differ.
struct MenuRules {
  uint8_t lastItemOfPage1;
  uint8_t firstItemOfPage2;
  uint16_t previousCursorStart;  // previousCursor on entry and after the jump back to page 1
  bool upOnlyWhileUnarmed;
};

struct MenuCursor {
  uint16_t cursor, previousCursor;
};

// itemPage[k] is the page of item k, k = 1 .. 11; items outside that range stand on no page.
MenuCursor MenuUp(MenuCursor m, const uint8_t* itemPage, uint8_t textPage, uint8_t pointerArmed,
                  const MenuRules& rules);
MenuCursor MenuDown(MenuCursor m, const uint8_t* itemPage, uint8_t textPage);
// Right and Page Down before the page turns; Left and Page Up likewise.
MenuCursor MenuPageForward(MenuCursor m, uint8_t textPage, const MenuRules& rules);
MenuCursor MenuPageBack(MenuCursor m, uint8_t textPage, const MenuRules& rules);
MenuCursor MenuHome(MenuCursor m, uint8_t textPage, const MenuRules& rules);
MenuCursor MenuEnd(MenuCursor m, uint8_t textPage, const MenuRules& rules);
