// The in-process test host.
#include "tests/support/test_host.h"

namespace qvtest {

void TestHost::Reset() {
  now_ = 0;
  startMsOfDay_ = 12 * 3600 * 1000;
  lastTimeOfDay_ = 0;
  delays_ = 0;
  delayedMs_ = 0;
  overran_ = false;
  timed_.clear();
  onDelayN_.clear();
  onEveryDelay_ = nullptr;
  watch_ = nullptr;
  onClose_ = nullptr;
}

void TestHost::SetClock(uint8_t hour, uint8_t minute, uint8_t second) {
  startMsOfDay_ = ((hour * 60u + minute) * 60u + second) * 1000u;
}

void TestHost::RunDue(plat::Machine& m) {
  while (!timed_.empty() && timed_.begin()->first <= now_) {
    Action a = std::move(timed_.begin()->second);
    timed_.erase(timed_.begin());
    a(m);
  }
  if (watch_) watch_(m);
  if (now_ >= guard_.ms) {
    overran_ = true;
    m.mouse.buttons = 0;
    plat::MouseSetPosition(m, guard_.pointerX, guard_.pointerY);
    if (!plat::KeyWaiting(m)) plat::PushKey(m, {27, 1});
  }
}

void TestHost::Query(plat::Machine& m, plat::QueryKind) {
  now_ += 1;
  RunDue(m);
}

void TestHost::WaitForKey(plat::Machine& m) {
  while (!plat::KeyWaiting(m)) {
    now_ += 1;
    RunDue(m);
  }
}

void TestHost::Delay(plat::Machine& m, uint32_t milliseconds) {
  now_ += milliseconds;
  ++delays_;
  delayedMs_ += milliseconds;
  for (auto it = onDelayN_.find(delays_); it != onDelayN_.end() && it->first == delays_;
       it = onDelayN_.erase(it)) {
    it->second(m);
  }
  if (onEveryDelay_) onEveryDelay_(m);
  RunDue(m);
}

uint32_t TestHost::MillisecondsOfDay(plat::Machine&) {
  lastTimeOfDay_ = static_cast<uint32_t>((startMsOfDay_ + now_) % (24u * 3600u * 1000u));
  return lastTimeOfDay_;
}

}  // namespace qvtest
