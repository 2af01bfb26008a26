#!/bin/sh
# Validates the desktop entry and the AppStream file given as arguments. Errors and warnings fail;
# hints and pedantic notes are shown but pass. Exits 77 (skipped) when a validator is not installed.
desktop_file=$1
metainfo=$2
for tool in desktop-file-validate appstreamcli; do
    if ! command -v "$tool" >/dev/null 2>&1; then
        echo "$tool is not installed" >&2
        exit 77
    fi
done
status=0

out=$(desktop-file-validate "$desktop_file" 2>&1)
rc=$?
[ -n "$out" ] && echo "$out"
if [ $rc -ne 0 ] || echo "$out" | grep -q -e ': error:' -e ': warning:'; then
    echo "FAIL: $desktop_file" >&2
    status=1
fi

# --strict fails on errors, warnings and infos alike; only pedantic notes pass.
out=$(appstreamcli validate --no-net --strict "$metainfo" 2>&1)
rc=$?
echo "$out"
if [ $rc -ne 0 ]; then
    echo "FAIL: $metainfo" >&2
    status=1
fi
exit $status
