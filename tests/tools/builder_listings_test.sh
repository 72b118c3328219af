#!/usr/bin/env bash
# Every code listing of the sample issue compiles: Pascal with the Free Pascal compiler in
# Turbo Pascal mode against the stub units of issue/listings/stubs/, assembly with NASM into
# a flat binary. Skipped (exit 77) where the compilers are not installed.
# Usage: builder_listings_test.sh QVBUILD ISSUE_SOURCES WORK_DIR
set -uo pipefail
qvbuild=$1 issue=$2 work=$3

missing=()
command -v fpc >/dev/null || missing+=(fp-compiler)
command -v nasm >/dev/null || missing+=(nasm)
if [ ${#missing[@]} -gt 0 ]; then
  echo "SKIPPED: ${missing[*]} not installed (scripts/setup.sh installs them with the test tools)"
  exit 77
fi

rm -rf "$work"
mkdir -p "$work/units" "$work/out"
"$qvbuild" --listings "$issue" "$work/src" || exit 1
# The stubs first: TpSys, loaded before every program's own uses clause, gives the port
# arrays that Turbo Pascal's System unit has.
for unit in tpsys crt dos; do
  if ! fpc -Mtp -s -Rintel -FE"$work/units" "$issue/listings/stubs/$unit.pas" >"$work/units/$unit.log" 2>&1; then
    cat "$work/units/$unit.log"
    echo "FAILED: the stub unit $unit does not compile"
    exit 1
  fi
done

count=0
failed=0
while IFS=$'\t' read -r kind name where file; do
  count=$((count + 1))
  log="$work/out/$name.log"
  if [ "$kind" = pascal ]; then
    fpc -Mtp -s -Rintel -Fu"$work/units" -Fatpsys -FE"$work/out" "$work/src/$file" >"$log" 2>&1
  else
    nasm -f bin -o "$work/out/$name.bin" "$work/src/$file" >"$log" 2>&1
  fi
  if [ $? -ne 0 ]; then
    failed=$((failed + 1))
    echo "FAILED: $kind listing $name ($where):"
    grep -E 'Error|Fatal|error' "$log" | grep -v 'returned an error exitcode' | sed 's/^/    /'
  fi
done <"$work/src/listings.tsv"

echo "$count listings, $failed that do not compile"
if [ "$count" -eq 0 ]; then
  echo "FAILED: no listing is marked in the sources (%% listing pascal NAME ... %% end listing)"
  exit 1
fi
[ "$failed" -eq 0 ]
