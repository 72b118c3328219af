// The loop over the reader's modes, and help with its return to where it was asked for.
#include "archive/archive.h"
#include "archive/issue_tables.h"
#include "core/codes.h"
#include "core/reader.h"
#include "core/screen_updates.h"
#include "gfx/buttons.h"
#include "presentation/presentation.h"

void ModeLoop() {
  // A mode that ends by switching to a later mode of the order is followed by it in the
  // same pass; an earlier one waits for the next pass.
  for (;;) {
    if (Reader.mainMenuActive == 1) RunMainMenu();
    if (Reader.helpActive == 1) RunHelp();
    if (Reader.sectionListActive == 1) RunSectionList();
    if (Reader.mainMenuActive == 1 && Reader.leaveMode == 1) return;
  }
}

void EnterHelp(HelpFrom from) {
  // F1 inside help is ignored.
  if (Reader.helpActive == 1) return;
  HelpReturn& r = Reader.helpReturn;
  r.listPage = Reader.listPage;
  r.listPageShown = Reader.listPageShown;
  r.cursor = static_cast<uint8_t>(Reader.cursor);
  r.previousCursor = static_cast<uint8_t>(Reader.previousCursor);
  r.mainMenuActive = Reader.mainMenuActive;
  r.sectionListActive = Reader.sectionListActive;
  if (from == HelpFrom::kPager) {
    r.textPage = Reader.textPage;
    r.textPageShown = Reader.textPageShown;
  }
  Reader.mainMenuActive = 0;
  Reader.sectionListActive = 0;
  Reader.helpActive = 1;
  Reader.leavePager = 1;
  if (from == HelpFrom::kList) Reader.leaveMode = 1;
}

void RunHelp() {
  LoadChunk(kHelpTextChunk);
  DrawHelpTitle();
  DrawBackButton(true);
  if constexpr (cfg::kGraphical) DrawHelpButton(false);
  RunPager();
  if constexpr (cfg::kGraphical) DrawHelpButton(true);
  const HelpReturn& r = Reader.helpReturn;
  Reader.mainMenuActive = r.mainMenuActive;
  Reader.sectionListActive = r.sectionListActive;
  Reader.helpActive = 0;
  Reader.leavePager = 0;
  Reader.leaveMode = 0;
  Reader.menuReturnPage = 1;
  Reader.textPage = r.textPage;
  Reader.textPageShown = r.textPageShown;
  Reader.listPage = r.listPage;
  Reader.listPageShown = r.listPageShown;
  Reader.cursor = r.cursor;
  Reader.previousCursor = r.previousCursor;
  if constexpr (!cfg::kGraphical) ShowSelection();
}
