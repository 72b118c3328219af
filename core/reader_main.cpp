// The main block of each reader: its first screens, the catalogues, the modes, quitting.
#include "core/codes.h"
#include "core/reader.h"
#include "gfx/buttons.h"
#include "gfx/display.h"
#include "gfx/intro.h"
#include "gfx/pictures.h"
#include "gfx/screen_layout.h"
#include "gfx/text_draw.h"
#include "input/mouse.h"
#include "services/quit.h"
#include "text/text_screen.h"
#include "text/widgets.h"

void ReaderMain() {
  if constexpr (cfg::kGraphical) {
    PlayIntro();
    Display.currentBank = 0;
    ShowPicture(codes::kBackgroundPicture, 0, 0);
    // "Töltök..." centred: x = (640 - 8 * 9) div 2.
    DrawText(284, 240, 255, 0, "T\x94lt\x94k...");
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
  } else {
    ShowStartScreens();
    DrawFrame();
    BuildCatalogues();
  }
  ModeLoop();
  QuitReader();
}
