#!/usr/bin/env bash
# Without the presenter beside the layer (not built), HB_PRESENT=x11 says so
# on one line and the program runs headless as ever.
#   presenter_missing.sh LIBPLATFORM PROGRAM
set -euo pipefail
lib=$1
program=$2
place=$(mktemp -d)
trap 'rm -rf "$place"' EXIT
# The copy of the layer is found first, with no presenter beside it.
cp "$lib" "$program" "$place/"
mkdir "$place/root"
out="$place/stdout"
err="$place/stderr"
LD_LIBRARY_PATH="$place" HARBELT_ROOT="$place/root" HB_PRESENT=x11 DISPLAY=:0 "$place/$(basename "$program")" >"$out" 2>"$err"
lines=$(grep -c "HB_PRESENT=x11" "$err" || true)
if [ "$lines" != 1 ] || ! grep -q "the X11 presenter is not built" "$err"; then
  echo "expected one line saying the presenter is not built, got:" >&2
  cat "$err" >&2
  exit 1
fi
if ! grep -qx "window made, presenting no" "$out"; then
  echo "expected the window made headless, got:" >&2
  cat "$out" >&2
  exit 1
fi
