#!/usr/bin/env bash
# Ctrl+C and SIGTERM during an export: the run stops, the earlier file of that name stays as it was,
# no temporary file is left, and the exit status says which signal came (130, 143). A second signal
# ends the process at once.
set -u
checks="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/checks.sh"
exe="$1"
sample="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
# Job control: without it a background job starts with SIGINT ignored, and keeps it ignored.
set -m
. "$checks"

# A page big enough to take several seconds: the sample 2048 times.
cp "$sample" big.asp
for _ in 1 2 3 4 5 6 7 8 9 10 11; do cat big.asp big.asp > twice.asp && mv twice.asp big.asp; done

# Starts an export in the background over an earlier output; the folder "out" holds nothing else.
start() { # format, output name
  rm -rf out && mkdir out
  echo "earlier" > "out/$2"
  "$exe" -f "$1" -o "out/$2" big.asp 2> err.txt &
  pid=$!
  # Wait until the exporter catches SIGINT (bit 2 of SigCgt), so that the signal meets its handler.
  for _ in $(seq 100); do
    caught=$(awk '/^SigCgt:/ { print $2 }' "/proc/$pid/status" 2>/dev/null)
    [ -n "$caught" ] && (( 0x$caught & 2 )) && break
    sleep 0.05
  done
  sleep 0.5 # into the run; nothing depends on how far it got
}
only_earlier_left() { test "$(ls -A out)" = "$1" && test "$(cat "out/$1")" = earlier; }

for run in "INT text 130" "INT pdf 130" "INT html 130" "INT html-paged 130" "TERM json 143" "TERM rtf 143"; do
  set -- $run
  name="out.$2"
  [ "$2" = html-paged ] && name=out1.html
  start "$2" "$name"
  kill -"$1" "$pid"
  wait "$pid"
  status=$?
  check "SIG$1 during $2 exits $3" test "$status" = "$3"
  check "SIG$1 during $2 leaves only the earlier file" only_earlier_left "$name"
  check "SIG$1 during $2 claims nothing" bash -c "! grep -q 'wrote' err.txt"
  check "SIG$1 during $2 is reported as an interruption" grep -q "interrupted; nothing written" err.txt
done

# Two signals back to back: the first begins the orderly stop, the second ends the process before it
# can say anything. (Not by stopping the process and sending both while it is stopped: with job
# control, wait may then return the stop's own status before the process has run again.)
start text out.text
kill -INT "$pid"
kill -TERM "$pid"
wait "$pid"
status=$?
check "a second signal ends the run by that signal" test "$status" = 130 -o "$status" = 143
check "a second signal leaves no time to report" bash -c "! grep -q 'interrupted' err.txt"
check "a second signal leaves the earlier file" test "$(cat out/out.text)" = earlier

finish
