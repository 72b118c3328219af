// The machine model behind dos.h: the state of the emulated PC that every host shares.
// Hosts read it to present the screen and write into it to deliver input; the emulated
// rules (console, bank window, mouse counter and range, DAC) live in the headers
// included here, once each.
#pragma once

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

#include "platform/dos.h"
#include "platform/machine/console.h"
#include "platform/machine/dac.h"
#include "platform/machine/keyboard.h"
#include "platform/machine/mouse_driver.h"
#include "platform/machine/pool.h"
#include "platform/machine/random.h"
#include "platform/machine/screen_text.h"
#include "platform/machine/settings.h"
#include "platform/machine/time_of_day.h"
#include "platform/machine/vga_tables.h"
#include "platform/machine/video_bios.h"

namespace plat {

class Host;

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

}  // namespace plat
