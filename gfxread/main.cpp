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
#include "window_icon.h"
#endif

// The data files that this reader opens: the archive and the picture file. QV_DATA_FOLDER
// names the folder that cmake --install puts them in.
constexpr const char* kDataFiles[] = {"qv#10.txt", "qv#10.pic", nullptr};

int main(int argc, char** argv) {
  // The window is the reader's screen; a build without SDL2 has none, and the first
  // mode set then ends the run (exit code 69).
#if QV_WITH_WEB
  plat::Host* (*const realHost)() = plat::MakeWebHost;
#elif QV_WITH_SDL
  // Its icon is the issue's own art.
  plat::Host* (*const realHost)() = [] {
    return plat::MakeSdlHost({kWindowIconSize, kWindowIconSize, kWindowIconRgba});
  };
#else
  plat::Host* (*const realHost)() = nullptr;
#endif
  dos::Boot({cfg::kProgramName, cfg::kHeapCap, argc, argv, cfg::kUsageText, realHost, kDataFiles, QV_DATA_FOLDER});
  // Memory floor, VESA, the text buffers and the initial reader state.
  DisplayStartupCheck();
  // The picture buffers.
  GraphicsUnitStartup();
  OpenIssueArchive(true);
  SetGraphicsMode();
  ClearVideoMemory();
  ReaderMain();
}
