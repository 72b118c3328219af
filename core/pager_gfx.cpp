// The graphical reader's pager: its loop, the drawing of a page in glyphs with the page's
// linked picture, and the pointer's clicks on the button bar and the menu items.
#include "archive/archive.h"
#include "core/codes.h"
#include "core/commands.h"
#include "core/pager_steps.h"
#include "core/pointer_motion.h"
#include "core/reader.h"
#include "core/screen_updates.h"
#include "gfx/buttons.h"
#include "gfx/pictures.h"
#include "gfx/screen_layout.h"
#include "gfx/text_draw.h"
#include "input/hit_zones.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "presentation/presentation.h"
#include "services/quit.h"

static_assert(cfg::kGraphical, "core/pager_gfx.cpp is the graphical reader's pager");

using namespace codes;
using pager::kCR;
using pager::kLF;
using pager::kPictureLink;

void RunPager() {
  StartPagerPage();
  PreparePagerText();
  textColour = cfg::kTextStartColour;
  do {
    if (dos::QuitRequested()) QuitReader();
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
  } while (Reader.leaveMode != 1 && Reader.leavePager != 1);
  Reader.redrawRequest = 2;
}

void DrawTextPage() {
  ClearTextArea();
  drawX = 14;
  drawY = 130;
  DrawPrevButton(Reader.textPage != 1);
  DrawNextButton(Reader.textPage != Reader.textPageCount);
  DrawTextPageCounter();
  const uint32_t start = PageStart(Reader.textPage);
  ColourLookBack(start);
  BeginPageText();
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
  EndPageText();
}

void DrawTextPageCounter() { DrawPageCounter(Reader.textPage, Reader.textPageCount); }

void ReadPagerPointer() {
  CommandFlags& f = Reader.flags;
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
}
