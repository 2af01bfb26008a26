#!/usr/bin/env bash
# Choosing files in the real program on an X server, the way a keyboard user does it: the home
# directory is a small site, a folder is chosen in the tree, two files are ticked in the list, the
# first is shown in the source panel, and its text copied from the panel is the file's text. Then a
# home directory typed into its box and taken with Enter is listed at once.
# Usage: files_e2e_test.sh FOLIONIX GRAB_SCREEN   (E2E_SCREENSHOT=FILE keeps a picture of the end)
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
mkdir -p "$site/css" "$site/inc"
printf '<%% Response.Write "home" %%>\r\n' >"$site/default.asp"
printf '<%% Sub Menu() %%>\r\n<ul><li>menu</li></ul>\r\n<%% End Sub %%>\r\n' >"$site/inc/menu.asp"
printf '<%% Sub Top() %%>\r\n<h1>top</h1>\r\n<%% End Sub %%>\r\n' >"$site/inc/top.asp"
printf 'body { color: navy }\n' >"$site/css/site.css"

# A first start writes the settings; the home directory is then set to the site.
first_start "$program"
set_setting "Current%20Home%20Site" "$site"

start_main_window "$program"
sleep 0.5
xdotool windowmove --sync "$win" 0 0 windowsize --sync "$win" 960 720 windowfocus --sync "$win"
sleep 0.4
# The tree has the focus with the site selected: down to "inc" (css, inc) and list it.
xdotool key Down Down Return
sleep 0.8
# Tab from the tree: the filter box, Apply, "Search Subdirectories", the file list.
xdotool key Tab Tab Tab Tab
sleep 0.2
# The list takes the focus on its first row: tick it, tick the next, and go back to the first.
xdotool key space Down space Up
sleep 0.8
# The text of the panel, copied as a user would.
panel_text() {
  xdotool mousemove --window "$win" 650 360 click 1
  sleep 0.2
  xdotool key ctrl+a ctrl+c
  sleep 0.3
  "$grab" --clipboard | tr -d '\r'
}
copied=$(panel_text)
expected=$(tr -d '\r' <"$site/inc/menu.asp")
[ -n "${E2E_SCREENSHOT:-}" ] && "$grab" "$E2E_SCREENSHOT"
failures=0
if [ "$copied" = "$expected" ]; then
  echo "ok: the first ticked file is shown in the source panel"
else
  echo "FAIL: the source panel shows:"; echo "$copied"; echo "expected the text of inc/menu.asp:"; echo "$expected"
  failures=1
fi

# A home directory typed into its box and taken with Enter lists that folder's files at once, as
# Browse does: Tab on to the list, tick its first row, and the panel shows that file.
xdotool key alt+d
sleep 0.2
xdotool key ctrl+a
xdotool type --delay 5 "$site/css"
xdotool key Return
sleep 1
# Tab from the box: the browse button, the tree, the filter box, Apply, "Search Subdirectories", the list.
xdotool key Tab Tab Tab Tab Tab Tab
sleep 0.2
xdotool key space
sleep 0.8
copied=$(panel_text)
expected=$(tr -d '\r' <"$site/css/site.css")
if [ "$copied" = "$expected" ]; then
  echo "ok: a home directory typed and taken with Enter is listed, and its file ticked is shown"
else
  echo "FAIL: after Enter in the home directory box the source panel shows:"; echo "$copied"
  echo "expected the text of css/site.css:"; echo "$expected"
  failures=1
fi
xdotool key ctrl+q
sleep 0.5
[ -s "$work/stderr" ] && grep -v "XDG_RUNTIME_DIR" "$work/stderr"
exit $failures
