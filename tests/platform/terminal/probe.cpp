// A small program on the terminal host for the tmux test: draws a screen in colour with
// the letters, echoes keys and the mouse (and counts the presses it saw), runs
// COMSPEC on s, darkens grey on g, on l writes "working" and reads a file for four seconds
// without a query, on k waits in ReadKey for the next key, quits on q; it shows the display combination that the host's start-up
// chose.
#include <chrono>
#include <cstdio>
#include <string>

#include "platform/codepage.h"
#include "platform/dos.h"
#include "platform/hosts/terminal/host_terminal.h"
#include "platform/machine/machine.h"

namespace {

void WriteAt(uint8_t column, uint8_t row, uint8_t attr, const std::string& utf8) {
  std::string bytes, error;
  if (!cp::FromUtf8(utf8, &bytes, &error)) bytes = "?";
  dos::ConSetTextAttr(attr);
  dos::ConGotoXY(column, row);
  dos::ConWrite(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<uint32_t>(bytes.size()));
}

std::string Hex2(unsigned v) {
  char s[8];
  std::snprintf(s, sizeof s, "%02X", v & 0xFF);
  return s;
}

}  // namespace

int main(int argc, char** argv) {
  dos::Boot({"txtread", 200000, argc, argv});
  plat::Machine& m = plat::M();
  // As the boot code does with a program's real host.
  m.host = plat::MakeTerminalHost();
  std::string why;
  if (!m.host->Start(m, &why)) return 2;
  bool answered = false;
  const uint8_t display = dos::ReadDisplayCombination(&answered);
  dos::SetVideoMode(3);
  dos::SetCursorShape(0x2607);
  const bool mouse = dos::MouseFn0Reset() != 0;

  WriteAt(1, 1, 0x1B, "┌──────────────────────────────┐");
  WriteAt(1, 2, 0x1B, "│");
  WriteAt(3, 2, 0x1E, "Árvíztűrő tükörfúrógép ŐŰ");
  WriteAt(32, 2, 0x1B, "│");
  WriteAt(1, 3, 0x1B, "└──────────────────────────────┘");
  WriteAt(1, 5, 0x07, "grey");
  WriteAt(10, 5, 0x8F, "blink");
  WriteAt(1, 10, 0x07, "key -- --");
  WriteAt(1, 11, 0x07, mouse ? "mouse ready" : "no mouse");
  WriteAt(1, 14, 0x07, "display " + Hex2(display));
  if (mouse) dos::MouseFn1Show();

  uint16_t lastButtons = 0xFFFF, lastX = 0xFFFF, lastY = 0xFFFF;
  int presses = 0;
  for (;;) {
    if (dos::KeyPressed()) {
      const uint8_t key = dos::ReadKey();
      const uint8_t ext = key == 0 ? dos::ReadKey() : 0;
      WriteAt(1, 10, 0x07, "key " + Hex2(key) + " " + Hex2(ext));
      if (key == 'q') break;
      if (key == 's') {
        dos::MouseFn2Hide();
        dos::ConSetTextAttr(0x07);
        dos::ConClrScr();
        dos::SetCursorShape(0x0506);
        const int result = dos::Exec(dos::GetEnv("COMSPEC"), "");
        dos::SetCursorShape(0x2607);
        if (mouse) dos::MouseFn1Show();
        WriteAt(1, 1, 0x1B, "┌──────────────────────────────┐");
        WriteAt(1, 12, 0x07, "shell " + Hex2(static_cast<unsigned>(result)));
      }
      if (key == 'k') {
        WriteAt(1, 18, 0x07, "waiting");
        const uint8_t next = dos::ReadKey();
        WriteAt(1, 10, 0x07, "key " + Hex2(next) + " 00");
      }
      if (key == 'l') {
        WriteAt(1, 16, 0x07, "working");
        dos::FileHandle file = dos::kNoFile;
        if (dos::FileOpenRead("/dev/zero", &file) == 0) {
          static uint8_t buffer[4096];
          const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(4);
          uint32_t done = 0;
          while (std::chrono::steady_clock::now() < end) dos::FileRead(file, buffer, sizeof buffer, &done);
          dos::FileClose(file);
        }
        WriteAt(1, 17, 0x07, "worked");
      }
      if (key == 'g') {
        // Light grey through DAC entry 7, as a fade leaves it.
        dos::PortOut(0x3C8, 7);
        for (int i = 0; i < 3; ++i) dos::PortOut(0x3C9, 20);
      }
    }
    uint16_t buttons, x, y;
    dos::MouseFn3Status(&buttons, &x, &y);
    if (mouse && (buttons != lastButtons || x != lastX || y != lastY)) {
      if ((buttons & ~lastButtons & 1) && lastButtons != 0xFFFF) {
        ++presses;
        WriteAt(1, 15, 0x07, "presses " + std::to_string(presses));
      }
      lastButtons = buttons;
      lastX = x;
      lastY = y;
      dos::MouseFn2Hide();
      WriteAt(
          1, 11, 0x07,
          "mouse " + std::to_string(x) + " " + std::to_string(y) + " " + std::to_string(buttons) + "    ");
      dos::MouseFn1Show();
    }
  }
  dos::ConSetTextAttr(0x07);
  dos::ConClrScr();
  WriteAt(1, 1, 0x07, "Viszontlátásra!\r\n");
  dos::Halt(0);
}
