// In-process gfx tests: the test host with its virtual clock, the gfxread machine, fixture pictures.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/hosts/host.h"
#include "platform/machine/machine.h"
#include "tests/support/test_host.h"

namespace gfxtest {

// The gfx tests' host: the common test host, its guard set for the graphical screen.
using TestHost = qvtest::TestHost;

// Virtual time after which every wait is broken: buttons up, the pointer out of the
// screensaver's corner, a key waiting.
constexpr uint64_t kGuardMs = 4000000;

TestHost& Host();

// Boots gfxread's machine on the test host, in a fresh folder holding the fixture picture
// file (or the bytes given), opens it as the PictureStore, takes the picture buffers, resets
// the mouse driver and sets the graphics mode. MousePresent is left 0, so the software
// pointer stays off the screen until a test sets it to 1. Answers the machine.
plat::Machine& BootGraphics(const std::string* pictureFile = nullptr);
// The folder of the last boot.
const std::string& Folder();

// ---------------------------------------------------------------------------
// The fixture pictures: these are in the fixture file, every other byte of it is 0.

struct Picture {
  uint8_t k;
  uint16_t width, height;
  std::array<uint8_t, 768> palette;  // 8-bit components
  std::vector<uint8_t> pixels;       // row by row
  uint8_t At(uint32_t x, uint32_t y) const { return pixels[y * width + x]; }
};

// Pictures 4 (320 x 200), 13 (100 x 8, the PCX runs), 14 (256 x 128: one full piece),
// 17 (257 x 256: three pieces, odd width), 19, 20, 21 (640 x 480) and the icons 22 .. 33.
const Picture& FixturePicture(uint8_t k);
// The whole picture file, each piece packed and padded to its directory size.
const std::string& FixturePictureFile();

// Rows of the PCX picture 13, each of 100 pixels.
std::vector<uint8_t> PcxFixtureRow(int row);
constexpr int kPcxFixtureRows = 8;

// ---------------------------------------------------------------------------
// The machine's screen.

inline uint8_t& Video(plat::Machine& m, uint32_t linear) { return m.frame[linear]; }
inline uint8_t& Pixel(plat::Machine& m, uint32_t x, uint32_t y) { return m.frame[y * 640 + x]; }
// DAC entry i as 6-bit levels.
inline std::array<uint8_t, 3> Dac(const plat::Machine& m, int i) { return m.dac.rgb[i]; }
// Fills the visible screen (and the memory past it) with one value.
void FillVideo(plat::Machine& m, uint8_t value);
// The 256 DAC entries that a picture's palette gives (each component shifted right by 2).
bool DacHoldsPalette(const plat::Machine& m, const std::array<uint8_t, 768>& palette);
int LitDacEntries(const plat::Machine& m);

}  // namespace gfxtest
