// How the interactive hosts pace a program that polls: when a run of queries means it
// waits (and the host may block), how often input is looked at, and the VGA's blink.
#pragma once

#include <cstdint>

namespace plat::pacing {

// The program's queries come in runs; a run this long (or this old) that brought
// nothing new means the program waits for input, and the host may block.
inline constexpr int kIdleQueries = 200;
inline constexpr int64_t kIdleRunUs = 2000;
// Input is looked at no more often than this while the program is busy querying.
inline constexpr int64_t kInputCheckUs = 500;

// The longest single block while idle. Everything the host knows to be due (the clock's
// next second, a blink, a pending Esc) ends a block on time; this bound only keeps a
// program that watches the clock in ways the host cannot see from waiting long. The
// terminal's is short; the window's is long, as it sees more of what is due.
inline constexpr int64_t kTerminalIdleBlockCapMs = 50;
inline constexpr int64_t kWindowIdleBlockCapUs = 500000;

// The blink phases of a text screen. Characters with attribute bit 7 blink (the VGA's
// default, rather than a bright background): shown, then hidden, for 16 frames each of
// the VGA's 70 Hz; the cursor blinks twice as fast.
inline constexpr int kBlinkHalfPeriodMs = 229;
inline constexpr int kCursorHalfPeriodMs = 114;

// Blinking characters show at this moment of the monotonic clock (in the first half of
// each period); the cursor likewise.
bool BlinkOn(int64_t nowMs);
bool CursorOn(int64_t nowMs);
// The next moment (ms) at which the blink phase, or the cursor's, turns.
int64_t NextBlinkTurnMs(int64_t nowMs);
int64_t NextCursorTurnMs(int64_t nowMs);
// The next moment (monotonic µs) at which the screen may change by itself: just after the
// wall clock's next second (the readers draw the time of day) and, where the screen shows
// them, at the next turn of blinking characters and of the text cursor.
int64_t NextSelfChangeUs(int64_t nowUs, bool blink, bool cursor);

// Before the host shows anything, a program that polls only gets the idle rule: every
// kIdleQueries-th query in *run sleeps for a millisecond.
void IdleBeforeOpen(int* run);

// Long work (file reads, bank-window moves) shows a changed screen no more often than
// this, counted from the last picture shown and from the last look at the screen.
inline constexpr int64_t kBusyPresentUs = 16000;
// Whether a work point at nowUs may look at the screen; a look moves *lastLookUs.
// refreshUs is the host's own period when that is longer (a window's frame).
bool BusyLookDue(int64_t nowUs, int64_t lastPresentUs, int64_t* lastLookUs, int64_t refreshUs = kBusyPresentUs);

}  // namespace plat::pacing
