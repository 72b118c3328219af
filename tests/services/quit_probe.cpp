// A small program for the quit tests: txtread's start-up, then a screen to leave and
// QuitReader, on whatever host the environment chooses.
#include "archive/archive.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "services/quit.h"
#include "services/startup.h"
#include "text/text_screen.h"

int main(int argc, char** argv) {
  dos::Boot({"txtread", 200000, argc, argv});
  TextStartupChecks();
  MousePresent = MouseReset();
  dos::SetVideoMode(3);
  OpenIssueArchive(false);
  dos::SetCursorShape(0x2607);
  MouseShow();
  DrawFrame();
  WriteAt(5, 9, 11, 1, "left behind");
  QuitReader();
}
