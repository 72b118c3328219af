#!/usr/bin/env bash
# Sets up a Debian machine for the readers: installs the missing packages, configures and
# builds in BUILD_DIR (default build/): everything (the programs, the tools, the tests and
# the sample issue), or only the targets named with --target.
# Usage: scripts/setup.sh [--readers | --web] [--target NAME]... [BUILD_DIR [extra cmake arguments...]]
#   --readers      install only what the readers' build needs, not the test tools
#   --web          install only what the web edition's build needs (scripts/web.sh)
#   --target NAME  build NAME (and what it needs) instead of everything; may be repeated
set -euo pipefail
cd "$(dirname "$0")/.."

# What the readers and the sample issue need: a compiler, CMake, pkg-config, SDL2 (gfxread's
# window), ncurses (txtread's terminfo) and libpng with its zlib (screenshots, the issue's
# builder).
readers=(build-essential cmake pkg-config libsdl2-dev libncurses-dev libpng-dev zlib1g-dev)
# What the tests, the benchmarks and the fuzz targets need on top.
testing=(libgtest-dev libgmock-dev libbenchmark-dev tmux xvfb xauth imagemagick xdotool
         python3 clang libclang-rt-14-dev llvm valgrind strace desktop-file-utils locales
         fp-compiler nasm hunspell hunspell-hu
         emscripten node-acorn nodejs chromium python3-pil)
# The web edition: Emscripten (its emcc runs on node, with node-acorn's modules) and Python's
# http.server to serve the page; the sample issue still comes from the native build.
web=(build-essential cmake libpng-dev zlib1g-dev emscripten node-acorn nodejs python3)

packages=("${readers[@]}" "${testing[@]}")
targets=()
while [ $# -gt 0 ]; do
  case "$1" in
    --readers) packages=("${readers[@]}"); shift ;;
    --web) packages=("${web[@]}"); shift ;;
    --target) targets+=("$2"); shift 2 ;;
    *) break ;;
  esac
done

missing=()
for p in "${packages[@]}"; do
  if ! dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed"; then
    missing+=("$p")
  fi
done
# The browser tests' driver comes from npm (tests/web/package-lock.json); a node from
# elsewhere brings its own npm.
if [[ " ${packages[*]} " == *" chromium "* ]] && ! command -v npm >/dev/null; then missing+=(npm); fi
if [ ${#missing[@]} -gt 0 ]; then
  echo "setup: installing ${missing[*]}"
  sudo_cmd=()
  if [ "$(id -u)" -ne 0 ]; then sudo_cmd=(sudo); fi
  export DEBIAN_FRONTEND=noninteractive
  "${sudo_cmd[@]}" apt-get update -qq
  "${sudo_cmd[@]}" apt-get install -y -qq --no-install-recommends "${missing[@]}"
fi

build_dir="${1:-build}"
shift || true
jobs="$(nproc)"
if [ "$jobs" -gt 8 ]; then jobs=8; fi
cmake -S . -B "$build_dir" "$@" >/dev/null
if [ ${#targets[@]} -gt 0 ]; then
  cmake --build "$build_dir" -j "$jobs" --target "${targets[@]}"
else
  cmake --build "$build_dir" -j "$jobs"
fi
