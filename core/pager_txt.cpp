// The text-mode reader's pager: its loop with the clock, the drawing of a page through the
// console window, and the pointer's clicks on the button bar and the menu items.
#include "archive/archive.h"
#include "archive/issue_tables.h"
#include "core/codes.h"
#include "core/commands.h"
#include "core/pager_steps.h"
#include "core/pointer_motion.h"
#include "core/reader.h"
#include "core/screen_updates.h"
#include "input/hit_zones.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "presentation/presentation.h"
#include "services/quit.h"
#include "text/text_screen.h"
#include "text/widgets.h"

static_assert(!cfg::kGraphical, "core/pager_txt.cpp is the text-mode reader's pager");

using namespace codes;
using pager::kCR;
using pager::kPictureLink;

namespace {

// Every 20th line of a text starts again in the start colour.
constexpr uint32_t kColourResetLines = 20;

}  // namespace

void RunPager() {
  StartPagerPage();
  if (PagerChunk() == kPictureNoticeTextChunk) LoadChunk(kPictureNoticeTextChunk);
  PreparePagerText();
  ClearTextArea();
  textColour = cfg::kTextStartColour;
  // A click read by the last step: like a key, it may have moved the menu's cursor while the
  // pointer stood still.
  bool clicked = false;
  do {
    if (dos::QuitRequested()) QuitReader();
    if (Reader.redrawRequest == 3) {
      DrawFrame();
      if (Reader.mainMenuActive == 0) {
        ShowSelection();
      } else {
        ShowMainMenuTitle();
      }
      DrawTextPage();
      // The page's text covers the item's highlight: it is drawn again over the page.
      if (Reader.mainMenuActive == 1) ShowMainMenuTitle();
      if (Reader.helpActive == 1) DrawHelpTitle();
      Reader.redrawRequest = 0;
      RequestClockRedraw();
    }
    if (Reader.textPageShown != Reader.textPage) {
      DrawTextPage();
      if (Reader.mainMenuActive == 1) ShowMainMenuTitle();
      FullScreenWindow();
    }
    const bool moved = PointerMoved() == 1;
    if ((moved || clicked) && Reader.mainMenuActive == 1) {
      if (moved) {
        const uint8_t column = PointerColumn();
        const uint8_t row = PointerRow();
        MainMenuHitTest(Reader.textPage, column, row);
      }
      if (Reader.previousCursor != Reader.cursor) ShowMainMenuTitle();
    }
    FullScreenWindow();
    ReadPagerKey();
    ReadPagerPointer();
    clicked = Reader.flags.leftClicked == 1 || Reader.flags.rightClicked == 1;
    ApplyPagerCommands();
    ClockTick();
  } while (Reader.leaveMode != 1 && Reader.leavePager != 1);
  Reader.redrawRequest = 2;
  DrawNextButton(true);
  DrawPrevButton(true);
  RequestClockRedraw();
  MouseHide();
  FullScreenWindow();
  MouseShow();
}

void DrawTextPage() {
  DrawPrevButton(Reader.textPage != 1);
  DrawNextButton(Reader.textPage != Reader.textPageCount);
  ClearTextArea();
  DrawTextPageCounter();
  BeginPageText();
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
      PutPageByte(b);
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
  EndPageText();
}

void DrawTextPageCounter() {
  DrawPageCounter(Reader.textPage, Reader.textPageCount);
  SetTextColour(static_cast<uint8_t>(textColour));
}

void ReadPagerPointer() {
  CommandFlags& f = Reader.flags;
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
