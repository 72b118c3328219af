#!/usr/bin/env bash
# The prose of the sample issue is spelled right: hunspell's Hungarian dictionary, with the
# issue's invented names and technical words (issue/names.txt and issue/names/*.txt) and the
# names that the generator makes from the pools' name parts on top.
# A word that starts with a listed name (its suffixed forms: "Zorbikanban") counts as known.
# Lists every unknown word with how often it occurs and one paragraph it stands in.
# Skipped (exit 77) where hunspell or its Hungarian dictionary is not installed.
# Usage: builder_spelling_test.sh QVBUILD ISSUE_SOURCES WORK_DIR
set -uo pipefail
qvbuild=$1 issue=$2 work=$3

if ! command -v hunspell >/dev/null || [ ! -e /usr/share/hunspell/hu_HU.dic ]; then
  echo "SKIPPED: hunspell or hunspell-hu not installed (scripts/setup.sh installs them with the test tools)"
  exit 77
fi
rm -rf "$work"
mkdir -p "$work"
"$qvbuild" --prose "$issue" >"$work/prose.txt" || exit 1
# The generator's invented names (a walkthrough's places, items, foes) are known words too.
"$qvbuild" --names "$issue" >"$work/invented.txt" || exit 1
cat "$issue"/names.txt "$issue"/names/*.txt "$work/invented.txt" 2>/dev/null | sed 's/%%.*//; s/[[:space:]]*$//' |
  grep -v '^$' | sort -u >"$work/names.txt"
# Words with digits are codes, sizes and models; hunspell is not asked about them.
LC_ALL=C.UTF-8 hunspell -d hu_HU -p "$work/names.txt" -l <"$work/prose.txt" | grep -v '[0-9]' |
  awk -v names="$work/names.txt" '
    BEGIN { while ((getline n < names) > 0) known[n] = 1 }
    {
      w = $0
      sub(/^[.]+/, "", w)  # a file extension: ".EXE"
      ok = 0
      # A name of three letters or more covers what starts with it; a shorter one ("CX") its
      # forms with a hyphen ("CX-ben").
      for (n in known) { p = (length(n) >= 3) ? n : (n "-"); if (index(w, p) == 1) { ok = 1; break } }
      if (!ok) print $0
    }' | sort | uniq -c | sort -rn >"$work/unknown.txt"
count=$(wc -l <"$work/unknown.txt")
if [ "$count" -gt 0 ]; then
  echo "FAILED: $count words that hunspell -d hu_HU does not know and issue/names*.txt does not list:"
  while read -r times word; do
    example=$(grep -m1 -F -- "$word" "$work/prose.txt" | LC_ALL=C.UTF-8 awk -v w="$word" '{
      i = index($0, w); from = i > 40 ? i - 40 : 1; print (from > 1 ? "..." : "") substr($0, from, 100) }')
    printf '  %-24s %4s times, as in: %s\n' "$word" "$times" "$example"
  done <"$work/unknown.txt"
  exit 1
fi
echo "$(wc -w <"$work/prose.txt") words of prose, all known"
