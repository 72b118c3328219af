// The initial reader state set once at start-up.
#include "core/reader_state.h"

#include <cstring>

ReaderState Reader;
CatalogueEntry SectionCatalogue[kSectionCount + 1][kCatalogueSlots + 1];

const uint8_t SectionEntryCount[kSectionCount + 1] = {0, 26, 13, 9, 13, 16, 13, 13, 37, 35, 94};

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
