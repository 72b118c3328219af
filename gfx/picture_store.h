// The picture store "qv#10.pic": the buffers that pictures pass through.
#pragma once

#include <cstdint>

constexpr uint32_t kPieceBufferSize = 40001;
constexpr uint32_t kPcxPaletteBufferSize = 769;

extern uint8_t* PackedPieceBuffer;
extern uint8_t* PixelPieceBuffer;
extern uint8_t* PcxPaletteBuffer;

// The graphics unit's start-up step: both piece buffers (each after a memory check) and
// the PCX palette buffer.
void GraphicsUnitStartup();
