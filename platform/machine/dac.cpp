// The VGA DAC's ports and the colours it shows.
#include "platform/machine/dac.h"

#include "platform/machine/machine.h"

namespace plat {


void PortWrite(Machine& m, uint16_t port, uint8_t value) {
  Dac& d = m.dac;
  if (port == 0x3C8 || port == 0x3C9) ++d.writes;
  switch (port) {
    case 0x3C7:
      d.readIndex = value;
      d.readComponent = 0;
      d.readMode = true;
      break;
    case 0x3C8:
      d.writeIndex = value;
      d.writeComponent = 0;
      d.readMode = false;
      break;
    case 0x3C9:
      d.rgb[d.writeIndex][d.writeComponent] = value & 0x3F;
      if (++d.writeComponent == 3) {
        d.writeComponent = 0;
        ++d.writeIndex;
      }
      break;
    default:
      break;
  }
}

uint8_t PortRead(Machine& m, uint16_t port) {
  Dac& d = m.dac;
  switch (port) {
    case 0x3C7:
      return d.readMode ? 0x03 : 0x00;
    case 0x3C8:
      return d.writeIndex;
    case 0x3C9: {
      const uint8_t v = d.rgb[d.readIndex][d.readComponent];
      if (++d.readComponent == 3) {
        d.readComponent = 0;
        ++d.readIndex;
      }
      return v;
    }
    default:
      return 0xFF;
  }
}
bool DacSettledAtWorkPoint(Machine& m) {
  Dac& d = m.dac;
  const bool settled = d.writes == d.writesAtWorkPoint && d.writeComponent == 0;
  d.writesAtWorkPoint = d.writes;
  return settled;
}

std::array<uint8_t, 3> TextColourRgb(const Machine& m, uint8_t colour) {
  const auto& e = m.dac.rgb[m.attributePalette[colour & 0x0F]];
  return {Level8(e[0]), Level8(e[1]), Level8(e[2])};
}

}  // namespace plat
