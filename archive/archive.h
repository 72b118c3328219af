// The issue archive "qv#10.txt": opening it, loading one chunk into the shared buffers,
// and the two ways a failure ends the program.
#pragma once

#include <cstdint>

#include "archive/chunk_directory.h"
#include "platform/dos.h"

constexpr uint32_t kPackedBufferSize = 30000;
constexpr uint32_t kTextBufferSize = 60000;

// Both buffers come from the pool at start-up and live for the whole run. After
// LoadChunk(n) the TextBuffer holds UnpackedSize[n] bytes of text and zeros after them.
extern uint8_t* PackedBuffer;
extern uint8_t* TextBuffer;

// The open data files (kNoFile until OpenIssueArchive).
extern dos::FileHandle IssueArchive;
extern dos::FileHandle PictureStore;

// "ZORBIKAN #10 - TRAXUM & KIRPO TíM" in the issue's code page.
extern const char TitleLine[];
// "Sorry, guy! Nincs elég memória!", the memory message of both programs.
extern const char MemoryMessage[];

// Opens "qv#10.txt" and, for the graphical reader, "qv#10.pic"; a file that cannot be
// opened ends the program with its FatalStartupReport.
void OpenIssueArchive(bool withPictureStore);

// Reads chunk n into the PackedBuffer and unpacks it into the TextBuffer.
void LoadChunk(uint16_t n);

// The byte of the TextBuffer at 1-based position p; positions outside the buffer read 0,
// as the zero tail after every text does.
inline uint8_t TextByte(uint32_t p) {
  return (p >= 1 && p <= kTextBufferSize) ? TextBuffer[p - 1] : 0;
}

// The title line, an empty line and the message on the console, then exit code 0.
[[noreturn]] void FatalStartupReport(const char* message);

// Ends the program at once with the I/O error number as its exit code.
[[noreturn]] void FatalIoStop(int errorNumber);

// Positions a data file and reads exactly count bytes, or stops the program.
void ReadExactly(dos::FileHandle file, uint32_t offset, uint8_t* buffer, uint32_t count);
// Reads exactly count bytes from the current position, or stops the program.
void ReadNext(dos::FileHandle file, uint8_t* buffer, uint32_t count);
