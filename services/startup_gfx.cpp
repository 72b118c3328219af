// The graphical reader's start-up checks, run before the picture buffers and the screen
// are set up.
#include "services/startup.h"

#include <cstring>

#include "archive/archive.h"
#include "core/reader.h"
#include "core/reader_state.h"
#include "gfx/display.h"
#include "platform/dos.h"

void DisplayStartupCheck() {
  if (dos::HeapTotalFree() < 300000) FatalStartupReport(MemoryMessage);
  if (!VesaPresent()) FatalStartupReport("Nincs VESA! T\x94lts de egy drivert. (PL: UNIVBE)");
  if (dos::HeapLargestFree() < 62000) FatalStartupReport(MemoryMessage);
  TextBuffer = static_cast<uint8_t*>(dos::HeapAlloc(kTextBufferSize));
  if (dos::HeapLargestFree() < 32000) FatalStartupReport(MemoryMessage);
  PackedBuffer = static_cast<uint8_t*>(dos::HeapAlloc(kPackedBufferSize));
  std::memset(TextBuffer, 0, kTextBufferSize);
  std::memset(PackedBuffer, 0, kPackedBufferSize);
  InitReaderState();
  // Taken without a check, as the floor above leaves room for it.
  MainMenuTable = static_cast<uint8_t*>(dos::HeapAlloc(kMainMenuTableBytes));
  if (MainMenuTable != nullptr) std::memset(MainMenuTable, 0, kMainMenuTableBytes);
}
