#!/usr/bin/env bash
# What the desktop program answers on the command line: --help and --version without a display, a
# clear message and status 1 when there is no display to show the window on.
# Usage: command_line_test.sh FOLIONIX VERSION
set -u
program=$1
version=$2
checks="$(cd "$(dirname "${BASH_SOURCE[0]}")/../cli" && pwd)/checks.sh"
# shellcheck source=../cli/checks.sh
source "$checks"

unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
out=$("$program" --version 2>&1); status=$?
version_ok() { [ $status -eq 0 ] && [ "$out" = "folionix $version" ]; }
check "--version prints the version (got '$out')" version_ok
out=$("$program" --help 2>&1); status=$?
help_ok() { [ $status -eq 0 ] && grep -q "^Usage: folionix" <<<"$out" && grep -q "folionix-export --help" <<<"$out"; }
check "--help explains the program and points to the batch exporter" help_ok
out=$("$program" 2>&1); status=$?
no_display_ok() { [ $status -eq 1 ] && grep -q "no display" <<<"$out" && grep -q "folionix-export" <<<"$out"; }
check "without a display: status 1 and a message naming the way out (got '$out')" no_display_ok
finish
