// The VGA DAC: 256 entries of 6-bit levels behind ports 3C7h, 3C8h and 3C9h.
#pragma once

#include <array>
#include <cstdint>

namespace plat {

struct Machine;

struct Dac {
  std::array<std::array<uint8_t, 3>, 256> rgb{};  // 6-bit levels
  uint8_t writeIndex = 0, writeComponent = 0;
  uint8_t readIndex = 0, readComponent = 0;
  bool readMode = false;  // the last index written was the read index (port 3C7h state)
  uint32_t writes = 0;               // writes to 3C8h and 3C9h so far
  uint32_t writesAtWorkPoint = 0;    // ... at the last work point
};

// Long work (reading files, moving the bank window) passes work points, where a host may
// show a changed screen although the program neither polls nor waits. A palette is
// loaded as a run of DAC writes, and a run may span work points (a palette set entry by
// entry as it is read), so a work point reached after DAC writes may lie inside one: a
// half-loaded palette must never show. Answers whether the DAC has not been written since
// the last work point (nor an entry left half written), and makes this the last one.
bool DacSettledAtWorkPoint(Machine& m);

// VGA ports: 3C7h (read index), 3C8h (write index), 3C9h (data). Other ports read FFh
// and ignore writes.
void PortWrite(Machine& m, uint16_t port, uint8_t value);
uint8_t PortRead(Machine& m, uint16_t port);

// The 8-bit value of a 6-bit DAC level.
constexpr uint8_t Level8(uint8_t v) { return static_cast<uint8_t>((v << 2) | (v >> 4)); }

// Colour of text colour c (0..15) as the DAC currently shows it, in 8-bit components.
std::array<uint8_t, 3> TextColourRgb(const Machine& m, uint8_t colour);

}  // namespace plat
