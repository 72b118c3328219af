// The main menu: chunk 4 shown by the pager, with its item table, highlight, title line
// and the moves between items.
#include <new>
#include <string>
#include <type_traits>

#include "archive/archive.h"
#include "archive/issue_tables.h"
#include "core/codes.h"
#include "core/reader.h"
#include "core/screen_updates.h"
#include "presentation/presentation.h"
#include "text/title_form.h"
#include "text/text_screen.h"

namespace {

constexpr uint8_t kExitItem = 11;

constexpr MenuRules kRules{cfg::kMenuLastItemOfPage1, cfg::kMenuFirstItemOfPage2, cfg::kMenuPreviousCursorStart,
                           cfg::kMenuUpOnlyWhileUnarmed};

// The text-mode reader keeps its 11 records in static storage. The graphical reader's
// live in the 275-byte pool block taken at start-up; the static records stand in only
// when that block was never taken.
[[maybe_unused]] TextMenuItem gTextItems[kMainMenuItems];
[[maybe_unused]] GraphicalMenuItem gGraphicalFallback[kMainMenuItems];

static_assert(sizeof(GraphicalMenuItem) * kMainMenuItems == kMainMenuTableBytes,
              "the pool block holds exactly the 11 records");

// The helpers below take the record type as a template argument, so that only the
// program's own record type is ever looked at.
template <typename Item>
constexpr bool kGraphicalRecord = std::is_same_v<Item, GraphicalMenuItem>;

template <typename Item = MainMenuItem>
Item* Items() {
  if constexpr (kGraphicalRecord<Item>) {
    if (MainMenuTable == nullptr) return gGraphicalFallback;
    return std::launder(reinterpret_cast<Item*>(MainMenuTable));
  } else {
    return gTextItems;
  }
}

// Sets all 11 records to zeros, so an item the text does not hold stands on no page.
template <typename Item = MainMenuItem>
void ClearItems() {
  if constexpr (kGraphicalRecord<Item>) {
    if (MainMenuTable != nullptr) {
      for (int k = 0; k < kMainMenuItems; ++k) new (MainMenuTable + k * sizeof(Item)) Item{};
      return;
    }
  }
  Item* items = Items<Item>();
  for (int k = 0; k < kMainMenuItems; ++k) items[k] = Item{};
}

template <typename Item = MainMenuItem>
Item ItemFromScan(const MenuScanItem& s) {
  if constexpr (kGraphicalRecord<Item>) {
    return ToGraphicalItem(s);
  } else {
    return ToTextItem(s);
  }
}

template <typename Item>
bool ItemHit(const Item& item, uint8_t page, uint16_t x, uint16_t y) {
  if constexpr (kGraphicalRecord<Item>) {
    return GraphicalItemHit(item, page, x, y);
  } else {
    return TextItemHit(item, page, x, y);
  }
}

template <typename Item>
std::string TitleOf(const Item& item) {
  return std::string(reinterpret_cast<const char*>(item.title), item.titleLength);
}

// An item the text does not hold has no place and is not drawn.
template <typename Item>
void DrawItemTitle(const Item& item, uint8_t ink, uint8_t paper) {
  if (item.page == 0) return;
  if constexpr (kGraphicalRecord<Item>) {
    DrawEntryTitle(item.left, item.top, ink, paper, TitleOf(item));
  } else {
    DrawEntryTitle(item.left, static_cast<uint8_t>(item.row + 6), ink, paper, TitleOf(item));
  }
}

MenuCursor Position() { return MenuCursor{Reader.cursor, Reader.previousCursor}; }

void Apply(MenuCursor m) {
  Reader.cursor = m.cursor;
  Reader.previousCursor = m.previousCursor;
}

void ItemPages(uint8_t* pages) {
  for (uint16_t k = 0; k <= kMainMenuItems; ++k) pages[k] = MainMenuItemAt(k).page;
}

}  // namespace

uint8_t* MainMenuTable = nullptr;

const MainMenuItem& MainMenuItemAt(uint16_t k) {
  static const MainMenuItem kNoItem{};
  if (k < 1 || k > kMainMenuItems) return kNoItem;
  return Items()[k - 1];
}

void RunMainMenu() {
  Reader.flags.saveMode = 0;
  DrawSaveButton();
  Reader.previousCursor = cfg::kMenuPreviousCursorStart;
  Reader.cursor = Reader.currentSection;
  Reader.textPageShown = 0;
  Reader.textPage = Reader.menuReturnPage;
  LoadChunk(kMainMenuChunk);
  BuildMainMenuItems();
  DrawBackButton(false);
  RunPager();
  Reader.menuReturnPage = Reader.textPage;
  if (Reader.currentSection == kExitItem) {
    Reader.mainMenuActive = 1;
    Reader.sectionListActive = 0;
    Reader.leaveMode = 1;
  }
}

void BuildMainMenuItems() {
  MenuScan scan;
  ScanMainMenuItems(TextLength(kMainMenuChunk), cfg::kMenuScanPageLine, &scan);
  ClearItems();
  MainMenuItem* items = Items();
  const uint32_t stored = scan.opened < kMainMenuItems ? scan.opened : kMainMenuItems;
  for (uint32_t k = 1; k <= stored; ++k) {
    items[k - 1] = ItemFromScan(scan.items[k]);
  }
}

uint8_t MainMenuHitTest(uint8_t page, uint16_t x, uint16_t y) {
  if (Reader.pointerArmed != 1) return 0;
  for (uint16_t k = 1; k <= kMainMenuItems; ++k) {
    if (!ItemHit(MainMenuItemAt(k), page, x, y)) continue;
    if (k != Reader.cursor) {
      Reader.previousCursor = Reader.cursor;
      Reader.cursor = k;
    }
    return 1;
  }
  return 0;
}

void HighlightMainMenuItem(uint16_t k, uint8_t foreground, uint8_t background) {
  if (k == 0) return;
  const MainMenuItem& before = MainMenuItemAt(Reader.previousCursor);
  if (before.page == MainMenuItemAt(Reader.cursor).page) DrawItemTitle(before, cfg::kMenuItemInk, cfg::kMenuItemPaper);
  DrawItemTitle(MainMenuItemAt(k), foreground, background);
  if constexpr (!cfg::kGraphical) {
    SetTextColour(11);
    SetBackColour(1);
  }
}

void ShowMainMenuTitle() {
  BeginMenuTitle(SpacedCaps(TitleOf(MainMenuItemAt(Reader.cursor))));
  HighlightMainMenuItem(Reader.cursor, cfg::kMenuHighlightInk, cfg::kMenuHighlightPaper);
  EndMenuTitle();
}

void MainMenuChoose() {
  Reader.sectionListActive = 1;
  Reader.mainMenuActive = 0;
  Reader.currentSection = static_cast<uint8_t>(Reader.cursor);
  Reader.leavePager = 1;
}

void MainMenuUp() {
  uint8_t pages[kMainMenuItems + 1];
  ItemPages(pages);
  Apply(MenuUp(Position(), pages, Reader.textPage, Reader.pointerArmed, kRules));
}

void MainMenuDown() {
  uint8_t pages[kMainMenuItems + 1];
  ItemPages(pages);
  Apply(MenuDown(Position(), pages, Reader.textPage));
}

void MainMenuPageForward() { Apply(MenuPageForward(Position(), Reader.textPage, kRules)); }
void MainMenuPageBack() { Apply(MenuPageBack(Position(), Reader.textPage, kRules)); }
void MainMenuHome() { Apply(MenuHome(Position(), Reader.textPage, kRules)); }
void MainMenuEnd() { Apply(MenuEnd(Position(), Reader.textPage, kRules)); }
