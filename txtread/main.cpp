// The text-mode reader: its start-up chain and main block.
#include "archive/archive.h"
#include "core/reader.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "reader_config.h"
#include "services/startup.h"
#include "usage.h"
#if QV_WITH_WEB
#include "platform/hosts/web/host_web.h"
#elif QV_WITH_TERMINAL
#include "platform/hosts/terminal/host_terminal.h"
#endif

// The data files that this reader opens: the archive only (OpenIssueArchive(false)). QV_DATA_FOLDER
// names the folder that cmake --install puts them in.
constexpr const char* kDataFiles[] = {"qv#10.txt", nullptr};

int main(int argc, char** argv) {
  // The user's terminal is the reader's screen; a build without the terminal host has
  // none, and the first mode set then ends the run (exit code 69).
#if QV_WITH_WEB
  plat::Host* (*const realHost)() = plat::MakeWebHost;
#elif QV_WITH_TERMINAL
  plat::Host* (*const realHost)() = plat::MakeTerminalHost;
#else
  plat::Host* (*const realHost)() = nullptr;
#endif
  dos::Boot({cfg::kProgramName, cfg::kHeapCap, argc, argv, cfg::kUsageText, realHost, kDataFiles, QV_DATA_FOLDER});
  // Memory, the buffers, the initial reader state and the display choice ("MONO").
  TextStartupChecks();
  MousePresent = MouseReset();
  dos::SetVideoMode(3);
  OpenIssueArchive(false);
  dos::SetCursorShape(0x2607);  // the text cursor off
  MouseShow();
  ReaderMain();
}
