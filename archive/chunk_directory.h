// The compiled-in directory of the issue archive: chunk sizes and offsets.
#pragma once

#include <cstdint>

constexpr uint16_t kChunkCount = 227;

// Bytes that chunk n occupies in the archive, and bytes of text it unpacks to.
extern const uint16_t PackedSize[kChunkCount + 1];
extern const uint16_t UnpackedSize[kChunkCount + 1];

// Byte offset of chunk n in the archive: the sum of the packed sizes before it.
uint32_t ChunkOffset(uint16_t n);
