// The booted reader machine that the chunk-text and picture targets run their logic in.
#pragma once

#include <cstdint>
#include <span>
#include <string>

#include "platform/machine/machine.h"

namespace qvfuzz {

// Boots this program's machine once per process, the way its start-up chain does, on a host
// that never waits (a read of an empty keyboard finds Esc), with the sample issue's data files
// (or zero-filled ones of the directory's sizes) as in-memory files in place of the files on disk.
plat::Machine& BootReaderMachine();

// Replaces chunk n's packed bytes in the archive with text packed, cut or padded to its
// PackedSize; LoadChunk(n) then unpacks what fits.
void PutChunk(uint16_t n, std::span<const uint8_t> text);
// The TextBuffer as LoadChunk leaves it: text from position 1 (cut to the buffer), zeros after.
void PutText(std::span<const uint8_t> text);

// The picture file as an in-memory file, and its bytes as booted.
int PictureFileDescriptor();
const std::string& OriginalPictureFile();

// What must hold after any drawing: the machine's screen memory has its sizes and the console
// its window and cursor inside the 80 x 25 screen.
void CheckMachine(const char* target, const plat::Machine& m, const char* after);

}  // namespace qvfuzz
