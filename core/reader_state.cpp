// The initial reader state set once at start-up.
#include "core/reader_state.h"

#include <cstring>

ReaderState Reader;
CatalogueEntry SectionCatalogue[kSectionCount + 1][kCatalogueSlots + 1];

void InitReaderState() {
  std::memset(&Reader, 0, sizeof Reader);
  std::memset(SectionCatalogue, 0, sizeof SectionCatalogue);
  Reader.mainMenuActive = 1;
  Reader.currentSection = 1;
  Reader.cursor = 1;
  Reader.previousCursor = 0;
  Reader.textPage = 1;
  Reader.menuReturnPage = 1;
  Reader.pointerArmed = 0;
  Reader.lastKey = 255;
}
