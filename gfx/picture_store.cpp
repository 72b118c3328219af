// The picture store's buffers, taken from the pool at start-up and kept for the run.
#include "gfx/picture_store.h"

#include "archive/archive.h"
#include "gfx/display.h"
#include "platform/dos.h"

uint8_t* PackedPieceBuffer = nullptr;
uint8_t* PixelPieceBuffer = nullptr;
uint8_t* PcxPaletteBuffer = nullptr;

void GraphicsUnitStartup() {
  if (dos::HeapLargestFree() < 41000) FatalStartupReport(MemoryMessage);
  PackedPieceBuffer = static_cast<uint8_t*>(dos::HeapAlloc(kPieceBufferSize));
  if (dos::HeapLargestFree() < 41000) FatalStartupReport(MemoryMessage);
  PixelPieceBuffer = static_cast<uint8_t*>(dos::HeapAlloc(kPieceBufferSize));
  PcxPaletteBuffer = static_cast<uint8_t*>(dos::HeapAlloc(kPcxPaletteBufferSize));
}
