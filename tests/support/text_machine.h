// In-process tests of the text-mode presentation: the test host (a virtual clock that the
// test sets, input that arrives at given times or delays, a guard against hangs) and
// txtread's machine booted on it, with screen access.
#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "platform/machine/machine.h"
#include "tests/support/test_host.h"

namespace textui {

// The text-mode tests' host: the common test host, its guard set for the text screen.
using ScriptedHost = qvtest::TestHost;

// Virtual milliseconds after which the guard breaks every wait: it releases the buttons,
// moves the pointer to the top-left cell and keeps a key in the buffer.
constexpr uint64_t kGuardMs = 600000;

// The one test host of the process. It is never destroyed: the platform's exit handling
// may still close it after the tests have run.
ScriptedHost& TheHost();

// Boots txtread's machine on the headless host in this process with the given parameters
// and extra environment (set only for the boot), then puts the test host in its place
// (reset) and sets video mode 3. Answers the machine.
plat::Machine& BootText(const std::vector<std::string>& params = {},
                        const std::map<std::string, std::string>& env = {});

// The text screen as 25 UTF-8 lines (no line ends), and one cell's attribute.
std::vector<std::string> ScreenRows(const plat::Machine& m);
uint8_t AttrAt(const plat::Machine& m, int column, int row);
uint8_t CharAt(const plat::Machine& m, int column, int row);
// The UTF-8 text of columns from .. from + count - 1 of a row.
std::string RowText(const plat::Machine& m, int row, int from, int count);

// Fills every cell with character c in attribute a.
void FillScreen(plat::Machine& m, uint8_t c, uint8_t a);

// Puts the pointer on a cell (driver units: 8 a cell) or presses buttons (bit 0 left).
void PointerTo(plat::Machine& m, int column, int row);
void Buttons(plat::Machine& m, uint16_t bits);
void PushKey(plat::Machine& m, uint8_t ascii, uint8_t scan);

}  // namespace textui
