#!/usr/bin/env bash
# Prints through a real CUPS scheduler of the test's own (its own folders and socket, a queue that
# writes PDF) and reads back what reached the queue: the listing's gutter and text, only the pages
# asked for. Skips (77) where such a scheduler cannot start here.
set -u
out_dir=
checks="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/checks.sh"
exe="$1"
sample="$2"
. "$checks"

skip() { echo "SKIP: $1"; exit 77; }
for tool in cupsd lpadmin lpstat pdftotext pdfinfo; do
  command -v "$tool" >/dev/null || skip "$tool is not installed (cups-daemon, cups-client, poppler-utils)"
done
[ -x /usr/lib/cups/backend/cups-pdf ] || skip "the PDF queue's backend is not installed (printer-driver-cups-pdf)"
ppd=$(ls /usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd 2>/dev/null) || skip "the PDF queue's driver file is missing"
[ "$(id -u)" = 0 ] || skip "a scheduler of the test's own needs root here"
getent passwd lp >/dev/null || skip "there is no lp account for the scheduler's jobs"

work=$(mktemp -d)
server=$work/cups
cupsd_pid=
cleanup() {
  if [ -n "$cupsd_pid" ]; then
    kill "$cupsd_pid" 2>/dev/null
    wait "$cupsd_pid" 2>/dev/null
  fi
  [ -n "${KEEP:-}" ] || rm -rf "$work"
  [ -n "${KEEP:-}" ] || rm -f "$out_dir"/folionix-print-check-$$*
}
trap cleanup EXIT
mkdir -p "$server"/{etc,spool,cache,run,tmp,log}
# The scheduler's filters run as lp: they must reach the queue's driver file and the jobs.
chmod 0755 "$work" "$server" "$server"/*
chown lp:lp "$server"/{spool,cache,tmp}
cat >"$server/etc/cupsd.conf" <<EOF
Listen $server/run/cups.sock
LogLevel info
Browsing No
WebInterface No
DefaultAuthType None
<Location />
  Order allow,deny
  Allow all
</Location>
<Policy default>
  <Limit All>
    Order deny,allow
  </Limit>
</Policy>
EOF
cat >"$server/etc/cups-files.conf" <<EOF
ServerRoot $server/etc
RequestRoot $server/spool
CacheDir $server/cache
StateDir $server/run
TempDir $server/tmp
ServerBin /usr/lib/cups
DataDir /usr/share/cups
AccessLog $server/log/access_log
ErrorLog $server/log/error_log
PageLog $server/log/page_log
User lp
Group lp
SystemGroup root
EOF
cupsd -f -c "$server/etc/cupsd.conf" -s "$server/etc/cups-files.conf" &
cupsd_pid=$!
export CUPS_SERVER=$server/run/cups.sock
for _ in $(seq 50); do lpstat -r >/dev/null 2>&1 && break; sleep 0.1; done
lpstat -r >/dev/null 2>&1 || skip "the scheduler did not start: $(tail -3 "$server/log/error_log" 2>/dev/null)"
lpadmin -p FolionixPdf -E -v cups-pdf:/ -P "$ppd" 2>/dev/null || skip "the PDF queue could not be added"
# The queue turns the job into PostScript and back; of the converters, only the cairo one keeps the
# text of the pages readable, so that the test can read the printout back.
lpadmin -p FolionixPdf -o pdftops-renderer-default=pdftocairo 2>/dev/null
# The queue writes each job to the PDF folder of the user who printed it, named after the job.
out_dir=$(getent passwd "$(id -un)" | cut -d: -f6)/PDF

# Waits for the queue to be done and prints the name of the file a job named $1 became.
printed_file() {
  for _ in $(seq 300); do
    [ -z "$(lpstat -o FolionixPdf 2>/dev/null)" ] && break
    sleep 0.1
  done
  ls -t "$out_dir"/"$1"* 2>/dev/null | head -1
}

cd "$work"
# A listing of three pages or more, named so that its job's file is found.
name=folionix-print-check-$$
{ cat "$sample"; cat "$sample"; cat "$sample"; } >"$name.asp"

check "printing exits 0" test "$(
  "$exe" --printer FolionixPdf "$name.asp" >/dev/null 2>print.err
  echo $?
)" = 0
check "the run says what it printed" grep -q "printed [0-9]* pages on FolionixPdf" print.err
file=$(printed_file "$name")
check "the queue wrote the job" test -n "$file"
if [ -n "$file" ]; then
  pdftotext -layout "$file" all.txt
  check "the gutter reached the printer" grep -q "00001" all.txt
  check "the listing's text reached the printer" grep -q "Option Explicit" all.txt
  pages=$(pdfinfo "$file" | awk '/^Pages:/ { print $2 }')
  check "every page was printed" test "${pages:-0}" -ge 3
  rm -f "$file"
fi

check "a page range prints" test "$(
  "$exe" --printer FolionixPdf --pages 2-2 "$name.asp" >/dev/null 2>&1
  echo $?
)" = 0
file=$(printed_file "$name")
check "the queue wrote the range" test -n "$file"
if [ -n "$file" ]; then
  check "only the page asked for" test "$(pdfinfo "$file" | awk '/^Pages:/ { print $2 }')" = 1
  pdftotext -layout "$file" two.txt
  check "it is the second page" grep -q "Page 2" two.txt
  check "not the first" bash -c "! grep -q '00001' two.txt"
fi

finish
