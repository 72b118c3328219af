#!/usr/bin/env bash
# Sets up everything and runs the whole test suite twice: in the normal build (build/)
# and in a build with AddressSanitizer and UndefinedBehaviorSanitizer (build-asan/), then
# runs every libFuzzer target (clang, build-fuzz/) for a bounded time.
set -euo pipefail
cd "$(dirname "$0")/.."
jobs="$(nproc)"
if [ "$jobs" -gt 8 ]; then jobs=8; fi

scripts/setup.sh build
echo "== tests: normal build"
ctest --test-dir build --output-on-failure -j "$jobs"

scripts/setup.sh build-asan -DQV_SANITIZE=ON -DQV_BUILD_BENCH=OFF -DCMAKE_BUILD_TYPE=Debug
echo "== tests: AddressSanitizer + UndefinedBehaviorSanitizer build"
ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
  ctest --test-dir build-asan --output-on-failure -j "$jobs"

echo "== fuzz: libFuzzer targets (AddressSanitizer + UndefinedBehaviorSanitizer), ${QV_FUZZ_SECONDS:-30} s each"
scripts/fuzz.sh "${QV_FUZZ_SECONDS:-30}"
