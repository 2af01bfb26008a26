#!/usr/bin/env bash
# Every character of the reference inputs, the sample page and (when the corpus generator is built) a
# generated corpus reaches its listing, and no run draws a line end or other layout control character
# (CR, LF, TAB, FF, VT, NEL, U+2028, U+2029): the shared nothing-lost checker over the JSON dump fails
# on either.
# usage: nothing_lost_test.sh EXPORTER SOURCE_DIR [CORPUS_GENERATOR]
set -u
exe="$1"
src="$2"
corpus="${3:-}"
checker="$src/../shared/tools/nothing-lost"
if [ ! -f "$checker" ]; then
  echo "SKIPPED: no checker at $checker"
  exit 77
fi
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
inputs=("$src/tests/reference" "$src/data/Folionix.asp")
if [ -n "$corpus" ] && [ -x "$corpus" ]; then
  for seed in 1 2 3; do
    "$corpus" 150K "$work/corpus$seed.asp" "$seed" >/dev/null || exit 1
  done
  inputs+=("$work")
fi
python3 "$checker" --exporter "$exe" --jobs 2 -q --filter '*.asp;*.css;*.js;*.vbs' "${inputs[@]}"
