#!/usr/bin/env bash
# Hostile settings given to folionix-export: values out of range on the command line and in the
# settings file, a settings file that cannot be parsed, and one in a folder the user cannot write.
set -u
checks="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/checks.sh"
exe="$1"
sample="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
chmod 755 "$work"
cd "$work"
. "$checks"

# The settings live in home/Quorvane/Folionix.ini; the machine's folder lies below a plain file, so
# that no user (root included) can write there and the user's file is the one read.
touch blocker
cp "$sample" page.asp
chmod 644 page.asp
run() { # runs the exporter with this run's settings folders; stdout+stderr in out.log, status in $status
  XDG_CONFIG_HOME="$work/home" XDG_CONFIG_DIRS="$work/blocker/etc" "$@" >out.log 2>&1
  status=$?
}
settings() { mkdir -p home/Quorvane && printf '%s\n' "$@" >home/Quorvane/Folionix.ini; }

# --set: a value outside its setting's range is a usage error naming the setting and its range.
while IFS='|' read -r assignment expected message; do
  run "$exe" -f text -o set.txt --set "$assignment" page.asp
  check "--set $assignment exits $expected" test "$status" = "$expected"
  if [ -n "$message" ]; then
    check "--set $assignment says: $message" grep -qxF "folionix-export: $message" out.log
  fi
done <<'CASES'
Columns=-5|2|Columns must be a whole number from 1 to 5
Columns=2147483648|2|Columns must be a whole number from 1 to 5
ScaleOutput=100000|2|ScaleOutput must be a whole number from 10 to 400
VBScriptOptions.TabSize=1000000|2|VBScriptOptions.TabSize must be a whole number from 0 to 16
PaperSize=999|2|PaperSize must be a whole number from 1 to 47, 50 to 68 or 256
MarginLeft=100|2|MarginLeft must be a number from 0 to 20
LineSpacing=1000|2|LineSpacing must be a whole number from 1 to 4
Fonts.Keywords.Size=500|2|Fonts.Keywords.Size must be a whole number from 1 to 71
SourceEncoding=NOPE|2|
Columns=2|0|
ScaleOutput=50|0|
SourceEncoding=windows-1252|0|
CASES

# Stored values out of range: each gives one warning naming it, the run goes on and succeeds.
settings '[Software]' 'Quorvane\Folionix\Source%20Encoding=NOPE' 'Quorvane\Folionix\Margins\Left=1e308' \
  'Quorvane\Folionix\Columns=3'
run "$exe" -f text -o stored.txt page.asp
check "stored values out of range: exit 0" test "$status" = 0
check "stored values out of range: file written" test -s stored.txt
check "one warning for SourceEncoding" test "$(grep -c '^folionix-export: stored setting SourceEncoding ' out.log)" = 1
check "one warning for MarginLeft" test "$(grep -c '^folionix-export: stored setting MarginLeft ' out.log)" = 1
check "no other messages" test "$(grep -vc '^folionix-export: wrote ' out.log)" = 2
run "$exe" --set list
check "the valid stored value is kept" grep -qx 'Columns=3' out.log
check "the bad ones take their defaults" grep -qx 'MarginLeft=0.5' out.log

# A settings file that cannot be parsed: one line, defaults used, the run succeeds.
settings '[Software' 'Quorvane\Folionix\Columns=3'
run "$exe" -f text -o broken.txt page.asp
check "unparseable settings file: exit 0" test "$status" = 0
check "unparseable settings file: one line naming it" \
  grep -qxF "folionix-export: settings file $work/home/Quorvane/Folionix.ini could not be read and was ignored; the defaults are used" out.log
check "unparseable settings file: nothing else said" test "$(grep -vc '^folionix-export: wrote ' out.log)" = 1

# A readable settings file in a folder the user cannot write: read, and nothing said (the run only
# reads). Root writes everywhere, so this runs as nobody.
settings '[Software]' 'Quorvane\Folionix\Columns=3'
chmod -R a+rX,a-w home
as_nobody=()
if [ "$(id -u)" != 0 ]; then
  as_nobody=()
elif command -v setpriv >/dev/null && setpriv --reuid=65534 --regid=65534 --clear-groups true 2>/dev/null; then
  as_nobody=(setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work")
fi
if [ "$(id -u)" = 0 ] && [ ${#as_nobody[@]} = 0 ]; then
  echo "SKIPPED: read-only settings folder (cannot run as another user here)"
elif ! "${as_nobody[@]}" test -x "$exe"; then
  echo "SKIPPED: read-only settings folder ($exe is not reachable for the unprivileged user)"
else
  run "${as_nobody[@]}" "$exe" --set list
  check "read-only settings folder: exit 0" test "$status" = 0
  check "read-only settings folder: the file is read" grep -qx 'Columns=3' out.log
  check "read-only settings folder: no registry failure" bash -c "! grep -q 'Failure to update registry' out.log"
fi
chmod -R u+w home

finish
