#!/usr/bin/env bash
# Runs folionix-export the way a user does and checks what comes out.
set -u
checks="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/checks.sh"
exe="$1"
sample="$2"
readme="$3"
work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT
cd "$work"
. "$checks"

status_of() { "$@" >/dev/null 2>&1; echo $?; }

# Usage errors are 2, help is 0.
check "help exits 0" test "$(status_of "$exe" --help)" = 0
check "unknown format exits 2" test "$(status_of "$exe" -f docx "$sample")" = 2
check "unknown setting exits 2" test "$(status_of "$exe" --set NoSuch=1 "$sample")" = 2
check "bad setting value exits 2" test "$(status_of "$exe" --set Columns=two "$sample")" = 2
check "no input exits 2" test "$(status_of "$exe")" = 2
check "a page range needs printing" test "$(status_of "$exe" --pages 2 "$sample")" = 2
check "a backwards page range exits 2" test "$(status_of "$exe" --printer any --pages 3-1 "$sample")" = 2
check "printing takes no output file" test "$(status_of "$exe" --print -o x.pdf "$sample")" = 2
check "a missing printer exits 1" test "$(status_of "$exe" --printer "No Such Queue" "$sample")" = 1
"$exe" --printer "No Such Queue" "$sample" 2> printer.err
check "a missing printer is named" grep -q "no printer named 'No Such Queue'" printer.err

# The sample as PDF, by default named after the input in the current folder.
check "sample to pdf exits 0" test "$(status_of "$exe" "$sample")" = 0
check "default output name" test -s Folionix.pdf
if command -v pdftotext >/dev/null; then
  pdftotext -layout Folionix.pdf sample.txt
  check "gutter numbers in the PDF text" grep -q "00001" sample.txt
  check "numbering goes on" grep -q "00020" sample.txt
  check "source text in the PDF" grep -qi "<html" sample.txt
  pdffonts Folionix.pdf > fonts.txt
  check "fonts are embedded" bash -c "tail -n +3 fonts.txt | awk '{ if (\$(NF-4) != \"yes\") bad=1 } END { exit bad }'"
  check "Courier New prints with its metric twin" grep -q "LiberationMono" fonts.txt
fi

# JSON dump and plain text of the same sample.
check "json exits 0" test "$(status_of "$exe" -f json -o out.json "$sample")" = 0
check "json has pages" grep -q '"pages"' out.json
check "json text items carry styles" grep -q '"style":"Line Numbers"' out.json
check "text exits 0" test "$(status_of "$exe" -f text -o out.txt "$sample")" = 0
check "text has numbered lines" grep -q "^[ VJ]00001  " out.txt

# Settings for one run.
"$exe" -f text -o step.txt --set LineNumberStep=5 "$sample" 2>/dev/null
check "step 5 numbers line 5" grep -q "^[ VJ]00005  " step.txt
check "step 5 leaves line 4 bare" bash -c "! grep -q '^[ VJ]00004' step.txt"

# A missing file fails the run (1) but the others are still printed.
printf '<p>kept</p>\r\n' > good.asp
"$exe" -f text -o partial.txt missing.asp good.asp 2> partial.err
status=$?
check "missing input exits 1" test "$status" = 1
check "missing input is named" grep -q "missing.asp" partial.err
check "other files still printed" grep -q "kept" partial.txt

# Folders by the file filter, recursively with -r.
mkdir -p site/sub
printf '<p>top</p>' > site/index.asp
printf '<p>deep</p>' > site/sub/inner.asp
printf 'not listed' > site/notes.txt
"$exe" -f text -o flat.txt site 2>/dev/null
"$exe" -f text -r -o deep.txt site 2>/dev/null
check "folder takes filtered files" grep -q "top" flat.txt
check "folder skips other files" bash -c "! grep -q 'not listed' flat.txt"
check "folder without -r stays flat" bash -c "! grep -q 'deep' flat.txt"
check "-r descends" grep -q "deep" deep.txt

# A site as PDF: a bookmark per listed file at its first page, the shared folder as the title.
if command -v qpdf >/dev/null && command -v pdfinfo >/dev/null; then
  "$exe" -r -o site.pdf site 2>/dev/null
  qpdf --json --json-key=outlines site.pdf > outlines.json
  check "a bookmark per file" test "$(grep -c '"title":' outlines.json)" = 2
  check "bookmark names the top file" grep -q '"title": "'"$work"'/site/index.asp"' outlines.json
  check "bookmark names the file below" grep -q '"title": "'"$work"'/site/sub/inner.asp"' outlines.json
  check "each file from its own page" bash -c "grep -o '\"destpageposfrom1\": [0-9]*' outlines.json | sort -u | wc -l | grep -qx 2"
  check "title is the shared folder" bash -c "pdfinfo site.pdf | grep -qx 'Title: *$work/site'"
  check "creator is the program" bash -c "pdfinfo site.pdf | grep -qx 'Creator: *Folionix'"
fi

# A page in a legacy Chinese code page prints its characters.
if command -v iconv >/dev/null && command -v pdftotext >/dev/null; then
  printf '<html><body><p>欢迎光临我们的网站。这是一个用于测试的页面，包含中文字符和标点符号。</p>\r\n<p>产品介绍：本公司提供各种电子产品。</p></body></html>\r\n' \
    | iconv -f UTF-8 -t GBK > gbk.asp
  check "GBK page exits 0" test "$(status_of "$exe" -o gbk.pdf gbk.asp)" = 0
  pdftotext gbk.pdf gbk.txt
  check "GBK characters reach the PDF" grep -q "欢迎光临" gbk.txt
fi

# A long listing, written page by page while it is laid out: the PDF's text is the plain-text
# export's, line for line.
if command -v pdftotext >/dev/null; then
  {
    printf '<%%\r\n'
    for i in $(seq 1 400); do
      printf 'If total%d > 0 Then Response.Write "row %d: %s" End If\r\n' "$i" "$i" "$(printf 'x%.0s' $(seq 1 $((i % 90))))"
    done
    printf '%%>\r\n<p>caf\xc3\xa9 \xe4\xb8\xad\xe6\x96\x87</p>\r\n'
  } > long.asp
  "$exe" -o long.pdf long.asp 2>/dev/null
  "$exe" -f text -o long.txt long.asp 2>/dev/null
  pdftotext -layout long.pdf long.pdf.txt
  # Blanks collapsed, clock times masked (the two runs print at different seconds), empty lines dropped.
  normalised() { tr '\f' '\n' < "$1" | sed -e 's/[[:space:]]\+/ /g' -e 's/^ //' -e 's/ $//' \
                   -e 's/[0-9][0-9]:[0-9][0-9]:[0-9][0-9]/T/g' | grep -v '^$'; }
  normalised long.txt > long.expected
  normalised long.pdf.txt > long.actual
  check "long listing has several pages" test "$(grep -c $'\f' long.txt)" -ge 3
  check "streamed PDF text equals the text export" cmp -s long.expected long.actual
fi

# An output folder that cannot be written: exit 1 and no file.
mkdir -p locked && chmod 500 locked
if [ "$(id -u)" != 0 ]; then
  check "unwritable output exits 1" test "$(status_of "$exe" -o locked/out.pdf "$sample")" = 1
fi
check "output into a missing folder exits 1" test "$(status_of "$exe" -o nowhere/at/all.pdf "$sample")" = 1
check "no file left behind" test ! -e nowhere/at/all.pdf

# Export formats: RTF, plain HTML and paged HTML (a file per page).
check "rtf exits 0" test "$(status_of "$exe" -f rtf -o out.rtf "$sample")" = 0
check "rtf is RTF" bash -c "head -c 6 out.rtf | grep -q '^{.rtf1'"
check "html exits 0" test "$(status_of "$exe" -f html -o out.html "$sample")" = 0
check "html shows the source's tags as text" grep -qi "&lt;html" out.html
check "paged html exits 0" test "$(status_of "$exe" -f html-paged -o site.html "$sample")" = 0
check "paged html writes numbered pages" test -s site1.html -a -s site2.html
check "paged html writes no unnumbered page" test ! -e site.html

# --open hands the result to the desktop: the first page of a paged export.
mkdir -p fakebin
printf '#!/bin/sh\necho viewer.desktop\n' > fakebin/xdg-mime
printf '#!/bin/sh\necho "$1" >> "%s/opened.log"\n' "$work" > fakebin/xdg-open
chmod +x fakebin/xdg-mime fakebin/xdg-open
PATH="$work/fakebin:$PATH" "$exe" -f html-paged --open -o site.html "$sample" 2>/dev/null
for _ in 1 2 3 4 5 6 7 8 9 10; do [ -s opened.log ] && break; sleep 0.5; done
check "--open opens the first page" grep -q "/site1.html$" opened.log
# For a few megabytes of input the exporter may start itself again with other allocator settings;
# what it starts still gets the user's environment.
for _ in $(seq 400); do cat "$sample"; done > large.asp
printf '#!/bin/sh\necho "[${GLIBC_TUNABLES-unset}] [${FOLIONIX_HEAP_RESTARTED-unset}]" > "%s/viewer.env"\n' "$work" > fakebin/xdg-open
for tunables in unset glibc.malloc.check=0; do
  rm -f viewer.env
  if [ "$tunables" = unset ]; then
    env -u GLIBC_TUNABLES PATH="$work/fakebin:$PATH" "$exe" -f text --open -o large.txt large.asp 2>/dev/null
  else
    GLIBC_TUNABLES=$tunables PATH="$work/fakebin:$PATH" "$exe" -f text --open -o large.txt large.asp 2>/dev/null
  fi
  for _ in 1 2 3 4 5 6 7 8 9 10; do [ -s viewer.env ] && break; sleep 0.5; done
  check "the viewer gets the user's environment ($tunables)" grep -qx "\[$tunables\] \[unset\]" viewer.env
done
# No application for the type: the user is told, nothing is opened.
printf '#!/bin/sh\nexit 0\n' > fakebin/xdg-mime
rm -f opened.log
PATH="$work/fakebin:$PATH" "$exe" -f rtf --open -o open.rtf "$sample" 2> open.err
check "no application is told" grep -q "no application associated with this file type" open.err
sleep 1
check "nothing opened without an application" test ! -e opened.log

# A run outside a desktop session says nothing about Qt's runtime folder.
env -u XDG_RUNTIME_DIR "$exe" -f text -o quiet.txt "$sample" 2> quiet.err
check "no QStandardPaths warning" bash -c "! grep -q 'QStandardPaths' quiet.err"
check "a normal run only says what it wrote" test "$(cat quiet.err)" = "folionix-export: wrote $work/quiet.txt"

# The README's batch-exporter section shows every format and every option of --help in an example.
sed -n '/^## The batch exporter/,/^## [^T]/p' "$readme" | grep 'folionix-export ' > examples.txt
for format in pdf rtf html html-paged json text; do
  check "README has an example of -f $format" grep -Eq -- "-f $format( |\`)" examples.txt
done
# Each option line of --help, as its forms ("-f|--format"); either form makes the example.
while read -r forms; do
  [ "$forms" = "--help-all" ] && continue
  check "README has an example of $forms" grep -Eq -- "folionix-export.*[ \`]($forms)( |=|\`|$)" examples.txt
done < <("$exe" --help | sed -n 's/^  \(-[a-z]\), \(--[a-z-]*\).*/\1|\2/p; s/^  \(-[a-z-]*\) .*/\1/p')

finish
