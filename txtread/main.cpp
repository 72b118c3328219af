// The text-mode reader: its start-up chain and main block.
#include "archive/archive.h"
#include "core/reader.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "reader_config.h"
#include "services/startup.h"

int main(int argc, char** argv) {
  dos::Boot({cfg::kProgramName, cfg::kHeapCap, argc, argv});
  // Memory, the buffers, the initial reader state and the display choice ("MONO").
  TextStartupChecks();
  MousePresent = MouseReset();
  dos::SetVideoMode(3);
  OpenIssueArchive(false);
  dos::SetCursorShape(0x2607);  // the text cursor off
  MouseShow();
  ReaderMain();
}
