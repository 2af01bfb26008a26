#!/usr/bin/env bash
# Prints the sample page from the real program under Xvfb, as a user does: tick it, Ctrl+P, Print in
# the print dialog; a CUPS scheduler of the test's own takes the job into a PDF-writing queue, and the
# printout is read back.
set -u
program=$1
sample=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../common" && pwd)"
source "$here/x-session.sh"
source "$here/cups-session.sh"

work=$(mktemp -d)
pid=
name=folionix-gui-print-$$
cleanup() {
  [ -n "$pid" ] && kill "$pid" 2>/dev/null
  stop_cups
  rm -rf "$work"
  rm -f "$cups_out"/"$name"*
}
trap cleanup EXIT
start_cups "$work"
isolate_user "$work"
export FOLIONIX_SPLASH_MILLISECONDS=100
site=$work/site
mkdir -p "$site"
cp "$sample" "$site/$name.asp"

# A first start writes the settings; then the site is home and the queue the printer.
first_start "$program"
set_setting "Current%20Home%20Site" "$site"
set_setting "Device" "FolionixPdf"

start_main_window "$program"
sleep 0.8
xdotool windowfocus --sync "$win"
# Into the file list, tick the file, then Print.
xdotool key Tab Tab Tab Tab
sleep 0.2
xdotool key space
sleep 0.5
xdotool key ctrl+p
dialog=
for _ in $(seq 100); do
  dialog=$(xdotool search --onlyvisible --name '^Print' 2>/dev/null | head -1)
  [ -n "$dialog" ] && break
  sleep 0.1
done
[ -n "$dialog" ] || { echo "FAIL: the print dialog did not appear"; exit 1; }
sleep 0.5
xdotool windowfocus --sync "$dialog" key Return
file=$(sleep 2; printed_file "$name")
xdotool key --window "$win" ctrl+q
failures=0
if [ -z "$file" ]; then
  echo "FAIL: nothing reached the printer"; failures=1
else
  pdftotext -layout "$file" "$work/printed.txt"
  if grep -q "00001" "$work/printed.txt" && grep -q "Option Explicit" "$work/printed.txt"; then
    echo "ok: the printout has the gutter and the listing"
  else
    echo "FAIL: the printout lacks the listing:"; head -20 "$work/printed.txt"; failures=1
  fi
fi
exit $failures
