#!/usr/bin/env bash
# Builds the libFuzzer targets with clang in build-fuzz/ and runs every one for SECONDS
# (default 30) from seed corpora of the sample issue; exits non-zero on any finding and
# names its crash file. QV_FUZZ_JOBS sets how many targets run at once (default: up to 8).
set -euo pipefail
cd "$(dirname "$0")/.."
root="$(pwd)"
seconds="${1:-30}"
build="${QV_FUZZ_BUILD:-$root/build-fuzz}"
cores="$(nproc)"
jobs="${QV_FUZZ_JOBS:-$((cores < 8 ? cores : 8))}"
buildjobs=$((cores < 8 ? cores : 8))

# name, seed folder, extra libFuzzer flags
targets=(
  "fuzz_unpack unpack -max_len=8192"
  "fuzz_picture picture"
  "fuzz_catalogue_txt catalogue"
  "fuzz_catalogue_gfx catalogue"
  "fuzz_main_menu_txt main_menu"
  "fuzz_main_menu_gfx main_menu"
  "fuzz_pager_txt pager"
  "fuzz_pager_gfx pager"
  "fuzz_term_input term_input -max_len=512"
)

echo "== fuzz: building the targets in $build"
mkdir -p "$build"
CC="${CC:-clang}" CXX="${CXX:-clang++}" cmake -S . -B "$build" -DQV_FUZZ=ON -DQV_BUILD_BENCH=OFF >"$build/configure.log" 2>&1 ||
  { cat "$build/configure.log"; exit 1; }
cmake --build "$build" -j "$buildjobs" --target qv_fuzz

out="$build/fuzz"
rm -rf "$out/seeds" "$out/logs" "$out/findings"
mkdir -p "$out/logs" "$out/corpus" "$out/findings"
"$out/bin/qv_fuzz_seeds" "$build/issue10" "$out/seeds"
cp -r tests/fuzz/seeds/. "$out/seeds/"
export QV_ISSUE_DIR="$build/issue10"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1}"

run_target() {
  local name="$1" seeds="$2"
  shift 2
  mkdir -p "$out/corpus/$name" "$out/findings/$name"
  # -timeout makes a hang a finding; -rss_limit_mb one that eats the memory.
  "$out/bin/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -print_final_stats=1 \
    -artifact_prefix="$out/findings/$name/" "$@" "$out/corpus/$name" "$out/seeds/$seeds" \
    >"$out/logs/$name.log" 2>&1
  echo $? >"$out/logs/$name.rc"
}

echo "== fuzz: ${#targets[@]} targets, ${seconds} s each, $jobs at once"
running=0
for t in "${targets[@]}"; do
  # shellcheck disable=SC2086
  run_target $t &
  running=$((running + 1))
  if [ "$running" -ge "$jobs" ]; then
    wait -n || true
    running=$((running - 1))
  fi
done
wait || true

failed=0
for t in "${targets[@]}"; do
  name="${t%% *}"
  rc="$(cat "$out/logs/$name.rc" 2>/dev/null || echo 99)"
  done_line="$(grep -E '#[0-9]+[[:space:]]+DONE' "$out/logs/$name.log" | tail -1 | sed 's/^#\([0-9]*\)[[:space:]]*DONE[[:space:]]*/\1 runs, /' || true)"
  crashes="$(find "$out/findings/$name" -type f 2>/dev/null)"
  if [ "$rc" != 0 ] || [ -n "$crashes" ]; then
    failed=1
    echo "FAIL $name (exit $rc)"
    grep -E 'invariant broken|runtime error|ERROR: |SUMMARY' "$out/logs/$name.log" | head -5 | sed 's/^/     /'
    for c in $crashes; do echo "     crash file: $c"; done
    echo "     log: $out/logs/$name.log"
    echo "     replay: $out/bin/$name <crash file>"
  else
    echo "ok   $name: $done_line"
  fi
done
exit "$failed"
