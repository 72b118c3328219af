// The text-mode reader's list page on its screen: the whole page, and what a step of the
// list asked to be drawn again.
#include "core/reader.h"
#include "core/screen_updates.h"
#include "presentation/presentation.h"
#include "text/text_screen.h"
#include "text/widgets.h"

static_assert(!cfg::kGraphical, "core/list_screen_txt.cpp is the text-mode reader's list screen");

void ShowListPage() {
  DrawPrevButton(Reader.listPage != 1);
  DrawNextButton(Reader.listPage != Reader.listPageCount);
  DrawListPage();
  ShowSelection();
  DrawListPageCounter();
  Reader.listPageShown = Reader.listPage;
}

void RedrawList() {
  if (Reader.redrawRequest == 1) ShowSelection();
  if (Reader.redrawRequest == 2) ShowListPage();
  if (Reader.redrawRequest == 3) {
    DrawFrame();
    ShowListPage();
    DrawSaveButton();
    RequestClockRedraw();
  }
}
