// The pager: a paged text cut into pages, drawn with its markup, and turned by keys and
// clicks. It serves articles, help, the text-mode reader's picture notice and the main menu.
#include <string>

#include "archive/archive.h"
#include "archive/numbers.h"
#include "core/codes.h"
#include "core/commands.h"
#include "core/pointer_motion.h"
#include "core/reader.h"
#include "core/screen_updates.h"
#include "gfx/buttons.h"
#include "gfx/intro.h"
#include "gfx/pictures.h"
#include "gfx/screen_layout.h"
#include "gfx/text_draw.h"
#include "input/hit_zones.h"
#include "input/mouse.h"
#include "platform/bios_keys.h"
#include "platform/dos.h"
#include "services/dos_shell.h"
#include "services/quit.h"
#include "services/save.h"
#include "text/text_screen.h"
#include "text/widgets.h"

uint16_t PageStartTable[kPageStartEntries + 1];
uint16_t textColour = cfg::kTextStartColour;
uint16_t textPosition = 0;
uint16_t drawX = 0, drawY = 0;

using namespace codes;

namespace {

constexpr uint8_t kCR = 13, kLF = 10, kPictureLink = 249;
constexpr uint32_t kLookBack = 100;
// Every 20th line of a text starts again in the start colour (text-mode reader).
constexpr uint32_t kColourResetLines = 20;

[[maybe_unused]] void FullScreenWindow() { dos::ConWindow(1, 1, 80, 25); }  // text-mode reader only

// The main menu's test after a click: a click on an item chooses it.
void MenuClickChoice(uint16_t x, uint16_t y) {
  if (Reader.mainMenuActive == 1 && MainMenuHitTest(Reader.textPage, x, y) == 1) Reader.flags.cmdEnter = 1;
}

}  // namespace

uint16_t PagerChunk() {
  uint16_t chunk = kMenuChunk;
  if (Reader.mainMenuActive != 1) {
    const CatalogueEntry& e = EntryOf(Reader.currentSection, Reader.cursor);
    chunk = static_cast<uint16_t>(e.number + kArticleChunkBase);
    if (!cfg::kGraphical && Reader.helpActive == 0 && e.kind == 2) chunk = kPictureNoticeChunk;
  }
  if (Reader.helpActive == 1) chunk = kHelpChunk;
  return chunk;
}

void RunPager() {
  if (Reader.mainMenuActive == 0) {
    Reader.textPageShown = 0;
    Reader.textPage = 1;
  }
  if (Reader.resumeArticle == 1 && Reader.helpActive == 0) {
    Reader.resumeArticle = 0;
    Reader.textPageShown = 0;
    Reader.textPage = Reader.helpReturn.textPage;
  }
  if constexpr (!cfg::kGraphical) {
    if (PagerChunk() == kPictureNoticeChunk) LoadChunk(kPictureNoticeChunk);
  }
  ClearCommandFlags();
  BuildPageStarts();
  Reader.leavePager = 0;
  Reader.textPageCount = TextPageCount(CountLines(Reader.textChunk), cfg::L);
  if constexpr (!cfg::kGraphical) ClearArea(3, 7, 79, 19);
  textColour = cfg::kTextStartColour;
  do {
    if (dos::QuitRequested()) QuitReader();
    if constexpr (cfg::kGraphical) {
      TrackPointer();
      if (Reader.redrawRequest == 3) {
        ShowPicture(kBackgroundPicture, 0, 0);
        if (Reader.mainMenuActive == 1) DrawBackButton(false);
        DrawTextPage();
        if (Reader.mainMenuActive == 0) {
          ShowSelection();
        } else {
          ShowMainMenuTitle();
        }
        if (Reader.helpActive == 1) DrawHelpTitle();
        Reader.redrawRequest = 0;
      }
      if (Reader.textPageShown != Reader.textPage) {
        DrawTextPage();
        if (Reader.mainMenuActive == 1) ShowMainMenuTitle();
      }
      if (PointerMoved() && Reader.mainMenuActive == 1) {
        const uint16_t x = PointerX();
        const uint16_t y = PointerY();
        MainMenuHitTest(Reader.textPage, x, y);
        if (Reader.previousCursor != Reader.cursor) ShowMainMenuTitle();
      }
      ReadPagerKey();
      ReadPagerPointer();
      ApplyPagerCommands();
    } else {
      if (Reader.redrawRequest == 3) {
        DrawFrame();
        if (Reader.mainMenuActive == 0) {
          ShowSelection();
        } else {
          ShowMainMenuTitle();
        }
        DrawTextPage();
        if (Reader.helpActive == 1) DrawHelpTitle();
        Reader.redrawRequest = 0;
        RequestClockRedraw();
      }
      if (Reader.textPageShown != Reader.textPage) {
        DrawTextPage();
        if (Reader.mainMenuActive == 1) ShowMainMenuTitle();
        FullScreenWindow();
      }
      if (PointerMoved() && Reader.mainMenuActive == 1) {
        const uint8_t column = PointerColumn();
        const uint8_t row = PointerRow();
        MainMenuHitTest(Reader.textPage, column, row);
        if (Reader.previousCursor != Reader.cursor) ShowMainMenuTitle();
      }
      FullScreenWindow();
      ReadPagerKey();
      ReadPagerPointer();
      ApplyPagerCommands();
      ClockTick();
    }
  } while (Reader.leaveMode != 1 && Reader.leavePager != 1);
  Reader.redrawRequest = 2;
  if constexpr (!cfg::kGraphical) {
    DrawNextButton(true);
    DrawPrevButton(true);
    RequestClockRedraw();
    MouseHide();
    FullScreenWindow();
    MouseShow();
  }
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

void DrawTextPage() {
  if constexpr (cfg::kGraphical) {
    ClearListArea();
    drawX = 14;
    drawY = 130;
    DrawPrevButton(Reader.textPage != 1);
    DrawNextButton(Reader.textPage != Reader.textPageCount);
    DrawTextPageCounter();
    const uint32_t start = PageStart(Reader.textPage);
    ColourLookBack(start);
    HidePointer();
    const uint32_t size = TextLength(Reader.textChunk);
    uint32_t lines = 0, position = start;
    uint16_t picture = 0, pictureX = 0, pictureY = 0;
    do {
      const uint8_t b = TextByte(position);
      if (ClassifyMarkup(position) == 0 && b != kCR && b != kLF) {
        DrawGlyph(static_cast<uint16_t>(drawX + 1), drawY, static_cast<uint8_t>(textColour), 0, b);
        drawX = static_cast<uint16_t>(drawX + 8);
      } else if (b == kPictureLink) {
        // Of several links on a page the last one counts.
        pictureX = drawX;
        pictureY = drawY;
        picture = PictureLinkNumber(position);
        position += 2;
      }
      if (TextByte(position) == kCR) {
        ++lines;
        drawY = static_cast<uint16_t>(drawY + 16);
        drawX = 14;
      }
      ++position;
      textPosition = static_cast<uint16_t>(position);
    } while (!(lines == static_cast<uint32_t>(cfg::L) || position >= size));
    if (picture != 0) ShowPicture(static_cast<uint8_t>(picture), pictureX, pictureY);
    Reader.textPageShown = Reader.textPage;
    ShowPointer();
  } else {
    DrawPrevButton(Reader.textPage != 1);
    DrawNextButton(Reader.textPage != Reader.textPageCount);
    ClearArea(3, 7, 79, 19);
    DrawTextPageCounter();
    dos::ConWindow(3, 7, 79, 19);
    MouseHide();
    uint32_t lines = 0;
    uint32_t lineNumber = (static_cast<uint32_t>(Reader.textPage) - 1) * cfg::L + 1;
    bool resetDone = false;
    const uint32_t start = PageStart(Reader.textPage);
    ColourLookBack(start);
    const uint32_t size = TextLength(Reader.textChunk);
    uint32_t position = start;
    // The loop ends right after the page's last CR, before its LF, so the window never scrolls.
    do {
      if (lineNumber % kColourResetLines == 0 && !resetDone) {
        textColour = cfg::kTextStartColour;
        SetTextColour(cfg::kTextStartColour);
        resetDone = true;
      }
      const uint8_t b = TextByte(position);
      if (ClassifyMarkup(position) == 0) {
        dos::ConWrite(b);
      } else if (b == kPictureLink) {
        position += 2;
      }
      if (TextByte(position) == kCR) {
        ++lines;
        ++lineNumber;
        resetDone = false;
      }
      ++position;
      textPosition = static_cast<uint16_t>(position);
    } while (!(lines == static_cast<uint32_t>(cfg::L) || position >= size));
    Reader.textPageShown = Reader.textPage;
    MouseShow();
  }
}

void DrawTextPageCounter() {
  if constexpr (cfg::kGraphical) {
    HidePointer();
    DrawText(535, 93, 48, 0, ZeroPad2(Reader.textPage) + " / " + ZeroPad2(Reader.textPageCount));
    ShowPointer();
  } else {
    WriteAt(73, 2, 14, 1, ZeroPad2(Reader.textPage));
    WriteAt(76, 2, 14, 1, ZeroPad2(Reader.textPageCount));
    SetTextColour(static_cast<uint8_t>(textColour));
  }
}

void ReadPagerKey() {
  if constexpr (cfg::kPagerClearsLastKeyAlways) Reader.lastKey = 0;
  if (!dos::KeyPressed()) return;
  Reader.lastKey = 0;
  Reader.pointerArmed = 0;
  Reader.lastKey = dos::ReadKey();
  if (Reader.lastKey != 0) {
    if (Reader.lastKey == bios::ascii::kEsc) Reader.flags.cmdEscape = 1;
    if (Reader.lastKey == bios::ascii::kEnter) Reader.flags.cmdEnter = 1;
    return;
  }
  Reader.lastKey = dos::ReadKey();
  if (Reader.lastKey == bios::scan::kF2) {
    // Saving starts at once outside the main menu; the button is not redrawn here.
    if (Reader.mainMenuActive == 0) Reader.flags.saveMode = 1;
  } else if (Reader.lastKey == bios::scan::kF10) {
    StartDosShell();
  } else {
    SetExtendedKeyCommand(Reader.lastKey);
  }
}

void ReadPagerPointer() {
  CommandFlags& f = Reader.flags;
  if constexpr (cfg::kGraphical) {
    const uint16_t x = PointerX();
    const uint16_t y = PointerY();
    if (x != Reader.lastPointerX && y != Reader.lastPointerY) Reader.pointerArmed = 1;
    f.leftClicked = 0;
    f.rightClicked = 0;
    while (LeftButtonDown()) {
      f.leftClicked = 1;
      TrackPointer();
    }
    while (RightButtonDown()) {
      f.rightClicked = 1;
      TrackPointer();
    }
    const uint8_t z = HitZone(x, y);
    if (z == kZoneCorner) RunScreensaver();
    const bool inMenu = Reader.mainMenuActive == 1;
    if (f.rightClicked) {
      if (z == kZoneHelp) {
        f.cmdHelp = 1;
      } else if (z == kZonePrevious) {
        f.cmdHome = 1;
      } else if (z == kZoneNext) {
        f.cmdEnd = 1;
      } else if (z == kZoneBack) {
        if (!inMenu) f.cmdEscape = 1;
      } else if (z == cfg::kQuitZone) {
        QuitReader();
      } else if (z == kZoneSave) {
        if (!inMenu) ToggleSaveMode();
      } else {
        f.cmdUp = 1;
      }
      const uint16_t px = PointerX();
      const uint16_t py = PointerY();
      MenuClickChoice(px, py);
    }
    if (f.leftClicked) {
      if (z == kZoneHelp) {
        f.cmdHelp = 1;
      } else if (z == kZonePrevious) {
        f.cmdPageUp = 1;
      } else if (z == kZoneNext) {
        f.cmdPageDown = 1;
      } else if (z == kZoneBack) {
        if (!inMenu) f.cmdUp = 1;
      } else if (z == cfg::kQuitZone) {
        QuitReader();
      } else if (z == kZoneSave) {
        if (!inMenu) ToggleSaveMode();
      }
      const uint16_t px = PointerX();
      const uint16_t py = PointerY();
      MenuClickChoice(px, py);
    }
    if (Reader.pointerArmed == 1) {
      const uint16_t px = PointerX();
      const uint16_t py = PointerY();
      Reader.lastPointerX = static_cast<cfg::PointerCoord>(px);
      Reader.lastPointerY = static_cast<cfg::PointerCoord>(py);
    }
  } else {
    if (PointerColumn() != Reader.lastPointerX && PointerRow() != Reader.lastPointerY) Reader.pointerArmed = 1;
    f.leftClicked = 0;
    f.rightClicked = 0;
    while (LeftButtonDown()) f.leftClicked = 1;
    while (RightButtonDown()) f.rightClicked = 1;
    // The zone is taken where the pointer stands after the buttons were released.
    const uint8_t column = PointerColumn();
    const uint8_t row = PointerRow();
    const uint8_t z = HitZone(column, row);
    if (z == kZoneCorner) RunScreensaver();
    if (f.rightClicked) {
      if (z == kZonePrevious) {
        f.cmdHome = 1;
      } else if (z == kZoneNext) {
        f.cmdEnd = 1;
      } else if (z == cfg::kQuitZone) {
        QuitReader();
      } else if (z == kZoneSave) {
        ToggleSaveMode();
      } else {
        f.cmdUp = 1;
      }
      const uint8_t c = PointerColumn();
      const uint8_t r = PointerRow();
      MenuClickChoice(c, r);
    }
    if (f.leftClicked) {
      if (z == kZonePrevious) {
        f.cmdPageUp = 1;
      } else if (z == kZoneNext) {
        f.cmdPageDown = 1;
      } else if (z == kZoneBack) {
        f.cmdUp = 1;
      } else if (z == cfg::kQuitZone) {
        QuitReader();
      } else if (z == kZoneSave) {
        ToggleSaveMode();
      }
      const uint8_t c = PointerColumn();
      const uint8_t r = PointerRow();
      MenuClickChoice(c, r);
    }
    if (Reader.pointerArmed == 1) {
      const uint8_t c = PointerColumn();
      const uint8_t r = PointerRow();
      Reader.lastPointerX = c;
      Reader.lastPointerY = r;
    }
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
