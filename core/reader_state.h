// The reader's shared state: the one ReaderState record, the command flags, the pointer
// tracking fields and the section catalogues' storage (of entries as
// presentation/catalogue_entry.h describes them).
#pragma once

#include <cstdint>

#include "archive/issue_tables.h"
#include "presentation/catalogue_entry.h"
#include "reader_config.h"

// What help restores when it ends (low 8 bits of the cursors, as they were kept).
struct HelpReturn {
  uint8_t mainMenuActive, sectionListActive, textPage, textPageShown;
  uint8_t cursor, previousCursor, listPage, listPageShown;
};

// One-step command flags in block order; saveMode is the save button's state and
// survives every clearing of the block.
struct CommandFlags {
  uint8_t cmdLeft, cmdRight, cmdUp, cmdDown, saveMode, cmdEnter, cmdPageUp, cmdPageDown;
  uint8_t cmdHome, cmdEnd, rightClicked, leftClicked, cmdEscape, cmdHelp;
};

struct ReaderState {
  uint8_t mainMenuActive, sectionListActive, helpActive, leaveMode, leavePager, resumeArticle;
  uint8_t currentSection;
  uint16_t cursor, previousCursor;
  uint8_t listPage, listPageShown, listPageCount;
  uint8_t textPage, textPageShown, textPageCount;
  uint16_t textChunk;
  uint8_t menuReturnPage;
  uint8_t redrawRequest;  // 0 nothing, 1 highlight moved, 2 page, 3 whole screen
  HelpReturn helpReturn;
  CommandFlags flags;
  // Pointer tracking shared by the list and pager readers.
  uint8_t pointerArmed, lastKey;
  cfg::PointerCoord lastPointerX, lastPointerY;
};

extern ReaderState Reader;

constexpr int kCatalogueSlots = 130;
// Sections 1 .. 10, slots 1 .. 130; index 0 of each is unused.
extern CatalogueEntry SectionCatalogue[kSectionCount + 1][kCatalogueSlots + 1];

// Sets the initial ReaderState, clears the command flags and zero-fills the catalogues.
void InitReaderState();
