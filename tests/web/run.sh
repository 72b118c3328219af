#!/usr/bin/env bash
# The browser tests (CTest's web_browser): builds the web edition with Emscripten beside the
# native build, installs puppeteer-core from the lockfile, and runs web_test.js in Debian's
# chromium. Without emcc, chromium or node it says what is missing and is skipped (77).
# Usage: run.sh SOURCE_DIR NATIVE_BIN ISSUE_DIR WORK_DIR TEXT_SHOT_TOOL
set -euo pipefail
src="$1" bin="$2" issue="$3" work="$4" textshot="$5"
missing=()
command -v emcc >/dev/null || missing+=(emscripten)
command -v "${QV_CHROMIUM:-chromium}" >/dev/null || missing+=(chromium)
command -v node >/dev/null || missing+=(nodejs)
command -v npm >/dev/null || missing+=(npm)
python=/usr/bin/python3; [ -x "$python" ] || python=python3
"$python" -c 'import PIL' 2>/dev/null || missing+=(python3-pil)
if [ ${#missing[@]} -gt 0 ]; then
  echo "web tests skipped: ${missing[*]} missing (scripts/setup.sh installs them)"
  exit 77
fi
mkdir -p "$work"
# The web build: only the programs (the issue is the native build's).
QV_WEB_ISSUE="$issue" QV_WEB_JOBS="${QV_WEB_JOBS:-2}" "$src/scripts/web.sh" --build-only "$work/build" >"$work/build.log" 2>&1 ||
  { tail -30 "$work/build.log"; exit 1; }
# The driver, as the lockfile pins it.
driver="$work/driver"
mkdir -p "$driver"
if ! cmp -s "$src/tests/web/package-lock.json" "$driver/package-lock.json" || [ ! -d "$driver/node_modules" ]; then
  cp "$src/tests/web/package.json" "$src/tests/web/package-lock.json" "$driver/"
  (cd "$driver" && npm ci --no-audit --no-fund --loglevel=error)
fi
export QV_CHROMIUM="$(command -v "${QV_CHROMIUM:-chromium}")"
NODE_PATH="$driver/node_modules" exec node "$src/tests/web/web_test.js" "$work/build/site" "$bin" "$work/run" "$textshot"
