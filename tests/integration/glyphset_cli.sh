#!/usr/bin/env bash
# ovalin-tool delete and insert: exit statuses, their messages, and fonts
# whose layout tables follow (ots-sanitize draws no new message). A table that
# cannot follow makes them refuse unless --remove-tables is given.
# usage: glyphset_cli.sh BUILD_DIR
set -uo pipefail
tool=$1/ovalin-tool
here=$(dirname "$0")
py=/usr/bin/python3
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }
dejavu=/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf
lohit=/usr/share/fonts/truetype/lohit-devanagari/Lohit-Devanagari.ttf
vf=$(dirname "$0")/../data/variable/OpenSans-VF.ttf
# A copy of DejaVu Sans with a VTT source table, which cannot be renumbered.
"$py" - "$dejavu" "$work/vtt.ttf" <<'PY'
import sys
from fontTools.ttLib import TTFont
from fontTools.ttLib.tables.DefaultTable import DefaultTable
f = TTFont(sys.argv[1])
t = DefaultTable("TSI5")
t.data = bytes(2 * f["maxp"].numGlyphs)
f["TSI5"] = t
f.save(sys.argv[2])
PY

# arguments | exit status | pattern on stderr (empty: none) | output to check
cases=(
  "delete $dejavu $work/fi.ttf fi fl|0||$work/fi.ttf"
  "delete $lohit $work/deva.ttf #300 #301|0||$work/deva.ttf"
  "insert $lohit $work/ins.ttf #200 3|0||$work/ins.ttf"
  "insert $dejavu $work/end.ttf #6253 2|0||$work/end.ttf"
  "delete $vf $work/vf.ttf #100 #200|0||$work/vf.ttf"
  "insert $vf $work/vf-ins.ttf #500 3|0||$work/vf-ins.ttf"
  "delete $dejavu $work/x.ttf A|1|composite glyphs and glyphs used by a composite are kept|"
  "delete $dejavu $work/x.ttf space|1|Nothing was deleted|"
  "delete $work/vtt.ttf $work/x.ttf fi|1|give --remove-tables to remove these tables|"
  "insert $work/vtt.ttf $work/x.ttf #10 1|1|cannot be renumbered \(TSI5\)|"
  "delete $work/vtt.ttf $work/vtt-fi.ttf fi --remove-tables|0||$work/vtt-fi.ttf"
  "insert $work/vtt.ttf $work/vtt-end.ttf #6253 1|0||"
  "delete $dejavu $work/x.ttf nosuch|2|no glyph 'nosuch'|"
  "delete $dejavu $work/x.ttf #6253|2|no glyph '#6253'|"
  "delete $dejavu $work/x.ttf|2|^usage: ovalin-tool delete|"
  "insert $dejavu $work/x.ttf A 0|2|^usage: ovalin-tool insert|"
  "insert $dejavu $work/x.ttf A 1 --no-such|2|^usage: ovalin-tool insert|"
  "help delete|0||"
  "help insert|0||"
)
for c in "${cases[@]}"; do
  IFS='|' read -r args status err out <<<"$c"
  # shellcheck disable=SC2086
  timeout 60 "$tool" $args >"$work/stdout" 2>"$work/stderr"
  got=$?
  [ "$got" -eq "$status" ] || fail "$args: exit status $got, expected $status: $(head -2 "$work/stderr")"
  if [ -z "$err" ]; then
    [ ! -s "$work/stderr" ] || fail "$args: unexpected stderr: $(head -2 "$work/stderr")"
  else
    grep -Eq -- "$err" "$work/stderr" || fail "$args: stderr lacks /$err/: $(head -2 "$work/stderr")"
  fi
  if [ -n "$out" ]; then
    ref=$(echo "$args" | awk '{print $2}')
    "$here/ots_check.sh" "$out" "$ref" >"$work/ots" || fail "$args: $(cat "$work/ots")"
  fi
done
[ ! -e "$work/x.ttf" ] || fail "a refused command wrote its output"
grep -q "TSI5" <("$py" -c "from fontTools.ttLib import TTFont; print(list(TTFont('$work/vtt-fi.ttf').keys()))") &&
  fail "--remove-tables kept TSI5"
"$py" -c "from fontTools.ttLib import TTFont; import sys; sys.exit('GSUB' not in TTFont('$work/vtt-fi.ttf'))" ||
  fail "--remove-tables removed GSUB too"
"$tool" help delete | grep -q -- "--remove-tables" || fail "help delete lacks --remove-tables"
man -l "$1/src/cli/ovalin-tool.1" 2>/dev/null | grep -q "remove-tables" || fail "the man page lacks delete and insert"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)" >&2; exit 1; fi
echo "glyph-set commands of ovalin-tool: ${#cases[@]} cases pass"
