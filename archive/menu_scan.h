// The main menu's item scan over the bytes of its text: where each item opens, on which page
// and line, and its title. The readers build their item records from it; the builder and
// qvtool check the sample issue's menu with it.
#pragma once

#include <cstdint>

constexpr int kMainMenuItems = 11;
constexpr int kMenuTitleChars = 15;

// One item as the scan of chunk 4 finds it, in the scan's own counts.
struct MenuScanItem {
  uint8_t page;     // the scan's page when the item opened (0: the text holds no such item)
  uint16_t column;  // the column count when the item opened
  uint16_t line;    // the line of the page, from 1
  uint8_t length;   // characters of the item's text, as a string keeps them (at most 255)
  uint8_t titleLength;
  uint8_t title[kMenuTitleChars];
  uint32_t textStart;  // position of the item's first character in the text, from 1
  uint32_t textChars;  // characters of the item's text, all of them
};

// Items 1 .. 11 (index 0 unused) and how many items the text opened (a twelfth and later
// ones are counted, never stored).
struct MenuScan {
  MenuScanItem items[kMainMenuItems + 1];
  uint32_t opened;
};

// One pass over positions 1 .. length of text (text[0] is position 1); the page turns when
// the line count reaches pageLine. An item whose closing byte is missing ends with the text.
void ScanMenuText(const uint8_t* text, uint32_t length, int pageLine, MenuScan* out);
