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

#include "platform/dos.h"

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
  bool heapGiven = false;         // QV_HEAP was set: heapSize overrides the program's HeapCap
};

// Reads the settings from the environment. Answers false with a one-line reason naming
// the variable when a value is not valid.
bool ReadSettings(Settings* settings, std::string* error);

// A fixed pool with first-fit allocation over a byte arena. Sizes are rounded up to the
// pool's granule of 8 bytes, so every block is aligned for any field the caller keeps in
// it; freed blocks coalesce with free neighbours. Reset with a largest block below the
// size pins 8 allocated bytes after every run of largestBlock bytes: the largest free
// block is then at most largestBlock while nearly all of the pool stays free.
class Pool {
 public:
  static constexpr uint32_t kGranule = 8;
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
  bool readMode = false;  // the last index written was the read index (port 3C7h state)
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
  bool scratchTouched = false;         // the window reaches the scratch area past video memory
  Dac dac;
  std::array<uint8_t, 16> attributePalette{};  // text colour -> DAC entry

  // Chance.
  uint64_t randomState = 1;

  // Files: bytes written in this run (for the simulated full disk).
  int64_t bytesWritten = 0;

  // The window was closed: the reader quits at its next step, without its pauses.
  bool quitRequested = false;

  Host* host = nullptr;
  bool hostOpen = false;
};

// The one machine of the process.
Machine& M();

// Puts m into its state at program start for the settings: pool of heapSize bytes,
// mouse driver installed or not, the BIOS video mode at start, no video mode set yet
// (so the console is standard output), empty keyboard buffer. Keeps m.host.
void InitMachine(Machine& m, const Settings& settings);

// ---------------------------------------------------------------------------
// The emulated rules, on any machine (dos.h applies them to M()).

// Video BIOS mode set of a text mode (3, or 7): text memory all spaces in attribute 07h,
// the mode-3 DAC table and attribute palette, the console window the full screen with
// the cursor at its top-left, attribute 07h, the BIOS's cursor shape 0607h.
void SetTextMode(Machine& m, uint8_t biosMode);
// VBE mode 101h: the whole video memory 0 (unless keepMemory, bit 15 of the mode
// number), the default 256-colour DAC table, window A at bank 0.
void SetGraphicsMode(Machine& m, bool keepMemory);
// VBE function 05h: window A at position (granularity units). The scratch tail is zeroed.
void SetWindowPosition(Machine& m, uint16_t position);
// The 65,536 bytes that window A shows now (the scratch tail when it lies past memory).
uint8_t* WindowBytes(Machine& m);
// Fills a VBE controller information block (512 bytes) / mode information block (256).
void FillControllerInfo(const Machine& m, uint8_t* buffer512);
void FillModeInfo(const Machine& m, uint16_t mode, uint8_t* block256);

// Console over text memory. Columns and rows count from 1; the window is absolute.
void ConsoleWindow(Machine& m, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2);
void ConsoleClear(Machine& m);
void ConsoleGoto(Machine& m, uint8_t column, uint8_t row);  // relative to the window
void ConsolePut(Machine& m, uint8_t ch);                    // one byte with its control rules
void ConsoleScrollUp(Machine& m);
uint8_t ForegroundRule(uint8_t attribute, uint8_t colour);
uint8_t BackgroundRule(uint8_t attribute, uint8_t colour);
// What one console byte becomes on standard output before any video mode is set: UTF-8
// through the code page, CR dropped, LF a newline, BEL and BS as themselves.
std::string ConsoleStreamText(uint8_t ch);

// Mouse driver functions. A machine without a driver answers 0 to the reset and ignores
// show, hide and the ranges; dos.h's status answers no buttons at (0, 0) there.
uint16_t MouseReset(Machine& m);
void MouseShow(Machine& m);
void MouseHide(Machine& m);
// Where the pointer is put, by function 04h or by the user's hand: clamped to the range.
void MouseSetPosition(Machine& m, int x, int y);
void MouseSetHorizontalRange(Machine& m, uint16_t minimum, uint16_t maximum);
void MouseSetVerticalRange(Machine& m, uint16_t minimum, uint16_t maximum);
// The pointer is drawn (text mode: the driver's cell pointer) while this is true.
inline bool MouseVisible(const Machine& m) { return m.mouse.installed && m.mouse.visibility == 0; }

// Keyboard buffer. PushKey answers false when the buffer is full.
bool PushKey(Machine& m, BiosKey key);
bool KeyWaiting(const Machine& m);  // a key in the buffer or the second byte of one read
int TakeKeyByte(Machine& m);        // next ReadKey byte, -1 when there is none

// VGA ports: 3C7h (read index), 3C8h (write index), 3C9h (data). Other ports read FFh
// and ignore writes.
void PortWrite(Machine& m, uint16_t port, uint8_t value);
uint8_t PortRead(Machine& m, uint16_t port);

// The program's random generator (splitmix64).
void SeedRandom(Machine& m, uint64_t seed);
uint32_t NextRandom(Machine& m, uint32_t n);  // uniform in 0 .. n - 1, 0 when n is 0

// The DOS time of day for a count of milliseconds since midnight.
dos::TimeOfDay TimeFromMilliseconds(uint32_t msOfDay);

// The cells as the screen shows them: text memory, and while the driver's pointer is
// visible in a text mode, its cell's attribute AND 77h XOR 77h (the driver's default
// screen and cursor masks 77FFh and 7700h). Text memory itself never holds the pointer.
std::array<uint8_t, dos::kTextMemorySize> PresentedText(const Machine& m);

// The text screen as shown, row by row: 25 lines of 80 characters (UTF-8, through the
// code page) and 25 lines of 80 attributes as two upper-case hex digits each; every
// line ends "\n".
std::string TextScreenLines(const Machine& m);
std::string AttributeLines(const Machine& m);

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
