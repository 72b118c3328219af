// Opening the issue archive and loading chunks; start-up reports and I/O stops.
#include "archive/archive.h"

#include <cstring>

#include "archive/unpack.h"

uint8_t* PackedBuffer = nullptr;
uint8_t* TextBuffer = nullptr;
dos::FileHandle IssueArchive = dos::kNoFile;
dos::FileHandle PictureStore = dos::kNoFile;

const char TitleLine[] = "ZORBIKAN #10 - TRAXUM & KIRPO T\xA1M";
const char MemoryMessage[] = "Sorry, guy! Nincs el\x82g mem\xA2ria!";

namespace {

void WriteLine(const char* text) {
  dos::ConWrite(text);
  dos::ConWrite("\r\n");
}

}  // namespace

void FatalStartupReport(const char* message) {
  WriteLine(TitleLine);
  WriteLine("");
  WriteLine(message);
  dos::Halt(0);
}

void FatalIoStop(int errorNumber) { dos::IoStop(errorNumber); }

void OpenIssueArchive(bool withPictureStore) {
  if (dos::FileOpenRead("qv#10.txt", &IssueArchive) != 0) {
    FatalStartupReport("Sorry guy, nincs meg a QV#10.TXT!");
  }
  if (withPictureStore && dos::FileOpenRead("qv#10.pic", &PictureStore) != 0) {
    FatalStartupReport("Sorry guy, nincs meg a QV#10.PIC!");
  }
}

void ReadNext(dos::FileHandle file, uint8_t* buffer, uint32_t count) {
  uint32_t done = 0;
  const int error = dos::FileRead(file, buffer, count, &done);
  if (error != 0) FatalIoStop(error);
  if (done < count) FatalIoStop(dos::kShortRead);
}

void ReadExactly(dos::FileHandle file, uint32_t offset, uint8_t* buffer, uint32_t count) {
  const int error = dos::FileSeek(file, offset);
  if (error != 0) FatalIoStop(error);
  ReadNext(file, buffer, count);
}

void LoadChunk(uint16_t n) {
  std::memset(PackedBuffer, 0, kPackedBufferSize);
  std::memset(TextBuffer, 0, kTextBufferSize);
  // No chunk has a number outside 1 .. kChunkCount; asking for one leaves an empty text.
  if (n < 1 || n > kChunkCount) return;
  const uint32_t packed = PackedSize[n] <= kPackedBufferSize ? PackedSize[n] : kPackedBufferSize;
  ReadExactly(IssueArchive, ChunkOffset(n), PackedBuffer, packed);
  UnpackChunk(PackedBuffer, packed, TextBuffer, kTextBufferSize);
}
