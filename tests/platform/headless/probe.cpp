// A tiny program on the machine, driven by the platform tests through the headless host.
#include <signal.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/dos.h"

namespace {

void Say(const std::string& text) { dos::ConWrite(text.c_str()); }

std::string Time() {
  const dos::TimeOfDay t = dos::GetTime();
  char buf[32];
  std::snprintf(buf, sizeof buf, "%02d:%02d:%02d.%02d", t.hour, t.minute, t.second, t.hundredths);
  return buf;
}

// Echoes every key as hex (an extended key as 00:scan) until Esc.
[[noreturn]] void Keys() {
  dos::SetVideoMode(3);
  Say("ready\r\n");
  for (;;) {
    const uint8_t k = dos::ReadKey();
    char buf[16];
    if (k == 0) {
      std::snprintf(buf, sizeof buf, "00:%02X ", dos::ReadKey());
    } else {
      std::snprintf(buf, sizeof buf, "%02X ", k);
    }
    Say(buf);
    if (k == 27) {
      Say("\r\nbye\r\n");
      dos::Halt(0);
    }
  }
}

// Prints the key and the time of day whenever a key comes, until q.
[[noreturn]] void Clock() {
  dos::SetVideoMode(3);
  for (;;) {
    while (!dos::KeyPressed()) {
    }
    const uint8_t k = dos::ReadKey();
    Say(std::string(1, static_cast<char>(k)) + " " + Time() + "\r\n");
    if (k == 'q') dos::Halt(0);
  }
}

// Prints the time after every second of delay, for ever.
[[noreturn]] void Delays() {
  dos::SetVideoMode(3);
  for (;;) {
    dos::Delay(1000);
    Say(Time() + "\r\n");
  }
}

// Logs every change of the mouse driver's status with the time.
[[noreturn]] void Mouse() {
  dos::SetVideoMode(3);
  dos::MouseFn0Reset();
  uint16_t last[3] = {0xFFFF, 0xFFFF, 0xFFFF};
  for (;;) {
    uint16_t s[3];
    dos::MouseFn3Status(&s[0], &s[1], &s[2]);
    if (std::memcmp(s, last, sizeof s) != 0) {
      char buf[64];
      std::snprintf(buf, sizeof buf, "%u %u %u at %s\r\n", s[1], s[2], s[0], Time().c_str());
      Say(buf);
      std::memcpy(last, s, sizeof s);
    }
  }
}

// Colour 4 at the first pixel, 15 at the last visible one, DAC entry 4 made pure red;
// then waits for Esc.
[[noreturn]] void Graphics() {
  dos::VbeFn02SetMode(0x101);
  uint8_t info[256] = {};
  dos::VbeFn01ModeInfo(0x101, info);
  const uint32_t granularity = info[4];
  dos::VideoWindow()[0] = 4;
  const uint32_t last = 479u * 640u + 639u;
  dos::VbeFn05SetWindow(static_cast<uint16_t>((last >> 16) * 64 / granularity));
  dos::VideoWindow()[last & 0xFFFF] = 15;
  dos::PortOut(0x3C8, 4);
  dos::PortOut(0x3C9, 63);
  dos::PortOut(0x3C9, 0);
  dos::PortOut(0x3C9, 0);
  while (dos::ReadKey() != 27) {
  }
  dos::Halt(0);
}

}  // namespace

int main(int argc, char** argv) {
  dos::Boot({"probe", 350000, argc, argv});
  const std::string what = argc > 1 ? argv[1] : "";
  if (what == "keys") Keys();
  if (what == "clock") Clock();
  if (what == "delays") Delays();
  if (what == "mouse") Mouse();
  if (what == "graphics") Graphics();
  if (what == "idle") {
    dos::SetVideoMode(3);
    Say("idle\r\n");
    for (;;) dos::KeyPressed();
  }
  if (what == "prestart") {
    // A start-up report: the console is still standard output.
    Say("ZORBIKAN #10 - TRAXUM & KIRPO T\xA1M\r\n\r\nSorry, guy! Nincs el\x82g mem\xA2ria!\r\n");
    dos::Halt(0);
  }
  if (what == "heap") {
    Say(std::to_string(dos::HeapTotalFree()) + " " + std::to_string(dos::HeapLargestFree()) + "\r\n");
    dos::Halt(0);
  }
  if (what == "nohost") {
    Say("before\r\n");
    dos::SetVideoMode(3);
    Say("after\r\n");
    dos::Halt(0);
  }
  if (what == "iostop") {
    dos::SetVideoMode(3);
    Say("farewell\r\n");
    dos::IoStop(argc > 2 ? std::atoi(argv[2]) : dos::kShortRead);
  }
  if (what == "signal") {
    dos::SetVideoMode(3);
    Say("text\r\n");
    raise(argc > 2 ? std::atoi(argv[2]) : SIGTERM);
    dos::Halt(3);
  }
  if (what == "abort") {
    dos::SetVideoMode(3);
    std::abort();
  }
  std::fprintf(stderr, "probe: unknown test '%s'\n", what.c_str());
  return 64;
}
