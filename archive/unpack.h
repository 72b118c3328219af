// UnpackChunk: decodes one packed chunk (the LZ stream of flag words and byte data) into its text.
#pragma once

#include <cstdint>

struct UnpackResult {
  uint32_t produced;  // bytes written to the destination, always at its start and never more than capacity
  uint32_t consumed;  // bytes of the source that were read, never more than sourceLength
  bool complete;      // the end code was reached; false means the stream broke one of the bounds
};

// Decodes the stream at source into destination until the end code. The decoder never reads past
// sourceLength, never writes past capacity and never copies from before the start of the output: a
// stream that would do so stops at the item that breaks the bound, keeps the whole items before it
// (nothing of that item is written) and reports complete = false. Only destination[0, produced) is
// written, so whatever the caller had put after that stays as it was. The source and the destination
// must not overlap. No allocation; one pass.
UnpackResult UnpackChunk(const uint8_t* source, uint32_t sourceLength, uint8_t* destination,
                         uint32_t capacity);
