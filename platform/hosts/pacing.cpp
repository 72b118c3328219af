// The blink phases and the idle rule before a host opens.
#include "platform/hosts/pacing.h"

#include <poll.h>

#include <algorithm>

#include "platform/posix/clocks.h"

namespace plat::pacing {

bool BlinkOn(int64_t nowMs) { return (nowMs / kBlinkHalfPeriodMs) % 2 == 0; }
bool CursorOn(int64_t nowMs) { return (nowMs / kCursorHalfPeriodMs) % 2 == 0; }
int64_t NextBlinkTurnMs(int64_t nowMs) { return (nowMs / kBlinkHalfPeriodMs + 1) * kBlinkHalfPeriodMs; }
int64_t NextCursorTurnMs(int64_t nowMs) { return (nowMs / kCursorHalfPeriodMs + 1) * kCursorHalfPeriodMs; }

int64_t NextSelfChangeUs(int64_t nowUs, bool blink, bool cursor) {
  int64_t due = nowUs + 1000000 - RealTimeNanosIntoSecond() / 1000 + 1000;
  const int64_t ms = nowUs / 1000;
  if (blink) due = std::min(due, NextBlinkTurnMs(ms) * 1000);
  if (cursor) due = std::min(due, NextCursorTurnMs(ms) * 1000);
  return due;
}

bool BusyLookDue(int64_t nowUs, int64_t lastPresentUs, int64_t* lastLookUs, int64_t refreshUs) {
  if (refreshUs < kBusyPresentUs) refreshUs = kBusyPresentUs;
  if (nowUs - lastPresentUs < refreshUs || nowUs - *lastLookUs < refreshUs) return false;
  *lastLookUs = nowUs;
  return true;
}

void IdleBeforeOpen(int* run) {
  if (++*run >= kIdleQueries) {
    *run = 0;
    ::poll(nullptr, 0, 1);
  }
}

}  // namespace plat::pacing
