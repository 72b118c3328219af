// The VGA's default tables: the DAC of mode 3 and of mode 101h, and mode 3's attribute palette.
#pragma once

#include <array>
#include <cstdint>

#include "platform/machine/dac.h"

namespace plat {

// Loads the default tables of mode 3 (text) or mode 101h (256 colours) into the DAC.
void LoadTextModeDac(Dac& dac);
void LoadGraphicsModeDac(Dac& dac);

// Mode 3's attribute controller: text colour -> DAC entry.
void LoadTextAttributePalette(std::array<uint8_t, 16>& palette);

}  // namespace plat
