// The system's clocks, as the machine and its hosts read them.
#pragma once

#include <cstdint>

namespace plat {

// Milliseconds since midnight, local time, from the system's real-time clock.
uint32_t SystemMillisecondsOfDay();

// Nanoseconds of the real-time clock into its current second (0 .. 999,999,999): how
// far the wall clock is from its next second, the moment a clock on screen turns.
long RealTimeNanosIntoSecond();

// Microseconds of the monotonic clock (from an unspecified start).
int64_t MonotonicMicros();

// Sleeps for the milliseconds, on through interrupting signals.
void SleepMilliseconds(uint32_t milliseconds);

}  // namespace plat
