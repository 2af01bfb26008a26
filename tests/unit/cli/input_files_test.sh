#!/usr/bin/env bash
# Which files the batch exporter takes from its arguments: filters, folders it cannot read, names that
# are not valid UTF-8, links that lead back up.
set -u
checks="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/checks.sh"
exe="$1"
work="$(mktemp -d)"
trap 'chmod -R u+rwx "$work" 2>/dev/null; rm -rf "$work"' EXIT
cd "$work"
. "$checks"
# The source files listed in a text export (each file's header line names it).
listed() { grep -o "$work/site/[^ ]*" "$1" | sort -u | sed "s|$work/site/||" | tr '\n' ' '; }

mkdir -p site/sub site/locked
printf '<p>default</p>\r\n' > site/DEFAULT.ASP
printf '<p>page</p>\r\n' > site/page.asp
printf 'notes\r\n' > site/README
printf '<p>style</p>\r\n' > site/sub/s.css
printf '<p>raw name</p>\r\n' > "site/caf$(printf '\xe9').asp"
ln -s .. site/sub/up # a link back up must not loop

# Filters: letter case ignored; empty and [All Files] mean every file; *.* finds names without a dot.
filter_case() { # filter, expected list
  "$exe" -f text -o out.txt --set "FileFilter=$1" site >/dev/null 2>&1
  local got
  got="$(listed out.txt)"
  if [ "$got" = "$2" ]; then return 0; fi
  echo "  filter '$1': got '$got', expected '$2'"
  return 1
}
raw="caf$(printf '\xef\xbf\xbd').asp" # how the name shows: the invalid byte as U+FFFD
check "*.asp ignores letter case" filter_case "*.asp" "DEFAULT.ASP $raw page.asp "
check "empty filter takes every file" filter_case "" "DEFAULT.ASP README $raw page.asp "
check "[All Files] takes every file" filter_case "  [all files] " "DEFAULT.ASP README $raw page.asp "
check "*.* takes names without a dot" filter_case "*.*" "DEFAULT.ASP README $raw page.asp "

# -r walks subfolders, not links back up; the file with the non-UTF-8 name is printed.
check "-r exits 0" test "$("$exe" -f text -o all.txt -r site >/dev/null 2>&1; echo $?)" = 0
check "-r lists the subfolder once" test "$(grep -c "$work/site/sub/s.css" all.txt)" -ge 1
check "-r does not follow the link up" test "$(grep -c "sub/up" all.txt)" = 0
check "non-UTF-8 name printed from a folder" grep -q "raw name" all.txt
check "non-UTF-8 name printed as an argument" \
  test "$("$exe" -f text -o one.txt "site/caf$(printf '\xe9').asp" >/dev/null 2>&1; echo $?; grep -c "raw name" one.txt)" = "0
1"
check "missing argument named" sh -c "'$exe' -f text -o x.txt nowhere.asp 2>&1 | grep -q 'nowhere.asp: no such file or folder'"

# Folders that cannot be read are told, under -r and as an argument (root reads anything: run as nobody).
if command -v setpriv >/dev/null && [ "$(id -u)" = 0 ]; then
  as_nobody() { setpriv --reuid=65534 --regid=65534 --clear-groups env HOME="$work" XDG_CONFIG_HOME="$work/cfg" "$@"; }
  chmod 755 "$work" site site/sub; chmod 644 site/*.* site/README site/sub/s.css
  printf '<p>locked</p>\r\n' > site/locked/l.asp
  chmod 000 site/locked
  chmod 777 "$work"
  as_nobody "$exe" -f text -o "$work/n1.txt" -r site > n1.log 2>&1
  check "unreadable subfolder: exit 1" test $? = 1
  check "unreadable subfolder is named with the reason" grep -q "site/locked: cannot read the folder: Permission denied" n1.log
  check "the readable files are still printed" grep -q "page" n1.txt
  as_nobody "$exe" -f text -o "$work/n2.txt" site/locked > n2.log 2>&1
  check "unreadable folder argument: exit 1" test $? = 1
  check "unreadable folder argument says why" grep -q "cannot read the folder: Permission denied" n2.log
else
  echo "SKIPPED: unreadable folders need root to switch to another user"
fi

finish
