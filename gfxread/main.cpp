// The graphical reader: its start-up chain and main block.
#include "archive/archive.h"
#include "core/reader.h"
#include "gfx/display.h"
#include "gfx/picture_store.h"
#include "platform/dos.h"
#include "reader_config.h"

int main(int argc, char** argv) {
  dos::Boot({cfg::kProgramName, cfg::kHeapCap, argc, argv});
  // Memory floor, VESA, the text buffers and the initial reader state.
  DisplayStartupCheck();
  // The picture buffers.
  GraphicsUnitStartup();
  OpenIssueArchive(true);
  SetGraphicsMode();
  ClearVideoMemory();
  ReaderMain();
}
