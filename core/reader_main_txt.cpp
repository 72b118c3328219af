// The text-mode reader's main block: the start screens, the frame, the catalogues, the
// modes, quitting.
#include "core/reader.h"
#include "services/quit.h"
#include "text/text_screen.h"
#include "text/widgets.h"

static_assert(!cfg::kGraphical, "core/reader_main_txt.cpp is the text-mode reader's main block");

void ReaderMain() {
  ShowStartScreens();
  DrawFrame();
  BuildCatalogues();
  ModeLoop();
  QuitReader();
}
