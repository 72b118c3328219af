// The in-process test host of both readers' tests: a virtual clock, actions that run at
// given times or delays, and a guard that breaks every wait once the clock has run too far.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "platform/hosts/host.h"
#include "platform/machine/machine.h"

namespace qvtest {

// Virtual time moves 1 ms a query (and a turn of a key wait) and by each delay's length;
// timed actions run once their time has come, checked at every query and delay.
class TestHost final : public plat::Host {
 public:
  using Action = std::function<void(plat::Machine&)>;

  // How one reader's tests want the guard: the virtual time after which every wait is
  // broken, and where the pointer is put then (driver units). The guard releases the
  // buttons and keeps Escape in the key buffer as well.
  struct Guard {
    uint64_t ms;
    int pointerX, pointerY;
  };

  TestHost(const char* name, Guard guard) : name_(name), guard_(guard) {}

  const char* Name() const override { return name_; }
  bool Open(plat::Machine&, std::string*) override { return true; }
  void Query(plat::Machine& m, plat::QueryKind kind) override;
  void WaitForKey(plat::Machine& m) override;
  void Delay(plat::Machine& m, uint32_t milliseconds) override;
  uint32_t MillisecondsOfDay(plat::Machine&) override;
  int RunProgram(plat::Machine&, const std::string&, const std::string&) override { return 2; }
  void Close(plat::Machine& m) override {
    if (onClose_) onClose_(m);
  }

  // The time of day at virtual time 0 (noon unless set).
  void SetClock(uint8_t hour, uint8_t minute, uint8_t second);
  // Moves the clock on (as if the program had waited) without any query.
  void Advance(uint64_t ms) { now_ += ms; }

  // Runs action once the virtual clock has reached ms.
  void At(uint64_t ms, Action action) { timed_.emplace(ms, std::move(action)); }
  // Runs action during the program's n-th delay (counted from 1 since the last Reset).
  void OnDelay(uint32_t n, Action action) { onDelayN_.emplace(n, std::move(action)); }
  // Runs after every delay (the screensaver's steps).
  void OnEveryDelay(Action action) { onEveryDelay_ = std::move(action); }
  // Runs after every delay and every query, for tests that watch the screen as it runs.
  void Watch(Action action) { watch_ = std::move(action); }
  // Runs when the run ends (an I/O stop inside a death test reports the state through it).
  void OnClose(Action action) { onClose_ = std::move(action); }

  uint64_t Now() const { return now_; }
  uint32_t Delays() const { return delays_; }
  uint64_t DelayedMs() const { return delayedMs_; }
  // The last time of day handed out (what a seed from the clock was made of).
  uint32_t LastTimeOfDay() const { return lastTimeOfDay_; }
  // The guard fired: the code under test kept waiting past the limit.
  bool Overran() const { return overran_; }

  // Back to virtual time 0 at noon, with no actions and nothing counted.
  void Reset();

 private:
  void RunDue(plat::Machine& m);

  const char* name_;
  Guard guard_;
  uint64_t now_ = 0;
  uint32_t startMsOfDay_ = 12 * 3600 * 1000;
  uint32_t lastTimeOfDay_ = 0;
  uint32_t delays_ = 0;
  uint64_t delayedMs_ = 0;
  bool overran_ = false;
  std::multimap<uint64_t, Action> timed_;
  std::multimap<uint32_t, Action> onDelayN_;
  Action onEveryDelay_, watch_, onClose_;
};

}  // namespace qvtest
