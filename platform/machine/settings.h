// The machine's settings, read from the environment at boot.
#pragma once

#include <cstdint>
#include <string>

namespace plat {

// QV_HEAP, QV_HEAP_BLOCK, QV_VESA, QV_MOUSE, QV_DISPLAY, QV_START_MODE, QV_GRANULARITY,
// QV_DISK_FREE.
struct Settings {
  uint32_t heapSize = 0;          // pool size (the program's HeapCap unless QV_HEAP)
  uint32_t heapBlock = 0;         // 0: one block; else largest free block at most this
  bool vesa = true;
  bool mouse = true;
  bool monoDisplay = false;       // the display combination answers a monochrome adapter
  uint8_t startMode = 3;
  uint8_t granularityKb = 64;
  int64_t diskFree = -1;          // bytes that writes of this run may add; -1 unlimited
  bool heapGiven = false;         // QV_HEAP was set: heapSize overrides the program's HeapCap
};

// Reads the settings from the environment. Answers false with a one-line reason naming
// the variable when a value is not valid.
bool ReadSettings(Settings* settings, std::string* error);

}  // namespace plat
