#!/usr/bin/env bash
# ovalin-tool export, autohint, dehint and diff on real fonts (DejaVu Sans,
# FreeSerif), judged by outside tools:
#  - export: woff2_decompress and fontTools give back the tables of the file
#    Save writes (glyf as the same glyphs), the .woff2 is byte for byte what
#    woff2_compress makes of that file, ots-sanitize accepts the .woff2 and
#    the .woff without a message the TrueType file did not draw;
#  - autohint: fpgm, prep, cvt, gasp and every glyph's instructions equal what
#    Debian's ttfautohint program writes with the same options, and FreeType
#    renders every glyph through them for a monochrome target, pedantically;
#  - dehint: no instruction and no hinting table is left; ots-sanitize agrees;
#  - diff: a resave is "same" (exit 0), hinting shows (exit 1), a file that
#    is no font is trouble (exit 2), --json is JSON;
#  - refusals: the hinter's reason, no file written.
# usage: formats_cli.sh BUILD_DIR
set -uo pipefail
build=$1
tool=$build/ovalin-tool
query=$build/tests/tools/ft_query
here=$(dirname "$0")
py=/usr/bin/python3
for t in woff2_decompress woff2_compress ttfautohint ots-sanitize; do
  command -v "$t" >/dev/null || { echo "$t is not installed (scripts/install-deps.sh installs it)"; exit 1; }
done
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0
fail() { echo "FAIL: $*"; failures=$((failures + 1)); }

# DejaVu Sans goes through every step; FreeSerif (2 MB, many scripts) through
# WOFF (read back by fontTools, sanitized), the second set of options and
# dehinting, which keeps the test short (its WOFF2 alone takes brotli five
# seconds, the glyph-by-glyph comparison as long).
for f in /usr/share/fonts/truetype/dejavu/DejaVuSans.ttf /usr/share/fonts/truetype/freefont/FreeSerif.ttf; do
  [ -f "$f" ] || { fail "missing $f (scripts/install-deps.sh installs it)"; continue; }
  full=0
  [ "$(basename "$f")" = DejaVuSans.ttf ] && full=1
  b=$work/$(basename "$f" .ttf)
  "$tool" resave "$f" "$b.ttf" 2>/dev/null || { fail "resave $f"; continue; }

  # Web fonts of the font as Save writes it. woff2_decompress writes NAME.ttf
  # beside NAME.woff2: it works in a folder of its own.
  mv "$b.ttf" "$b.saved.ttf"
  webs=("$b.WOFF")
  "$tool" export "$f" "$b.WOFF" 2>/dev/null || fail "export $f .WOFF"
  if [ $full = 1 ]; then
    webs+=("$b.woff2")
    "$tool" export "$f" "$b.woff2" 2>/dev/null || fail "export $f .woff2"
    mkdir -p "$work/dec" && cp "$b.woff2" "$work/dec/x.woff2"
    woff2_decompress "$work/dec/x.woff2" >/dev/null 2>&1 || fail "woff2_decompress $b.woff2"
    mv "$work/dec/x.ttf" "$b.decoded.ttf"
    # Debian's woff2_compress makes the same file of the saved font.
    cp "$b.saved.ttf" "$work/dec/y.ttf"
    woff2_compress "$work/dec/y.ttf" >/dev/null 2>&1 || fail "woff2_compress $b.saved.ttf"
    cmp -s "$work/dec/y.woff2" "$b.woff2" || fail "the WOFF2 of $f differs from woff2_compress's"
    "$py" "$here/webfont_check.py" "$b.saved.ttf" "$b.woff2" "$b.decoded.ttf" || fail "WOFF2 of $f"
  fi
  "$py" - "$b.WOFF" "$b.woff.ttf" <<'PY' || fail "fontTools cannot read $b.WOFF"
import sys
from fontTools.ttLib import TTFont
f = TTFont(sys.argv[1], recalcTimestamp=False)
f.flavor = None
f.save(sys.argv[2])
PY
  [ $full = 1 ] && { "$py" "$here/webfont_check.py" "$b.saved.ttf" "$b.WOFF" "$b.woff.ttf" || fail "WOFF of $f"; }
  for web in "${webs[@]}"; do
    "$here/ots_check.sh" "$web" "$b.saved.ttf" || fail "ots-sanitize on $web"
  done

  # Autohinting with the defaults and with every option the dialog sets.
  opts_ours=("" "--range-min 10 --range-max 40 --limit 0 --x-height 0 --fallback-script latn --composites --strong gray,dw")
  opts_theirs=("" "-l 10 -r 40 -G 0 -x 0 -f latn -c -a sqs")
  sets=(1)
  [ $full = 1 ] && sets=(0 1)
  for k in "${sets[@]}"; do
    read -ra ours <<<"${opts_ours[$k]}"
    read -ra theirs <<<"${opts_theirs[$k]}"
    "$tool" autohint "$b.saved.ttf" "$b.hinted$k.ttf" "${ours[@]}" 2>"$work/err" ||
      { fail "autohint $f ${opts_ours[$k]}: $(cat "$work/err")"; continue; }
    ttfautohint -n "${theirs[@]}" "$b.saved.ttf" "$b.theirs$k.ttf" 2>/dev/null || { fail "ttfautohint $f"; continue; }
    "$py" "$here/hinting_check.py" "$b.hinted$k.ttf" "$b.theirs$k.ttf" || fail "autohint $f ${opts_ours[$k]}"
    for px in 11 17; do
      [ $full = 0 ] && [ $px = 17 ] && continue
      "$query" mono "$b.hinted$k.ttf" $px >"$work/mono" 2>&1 || fail "FreeType on $b.hinted$k.ttf at $px px: $(head -3 "$work/mono")"
    done
    "$here/ots_check.sh" "$b.hinted$k.ttf" "$b.saved.ttf" || fail "ots-sanitize on $b.hinted$k.ttf"
  done

  # Removing the hinting, and the diff of the steps.
  "$tool" dehint "$b.hinted1.ttf" "$b.bare.ttf" 2>/dev/null || fail "dehint $f"
  "$py" "$here/hinting_check.py" --none "$b.bare.ttf" || fail "dehint $f"
  "$here/ots_check.sh" "$b.bare.ttf" "$b.saved.ttf" || fail "ots-sanitize on $b.bare.ttf"
  "$tool" resave "$b.saved.ttf" "$b.again.ttf" 2>/dev/null
  out=$("$tool" diff "$b.saved.ttf" "$b.again.ttf"); rc=$?
  [ "$rc" = 0 ] && [ "$out" = same ] || fail "diff of a resave of $f: exit $rc, $out"
  out=$("$tool" diff "$b.hinted1.ttf" "$b.bare.ttf"); rc=$?
  [ "$rc" = 1 ] || fail "diff of $f hinted and bare: exit $rc"
  for line in "tables removed: .*cvt , fpgm.*prep" "glyf: instructions of glyph [0-9]+ '[^']+': [0-9]+ bytes -> 0 bytes"; do
    grep -qE "^$line" <<<"$out" || fail "diff of $f hinted and bare lacks '$line': $(head -5 <<<"$out")"
  done
  { "$tool" diff --json "$b.hinted1.ttf" "$b.bare.ttf" || true; } | "$py" -c '
import json, sys
d = json.load(sys.stdin)
assert d["same"] is False and "fpgm" in d["removed"], d["removed"]
assert any(x["kind"] == "instructions" for x in d["differences"])' || fail "diff --json of $f"
done

# Trouble and refusals.
echo "not a font" >"$work/text.ttf"
"$tool" diff "$work/text.ttf" "$work/DejaVuSans.saved.ttf" >/dev/null 2>&1; rc=$?
[ "$rc" = 2 ] || fail "diff of a text file: exit $rc, not 2"
"$tool" export "$work/DejaVuSans.saved.ttf" "$work/x.otf" 2>/dev/null; rc=$?
[ "$rc" = 2 ] || fail "export to .otf: exit $rc, not 2"
"$tool" new unicode "$work/new.ttf"
err=$("$tool" autohint "$work/new.ttf" "$work/new-hinted.ttf" 2>&1); rc=$?
[ "$rc" = 1 ] && grep -q "no glyph for any standard character" <<<"$err" || fail "autohint of a font without letters: $rc, $err"
[ -e "$work/new-hinted.ttf" ] && fail "a refused autohint wrote a file"
"$tool" autohint "$work/new.ttf" "$work/new-hinted.ttf" --range-min 20 --range-max 10 2>/dev/null; rc=$?
[ "$rc" = 2 ] || fail "autohint with range 20..10: exit $rc, not 2"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)"; exit 1; fi
echo "formats: web fonts, autohinting, dehinting and diff pass"
