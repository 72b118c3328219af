// The machine model behind dos.h: the state of the emulated PC that every host shares.
// Hosts read it to present the screen and write into it to deliver input; the emulated
// rules (console, bank window, mouse counter and range, DAC) live here, once.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <memory>
#include <string>
#include <vector>

namespace plat {

class Host;

// Machine settings, read from the environment at boot (QV_HEAP, QV_HEAP_BLOCK, QV_VESA,
// QV_MOUSE, QV_DISPLAY, QV_START_MODE, QV_GRANULARITY, QV_DISK_FREE).
struct Settings {
  uint32_t heapSize = 0;          // pool size (the program's HeapCap unless QV_HEAP)
  uint32_t heapBlock = 0;         // 0: one block; else largest free block at most this
  bool vesa = true;
  bool mouse = true;
  bool monoDisplay = false;       // the display combination answers a monochrome adapter
  uint8_t startMode = 3;
  uint8_t granularityKb = 64;
  int64_t diskFree = -1;          // bytes that writes of this run may add; -1 unlimited
};

// A fixed pool with first-fit allocation over a byte arena.
class Pool {
 public:
  void Reset(uint32_t size, uint32_t largestBlock);
  void* Alloc(uint32_t size);
  void Free(void* block, uint32_t size);
  uint32_t TotalFree() const;
  uint32_t LargestFree() const;

 private:
  struct Span {
    uint32_t offset, size;
  };
  std::vector<uint8_t> arena_;
  std::vector<Span> free_;  // sorted by offset, coalesced
};

struct MouseDriver {
  bool installed = true;
  int visibility = -1;           // shown while 0; show never raises it above 0
  uint16_t x = 0, y = 0;
  uint16_t minX = 0, maxX = 639, minY = 0, maxY = 199;
  uint16_t buttons = 0;          // bit 0 left, bit 1 right
};

enum class VideoMode : uint8_t { kNone, kText, kGraphics };

struct Console {
  uint8_t x1 = 1, y1 = 1, x2 = 80, y2 = 25;  // window, absolute, inclusive
  uint8_t cx = 1, cy = 1;                    // cursor, absolute
  uint8_t attr = 7;
};

struct Dac {
  std::array<std::array<uint8_t, 3>, 256> rgb{};  // 6-bit levels
  uint8_t writeIndex = 0, writeComponent = 0;
  uint8_t readIndex = 0, readComponent = 0;
};

// Key as the BIOS buffer holds it: ASCII code and scan code.
struct BiosKey {
  uint8_t ascii, scan;
};

struct Machine {
  Settings settings;
  std::string programName;
  std::vector<std::string> args;

  Pool pool;

  // Keyboard: the BIOS buffer (15 keys) and the second byte of an extended key read.
  std::deque<BiosKey> keys;
  static constexpr size_t kKeyBufferSize = 15;
  int pendingScan = -1;

  MouseDriver mouse;

  // Video.
  VideoMode mode = VideoMode::kNone;  // nothing set yet: the console is standard output
  uint8_t biosMode = 3;
  uint16_t cursorShape = 0x0607;
  std::array<uint8_t, 4000> text{};
  Console console;
  std::vector<uint8_t> frame;          // kVideoMemorySize + one window of scratch
  uint32_t windowStart = 0;            // byte offset of window A in video memory
  Dac dac;
  std::array<uint8_t, 16> attributePalette{};  // text colour -> DAC entry

  // Chance.
  uint64_t randomState = 1;

  // Files: bytes written in this run (for the simulated full disk).
  int64_t bytesWritten = 0;

  Host* host = nullptr;
  bool hostOpen = false;
};

// The one machine of the process.
Machine& M();

// Loads the default tables of mode 3 (text) or mode 101h (256 colours) into the DAC.
void LoadTextModeDac(Dac& dac);
void LoadGraphicsModeDac(Dac& dac);
// The 8-bit value of a 6-bit DAC level.
constexpr uint8_t Level8(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// Colour of text colour c (0..15) as the DAC currently shows it, in 8-bit components.
std::array<uint8_t, 3> TextColourRgb(const Machine& m, uint8_t colour);

// The text screen as UTF-8 lines: rows up to the last one that holds text, trailing
// blanks dropped (the screen that stays after the program ends).
std::string ScreenThatStays(const Machine& m);

}  // namespace plat
