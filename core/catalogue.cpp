// The section catalogues: built once from the ten section menus, and drawn page by page
// (each program's whole list page is in core/list_screen_gfx.cpp or core/list_screen_txt.cpp).
#include <cstring>
#include <string>

#include "archive/archive.h"
#include "archive/issue_tables.h"
#include "core/reader.h"
#include "presentation/presentation.h"

namespace {

constexpr int kTitleChars = 30;
constexpr uint8_t kKindDigit = 30;  // index of the kind digit in a menu line

std::string TitleOf(const CatalogueEntry& e) {
  return std::string(reinterpret_cast<const char*>(e.title), e.titleLength);
}

// Where entry j stands on its list page: slots 1 .. H down the left column, H + 1 .. P
// down the right one.
void PlaceEntry(uint16_t j, CatalogueEntry* e) {
  int slot = j % cfg::P;
  if (slot == 0) slot = cfg::P;
  if (slot <= cfg::H) {
    e->x = cfg::kListLeftX;
    e->y = cfg::ListRowY(slot);
  } else {
    e->x = cfg::kListRightX;
    e->y = cfg::ListRowY(slot - cfg::H);
  }
}

}  // namespace

uint16_t EntryCountOf(uint8_t section) {
  if (section < 1 || section > kSectionCount) return 0;
  const uint16_t count = SectionEntryCount[section];
  return count < kCatalogueSlots ? count : kCatalogueSlots;
}

const CatalogueEntry& EntryOf(uint8_t section, uint16_t n) {
  static const CatalogueEntry kHeading{};
  if (n < 1 || n > EntryCountOf(section)) return kHeading;
  return SectionCatalogue[section][n];
}

ListView CurrentListView() {
  const uint8_t s = Reader.currentSection;
  const bool known = s >= 1 && s <= kSectionCount;
  return MakeListView(known ? SectionCatalogue[s] : nullptr, EntryCountOf(s), cfg::P, cfg::H);
}

void BuildCatalogues() {
  // The graphical reader shows its message before it loads the button images.
  if constexpr (!cfg::kGraphical) ShowLoadingMessage();
  uint16_t articleCounter = 0;
  uint8_t pictureCounter = 0;
  for (uint8_t s = 1; s <= kSectionCount; ++s) {
    LoadChunk(ChunkOfSectionMenu(s));
    menuReadPosition = 0;
    uint8_t ordinal = 0;
    const uint16_t count = EntryCountOf(s);
    for (uint16_t j = 1; j <= count; ++j) {
      const std::string line = ReadMenuLine();
      const uint8_t d = static_cast<uint8_t>(line[kKindDigit]);
      CatalogueEntry& e = SectionCatalogue[s][j];
      e.titleLength = kTitleChars;
      std::memcpy(e.title, line.data(), kTitleChars);
      e.kind = static_cast<uint8_t>(d - '0');
      if (d == '1') {
        ++articleCounter;
        ++ordinal;
        e.number = articleCounter;
        e.ordinal = ordinal;
      }
      if (d == '2') {
        ++ordinal;
        e.ordinal = ordinal;
        if constexpr (cfg::kGraphical) {
          ++pictureCounter;
          e.number = pictureCounter;
        }
      }
      PlaceEntry(j, &e);
    }
  }
}

void CountListPages() { Reader.listPageCount = ListPageCount(EntryCountOf(Reader.currentSection), cfg::P); }

void DrawListPage() {
  // The graphical reader's list page has cleared the area before.
  if constexpr (!cfg::kGraphical) ClearTextArea();
  const uint8_t s = Reader.currentSection;
  const int32_t count = EntryCountOf(s);
  for (int32_t i = 1; i <= cfg::P; ++i) {
    const int32_t n = (static_cast<int32_t>(Reader.listPage) - 1) * cfg::P + i;
    if (n < 1 || n > count) continue;
    const CatalogueEntry& e = SectionCatalogue[s][n];
    const bool heading = e.kind == 0;
    const uint8_t ink = heading ? cfg::kHeadingInk : cfg::kEntryInk;
    const uint8_t paper = heading ? cfg::kHeadingPaper : cfg::kEntryPaper;
    DrawEntryTitle(e.x, e.y, ink, paper, TitleOf(e));
  }
}

void DrawListPageCounter() { DrawPageCounter(Reader.listPage, Reader.listPageCount); }
