// The main menu's item scan over the TextBuffer, the item records of both readers and the item moves.
#include "core/menu_rules.h"

#include "archive/archive.h"

namespace {

// Right and Page Down from page 1 name item 10 as the item to redraw in the normal colours,
// in both readers.
constexpr uint16_t kPreviousAfterPageForward = 10;

uint8_t PageOfItem(const uint8_t* itemPage, uint32_t k) {
  return (k >= 1 && k <= kMainMenuItems) ? itemPage[k] : 0;
}

// An item the text does not hold (page 0) stands on no page.
bool OnPage(const uint8_t* itemPage, uint32_t k, uint8_t textPage) {
  const uint8_t page = PageOfItem(itemPage, k);
  return page != 0 && page == textPage;
}

}  // namespace

void ScanMainMenuItems(uint32_t length, int pageLine, MenuScan* out) {
  // Past the buffer there is no text.
  ScanMenuText(TextBuffer, length < kTextBufferSize ? length : kTextBufferSize, pageLine, out);
}

GraphicalMenuItem ToGraphicalItem(const MenuScanItem& s) {
  GraphicalMenuItem g{};
  g.page = s.page;
  g.left = static_cast<uint16_t>(8 * (s.column + 1) + 6);
  g.right = static_cast<uint16_t>(g.left + 8 * s.length);
  g.top = static_cast<uint16_t>(16 * s.line + 114);
  g.bottom = static_cast<uint16_t>(g.top + 16);
  g.titleLength = s.titleLength;
  for (int i = 0; i < kMenuTitleChars; ++i) g.title[i] = s.title[i];
  return g;
}

TextMenuItem ToTextItem(const MenuScanItem& s) {
  TextMenuItem t{};
  t.page = s.page;
  t.left = static_cast<uint8_t>(s.column + 3);
  t.right = static_cast<uint8_t>(t.left + s.length - 1);
  t.row = static_cast<uint8_t>(s.line);
  t.titleLength = s.titleLength;
  for (int i = 0; i < kMenuTitleChars; ++i) t.title[i] = s.title[i];
  return t;
}

bool GraphicalItemHit(const GraphicalMenuItem& item, uint8_t page, uint16_t x, uint16_t y) {
  const uint16_t left = item.left, right = item.right, top = item.top, bottom = item.bottom;
  return item.page != 0 && item.page == page && x >= left && x <= right && y >= top && y <= bottom;
}

bool TextItemHit(const TextMenuItem& item, uint8_t page, uint16_t column, uint16_t row) {
  return item.page != 0 && item.page == page && column >= item.left && column <= item.right &&
         static_cast<int32_t>(row) - 6 == static_cast<int32_t>(item.row);
}

MenuCursor MenuUp(MenuCursor m, const uint8_t* itemPage, uint8_t textPage, uint8_t pointerArmed,
                  const MenuRules& rules) {
  if (rules.upOnlyWhileUnarmed && pointerArmed != 0) return m;
  if (m.cursor > 1 && OnPage(itemPage, m.cursor - 1u, textPage)) {
    m.previousCursor = m.cursor;
    m.cursor = static_cast<uint16_t>(m.cursor - 1);
  }
  return m;
}

MenuCursor MenuDown(MenuCursor m, const uint8_t* itemPage, uint8_t textPage) {
  if (m.cursor < kMainMenuItems && OnPage(itemPage, m.cursor + 1u, textPage)) {
    m.previousCursor = m.cursor;
    m.cursor = static_cast<uint16_t>(m.cursor + 1);
  }
  return m;
}

MenuCursor MenuPageForward(MenuCursor m, uint8_t textPage, const MenuRules& rules) {
  if (textPage == 1) {
    m.cursor = rules.firstItemOfPage2;
    m.previousCursor = kPreviousAfterPageForward;
  }
  return m;
}

MenuCursor MenuPageBack(MenuCursor m, uint8_t textPage, const MenuRules& rules) {
  if (textPage != 1) {
    m.cursor = rules.lastItemOfPage1;
    m.previousCursor = rules.previousCursorStart;
  }
  return m;
}

MenuCursor MenuHome(MenuCursor m, uint8_t textPage, const MenuRules& rules) {
  m.previousCursor = m.cursor;
  m.cursor = textPage == 1 ? 1 : rules.firstItemOfPage2;
  return m;
}

MenuCursor MenuEnd(MenuCursor m, uint8_t textPage, const MenuRules& rules) {
  m.previousCursor = m.cursor;
  m.cursor = textPage == 1 ? rules.lastItemOfPage1 : kMainMenuItems;
  return m;
}
