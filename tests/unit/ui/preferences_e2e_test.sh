#!/usr/bin/env bash
# The real program under Xvfb, by keyboard: the page layout preferences open from the File menu over
# a stored A4 paper, a border and the landscape orientation are chosen and OK saves them (the paper
# stays A4); the language preferences open, line numbers are switched off on their tab, and OK saves.
set -u
program=$1
grab=$2
here="$(cd "$(dirname "${BASH_SOURCE[0]}")/../common" && pwd)"
source "$here/x-session.sh"

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
isolate_user "$work"
export FOLIONIX_SPLASH_MILLISECONDS=100
settings=$XDG_CONFIG_HOME/Quorvane/Folionix.ini

first_start "$program"
set_setting "Device" "PDF"
set_setting "Paper%20Size" "9"
set_setting "Page%20Border" "3"
set_setting "Page%20Orientation" "0"
set_setting "Print%20Line%20Numbers" "1"

stored() { grep -E "^Quorvane\\\\Folionix\\\\$1=" "$settings" | head -1 | cut -d= -f2-; }
failures=0
check() {
  if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; failures=1; fi
}
visible() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -1; }
wait_for() {
  for _ in $(seq 50); do
    [ -n "$(visible "$1")" ] && return 0
    sleep 0.1
  done
  return 1
}

start_main_window "$program"
sleep 0.8
xdotool windowfocus --sync "$win"
xdotool key alt+f
sleep 0.4
xdotool key p
check "File ▸ Page Layout Preferences opens its dialog" "wait_for 'Page Layout Preferences'"
caption=$(xdotool getwindowname "$(visible 'Page Layout Preferences')" 2>/dev/null)
check "the dialog's caption ends as the program sets it ($caption)" '[[ "$caption" == *"Page Layout Preferences" ]]'
sleep 1
# The borders list has the focus: one entry down is "Box Around"; Alt+L picks "Landscape".
xdotool key Down
sleep 0.3
xdotool key alt+l
sleep 0.8
[ -n "${E2E_SCREENSHOT:-}" ] && "$grab" "$E2E_SCREENSHOT"
xdotool key Return
sleep 1
check "OK hides the dialog" "[ -z \"\$(visible 'Page Layout Preferences')\" ]"
check "the border chosen is saved" "[ \"\$(stored 'Page%20Border')\" = 4 ]"
check "the orientation chosen is saved" "[ \"\$(stored 'Page%20Orientation')\" = 1 ]"
check "the stored A4 paper survived opening the dialog" "[ \"\$(stored 'Paper%20Size')\" = 9 ]"

xdotool windowfocus --sync "$win"
xdotool key alt+f
sleep 0.4
xdotool key l
check "File ▸ Language Preferences opens its dialog" "wait_for 'Language Preferences'"
sleep 1
# From the class list, Ctrl+Tab turns to "Line Numbers". Alt+S ticks "Number lines as in the source
# file"; two steps back in the tab order, past the step box, is the first tick box.
xdotool key ctrl+Tab
sleep 0.5
xdotool key alt+s
sleep 0.5
xdotool key shift+Tab shift+Tab
sleep 0.3
xdotool key space
sleep 0.5
xdotool key Return
sleep 1
check "OK hides the language dialog" "[ -z \"\$(visible 'Language Preferences')\" ]"
check "line numbers switched off are saved" "[ \"\$(stored 'Print%20Line%20Numbers')\" = 0 ]"
check "numbering as in the source file, ticked with Alt+S, is saved" \
  "[ \"\$(stored 'Line%20Numbers%20From%20Source')\" = 1 ]"

xdotool windowfocus --sync "$win" key ctrl+q
sleep 0.5
grep -v "XDG_RUNTIME_DIR" "$work/stderr" | head -5
exit $failures
