// The graphical reader: its start-up chain and main block.
#include "archive/archive.h"
#include "gfx/display.h"
#include "gfx/picture_store.h"
#include "platform/dos.h"
#include "reader_config.h"

int main(int argc, char** argv) {
  dos::Boot({cfg::kProgramName, cfg::kHeapCap, argc, argv});
  DisplayStartupCheck();
  GraphicsUnitStartup();
  OpenIssueArchive(true);
  SetGraphicsMode();
  ClearVideoMemory();
  dos::Halt(0);
}
