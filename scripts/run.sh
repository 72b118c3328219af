#!/usr/bin/env bash
# Sets up what the readers need, builds them and the sample issue in build-run/ (no tests,
# no benchmarks) and starts the reader on the issue: gfxread where a display is set,
# txtread otherwise, or when gfxread cannot open that display. Arguments are passed on to
# the reader; the reader's exit code is the script's.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh --readers --target gfxread --target txtread --target issue10 build-run -DBUILD_TESTING=OFF
cd build-run/issue10

display="${DISPLAY:-${WAYLAND_DISPLAY:-}}"
if [ -n "$display" ] && [ -x ../bin/gfxread ]; then
  echo "run: starting gfxread (display $display)" >&2
  status=0
  ../bin/gfxread "$@" || status=$?
  # 69 is gfxread's code for a host that cannot start: no window on that display (a stale
  # DISPLAY over ssh, for example). It comes before the reader's first screen, so no
  # session has run; any other code ends the script.
  if [ "$status" -ne 69 ]; then exit "$status"; fi
  echo "run: gfxread could not open a window on display $display (its reason above); starting txtread" >&2
else
  echo "run: starting txtread (no display found)" >&2
fi
exec ../bin/txtread "$@"
