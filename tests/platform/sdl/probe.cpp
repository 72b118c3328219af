// A small program on the SDL2 host for the Xvfb test: a known pattern in mode 101h, the
// keys, clicks and wheel notches it gets reported on standard output; p changes a palette entry, t shows
// a text screen, s runs a short program as the DOS shell does, w closes the window the
// way the window system does, k waits in ReadKey for the next key, l paints the first band yellow and then reads a file for
// four seconds without a query, q says goodbye in text mode and ends.
#include <SDL.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/codepage.h"
#include "platform/dos.h"
#include "platform/hosts/sdl/host_sdl.h"
#include "platform/machine/machine.h"
#include "tests/platform/sdl/probe_screen.h"

namespace {

void Report(const std::string& line) {
  std::printf("%s\n", line.c_str());
  std::fflush(stdout);
}

std::string Hex2(unsigned v) {
  char s[8];
  std::snprintf(s, sizeof s, "%02X", v & 0xFF);
  return s;
}

// Console output in the code page.
void Say(const char* utf8) {
  std::string bytes, error;
  if (!cp::FromUtf8(utf8, &bytes, &error)) bytes = "?";
  dos::ConWrite(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}

void SetLevels(uint8_t index, const uint8_t* levels) {
  dos::PortOut(0x3C8, index);
  for (int i = 0; i < 3; ++i) dos::PortOut(0x3C9, levels[i]);
}

void ShowPattern() {
  dos::VbeFn02SetMode(0x101);
  for (int i = 0; i < 4; ++i) SetLevels(probe::kBandIndex[i], probe::kBandLevels[i]);
  // Through the bank window, as the reader draws.
  static uint8_t frame[640 * 480];
  probe::FillPattern(frame);
  for (uint32_t bank = 0; bank * dos::kWindowSize < sizeof frame; ++bank) {
    dos::VbeFn05SetWindow(static_cast<uint16_t>(bank));
    const uint32_t start = bank * dos::kWindowSize;
    const uint32_t n = std::min<uint32_t>(dos::kWindowSize, sizeof frame - start);
    std::copy(frame + start, frame + start + n, dos::VideoWindow());
  }
  dos::VbeFn05SetWindow(0);
}

// Long work: the first band in entry 14, then file reads for four seconds, as a reader
// that loads its catalogues from a slow disk; no key or mouse query meanwhile.
void PaintAndWork() {
  for (uint32_t bank = 0; bank * dos::kWindowSize < 640u * 480u; ++bank) {
    dos::VbeFn05SetWindow(static_cast<uint16_t>(bank));
    for (uint32_t i = 0; i < dos::kWindowSize; ++i) {
      const uint32_t p = bank * dos::kWindowSize + i;
      if (p < 640u * 480u && p % 640 < probe::kBandWidth) dos::VideoWindow()[i] = probe::kBandIndex[4];
    }
  }
  dos::VbeFn05SetWindow(0);
  dos::FileHandle file = dos::kNoFile;
  if (dos::FileOpenRead("/dev/zero", &file) != 0) return;
  static uint8_t buffer[4096];
  const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
  uint32_t done = 0;
  while (std::chrono::steady_clock::now() < end) dos::FileRead(file, buffer, sizeof buffer, &done);
  dos::FileClose(file);
}

}  // namespace

int main(int argc, char** argv) {
  dos::Boot({"gfxread", 350000, argc, argv});
  plat::Machine& m = plat::M();
  // As the boot code does with the program's real host.
  m.host = plat::MakeSdlHost();
  std::string why;
  if (!m.host->Start(m, &why)) return 2;
  // Still the console: this goes to standard output before the window exists.
  Say("start\r\n");

  ShowPattern();
  const bool mouse = dos::MouseFn0Reset() != 0;
  dos::MouseFn7HorizontalRange(0, 640);
  dos::MouseFn8VerticalRange(0, 480);
  Report(mouse ? "ready" : "ready, no mouse");

  uint16_t lastButtons = 0, lastX = 0xFFFF, lastY = 0xFFFF, heldX = 0, heldY = 0, held = 0;
  for (;;) {
    // One look at the window's events, then the notches before the key: notches that came in
    // the same look as a key were turned before it was typed.
    const bool keyWaiting = dos::KeyPressed();
    if (const int notches = dos::MouseWheel(); notches != 0) Report("wheel " + std::to_string(notches));
    if (keyWaiting) {
      // The reader reads only the ASCII byte of a plain key; the scan code that came
      // with it is read from the buffer itself.
      const uint8_t scan = m.keys.empty() ? 0xFF : m.keys.front().scan;
      const uint8_t key = dos::ReadKey();
      const uint8_t ext = key == 0 ? dos::ReadKey() : scan;
      Report("key " + Hex2(key) + " " + Hex2(ext));
      if (key == 'p') {
        SetLevels(probe::kBandIndex[0], probe::kChangedLevels);
        Report("palette");
      } else if (key == 't') {
        dos::SetVideoMode(3);
        dos::SetCursorShape(0x2607);
        const uint8_t grey[3] = {probe::kGreyLevel, probe::kGreyLevel, probe::kGreyLevel};
        SetLevels(7, grey);
        probe::WriteText(dos::TextMemory(dos::kColourSegment));
        Report("text");
      } else if (key == 's') {
        dos::SetVideoMode(3);
        const int result = dos::Exec("/bin/sleep", "2");
        Report("shell " + Hex2(static_cast<unsigned>(result)));
        ShowPattern();
      } else if (key == 'k') {
        Report("waiting");
        Report("read " + Hex2(dos::ReadKey()));
      } else if (key == 'l') {
        PaintAndWork();
        Report("worked");
      } else if (key == 'w') {
        SDL_Event quit{};
        quit.type = SDL_QUIT;
        SDL_PushEvent(&quit);
        Report("closing");
      } else if (key == 'q') {
        dos::SetVideoMode(3);
        Say("Viszontlátásra!\r\n");
        dos::Halt(0);
      }
    }
    uint16_t buttons, x, y;
    dos::MouseFn3Status(&buttons, &x, &y);
    if (x != lastX || y != lastY) {
      lastX = x;
      lastY = y;
      Report("move " + std::to_string(x) + " " + std::to_string(y));
    }
    if (buttons != 0) {
      held |= buttons;
      heldX = x;
      heldY = y;
    }
    if (lastButtons != 0 && buttons == 0) {
      Report("click " + std::to_string(heldX) + " " + std::to_string(heldY) + " " + std::to_string(held));
      held = 0;
    }
    lastButtons = buttons;
  }
}
