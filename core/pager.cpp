// The pager: a paged text cut into pages, drawn with its markup, and turned by keys and
// clicks. It serves articles, help, the text-mode reader's picture notice and the main menu.
// This file holds what both readers' pagers share; each program's loop, page drawing and
// pointer reading are in core/pager_gfx.cpp and core/pager_txt.cpp.
#include "archive/archive.h"
#include "archive/issue_tables.h"
#include "core/codes.h"
#include "core/commands.h"
#include "core/pager_steps.h"
#include "core/reader.h"
#include "platform/bios_keys.h"
#include "services/dos_shell.h"
#include "services/save.h"

uint16_t PageStartTable[kPageStartEntries + 1];
uint16_t textColour = cfg::kTextStartColour;
uint16_t textPosition = 0;
uint16_t drawX = 0, drawY = 0;

using namespace codes;

using pager::kCR;

namespace {

constexpr uint32_t kLookBack = 100;

}  // namespace

void MenuClickChoice(uint16_t x, uint16_t y) {
  if (Reader.mainMenuActive == 1 && MainMenuHitTest(Reader.textPage, x, y) == 1) Reader.flags.cmdEnter = 1;
}

void StartPagerPage() {
  if (Reader.mainMenuActive == 0) {
    Reader.textPageShown = 0;
    Reader.textPage = 1;
  }
  if (Reader.resumeArticle == 1 && Reader.helpActive == 0) {
    Reader.resumeArticle = 0;
    Reader.textPageShown = 0;
    Reader.textPage = Reader.helpReturn.textPage;
  }
}

void PreparePagerText() {
  ClearCommandFlags();
  BuildPageStarts();
  Reader.leavePager = 0;
  Reader.textPageCount = TextPageCount(CountLines(Reader.textChunk), cfg::L);
}

uint16_t PagerChunk() {
  uint16_t chunk = kMainMenuChunk;
  if (Reader.mainMenuActive != 1) {
    const CatalogueEntry& e = EntryOf(Reader.currentSection, Reader.cursor);
    chunk = ChunkOfArticle(e.number);
    if (!cfg::kGraphical && Reader.helpActive == 0 && e.kind == 2) chunk = kPictureNoticeTextChunk;
  }
  if (Reader.helpActive == 1) chunk = kHelpTextChunk;
  return chunk;
}

void BuildPageStarts() {
  Reader.textChunk = PagerChunk();
  FillPageStarts(TextLength(Reader.textChunk), cfg::L);
}

void FillPageStarts(uint32_t length, int linesPerPage) {
  for (uint16_t& entry : PageStartTable) entry = 0;
  PageStartTable[1] = 1;
  if (linesPerPage < 1) linesPerPage = 1;
  if (length > kTextBufferSize) length = kTextBufferSize;
  // A text of more than 98 pages fills the table and no further.
  uint32_t lines = 0, next = 2;
  for (uint32_t u = 1; u <= length && next <= kPageStartEntries; ++u) {
    if (TextByte(u) != kCR) continue;
    ++lines;
    if (lines % static_cast<uint32_t>(linesPerPage) == 0) PageStartTable[next++] = static_cast<uint16_t>(u + 2);
  }
  // A start past the text, never shown.
  if (next <= kPageStartEntries) PageStartTable[next] = static_cast<uint16_t>(length + 2);
}

uint16_t CountCarriageReturns(uint32_t length) {
  if (length > kTextBufferSize) length = kTextBufferSize;
  uint32_t count = 0;
  for (uint32_t u = 1; u <= length; ++u) {
    if (TextByte(u) == kCR) ++count;
  }
  return static_cast<uint16_t>(count);
}

uint16_t CountLines(uint16_t chunk) { return CountCarriageReturns(TextLength(chunk)); }

uint8_t TextPageCount(uint32_t lines, int linesPerPage) {
  if (linesPerPage < 1) linesPerPage = 1;
  // A text without any CR counts as one page.
  const uint32_t pages = lines == 0 ? 1 : (lines - 1) / static_cast<uint32_t>(linesPerPage) + 1;
  return static_cast<uint8_t>(pages < kMaxTextPages ? pages : kMaxTextPages);
}

uint32_t PageStart(uint8_t page) {
  if (page >= 1 && page <= kPageStartEntries) return PageStartTable[page];
  return TextLength(Reader.textChunk) + 2;
}

void ColourLookBack(uint32_t pageStart) {
  for (uint32_t d = kLookBack; d >= 1; --d) {
    if (pageStart > d) ClassifyMarkup(pageStart - d);
  }
}

void ReadPagerKey() {
  if constexpr (cfg::kPagerClearsLastKeyAlways) Reader.lastKey = 0;
  uint8_t code = 0, extended = 0;
  if (!ReadStepKey(&code, &extended)) return;
  Reader.lastKey = 0;
  Reader.pointerArmed = 0;
  Reader.lastKey = code;
  if (Reader.lastKey != 0) {
    if (Reader.lastKey == bios::ascii::kEsc) Reader.flags.cmdEscape = 1;
    if (Reader.lastKey == bios::ascii::kEnter) Reader.flags.cmdEnter = 1;
    return;
  }
  Reader.lastKey = extended;
  if (Reader.lastKey == bios::scan::kF2) {
    // Saving starts at once outside the main menu; the button is not redrawn here.
    if (Reader.mainMenuActive == 0) Reader.flags.saveMode = 1;
  } else if (Reader.lastKey == bios::scan::kF10) {
    StartDosShell();
  } else {
    SetExtendedKeyCommand(Reader.lastKey);
  }
}

void ApplyPagerCommands() {
  const CommandFlags& f = Reader.flags;
  if constexpr (cfg::kGraphical) Reader.previousCursor = Reader.cursor;
  if (f.cmdHelp && Reader.helpActive == 0) EnterHelp(HelpFrom::kPager);
  if (f.cmdEscape) Reader.leaveMode = 1;
  if (f.cmdEnter && Reader.mainMenuActive == 1) MainMenuChoose();
  if (f.cmdUp && Reader.mainMenuActive == 1) MainMenuUp();
  if (f.cmdUp && Reader.mainMenuActive == 0) {
    Reader.sectionListActive = 1;
    Reader.leaveMode = 1;
  }
  if (f.cmdDown && Reader.mainMenuActive == 1) MainMenuDown();
  if (f.cmdRight || f.cmdPageDown) {
    if (Reader.mainMenuActive == 1) MainMenuPageForward();
    if (Reader.textPage < Reader.textPageCount) ++Reader.textPage;
  }
  if (f.cmdLeft || f.cmdPageUp) {
    if (Reader.mainMenuActive == 1) MainMenuPageBack();
    if (Reader.textPage != 1) --Reader.textPage;
  }
  if (f.cmdHome) {
    if (Reader.mainMenuActive == 0) {
      Reader.textPageShown = Reader.textPage;
      Reader.textPage = 1;
    } else {
      MainMenuHome();
    }
  }
  if (f.cmdEnd) {
    if (Reader.mainMenuActive == 0) {
      Reader.textPageShown = Reader.textPage;
      Reader.textPage = Reader.textPageCount;
    } else {
      MainMenuEnd();
    }
  }
  if (f.saveMode == 1 && Reader.mainMenuActive == 0) SaveCurrent();
  ClearCommandFlags();
}
