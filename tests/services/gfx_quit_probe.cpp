// A small program for the quit tests: the graphical reader's start-up, then QuitReader
// from its graphics screen, on whatever host the environment chooses.
#include "archive/archive.h"
#include "gfx/display.h"
#include "gfx/picture_store.h"
#include "platform/dos.h"
#include "services/quit.h"
#include "services/startup.h"

int main(int argc, char** argv) {
  dos::Boot({"gfxread", 350000, argc, argv});
  DisplayStartupCheck();
  GraphicsUnitStartup();
  OpenIssueArchive(true);
  SetGraphicsMode();
  ClearVideoMemory();
  QuitReader();
}
