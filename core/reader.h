// The reader core's operations: chunk texts, the main block, the mode loop and help, the
// section catalogues, the section list, the main menu and the pager. The core is compiled
// once per program against that program's reader_config.h and presentation.
#pragma once

#include <cstdint>
#include <string>
#include <type_traits>

#include "core/commands.h"
#include "core/list_rules.h"
#include "core/menu_rules.h"
#include "core/reader_state.h"
#include "reader_config.h"

// ---------------------------------------------------------------------------
// Chunk texts.

// Read position of ReadMenuLine; the caller sets it to 0 before a menu's first line.
extern uint16_t menuReadPosition;
// The 31 bytes after menuReadPosition (zeros past the text), then steps over the line end.
std::string ReadMenuLine();
// 1 when the byte at the 1-based position is markup; a colour byte sets textColour.
uint8_t ClassifyMarkup(uint32_t position);
// The two bytes after the picture link byte at position, as a decimal number (0 if none).
uint16_t PictureLinkNumber(uint32_t position);

// Bytes of text that chunk n unpacks to; 0 for a chunk the archive does not have, and
// never more than the TextBuffer holds.
uint32_t TextLength(uint16_t n);

// ---------------------------------------------------------------------------
// Main block, modes and help. Each program runs its start-up checks (services/startup.h)
// before the main block.

[[noreturn]] void ReaderMain();
void ModeLoop();

enum class HelpFrom : uint8_t { kList, kPager };
void EnterHelp(HelpFrom from);
void RunHelp();

// ---------------------------------------------------------------------------
// Section catalogues.

void BuildCatalogues();
void CountListPages();
void DrawListPage();
void DrawListPageCounter();
void ShowListPage();

// C of section s, cut to the catalogue's slots; 0 outside sections 1 .. 10.
uint16_t EntryCountOf(uint8_t section);
// Entry n of section s; an all-zero entry (a heading) for n outside 1 .. C.
const CatalogueEntry& EntryOf(uint8_t section, uint16_t n);
// The current section as the cursor rules see it.
ListView CurrentListView();

// ---------------------------------------------------------------------------
// Section list (the command scheme that every mode shares is in core/commands.h).

void RunSectionList();
void ReadListKey();
void ReadListPointer();
void ApplyListCommands();
void UpdateListState();
// What the last step asked to be drawn again (redrawRequest).
void RedrawList();
// Opening entry cursor: the article view (or, in the graphical reader, a picture).
void OpenEntry();

// ---------------------------------------------------------------------------
// Main menu.

using MainMenuItem = std::conditional_t<cfg::kGraphical, GraphicalMenuItem, TextMenuItem>;
// The graphical reader keeps its item table in the pool, in a block taken at start-up.
constexpr uint32_t kMainMenuTableBytes = 275;
extern uint8_t* MainMenuTable;
// Item k, k = 1 .. 11; an all-zero record (an item on no page) for any other k.
const MainMenuItem& MainMenuItemAt(uint16_t k);

void RunMainMenu();
void BuildMainMenuItems();
uint8_t MainMenuHitTest(uint8_t page, uint16_t x, uint16_t y);
void HighlightMainMenuItem(uint16_t k, uint8_t foreground, uint8_t background);
void ShowMainMenuTitle();
// The item moves that ApplyPagerCommands applies while the main menu runs.
void MainMenuChoose();
void MainMenuUp();
void MainMenuDown();
void MainMenuPageForward();
void MainMenuPageBack();
void MainMenuHome();
void MainMenuEnd();

// ---------------------------------------------------------------------------
// Pager.

constexpr int kPageStartEntries = 99;
constexpr uint8_t kMaxTextPages = 98;
// Entry p (1 .. 99; index 0 unused) is the 1-based position of the first byte of page p.
extern uint16_t PageStartTable[kPageStartEntries + 1];
// The colour of the next character drawn; carries over from one page to the next.
extern uint16_t textColour;
// The position of the byte being drawn.
extern uint16_t textPosition;
// The graphical reader's drawing position.
extern uint16_t drawX, drawY;

void RunPager();
// The chunk the pager shows, by the mode flags and entry cursor of currentSection.
uint16_t PagerChunk();
void BuildPageStarts();
// PageStartTable for a text of length bytes cut into pages of linesPerPage lines.
void FillPageStarts(uint32_t length, int linesPerPage);
uint16_t CountLines(uint16_t chunk);
// The CR bytes among positions 1 .. length of the TextBuffer.
uint16_t CountCarriageReturns(uint32_t length);
// Pages of a text of the given CR count: at least 1, at most kMaxTextPages.
uint8_t TextPageCount(uint32_t lines, int linesPerPage);
// Entry p of PageStartTable, or the position just past the text for a page outside it.
uint32_t PageStart(uint8_t page);
// The last colour byte among the 100 bytes before pageStart sets textColour.
void ColourLookBack(uint32_t pageStart);
void DrawTextPage();
void DrawTextPageCounter();
void ReadPagerKey();
void ReadPagerPointer();
void ApplyPagerCommands();
