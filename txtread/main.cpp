// The text-mode reader: its start-up chain and main block.
#include "archive/archive.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "reader_config.h"
#include "services/startup.h"

int main(int argc, char** argv) {
  dos::Boot({cfg::kProgramName, cfg::kHeapCap, argc, argv});
  TextStartupChecks();
  MousePresent = MouseReset();
  dos::SetVideoMode(3);
  OpenIssueArchive(false);
  dos::SetCursorShape(0x2607);
  MouseShow();
  dos::Halt(0);
}
