#!/usr/bin/env bash
# The real program under Xvfb, by keyboard as a user works it: tick the sample, preview it (the
# preview window shows its pages and closes with Escape), then export it as PDF through the export
# dialog, and read the exported file back.
set -u
program=$1
sample=$2
grab=$3
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../common" && pwd)"
source "$here/x-session.sh"
command -v pdftotext >/dev/null || { echo "SKIP: pdftotext is not installed"; exit 77; }

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
isolate_user "$work"
export FOLIONIX_SPLASH_MILLISECONDS=100
mkdir -p "$work/site" "$work/out"
cp "$sample" "$work/site/rooms.asp"

first_start "$program"
set_setting "Current%20Home%20Site" "$work/site"
set_setting "ExportPath" "$work/out"
set_setting "ExportFormat" "99"
set_setting "View%20Exported%20File" "0"

start_main_window "$program"
sleep 0.8
xdotool windowfocus --sync "$win"
xdotool key Tab Tab Tab Tab
sleep 0.2
xdotool key space
sleep 0.5
failures=0

# Preview: a second window of the program's name shows up with the pages; Escape closes it.
xdotool key ctrl+r
shown=0
for _ in $(seq 50); do
  [ "$(xdotool search --onlyvisible --name '^Folionix [0-9]' 2>/dev/null | wc -l)" -ge 2 ] && { shown=1; break; }
  sleep 0.1
done
sleep 1
[ -n "${E2E_SCREENSHOT:-}" ] && "$grab" "$E2E_SCREENSHOT"
if [ $shown = 1 ]; then echo "ok: the preview window shows"; else echo "FAIL: no preview window"; failures=1; fi
# Both captions as the program sets them, with nothing the toolkit adds ("Folionix 0.1 — Folionix").
for w in $(xdotool search --onlyvisible --name '^Folionix [0-9]' 2>/dev/null); do
  caption=$(xdotool getwindowname "$w")
  if [[ "$caption" =~ ^Folionix\ [0-9]+\.[0-9]+$ ]]; then echo "ok: caption '$caption'"; else echo "FAIL: caption '$caption'"; failures=1; fi
done
xdotool key Escape
sleep 0.8
if [ "$(xdotool search --onlyvisible --name '^Folionix [0-9]' 2>/dev/null | wc -l)" = 1 ]; then
  echo "ok: Escape closes the preview"
else
  echo "FAIL: the preview stayed open"; failures=1
fi

# Export: Ctrl+E, the dialog names Folionix.pdf in the export folder; Return exports.
xdotool windowfocus --sync "$win"
xdotool key ctrl+e
sleep 1
[ -n "${E2E_DIALOG_SCREENSHOT:-}" ] && "$grab" "$E2E_DIALOG_SCREENSHOT"
xdotool key Return
exported=$work/out/Folionix.pdf
for _ in $(seq 100); do
  [ -s "$exported" ] && break
  sleep 0.1
done
sleep 0.5
if [ -s "$exported" ] && pdftotext "$exported" - | grep -q "Option Explicit"; then
  echo "ok: the export wrote the listing as PDF"
else
  echo "FAIL: no PDF export in $work/out: $(ls "$work/out")"; failures=1
fi
xdotool key Escape
sleep 0.3
xdotool windowfocus --sync "$win" key ctrl+q
sleep 0.5
grep -v "XDG_RUNTIME_DIR" "$work/stderr" | head -5
exit $failures
