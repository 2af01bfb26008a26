#!/usr/bin/env bash
# A disk that fills up within the last block of an export: every format fails with the system's reason
# (exit 1), and the earlier file of that name stays as it was, with no temporary file beside it.
# Needs a small tmpfs of its own: skipped (77) where mounting is not allowed.
set -u
checks="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)/checks.sh"
exe="$1"
sample="$2"
work="$(mktemp -d)"
disk="$work/disk"
mkdir -p "$disk"
if ! mount -t tmpfs -o size=2m tmpfs "$disk" 2>/dev/null; then
  echo "SKIP: cannot mount a tmpfs here"
  rm -rf "$work"
  exit 77
fi
trap 'umount "$disk"; rm -rf "$work"' EXIT
cd "$work"
. "$checks"
block=4096
capacity=$((2 * 1024 * 1024))

# format, output name, the files an export to that name writes
for format in pdf rtf html json text html-paged; do
  rm -rf whole && mkdir whole
  "$exe" -f "$format" -o "whole/out.$format" "$sample" 2>/dev/null
  # The disk takes all of the output's blocks but the last.
  need=0
  for file in whole/*; do need=$((need + ($(stat -c %s "$file") + block - 1) / block * block)); done
  rm -f "$disk"/* "$disk"/.[!.]* 2>/dev/null
  earlier=()
  if [ "$format" = html-paged ]; then earlier=(out1.html-paged out2.html-paged); else earlier=("out.$format"); fi
  for name in "${earlier[@]}"; do echo "earlier $name" > "$disk/$name"; done
  head -c $((capacity - ${#earlier[@]} * block - need + block)) /dev/zero > "$disk/filler"
  "$exe" -f "$format" -o "$disk/out.$format" "$sample" 2> err.txt
  status=$?
  check "$format: a full disk exits 1" test "$status" = 1
  check "$format: the reason is given" grep -q "No space left on device" err.txt
  check "$format: nothing claims success" bash -c "! grep -q 'wrote' err.txt"
  for name in "${earlier[@]}"; do
    check "$format: $name is untouched" test "$(cat "$disk/$name")" = "earlier $name"
  done
  check "$format: no other file is left" test "$(ls -A "$disk" | grep -cv '^filler$')" = "${#earlier[@]}"
done

finish
