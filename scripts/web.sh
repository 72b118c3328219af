#!/usr/bin/env bash
# The web edition: sets up what it needs (Debian's emscripten and node-acorn), builds the
# sample issue natively (qvbuild) and both readers with Emscripten, puts the pages and files
# together in BUILD_DIR/site and serves that folder on 127.0.0.1 with Python's http.server.
# Usage: scripts/web.sh [--build-only] [--port N] [BUILD_DIR]   (default BUILD_DIR: build-web/)
#   BUILD_DIR/native  the native build of the tools and the sample issue
#   BUILD_DIR/wasm    the Emscripten build of gfxread and txtread
#   BUILD_DIR/site    what is served: index.html, gfxread.html, txtread.html, reader.js,
#                     reader.css, gfxread.js/.wasm, txtread.js/.wasm, qv#10.txt, qv#10.pic
# QV_WEB_JOBS sets the build's parallel jobs (default: the cores, at most 8); QV_WEB_ISSUE names
# a folder that already holds the sample issue (a native build's issue10/): then no native build.
set -euo pipefail
cd "$(dirname "$0")/.."
repo="$PWD"

serve=1
port=8010
while [ $# -gt 0 ]; do
  case "$1" in
    --build-only) serve=0; shift ;;
    --port) port="$2"; shift 2 ;;
    -h|--help) sed -n '2,10p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) break ;;
  esac
done
build="${1:-build-web}"
mkdir -p "$build"
build="$(cd "$build" && pwd)"
jobs="${QV_WEB_JOBS:-$(nproc)}"
if [ "$jobs" -gt 8 ]; then jobs=8; fi

# The packages, then the sample issue from the native tools (only what it needs).
issue="${QV_WEB_ISSUE:-$build/native/issue10}"
if [ -n "${QV_WEB_ISSUE:-}" ]; then
  command -v emcc >/dev/null || { echo "web: no emcc (scripts/setup.sh --web installs it)" >&2; exit 1; }
elif ! command -v emcc >/dev/null || ! dpkg-query -W -f='${Status}' node-acorn 2>/dev/null | grep -q "ok installed"; then
  scripts/setup.sh --web --target issue10 "$build/native" -DBUILD_TESTING=OFF -DQV_WITH_SDL=OFF -DQV_WITH_TERMINAL=OFF
else
  cmake -S . -B "$build/native" -DBUILD_TESTING=OFF -DQV_WITH_SDL=OFF -DQV_WITH_TERMINAL=OFF >/dev/null
  cmake --build "$build/native" -j "$jobs" --target issue10
fi

# Debian's emcc runs its JavaScript tools on the node on the PATH; a node that is not
# Debian's own does not see Debian's node modules (acorn) without NODE_PATH.
export NODE_PATH="${NODE_PATH:+$NODE_PATH:}/usr/share/nodejs"
emcmake cmake -S . -B "$build/wasm" -DQV_WITH_WEB=ON -DCMAKE_BUILD_TYPE=Release >/dev/null
cmake --build "$build/wasm" -j "$jobs"

site="$build/site"
mkdir -p "$site"
cp "$repo"/web/*.html "$repo"/web/reader.js "$repo"/web/reader.css "$site/"
for p in gfxread txtread; do cp "$build/wasm/bin/$p.js" "$build/wasm/bin/$p.wasm" "$site/"; done
cp "$issue/qv#10.txt" "$issue/qv#10.pic" "$site/"
echo "web: the site is in $site"

if [ "$serve" = 1 ]; then
  echo "web: serving at http://127.0.0.1:$port/ (Ctrl-C stops)"
  exec python3 -m http.server --bind 127.0.0.1 --directory "$site" "$port"
fi
