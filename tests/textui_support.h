// A host for in-process tests of the text-mode presentation: a virtual clock that the
// test sets, input that arrives at given times or delays, and a guard against hangs.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "platform/hosts/host.h"
#include "platform/machine/machine.h"

namespace textui {

class ScriptedHost final : public plat::Host {
 public:
  using Action = std::function<void(plat::Machine&)>;

  const char* Name() const override { return "textui-test"; }
  bool Open(plat::Machine&, std::string*) override { return true; }
  void Query(plat::Machine& m, plat::QueryKind kind) override;
  void WaitForKey(plat::Machine& m) override;
  void Delay(plat::Machine& m, uint32_t milliseconds) override;
  uint32_t MillisecondsOfDay(plat::Machine&) override;
  int RunProgram(plat::Machine&, const std::string&, const std::string&) override { return 2; }
  void Close(plat::Machine&) override {}

  // The time of day at virtual time 0.
  void SetClock(uint8_t hour, uint8_t minute, uint8_t second);
  // Moves the clock on (as if the program had waited) without any query.
  void Advance(uint64_t ms) { now_ += ms; }

  // Runs action once the virtual clock has reached ms (checked at every query and delay).
  void At(uint64_t ms, Action action);
  // Runs action during the program's n-th delay (counted from 1 since the last Reset).
  void OnDelay(uint32_t n, Action action);
  // Runs after every delay and every query, for tests that watch the screen as it runs.
  void Watch(Action action) { watch_ = std::move(action); }

  uint64_t Now() const { return now_; }
  uint32_t Delays() const { return delays_; }
  uint64_t DelayedMs() const { return delayedMs_; }
  // The last time of day handed out (what a seed from the clock was made of).
  uint32_t LastTimeOfDay() const { return lastTimeOfDay_; }
  // The guard fired: the code under test kept waiting past the limit.
  bool Overran() const { return overran_; }

  void Reset();

 private:
  void RunDue(plat::Machine& m);

  uint64_t now_ = 0;
  uint32_t startMsOfDay_ = 12 * 3600 * 1000;
  uint32_t lastTimeOfDay_ = 0;
  uint32_t delays_ = 0;
  uint64_t delayedMs_ = 0;
  bool overran_ = false;
  std::multimap<uint64_t, Action> timed_;
  std::multimap<uint32_t, Action> onDelay_;
  Action watch_;
};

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
