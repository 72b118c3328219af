// The main menu's item scan.
#include "archive/menu_scan.h"

namespace {

constexpr uint8_t kItemMark = 232;
constexpr uint8_t kCR = 13, kLF = 10;
constexpr int32_t kLineChars = 76;

}  // namespace

void ScanMenuText(const uint8_t* text, uint32_t length, int pageLine, MenuScan* out) {
  *out = MenuScan{};
  const auto at = [text](uint32_t p) { return text[p - 1]; };
  int32_t col = 0, line = 1, pg = 1;
  uint32_t k = 0;
  for (uint32_t j = 1; j <= length; ++j) {
    const uint8_t b = at(j);
    // The other markup bytes are counted like characters.
    if (b != 244 && b != 245 && b != kItemMark && b != kCR && b != kLF) ++col;
    // A CR at the start of a line (an empty line) does not count as a line.
    if (col == kLineChars || (b == kCR && col != 0)) {
      ++line;
      col = 0;
    }
    if (line >= pageLine) {
      ++pg;
      col = 0;
      line = 1;
    }
    if (b != kItemMark) continue;

    ++k;
    MenuScanItem item{};
    item.page = static_cast<uint8_t>(pg);
    item.column = static_cast<uint16_t>(col);
    item.line = static_cast<uint16_t>(line);
    item.textStart = j + 1;
    // The item's text is a string: it keeps at most 255 characters, the column count
    // goes on. The line and page rules do not run inside an item.
    uint32_t textLength = 0;
    while (j < length) {
      ++j;
      ++col;
      const uint8_t c = at(j);
      if (c == kItemMark) break;
      if (textLength < 255) {
        if (textLength < kMenuTitleChars) item.title[textLength] = c;
        ++textLength;
      }
      ++item.textChars;
    }
    item.length = static_cast<uint8_t>(textLength);
    item.titleLength = static_cast<uint8_t>(textLength < kMenuTitleChars ? textLength : kMenuTitleChars);
    --col;  // the closing byte is not a column
    if (k <= kMainMenuItems) out->items[k] = item;
  }
  out->opened = k;
}
