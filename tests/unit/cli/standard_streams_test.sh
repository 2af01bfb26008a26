#!/usr/bin/env bash
# Outputs that are no regular file: "-" is standard output, and a pipe or a device named with -o is
# written directly, in order, with what a file of that format holds; paged HTML and --open cannot
# go to standard output (usage errors), and no file named "-" ever appears. And "-" as an input: the
# source read from standard input, printed as "(stdin)" or under the name --name gives it.
set -u
checks="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/checks.sh"
exe="$1"
sample="$2"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
. "$checks"
export XDG_CONFIG_HOME="$work/home" XDG_CONFIG_DIRS="$work/machine"
cp "$sample" page.asp
# Two runs print different times in their footers; the rest must be the same.
same() { cmp -s <(sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/TIME/g' "$1") <(sed -E 's/[0-9]{2}:[0-9]{2}:[0-9]{2}/TIME/g' "$2"); }

# Each format through standard output holds what the same export to a file holds.
for format in text json rtf html pdf; do
  "$exe" -f "$format" -o "file.$format" page.asp 2>/dev/null
  "$exe" -f "$format" -o - page.asp >"piped.$format" 2>err.log
  status=$?
  check "$format to -: exit 0" test "$status" = 0
  check "$format to -: says it wrote standard output" grep -qx 'folionix-export: wrote standard output' err.log
  if [ "$format" = pdf ]; then
    pdftotext file.pdf file.pdf.txt 2>/dev/null
    pdftotext piped.pdf piped.pdf.txt 2>/dev/null
    check "pdf to -: the same text as the file" same file.pdf.txt piped.pdf.txt
    check "pdf to -: a whole PDF" bash -c "tail -c 8 piped.pdf | grep -q '%%EOF'"
  else
    check "$format to -: the same as the file" same "file.$format" "piped.$format"
  fi
done
check "no file named - appears" test ! -e ./-

# Through a pipe the reader sees it as it comes; /dev/stdout on a pipe and a FIFO are written directly.
"$exe" -f text -o /dev/stdout page.asp 2>/dev/null | cat >via-dev-stdout.txt
check "/dev/stdout on a pipe: the listing" same file.text via-dev-stdout.txt
mkfifo fifo
cat fifo >from-fifo.txt &
reader=$!
"$exe" -f rtf -o "$work/fifo" page.asp 2>/dev/null
status=$?
wait $reader
check "a FIFO: exit 0" test "$status" = 0
check "a FIFO: the RTF" same file.rtf from-fifo.txt
check "a FIFO: still a FIFO" test -p fifo
"$exe" -f text -o /dev/null page.asp 2>err.log
check "/dev/null: exit 0" test $? = 0
check "/dev/null: still the device" test -c /dev/null

# What cannot go to standard output is a usage error, and nothing is written.
"$exe" -f html-paged -o - page.asp >out.txt 2>err.log
check "html-paged to -: exit 2" test $? = 2
check "html-paged to -: says why" grep -q 'cannot go to standard output' err.log
check "html-paged to -: nothing on standard output" test ! -s out.txt
"$exe" --open -o - page.asp >out.txt 2>err.log
check "--open with -: exit 2" test $? = 2
check "--open with -: nothing on standard output" test ! -s out.txt
check "still no file named -" test ! -e ./-

# Standard input: the same listing as the file, headed "(stdin)" instead of the file's name.
listing() { grep -E '^.?[0-9]{5}' "$1"; }
"$exe" -f text -o - - <page.asp >stdin.text 2>err.log
check "- as input: exit 0" test $? = 0
check "- as input: the file's listing" cmp -s <(listing file.text) <(listing stdin.text)
check "- as input: headed (stdin)" grep -q '^(stdin) ' stdin.text
check "- as input: no other name in the headers" bash -c "! grep -q 'page.asp' stdin.text"
printf 'body { color: red }\n' | "$exe" -f text -o - --name site.css - >css.text 2>/dev/null
check "--name: headed by the name" grep -q '^site.css ' css.text
check "--name: its extension says what it holds (a style sheet, no script indicator)" \
  grep -qx ' 00001  body { color: red }' css.text
"$exe" -f text -o - - page.asp <page.asp >both.text 2>/dev/null
check "- beside a file: both printed, in order" \
  bash -c "grep -n '^(stdin) ' both.text | head -1 | cut -d: -f1 | xargs test 1 -le && grep -q 'page.asp ' both.text"
"$exe" -f text -o - - </dev/null >empty.text 2>err.log
check "empty standard input: exit 0, an empty listing" bash -c "test $? = 0 && grep -q '^(stdin) ' empty.text"
"$exe" -f text - <page.asp 2>/dev/null
check "- without -o: written as stdin.txt" test -s stdin.txt
while IFS='|' read -r arguments message; do
  # shellcheck disable=SC2086
  "$exe" $arguments <page.asp >out.txt 2>err.log
  check "$arguments: exit 2" test $? = 2
  check "$arguments: says $message" grep -qF -e "$message" err.log
done <<'CASES'
-f text -o - - -|standard input (-) can be read only once
-f text -o - --name a.asp page.asp|--name names standard input
-f text -o - --name a/b.asp -|--name needs a file name without a folder
CASES
finish
