// The graphical reader: its start-up chain and main block.
#include "archive/archive.h"
#include "core/reader.h"
#include "gfx/display.h"
#include "gfx/picture_store.h"
#include "platform/dos.h"
#include "reader_config.h"
#include "services/startup.h"
#include "usage.h"
#if QV_WITH_WEB
#include "platform/hosts/web/host_web.h"
#elif QV_WITH_SDL
#include "platform/hosts/sdl/host_sdl.h"
#endif

int main(int argc, char** argv) {
  // The window is the reader's screen; a build without SDL2 has none, and the first
  // mode set then ends the run (exit code 69).
#if QV_WITH_WEB
  plat::Host* (*const realHost)() = plat::MakeWebHost;
#elif QV_WITH_SDL
  plat::Host* (*const realHost)() = plat::MakeSdlHost;
#else
  plat::Host* (*const realHost)() = nullptr;
#endif
  dos::Boot({cfg::kProgramName, cfg::kHeapCap, argc, argv, cfg::kUsageText, realHost});
  // Memory floor, VESA, the text buffers and the initial reader state.
  DisplayStartupCheck();
  // The picture buffers.
  GraphicsUnitStartup();
  OpenIssueArchive(true);
  SetGraphicsMode();
  ClearVideoMemory();
  ReaderMain();
}
