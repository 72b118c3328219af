// The terminal host: the machine's 80 x 25 text screen in the user's own terminal.
#pragma once

#include "platform/hosts/host.h"

namespace plat {

// The host itself; one per process (it owns the terminal's modes and signal handlers).
Host* MakeTerminalHost();

// Asked at boot, before the program's display query: the terminal has no colours (or
// NO_COLOR is set), so the display combination should answer a monochrome adapter.
bool TerminalWantsMonochrome();

// Asked at boot: the terminal reports the mouse (its description has kmous), so the
// mouse driver may be installed; without it the program runs as with no driver.
bool TerminalHasMouse();

}  // namespace plat
