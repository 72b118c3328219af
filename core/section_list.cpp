// The section-list mode: its steps, key and pointer readers, command handler and derived
// state.
#include "archive/archive.h"
#include "archive/issue_tables.h"
#include "core/codes.h"
#include "core/commands.h"
#include "core/reader.h"
#include "core/screen_updates.h"
#include "gfx/pictures.h"
#include "gfx/screen_layout.h"
#include "input/hit_zones.h"
#include "input/mouse.h"
#include "platform/bios_keys.h"
#include "platform/dos.h"
#include "presentation/presentation.h"
#include "services/dos_shell.h"
#include "services/quit.h"
#include "services/save.h"
#include "text/widgets.h"

using namespace codes;

namespace {

// One click on zone z of a list page; a right click on the page buttons jumps to the
// section's ends, a left click turns the page.
void ListClick(uint8_t z, bool right, uint16_t n) {
  CommandFlags& f = Reader.flags;
  if (z >= 1 && z <= cfg::P) {
    if (CurrentListView().Selectable(n) && Reader.pointerArmed == 1) {
      Reader.cursor = n;
      f.cmdEnter = 1;
    }
    return;
  }
  if (z == kZoneSave) {
    ToggleSaveMode();
  } else if (cfg::kGraphical && z == kZoneHelp) {
    f.cmdHelp = 1;
  } else if (z == kZoneBack) {
    f.cmdEscape = 1;
  } else if (z == kZonePrevious) {
    (right ? f.cmdHome : f.cmdPageUp) = 1;
  } else if (z == kZoneNext) {
    (right ? f.cmdEnd : f.cmdPageDown) = 1;
  } else if (z == cfg::kQuitZone) {
    QuitReader();
  }
}

}  // namespace

void RunSectionList() {
  DrawBackButton(true);
  Reader.leaveMode = 0;
  CountListPages();
  // Entry 1 is the section's title line and is not looked at.
  Reader.cursor = ListCursorStart(CurrentListView());
  Reader.listPage = 1;
  do {
    if (dos::QuitRequested()) QuitReader();
    if constexpr (cfg::kGraphical) TrackPointer();
    RedrawList();
    ReadListKey();
    if (MousePresent) ReadListPointer();
    if constexpr (!cfg::kGraphical) ClockTick();
    ApplyListCommands();
    UpdateListState();
  } while (Reader.leaveMode != 1);
  Reader.leaveMode = 0;
  if (Reader.helpActive == 0) Reader.mainMenuActive = 1;
  Reader.sectionListActive = 0;
}

void ReadListKey() {
  Reader.redrawRequest = 0;
  uint8_t code = 0, extended = 0;
  if (!ReadStepKey(&code, &extended)) return;
  Reader.pointerArmed = 0;
  Reader.lastKey = code;
  if (Reader.lastKey != 0) {
    if (Reader.lastKey == bios::ascii::kEsc) Reader.flags.cmdEscape = 1;
    if (Reader.lastKey == bios::ascii::kEnter) Reader.flags.cmdEnter = 1;
    return;
  }
  Reader.lastKey = extended;
  if (Reader.lastKey == bios::scan::kF2) {
    ToggleSaveMode();
  } else if (Reader.lastKey == bios::scan::kF10) {
    StartDosShell();
  } else {
    SetExtendedKeyCommand(Reader.lastKey);
  }
}

void ReadListPointer() {
  cfg::PointerCoord x, y;
  if constexpr (cfg::kGraphical) {
    x = PointerX();
    y = PointerY();
  } else {
    x = PointerColumn();
    y = PointerRow();
  }
  if (x != Reader.lastPointerX && y != Reader.lastPointerY) Reader.pointerArmed = 1;
  CommandFlags& f = Reader.flags;
  f.leftClicked = 0;
  f.rightClicked = 0;
  while (LeftButtonDown()) {
    f.leftClicked = 1;
    if constexpr (cfg::kGraphical) TrackPointer();
  }
  while (RightButtonDown()) {
    f.rightClicked = 1;
    if constexpr (cfg::kGraphical) TrackPointer();
  }
  // The zone is taken where the pointer stood before the buttons were released.
  const uint8_t z = HitZone(x, y);
  const uint16_t n = static_cast<uint16_t>((Reader.listPage - 1) * cfg::P + z);
  if (z >= 1 && z <= cfg::P) {
    if (CurrentListView().Selectable(n) && Reader.pointerArmed == 1) Reader.cursor = n;
  } else if (z == kZoneCorner) {
    RunScreensaver();
  }
  if (f.rightClicked) ListClick(z, true, n);
  if (f.leftClicked) ListClick(z, false, n);
  if (Reader.pointerArmed == 1) {
    Reader.lastPointerX = x;
    Reader.lastPointerY = y;
  }
}

void ApplyListCommands() {
  // Each rule reads the flags as the rules before it left them: opening an entry runs the
  // pager, which clears the block.
  const CommandFlags& f = Reader.flags;
  if (f.cmdHelp && Reader.helpActive == 0) EnterHelp(HelpFrom::kList);
  if (f.cmdUp) Reader.cursor = ListCursorUp(CurrentListView(), Reader.cursor);
  if (f.cmdDown) Reader.cursor = ListCursorDown(CurrentListView(), Reader.cursor);
  if (f.cmdHome) Reader.cursor = ListCursorHome(CurrentListView(), Reader.cursor);
  if (f.cmdEnd) Reader.cursor = ListCursorEnd(CurrentListView(), Reader.cursor);
  if (f.cmdRight) Reader.cursor = ListCursorRight(CurrentListView(), Reader.cursor);
  if (f.cmdLeft) Reader.cursor = ListCursorLeft(CurrentListView(), Reader.cursor);
  if (f.cmdPageDown) {
    Reader.cursor = ListCursorPageDown(CurrentListView(), Reader.cursor, Reader.listPage, Reader.listPageCount);
  }
  if (f.cmdPageUp) Reader.cursor = ListCursorPageUp(CurrentListView(), Reader.cursor, Reader.listPage);
  if (f.cmdEnter) {
    if (f.saveMode == 0) {
      OpenEntry();
    } else {
      SaveCurrent();
    }
  }
  if (f.cmdEscape) {
    Reader.leaveMode = 1;
    Reader.mainMenuActive = 1;
    Reader.sectionListActive = 0;
  }
  ClearCommandFlags();
}

void OpenEntry() {
  // Only articles and pictures open; the cursor rests on one except in a section that
  // has none.
  if (!CurrentListView().Selectable(Reader.cursor)) return;
  if constexpr (cfg::kGraphical) {
    const CatalogueEntry& e = EntryOf(Reader.currentSection, Reader.cursor);
    if (e.kind == 2) {
      ShowPicture(static_cast<uint8_t>(e.number), 0, 0);
      WaitAnyInput(static_cast<uint8_t>(e.number));
      Reader.redrawRequest = 3;
      return;
    }
  }
  do {
    Reader.sectionListActive = 0;
    const CatalogueEntry& e = EntryOf(Reader.currentSection, Reader.cursor);
    // The text-mode reader shows a picture entry as its notice, which the pager loads.
    if (cfg::kGraphical || e.kind != 2) LoadChunk(ChunkOfArticle(e.number));
    ShowSelection();
    RunPager();
    if (Reader.helpActive == 1) {
      if (Reader.mainMenuActive != 1) Reader.resumeArticle = 1;
      RunHelp();
    }
    // The pager opens the article again at the page where help was asked for.
  } while (Reader.resumeArticle == 1);
  Reader.sectionListActive = 1;
  Reader.leaveMode = 0;
}

void UpdateListState() {
  Reader.listPage = ListPageOf(Reader.cursor, cfg::P);
  if (Reader.previousCursor != Reader.cursor) Reader.redrawRequest = 1;
  if (Reader.listPageShown != Reader.listPage) Reader.redrawRequest = 2;
  if (Reader.textPageShown != Reader.textPage) Reader.redrawRequest = 2;
}
