#!/usr/bin/env bash
# The desktop program as a new user meets it, on an X server driven with xdotool: a first start with
# no settings shows the main window with its caption (exactly as the program sets it), Ctrl+Q closes
# it and the settings then hold the window's place and size and the home directory; a second start
# restores them.
# Usage: main_window_e2e_test.sh FOLIONIX VERSION_MAJOR.MINOR
set -u
program=$1
version=$2
x_session="$(cd "$(dirname "${BASH_SOURCE[0]}")/../common" && pwd)/x-session.sh"
# shellcheck source=../common/x-session.sh
source "$x_session"

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
isolate_user "$work"
export FOLIONIX_SPLASH_MILLISECONDS=200
settings=$XDG_CONFIG_HOME/Quorvane/Folionix.ini
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; failures=$((failures + 1)); fi; }

start() {
  "$program" 2>>"$work/stderr" &
  pid=$!
  win=
  for _ in $(seq 200); do
    win=$(xdotool search --onlyvisible --name "^Folionix $version\$" 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
  done
}
stop() {
  xdotool windowfocus --sync "$win" key --clearmodifiers ctrl+q 2>/dev/null
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  if kill -0 $pid 2>/dev/null; then echo "FAIL: Ctrl+Q did not end the program"; kill $pid; failures=$((failures + 1)); fi
  wait $pid 2>/dev/null
  pid=
}

start
check "the first start shows the main window captioned 'Folionix $version'" '[ -n "$win" ]'
[ -n "$win" ] || { cat "$work/stderr"; exit 1; }
# The caption the window manager shows is exactly the program's, with nothing the toolkit adds.
# (xdotool reads the window manager's name, _NET_WM_NAME, where the toolkit adds its display name.)
shown=$(xdotool getwindowname "$win")
check "the window manager shows the caption 'Folionix $version' ($shown)" '[ "$shown" = "Folionix $version" ]'
xdotool windowsize --sync "$win" 900 640
xdotool windowmove --sync "$win" 40 30
sleep 0.3
stop
check "the settings file was written" '[ -f "$settings" ]'
width=$(sed -n 's/^.*Main%20Window\\Width=//p' "$settings")
height=$(sed -n 's/^.*Main%20Window\\Height=//p' "$settings")
home=$(sed -n "s/^.*Current%20Home%20Site=//p" "$settings")
check "the stored size is the window's, in twips (width $width, height $height)" '[ "$width" = 13500 ] && [ "$height" = 9600 ]'
check "the stored home directory is the sample's folder ($home)" '[ -f "$home/Folionix.asp" ]'

start
check "the second start shows the main window" '[ -n "$win" ]'
if [ -n "$win" ]; then
  geometry=$(xdotool getwindowgeometry "$win" | sed -n 's/.*Geometry: //p')
  check "the second start restores the size ($geometry)" '[ "$geometry" = 900x640 ]'
  # Asked to terminate, the program closes as from the menu: the new size is saved.
  xdotool windowsize --sync "$win" 1000 700
  sleep 0.3
  kill -TERM $pid
  for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
  wait $pid 2>/dev/null
  status=$?
  pid=
  width=$(sed -n 's/^.*Main%20Window\\Width=//p' "$settings")
  check "SIGTERM ends the program normally (status $status) and saves the settings (width $width)" \
    '[ "$status" = 0 ] && [ "$width" = 15000 ]'
fi
[ -s "$work/stderr" ] && { echo "standard error:"; cat "$work/stderr"; }
[ $failures -eq 0 ] || exit 1
echo "all checks passed"
