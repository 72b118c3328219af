// The graphical reader's main block: the intro, the background, the catalogues, the
// pointer, the modes, quitting.
#include "core/codes.h"
#include "core/reader.h"
#include "gfx/buttons.h"
#include "gfx/display.h"
#include "gfx/intro.h"
#include "gfx/pictures.h"
#include "gfx/screen_layout.h"
#include "input/mouse.h"
#include "presentation/presentation.h"
#include "services/quit.h"

static_assert(cfg::kGraphical, "core/reader_main_gfx.cpp is the graphical reader's main block");

void ReaderMain() {
  PlayIntro();
  Display.currentBank = 0;
  ShowPicture(codes::kBackgroundPicture, 0, 0);
  ShowLoadingMessage();
  MousePresent = MouseReset();
  LoadIcons();
  BuildCatalogues();
  if (MousePresent) {
    SetPointerRange(0, 0, 640, 480);
    SetPointer(320, 240);
    PlacePointer(320, 240);
    ShowPointer();
  }
  // This also removes the loading message.
  ClearListArea();
  ModeLoop();
  QuitReader();
}
