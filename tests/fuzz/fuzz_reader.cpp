// Boot of either reader's machine for the fuzz targets, with the data files in memory.
#include "tests/fuzz/fuzz_reader.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "archive/archive.h"
#include "archive/chunk_directory.h"
#include "input/mouse.h"
#include "platform/dos.h"
#include "platform/hosts/host.h"
#include "reader_config.h"
#include "tests/fuzz/fuzz_support.h"

#if QV_FUZZ_GRAPHICAL
#include "gfx/buttons.h"
#include "gfx/display.h"
#include "gfx/picture_directory.h"
#include "gfx/picture_store.h"
#include "services/startup.h"
#else
#include "services/startup.h"
#endif

namespace qvfuzz {
namespace {

// Nothing is shown and nothing waits: a program that reads a key when none is waiting gets
// Esc, so that no input can make a run wait for ever.
class FuzzHost final : public plat::Host {
 public:
  const char* Name() const override { return "fuzz"; }
  bool Open(plat::Machine&, std::string*) override { return true; }
  void Query(plat::Machine&, plat::QueryKind) override {}
  void WaitForKey(plat::Machine& m) override { plat::PushKey(m, {27, 1}); }
  // No real time passes: the delay is only added to the clock, so a program that pauses 500 ms
  // goes on at once and reads a time at least 500 later.
  void Delay(plat::Machine&, uint32_t milliseconds) override { now_ += milliseconds; }
  // Each reading moves the clock on by 1 ms, so a loop that polls until the time changes still
  // ends. The count wraps at midnight: 86399999 is followed by 0.
  uint32_t MillisecondsOfDay(plat::Machine&) override { return static_cast<uint32_t>(now_++ % 86400000u); }
  int RunProgram(plat::Machine&, const std::string&, const std::string&) override { return 2; }
  void Close(plat::Machine&) override {}

 private:
  uint64_t now_ = 12u * 3600u * 1000u;
};

// Null until BootReaderMachine fills it, so the boot must come before OriginalPictureFile, which
// dereferences it.
std::string* g_pictureFile = nullptr;
int g_pictureFd = -1;

// The last chunk's offset plus its packed size is where the directory ends. A shorter file is
// padded to that with zeros, and an unreadable one becomes all zeros; a longer file is kept whole.
std::string ArchiveBytes() {
  std::string bytes = ReadWholeFile(IssueDir() + "/qv#10.txt");
  const uint32_t size = ChunkOffset(kChunkCount) + PackedSize[kChunkCount];
  if (bytes.size() < size) bytes.resize(size, '\0');
  return bytes;
}

// Registered after dos::Boot, so at exit it runs before any handler registered during the boot.
void LeaveNoScreen() { plat::M().mode = plat::VideoMode::kNone; }

}  // namespace

plat::Machine& BootReaderMachine() {
  static bool booted = false;
  plat::Machine& m = plat::M();
  // Later calls return the same machine as the last input left it; nothing is reset here.
  if (booted) return m;
  booted = true;
  ::setenv("QV_HOST", "headless", 1);
  static char name[] = "fuzz";
  static char* argv[] = {name, nullptr};
  dos::Boot({cfg::kProgramName, cfg::kHeapCap, 1, argv});
  static FuzzHost host;
  m.host = &host;
  std::atexit(LeaveNoScreen);
#if QV_FUZZ_GRAPHICAL
  DisplayStartupCheck();
  GraphicsUnitStartup();
  IssueArchive = MemoryFile(ArchiveBytes());
  g_pictureFile = new std::string(ReadWholeFile(IssueDir() + "/qv#10.pic"));
  if (g_pictureFile->size() < PictureFileSize()) g_pictureFile->resize(PictureFileSize(), '\0');
  // The descriptor holds its own copy of the bytes, so writes through it leave g_pictureFile
  // intact for restoring a picture.
  g_pictureFd = MemoryFile(*g_pictureFile);
  PictureStore = g_pictureFd;
  SetGraphicsMode();
  ClearVideoMemory();
  MousePresent = MouseReset();
  LoadIcons();
#else
  TextStartupChecks();
  MousePresent = MouseReset();
  dos::SetVideoMode(3);
  IssueArchive = MemoryFile(ArchiveBytes());
  dos::SetCursorShape(0x2607);
  MouseShow();
  // Gives OriginalPictureFile an empty string to refer to; the descriptor stays -1 in this build.
  g_pictureFile = new std::string;
#endif
  return m;
}

void PutChunk(uint16_t n, std::span<const uint8_t> text) {
  if (n < 1 || n > kChunkCount) return;
  // Most steps change one text of several: the others keep their packed bytes.
  static std::vector<Bytes> lastText(kChunkCount + 1);
  // Tells a chunk never written from one last given an empty text, since both have an empty
  // lastText. The skip holds only while chunk bytes are changed through PutChunk alone.
  static std::vector<bool> written(kChunkCount + 1, false);
  if (written[n] && std::equal(text.begin(), text.end(), lastText[n].begin(), lastText[n].end())) return;
  const Bytes packed = PackInto(text, PackedSize[n]);
  WriteAt(IssueArchive, ChunkOffset(n), packed);
  lastText[n].assign(text.begin(), text.end());
  written[n] = true;
}

void PutText(std::span<const uint8_t> text) {
  // Clearing comes first so that a short text leaves no tail of a longer one before it.
  std::memset(TextBuffer, 0, kTextBufferSize);
  std::memcpy(TextBuffer, text.data(), text.size() < kTextBufferSize ? text.size() : kTextBufferSize);
}

int PictureFileDescriptor() { return g_pictureFd; }
const std::string& OriginalPictureFile() { return *g_pictureFile; }

void CheckMachine(const char* target, const plat::Machine& m, const char* after) {
  const std::string where = std::string(" after ") + after;
  QV_FUZZ_CHECK(target, m.frame.size() == dos::kVideoMemorySize + dos::kWindowSize,
                "video memory changed its size" + where);
  const plat::Console& c = m.console;
  QV_FUZZ_CHECK(target, c.x1 >= 1 && c.x1 <= c.x2 && c.x2 <= 80 && c.y1 >= 1 && c.y1 <= c.y2 && c.y2 <= 25,
                "the console window left the screen" + where);
  // The window was checked just above, so a cursor inside it is also inside the 80 x 25 screen.
  QV_FUZZ_CHECK(target, c.cx >= c.x1 && c.cx <= c.x2 && c.cy >= c.y1 && c.cy <= c.y2,
                "the console cursor left its window" + where);
}

}  // namespace qvfuzz
