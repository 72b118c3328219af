#!/usr/bin/env bash
# Sets up what the readers need, builds them and the sample issue in build-run/ (no tests,
# no benchmarks) and starts the reader on the issue: gfxread where a display is set,
# txtread otherwise, or when gfxread cannot open that display. Arguments are passed on to
# the reader; the reader's exit code is the script's.
set -euo pipefail
cd "$(dirname "$0")/.."
# Only the reader that starts is built (and txtread later, if gfxread cannot open a window),
# in Release: reading needs no debug information.
build() {
  scripts/setup.sh --readers --target issue10 "$@" build-run -DBUILD_TESTING=OFF -DCMAKE_BUILD_TYPE=Release
}

display="${DISPLAY:-${WAYLAND_DISPLAY:-}}"
if [ -n "$display" ]; then
  build --target gfxread
fi
if [ -n "$display" ] && [ -x build-run/bin/gfxread ]; then
  echo "run: starting gfxread (display $display)" >&2
  status=0
  (cd build-run/issue10 && ../bin/gfxread "$@") || status=$?
  # 69 is gfxread's code for a host that cannot start: no window on that display (a stale
  # DISPLAY over ssh, for example). It comes before the reader's first screen, so no
  # session has run; any other code ends the script.
  if [ "$status" -ne 69 ]; then exit "$status"; fi
  echo "run: gfxread could not open a window on display $display (its reason above); starting txtread" >&2
else
  echo "run: starting txtread (no display found)" >&2
fi
build --target txtread
cd build-run/issue10
exec ../bin/txtread "$@"
