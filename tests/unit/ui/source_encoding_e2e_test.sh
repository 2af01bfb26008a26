#!/usr/bin/env bash
# The source encoding chosen where the user sees the text, in the real program on an X server: a
# UTF-8 page shown in the source panel, Alt+N to the encoding list, windows-1252 chosen by keyboard,
# and the panel reads the page again in it at once; the choice is in the settings after Ctrl+Q.
# Usage: source_encoding_e2e_test.sh FOLIONIX GRAB_SCREEN   (E2E_SCREENSHOT=FILE keeps a picture)
set -u
program=$1
grab=$2
x_session="$(cd "$(dirname "${BASH_SOURCE[0]}")/../common" && pwd)/x-session.sh"
# shellcheck source=../common/x-session.sh
source "$x_session"

work=$(mktemp -d)
pid=
trap '[ -n "$pid" ] && kill $pid 2>/dev/null; rm -rf "$work"' EXIT
isolate_user "$work"
export FOLIONIX_SPLASH_MILLISECONDS=100
site=$work/site
mkdir -p "$site"
printf '<p>Gr\xc3\xb6\xc3\x9fe</p>\r\n' >"$site/page.asp"

first_start "$program"
set_setting "Current%20Home%20Site" "$site"

start_main_window "$program"
sleep 0.5
xdotool windowmove --sync "$win" 0 0 windowsize --sync "$win" 1200 720 windowfocus --sync "$win"
sleep 0.4
failures=0
check() { if eval "$2"; then echo "ok: $1"; else echo "FAIL: $1"; failures=1; fi; }
panel_text() {
  xdotool mousemove --window "$win" 700 360 click 1
  sleep 0.2
  xdotool key ctrl+a ctrl+c
  sleep 0.3
  "$grab" --clipboard | tr -d '\r'
}
# Tab from the tree: the filter box, Apply, "Search Subdirectories", the list; tick its only file.
xdotool key Tab Tab Tab Tab space
sleep 0.8
shown=$(panel_text)
check "the page is shown as written (Automatic): $shown" '[ "$shown" = "<p>Größe</p>" ]'
# Alt+N: the encoding list; Down twice from "Automatic": UTF-8, then windows-1252.
xdotool key alt+n
sleep 0.2
xdotool key Down Down
sleep 0.8
[ -n "${E2E_SCREENSHOT:-}" ] && "$grab" "$E2E_SCREENSHOT"
shown=$(panel_text)
check "windows-1252 chosen, the panel reads the page again in it: $shown" '[ "$shown" = "<p>GrÃ¶ÃŸe</p>" ]'
xdotool key ctrl+q
for _ in $(seq 50); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done
settings=$XDG_CONFIG_HOME/Quorvane/Folionix.ini
check "the choice is stored" 'grep -q "Source%20Encoding=windows-1252" "$settings"'
[ $failures -eq 0 ] || { cat "$work/stderr" 2>/dev/null; exit 1; }
echo "all checks passed"
