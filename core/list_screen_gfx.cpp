// The graphical reader's list page on its screen: the whole page, and what a step of the
// list asked to be drawn again.
#include "core/codes.h"
#include "core/reader.h"
#include "core/screen_updates.h"
#include "gfx/pictures.h"
#include "gfx/screen_layout.h"
#include "presentation/presentation.h"

static_assert(cfg::kGraphical, "core/list_screen_gfx.cpp is the graphical reader's list screen");

void ShowListPage() {
  // The buttons and titles hide and show the pointer themselves, so it is hidden again
  // before each drawing of our own.
  HidePointer();
  ClearTextArea();
  DrawPrevButton(Reader.listPage != 1);
  DrawNextButton(Reader.listPage != Reader.listPageCount);
  HidePointer();
  DrawListPage();
  ShowSelection();
  HidePointer();
  DrawListPageCounter();
  ShowPointer();
  Reader.listPageShown = Reader.listPage;
}

void RedrawList() {
  if (Reader.redrawRequest == 3) {
    ShowPicture(codes::kBackgroundPicture, 0, 0);
    ShowListPage();
    DrawSaveButton();
  }
  if (Reader.redrawRequest == 1) ShowSelection();
  if (Reader.redrawRequest == 2) ShowListPage();
}
