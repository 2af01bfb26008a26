# Shared by the exporter's shell tests (sourced): check counts an expectation, finish prints the
# closing line ("N passed, N failed") and gives the script's exit status.
failures=0
passes=0
check() { # description, then a command that must succeed
  local what="$1"; shift
  if "$@"; then passes=$((passes + 1)); else echo "FAILED: $what"; failures=$((failures + 1)); fi
}
finish() {
  echo "$passes passed, $failures failed"
  [ "$failures" = 0 ]
}
