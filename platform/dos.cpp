// dos.h on the one machine of the process: the logic's calls, applied to the model and the host.
#include "platform/dos.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>

#include "platform/hosts/host.h"
#include "platform/locale_text.h"
#include "platform/machine/machine.h"
#include "platform/posix/clocks.h"
#include "platform/posix/write_all.h"
#include "platform/process/boot.h"

namespace dos {
namespace {

using plat::M;
using plat::Machine;

// The program's console before any mode set, in the user's character set. A write that
// nobody reads is dropped: the program goes on, as DOS's would.
void WriteStdout(const std::string& text) { plat::WriteAll(STDOUT_FILENO, lt::ForUser(text)); }

// A point that long work passes: the host may show what the program has drawn so far.
void WorkPoint(Machine& m) {
  if (plat::DacSettledAtWorkPoint(m) && m.host) m.host->Busy(m);
}

void ConsoleByte(Machine& m, uint8_t ch) {
  if (m.mode == plat::VideoMode::kNone) {
    WriteStdout(plat::ConsoleStreamText(ch));
  } else {
    plat::ConsolePut(m, ch);
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Program.

int ParamCount() { return static_cast<int>(M().args.size()) - 1; }

std::string ParamStr(int i) {
  const auto& args = M().args;
  if (i < 0 || static_cast<size_t>(i) >= args.size()) return std::string();
  return args[static_cast<size_t>(i)];
}

std::string GetEnv(const char* name) {
  const char* v = std::getenv(name);
  return v ? std::string(v) : std::string();
}

int Exec(const std::string& path, const std::string& commandLine) {
  Machine& m = M();
  if (m.host) return m.host->RunProgram(m, path, commandLine);
  return plat::RunProgramDirect(path, commandLine, false);
}

// ---------------------------------------------------------------------------
// Files.

int FileOpenRead(const char* name, FileHandle* handle) {
  *handle = kNoFile;
  bool dataFile = false;
  const std::string path = plat::PathToRead(name, &dataFile);
  int fd;
  do fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) {
    const int error = errno;
    if (dataFile) plat::DataFileNotOpened();
    return error;
  }
  *handle = fd;
  return 0;
}

int FileCreate(const char* name, FileHandle* handle) {
  *handle = kNoFile;
  int fd;
  do fd = ::open(name, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
  while (fd < 0 && errno == EINTR);
  if (fd < 0) return errno;
  *handle = fd;
  return 0;
}

int FileSeek(FileHandle handle, uint32_t offset) {
  if (::lseek(handle, static_cast<off_t>(offset), SEEK_SET) < 0) return errno;
  return 0;
}

int FileRead(FileHandle handle, void* buffer, uint32_t count, uint32_t* done) {
  WorkPoint(M());
  *done = 0;
  auto* p = static_cast<uint8_t*>(buffer);
  while (*done < count) {
    const ssize_t n = ::read(handle, p + *done, count - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;  // end of file: the count tells the caller it was short
    *done += static_cast<uint32_t>(n);
  }
  return 0;
}

int FileWrite(FileHandle handle, const void* buffer, uint32_t count, uint32_t* done) {
  Machine& m = M();
  *done = 0;
  uint32_t allowed = count;
  // A disk that fills up takes what fits and reports the rest as not written.
  if (m.settings.diskFree >= 0) {
    const int64_t room = std::max<int64_t>(0, m.settings.diskFree - m.bytesWritten);
    allowed = static_cast<uint32_t>(std::min<int64_t>(count, room));
  }
  const auto* p = static_cast<const uint8_t*>(buffer);
  while (*done < allowed) {
    const ssize_t n = ::write(handle, p + *done, allowed - *done);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    *done += static_cast<uint32_t>(n);
    m.bytesWritten += n;
  }
  return 0;
}

int FileClose(FileHandle handle) {
  // Linux closes the descriptor even when close reports EINTR: never retry.
  if (::close(handle) < 0 && errno != EINTR) return errno;
  return 0;
}

// ---------------------------------------------------------------------------
// Pool.

void* HeapAlloc(uint32_t size) { return M().pool.Alloc(size); }
void HeapFree(void* block, uint32_t size) { M().pool.Free(block, size); }
uint32_t HeapTotalFree() { return M().pool.TotalFree(); }
uint32_t HeapLargestFree() { return M().pool.LargestFree(); }

// ---------------------------------------------------------------------------
// Clock and chance.

TimeOfDay GetTime() {
  Machine& m = M();
  return plat::TimeFromMilliseconds(m.host ? m.host->MillisecondsOfDay(m) : plat::SystemMillisecondsOfDay());
}

void Delay(uint32_t milliseconds) {
  Machine& m = M();
  if (m.host) {
    m.host->Delay(m, milliseconds);
    return;
  }
  plat::SleepMilliseconds(milliseconds);
}

void Randomize() {
  Machine& m = M();
  plat::SeedRandom(m, m.host ? m.host->MillisecondsOfDay(m) : plat::SystemMillisecondsOfDay());
}

uint32_t Random(uint32_t n) { return plat::NextRandom(M(), n); }

// ---------------------------------------------------------------------------
// Keyboard.

bool KeyPressed() {
  Machine& m = M();
  if (m.pendingScan >= 0) return true;
  if (m.host) m.host->Query(m, plat::QueryKind::kKeyboard);
  return plat::KeyWaiting(m);
}

uint8_t ReadKey() {
  Machine& m = M();
  // The second byte of an extended key comes from the run time, not from the BIOS.
  if (m.pendingScan >= 0) return static_cast<uint8_t>(plat::TakeKeyByte(m));
  if (m.host) m.host->Query(m, plat::QueryKind::kKeyboard);
  while (!plat::KeyWaiting(m)) {
    if (!m.host) plat::NoHostStop(m);
    m.host->WaitForKey(m);
  }
  return static_cast<uint8_t>(plat::TakeKeyByte(m));
}

// ---------------------------------------------------------------------------
// Mouse driver.

uint16_t MouseFn0Reset() { return plat::MouseReset(M()); }
void MouseFn1Show() { plat::MouseShow(M()); }
void MouseFn2Hide() { plat::MouseHide(M()); }

void MouseFn3Status(uint16_t* buttons, uint16_t* x, uint16_t* y) {
  Machine& m = M();
  if (m.host) m.host->Query(m, plat::QueryKind::kMouse);
  if (!m.mouse.installed) {
    *buttons = *x = *y = 0;
    return;
  }
  *buttons = m.mouse.buttons & 3;
  *x = m.mouse.x;
  *y = m.mouse.y;
}

void MouseFn4SetPosition(uint16_t x, uint16_t y) {
  Machine& m = M();
  if (m.mouse.installed) plat::MouseSetPosition(m, x, y);
}

void MouseFn7HorizontalRange(uint16_t minimum, uint16_t maximum) {
  plat::MouseSetHorizontalRange(M(), minimum, maximum);
}

void MouseFn8VerticalRange(uint16_t minimum, uint16_t maximum) {
  plat::MouseSetVerticalRange(M(), minimum, maximum);
}

int MouseWheel() { return plat::MouseReadWheel(M()); }

// ---------------------------------------------------------------------------
// Video BIOS.

void SetVideoMode(uint8_t mode) {
  Machine& m = M();
  plat::OpenHostForVideo(m);
  // The programs set only mode 3; mode 7 is the same 80 x 25 text screen. Other modes
  // are not emulated and leave the machine as it was.
  if (mode == 3 || mode == 7) plat::SetTextMode(m, mode);
}

void SetCursorShape(uint16_t cx) { M().cursorShape = cx; }

uint8_t ReadDisplayCombination(bool* answered) {
  *answered = true;
  return M().settings.monoDisplay ? 0x01 : 0x08;  // 1: monochrome, 8: VGA with colour display
}

uint8_t StartVideoMode() { return M().settings.startMode; }

// ---------------------------------------------------------------------------
// Text memory and console.

uint8_t* TextMemory(uint16_t segment) {
  if (segment != kColourSegment && segment != kMonoSegment) return nullptr;
  return M().text.data();
}

void ConWindow(uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) { plat::ConsoleWindow(M(), x1, y1, x2, y2); }

void ConClrScr() {
  Machine& m = M();
  if (m.mode != plat::VideoMode::kNone) plat::ConsoleClear(m);
}

void ConGotoXY(uint8_t column, uint8_t row) { plat::ConsoleGoto(M(), column, row); }

void ConWrite(uint8_t ch) { ConsoleByte(M(), ch); }

void ConWrite(const uint8_t* text, uint32_t length) {
  Machine& m = M();
  if (m.mode == plat::VideoMode::kNone) {
    std::string out;
    for (uint32_t i = 0; i < length; ++i) out += plat::ConsoleStreamText(text[i]);
    WriteStdout(out);
    return;
  }
  for (uint32_t i = 0; i < length; ++i) plat::ConsolePut(m, text[i]);
}

void ConWrite(const char* text) {
  ConWrite(reinterpret_cast<const uint8_t*>(text), static_cast<uint32_t>(std::strlen(text)));
}

void ConTextColor(uint8_t colour) {
  Machine& m = M();
  m.console.attr = plat::ForegroundRule(m.console.attr, colour);
}

void ConTextBackground(uint8_t colour) {
  Machine& m = M();
  m.console.attr = plat::BackgroundRule(m.console.attr, colour);
}

uint8_t ConTextAttr() { return M().console.attr; }
void ConSetTextAttr(uint8_t attribute) { M().console.attr = attribute; }
uint8_t ConWhereX() { return static_cast<uint8_t>(M().console.cx - M().console.x1 + 1); }
uint8_t ConWhereY() { return static_cast<uint8_t>(M().console.cy - M().console.y1 + 1); }

// ---------------------------------------------------------------------------
// VBE and the window.

uint8_t VbeFn00ControllerInfo(uint8_t* buffer512) {
  Machine& m = M();
  if (!m.settings.vesa) return 0;
  plat::FillControllerInfo(m, buffer512);
  return 0x4F;
}

void VbeFn01ModeInfo(uint16_t mode, uint8_t* block256) {
  Machine& m = M();
  if (m.settings.vesa) plat::FillModeInfo(m, mode, block256);
}

void VbeFn02SetMode(uint16_t mode) {
  Machine& m = M();
  plat::OpenHostForVideo(m);
  if (!m.settings.vesa) return;
  const uint16_t number = mode & 0x3FFF;
  if (number == 0x101) {
    plat::SetGraphicsMode(m, (mode & 0x8000) != 0);
  } else if (number == 3 || number == 7) {
    plat::SetTextMode(m, static_cast<uint8_t>(number));
  }
}

void VbeFn05SetWindow(uint16_t position) {
  Machine& m = M();
  if (!m.settings.vesa) return;
  plat::SetWindowPosition(m, position);
  WorkPoint(m);
}

uint8_t* VideoWindow() { return plat::WindowBytes(M()); }

// ---------------------------------------------------------------------------
// Ports.

void PortOut(uint16_t port, uint8_t value) { plat::PortWrite(M(), port, value); }
uint8_t PortIn(uint16_t port) { return plat::PortRead(M(), port); }

bool QuitRequested() { return plat::M().quitRequested; }

}  // namespace dos
