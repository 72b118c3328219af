// The reader's state handed to the presentation, and what showing it changes in the state.
#include "core/screen_updates.h"

#include "core/reader.h"
#include "input/mouse.h"
#include "presentation/presentation.h"

namespace {

// The entry of the current section that the text-mode reader's list shows at slot n:
// every slot of the catalogue counts, also those past the section's entries.
const CatalogueEntry* TextListSlot(uint16_t n) {
  const uint8_t section = Reader.currentSection;
  if (section < 1 || section > kSectionCount || n < 1 || n > kCatalogueSlots) return nullptr;
  return &SectionCatalogue[section][n];
}

ListSelection CurrentSelection() {
  if constexpr (cfg::kGraphical) {
    // Entries outside the section read as empty ones, which draw nothing. While an article
    // is open only the title line changes.
    const uint8_t s = Reader.currentSection;
    const CatalogueEntry* title = &EntryOf(s, Reader.cursor);
    if (Reader.sectionListActive != 1) return ListSelection{nullptr, nullptr, title};
    const CatalogueEntry* previous = Reader.redrawRequest == 1 ? &EntryOf(s, Reader.previousCursor) : nullptr;
    return ListSelection{previous, title, title};
  } else {
    const CatalogueEntry* previous = Reader.redrawRequest == 1 ? TextListSlot(Reader.previousCursor) : nullptr;
    const CatalogueEntry* current = TextListSlot(Reader.cursor);
    return ListSelection{previous, current, current};
  }
}

}  // namespace

void DrawSaveButton() { DrawSaveButton(Reader.flags.saveMode); }

void ShowSelection() {
  const ListSelection s = CurrentSelection();
  // The graphical reader moves the highlight only in the list itself.
  if (!cfg::kGraphical || Reader.sectionListActive == 1) Reader.previousCursor = Reader.cursor;
  DrawListSelection(s);
}

void RunScreensaver() {
  ShowScreensaver();
  DropWheelNotches();
  Reader.redrawRequest = 3;
}
