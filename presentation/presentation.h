// What the reader core asks of a program's presentation: the button bar, the titles, the
// list entries, the frame of a text page and the screensaver. The graphical reader
// implements it in gfx/, the text-mode reader in text/. The core includes this header and
// passes in everything that is drawn, so that no presentation reads or writes the reader's
// state; what a program alone draws (the graphical reader's glyphs and pictures, the text
// reader's clock and console bytes) stays in that program's own headers.
#pragma once

#include <cstdint>
#include <string>

#include "presentation/catalogue_entry.h"
#include "reader_config.h"

// ---------------------------------------------------------------------------
// The button bar.

void DrawPrevButton(bool enabled);
void DrawNextButton(bool enabled);
void DrawBackButton(bool enabled);
// The save button in the state that saveMode gives.
void DrawSaveButton(uint8_t saveMode);

// ---------------------------------------------------------------------------
// Titles.

// The list's highlight and the title line above the list. A null entry is not drawn; a
// null title shows an empty title line.
struct ListSelection {
  const CatalogueEntry* previous;  // drawn again as a plain entry
  const CatalogueEntry* current;   // drawn highlighted
  const CatalogueEntry* title;     // its title goes into the title line
};
void DrawListSelection(const ListSelection& s);
void DrawHelpTitle();
// The main menu's title line shows the item's spaced title; the core draws the item
// highlight between the two calls.
void BeginMenuTitle(const std::string& title);
void EndMenuTitle();

// ---------------------------------------------------------------------------
// List pages.

// "Töltök..." while the catalogues are read.
void ShowLoadingMessage();

// An entry's title at its place on the list page.
void DrawEntryTitle(cfg::ScreenCoord x, cfg::ScreenCoord y, uint8_t ink, uint8_t paper, const std::string& title);

// ---------------------------------------------------------------------------
// A page of paged text. The core draws the page's characters between BeginPageText and
// EndPageText with its program's own calls (glyphs on the graphical screen, bytes through
// the text-mode console).

// Blanks the area that the text pages and the lists take.
void ClearTextArea();
void BeginPageText();
void EndPageText();
// "page / count" at the top right, each in two digits (text pages and list pages).
void DrawPageCounter(uint8_t page, uint8_t count);

// ---------------------------------------------------------------------------
// The screensaver of the top-right corner: until the pointer leaves the corner or a key
// comes (the key is left waiting). The screen is to be drawn again afterwards.
void ShowScreensaver();
