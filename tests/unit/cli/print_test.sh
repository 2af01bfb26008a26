#!/usr/bin/env bash
# Prints through a real CUPS scheduler of the test's own (its own folders and socket, a queue that
# writes PDF) and reads back what reached the queue: the listing's gutter and text, only the pages
# asked for. Skips (77) where such a scheduler cannot start here.
set -u
checks="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/checks.sh"
exe="$1"
sample="$2"
. "$checks"

. "$(cd "$(dirname "${BASH_SOURCE[0]}")/../common" && pwd)/cups-session.sh"

work=$(mktemp -d)
cleanup() {
  stop_cups
  [ -n "${KEEP:-}" ] || rm -rf "$work"
  [ -n "${KEEP:-}" ] || rm -f "$cups_out"/folionix-print-check-$$*
}
trap cleanup EXIT
start_cups "$work"

cd "$work"
# A listing of three pages or more, named so that its job's file is found.
name=folionix-print-check-$$
{ cat "$sample"; cat "$sample"; cat "$sample"; } >"$name.asp"

check "printing exits 0" test "$(
  "$exe" --printer FolionixPdf "$name.asp" >/dev/null 2>print.err
  echo $?
)" = 0
check "the run says what it printed" grep -q "printed [0-9]* pages on FolionixPdf" print.err
file=$(printed_file "$name")
check "the queue wrote the job" test -n "$file"
if [ -n "$file" ]; then
  pdftotext -layout "$file" all.txt
  check "the gutter reached the printer" grep -q "00001" all.txt
  check "the listing's text reached the printer" grep -q "Option Explicit" all.txt
  pages=$(pdfinfo "$file" | awk '/^Pages:/ { print $2 }')
  check "every page was printed" test "${pages:-0}" -ge 3
  rm -f "$file"
fi

check "a page range prints" test "$(
  "$exe" --printer FolionixPdf --pages 2-2 "$name.asp" >/dev/null 2>&1
  echo $?
)" = 0
file=$(printed_file "$name")
check "the queue wrote the range" test -n "$file"
if [ -n "$file" ]; then
  check "only the page asked for" test "$(pdfinfo "$file" | awk '/^Pages:/ { print $2 }')" = 1
  pdftotext -layout "$file" two.txt
  check "it is the second page" grep -q "Page 2" two.txt
  check "not the first" bash -c "! grep -q '00001' two.txt"
fi

finish
