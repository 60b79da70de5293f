#!/usr/bin/env bash
# ots-sanitize on a saved font, judged by its messages as well as its exit
# status: it exits 0 even when it drops a whole table (a kern table with
# unsorted pairs, say), and says so only in a WARNING or ERROR line.
# Passes when SAVED sanitizes and draws no message that REFERENCE (the font it
# came from) did not draw; without REFERENCE, no message at all.
# usage: ots_check.sh SAVED [REFERENCE]
set -uo pipefail
saved=$1
reference=${2:-}
messages() { ots-sanitize "$1" /dev/null 2>&1 >/dev/null | sort -u; }
now=$(messages "$saved"; exit "${PIPESTATUS[0]}")
status=$?
if [ "$status" -ne 0 ]; then
  echo "ots-sanitize refused $saved: $(echo "$now" | head -3)"
  exit 1
fi
before=""
[ -n "$reference" ] && before=$(messages "$reference")
new=$(comm -23 <(echo "$now" | sed '/^$/d') <(echo "$before" | sed '/^$/d'))
if [ -n "$new" ]; then
  echo "ots-sanitize says of $saved what it did not say of ${reference:-a sound font}: $(echo "$new" | head -3)"
  exit 1
fi
exit 0
