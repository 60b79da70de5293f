#!/bin/bash
# ovalin-tool resave killed at many moments of its run: nothing of the
# save's own is left beside the target, and the target is either the old
# file or the whole new one, never a part.
set -eu
build=$1
font=/usr/share/fonts/truetype/freefont/FreeSerif.ttf
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$build/ovalin-tool" resave "$font" "$work/whole.ttf" 2>/dev/null
cp "$font" "$work/out.ttf"
for k in $(seq 1 40); do
  "$build/ovalin-tool" resave "$font" "$work/out.ttf" 2>/dev/null &
  pid=$!
  # Spread over the run (about 50 ms): reading, building and writing.
  sleep "0.0$(( (k * 7) % 10 ))$(( k % 10 ))"
  kill -9 "$pid" 2>/dev/null || true
  wait "$pid" 2>/dev/null || true
  left=$(find "$work" -name '.out.ttf.*' | wc -l)
  if [ "$left" -ne 0 ]; then
    echo "kill $k left partial files:"; ls -la "$work"; exit 1
  fi
  if ! cmp -s "$work/out.ttf" "$font" && ! cmp -s "$work/out.ttf" "$work/whole.ttf"; then
    echo "kill $k left a target that is neither the old nor the new file"; exit 1
  fi
done
echo "40 killed saves left nothing behind"
