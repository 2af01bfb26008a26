#!/usr/bin/env bash
# The colour picker driven by a real pointer and keyboard on an X server: the palette is a popup
# window there, so clicks outside it, drags between cells and keys go through the window system.
# Usage: demo_e2e_test.sh CONTROLS_DEMO
set -u
demo=$1
x_session="$(cd "$(dirname "${BASH_SOURCE[0]}")/../common" && pwd)/x-session.sh"
# shellcheck source=../common/x-session.sh
source "$x_session"

work=$(mktemp -d)
trap 'kill $pid 2>/dev/null; rm -rf "$work"' EXIT
"$demo" --report >"$work/out" 2>"$work/err" &
pid=$!
for _ in $(seq 50); do grep -q '^Picker' "$work/out" && break; sleep 0.1; done
read -r _ _ x y w h < <(grep '^Picker' "$work/out") || { echo "the demo never reported its picker"; cat "$work/err"; exit 1; }

# Palette geometry in pixels, from the palette's fixed layout: it opens with its top-left corner at
# the picker's bottom-left corner; cells are 16 pixels on a 17-pixel pitch below the Default button.
px=$x; py=$((y + h))
cell() { local i=$(($1 - 2)); echo $((px + 4 + 17 * (i % 8) + 8)) $((py + 26 + 4 + 17 * (i / 8) + 8)); }
arrow="$((x + w - 8)) $((y + h / 2))"
pause() { sleep 0.35; }
open() { xdotool mousemove $arrow click 1; pause; }
clickAt() { xdotool mousemove $1 $2 click 1; pause; }

open; clickAt $(cell 19)                                   # red
open; clickAt 900 600                                      # outside: cancelled
open; xdotool key Escape; pause                            # Escape: cancelled
open; xdotool mousemove $(cell 19) mousedown 1; pause      # press on one cell, release on another
xdotool mousemove $(cell 20); pause; xdotool mouseup 1; pause
xdotool key Escape; pause                                  # the palette was still open
open; xdotool mousemove $(cell 30) mousedown 1; pause      # press on a cell, release outside
xdotool mousemove 900 600; pause; xdotool mouseup 1; pause
open; clickAt $((px + 75 + 32)) $((py + 157 + 10))         # System
clickAt $(cell 17)                                         # button face
xdotool mousemove $arrow click 3; pause                    # the right button opens nothing
xdotool key F4; pause; xdotool key Right Right Return; pause   # keyboard: Default, then the first cell

expected="Click cpText 000000FF
Click cpText 000000FF
Click cpText 000000FF
Click cpText 000000FF
Click cpText 000000FF
Click cpText 8000000F
Click cpText 00FFFFFF"
actual=$(grep '^Click' "$work/out")
if [ "$actual" != "$expected" ]; then
  echo "FAIL: the picker reported"; echo "$actual"; echo "expected"; echo "$expected"; cat "$work/err"; exit 1
fi
echo "ok: seven palettes opened, chosen and cancelled through the window system"
