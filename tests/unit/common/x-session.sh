# Shared by the end-to-end tests (sourced after `set -u`): runs the sourcing script again on an X
# server of its own (Xvfb, 1280 × 800) unless it already is on one, skips it (77) without Xvfb or
# xdotool, and keeps a sanitizer build quiet about what the system's D-Bus library holds at exit.
# Then `isolate_user DIR` gives the programs a home and settings of their own under DIR.
command -v Xvfb >/dev/null && command -v xdotool >/dev/null || { echo "Xvfb or xdotool missing"; exit 77; }
export ASAN_OPTIONS="${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0"
if [ -z "${E2E_INNER:-}" ]; then
  unset QT_QPA_PLATFORM
  # The server picks a free display number itself and writes it once it takes connections, so
  # sessions started side by side never race for the same number (as picking one first and starting
  # the server afterwards does).
  x_dir=$(mktemp -d)
  Xvfb -displayfd 3 -screen 0 1280x800x24 -nolisten tcp 3>"$x_dir/display" 2>"$x_dir/log" &
  x_pid=$!
  trap 'kill "$x_pid" 2>/dev/null; wait "$x_pid" 2>/dev/null; rm -rf "$x_dir"' EXIT
  trap 'exit 143' TERM INT
  for _ in $(seq 200); do
    grep -q '^[0-9]' "$x_dir/display" 2>/dev/null && break
    kill -0 "$x_pid" 2>/dev/null || break
    sleep 0.05
  done
  grep -q '^[0-9]' "$x_dir/display" 2>/dev/null || { echo "FAIL: Xvfb did not start"; cat "$x_dir/log"; exit 1; }
  DISPLAY=":$(head -1 "$x_dir/display")" E2E_INNER=1 bash "$0" "$@"
  exit $?
fi

isolate_user() {
  local dir=$1
  export XDG_CONFIG_HOME=$dir/user XDG_CONFIG_DIRS=$dir/machine XDG_DATA_HOME=$dir/data HOME=$dir/home
  export XDG_RUNTIME_DIR=$dir/run
  mkdir -p "$XDG_CONFIG_HOME" "$HOME"
  mkdir -m 700 -p "$XDG_RUNTIME_DIR"
  # The machine-wide settings file is used when it can be written, even by root; a plain file where
  # its folder should be keeps the programs to the user's own.
  touch "$XDG_CONFIG_DIRS"
}

# Starts the program given (and its arguments) in the background as pid, its messages in
# $work/stderr, and waits up to 20 s for its main window as win; a missing window fails the test.
start_main_window() {
  "$@" 2>>"$work/stderr" &
  pid=$!
  win=
  for _ in $(seq 200); do
    win=$(xdotool search --onlyvisible --name '^Folionix [0-9]' 2>/dev/null | head -1)
    [ -n "$win" ] && break
    sleep 0.1
  done
  [ -n "$win" ] || { echo "FAIL: the main window did not appear"; cat "$work/stderr"; exit 1; }
}

# A first start of the program given: it writes the user's settings file, which set_setting then
# changes. No settings file fails the test.
first_start() {
  FOLIONIX_REPORT_START=2 "$@" 2>/dev/null
  [ -f "$XDG_CONFIG_HOME/Quorvane/Folionix.ini" ] || { echo "FAIL: no settings file after a first start"; exit 1; }
}

# A setting in the user's settings file (after a first start wrote it): its key as stored (blanks
# as %20) and its value; added when the file has none yet.
set_setting() {
  local settings=$XDG_CONFIG_HOME/Quorvane/Folionix.ini
  if grep -q "^Quorvane\\\\Folionix\\\\$1=" "$settings"; then
    sed -i -e "s|^\(Quorvane\\\\Folionix\\\\$1=\).*|\1$2|" "$settings"
  else
    sed -i -e "/^\[Software\]/a Quorvane\\\\Folionix\\\\$1=$2" "$settings"
  fi
}
