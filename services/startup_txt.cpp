// The text-mode reader's start-up checks, run before the mouse and the screen are set up.
#include "services/startup.h"

#include <cstring>

#include "archive/archive.h"
#include "core/reader_state.h"
#include "platform/dos.h"
#include "text/text_screen.h"

void TextStartupChecks() {
  // Unless the whole pool was granted in one block, the reader does not start.
  if (dos::HeapLargestFree() < 200000) FatalStartupReport(MemoryMessage);
  TextBuffer = static_cast<uint8_t*>(dos::HeapAlloc(kTextBufferSize));
  PackedBuffer = static_cast<uint8_t*>(dos::HeapAlloc(kPackedBufferSize));
  std::memset(TextBuffer, 0, kTextBufferSize);
  std::memset(PackedBuffer, 0, kPackedBufferSize);
  InitReaderState();
  SelectDisplay();
}
