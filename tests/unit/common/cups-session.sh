# A CUPS scheduler of the test's own (sourced by the printing tests): its own folders and socket under
# a folder of the test, a queue "FolionixPdf" that writes each job as PDF into the printing user's
# PDF folder. start_cups WORK exports CUPS_SERVER for the programs the test starts; stop_cups ends it.
# Exits 77 with the reason where such a scheduler cannot run here.

cups_skip() { echo "SKIP: $1"; exit 77; }
cups_pid=
cups_out=

start_cups() {
  local work=$1 server=$1/cups tool
  for tool in cupsd lpadmin lpstat pdftotext pdfinfo; do
    command -v "$tool" >/dev/null || cups_skip "$tool is not installed (cups-daemon, cups-client, poppler-utils)"
  done
  [ -x /usr/lib/cups/backend/cups-pdf ] || cups_skip "the PDF queue's backend is not installed (printer-driver-cups-pdf)"
  local ppd=/usr/share/ppd/cups-pdf/CUPS-PDF_opt.ppd
  [ -f "$ppd" ] || cups_skip "the PDF queue's driver file is missing"
  [ "$(id -u)" = 0 ] || cups_skip "a scheduler of the test's own needs root here"
  getent passwd lp >/dev/null || cups_skip "there is no lp account for the scheduler's jobs"

  mkdir -p "$server"/{etc,spool,cache,run,tmp,log}
  # The scheduler's filters run as lp: they must reach the queue's driver file and the jobs.
  chmod 0755 "$work" "$server" "$server"/*
  chown lp:lp "$server"/{spool,cache,tmp}
  cat >"$server/etc/cupsd.conf" <<CONF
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
CONF
  cat >"$server/etc/cups-files.conf" <<CONF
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
CONF
  cupsd -f -c "$server/etc/cupsd.conf" -s "$server/etc/cups-files.conf" &
  cups_pid=$!
  export CUPS_SERVER=$server/run/cups.sock
  for _ in $(seq 200); do lpstat -r >/dev/null 2>&1 && break; sleep 0.1; done
  lpstat -r >/dev/null 2>&1 || cups_skip "the scheduler did not start: $(tail -3 "$server/log/error_log" 2>/dev/null)"
  lpadmin -p FolionixPdf -E -v cups-pdf:/ -P "$ppd" 2>/dev/null || cups_skip "the PDF queue could not be added"
  # The queue turns the job into PostScript and back; of the converters, only the cairo one keeps
  # the text of the pages readable, so that the test can read the printout back.
  lpadmin -p FolionixPdf -o pdftops-renderer-default=pdftocairo 2>/dev/null
  # The queue writes each job to the PDF folder of the user who printed it, named after the job.
  cups_out=$(getent passwd "$(id -un)" | cut -d: -f6)/PDF
}

stop_cups() {
  if [ -n "$cups_pid" ]; then
    kill "$cups_pid" 2>/dev/null
    wait "$cups_pid" 2>/dev/null
    cups_pid=
  fi
}

# Waits until the queue is done (at most 30 s) and prints the newest file of a job named $1*.
printed_file() {
  for _ in $(seq 300); do
    [ -z "$(lpstat -o FolionixPdf 2>/dev/null)" ] && break
    sleep 0.1
  done
  ls -t "$cups_out"/"$1"* 2>/dev/null | head -1
}
