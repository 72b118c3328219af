// The blink phases and the idle rule before a host opens.
#include "platform/hosts/pacing.h"

#include <poll.h>

namespace plat::pacing {

bool BlinkOn(int64_t nowMs) { return (nowMs / kBlinkHalfPeriodMs) % 2 == 0; }
bool CursorOn(int64_t nowMs) { return (nowMs / kCursorHalfPeriodMs) % 2 == 0; }
int64_t NextBlinkTurnMs(int64_t nowMs) { return (nowMs / kBlinkHalfPeriodMs + 1) * kBlinkHalfPeriodMs; }
int64_t NextCursorTurnMs(int64_t nowMs) { return (nowMs / kCursorHalfPeriodMs + 1) * kCursorHalfPeriodMs; }

void IdleBeforeOpen(int* run) {
  if (++*run >= kIdleQueries) {
    *run = 0;
    ::poll(nullptr, 0, 1);
  }
}

}  // namespace plat::pacing
