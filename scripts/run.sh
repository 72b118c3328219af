#!/usr/bin/env bash
# Sets up everything and starts the reader on the sample issue: gfxread where a display
# is available, txtread otherwise. Arguments are passed on to the reader.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh build
cd build/issue10
if [ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ] && [ -x ../bin/gfxread ]; then
  echo "run: starting gfxread (a display is available)" >&2
  exec ../bin/gfxread "$@"
fi
echo "run: starting txtread (no display found)" >&2
exec ../bin/txtread "$@"
