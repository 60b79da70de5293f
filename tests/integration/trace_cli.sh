#!/usr/bin/env bash
# ovalin-tool trace on small drawn images: the font it writes passes
# ots-sanitize and FreeType finds the expected contours in glyph 1; bad
# images and results a glyph cannot hold give a message and no file.
# Usage: trace_cli.sh BUILD_DIR
set -euo pipefail
build=$1
tool=$build/ovalin-tool
outlines=$build/tests/tools/ft_outlines
command -v ots-sanitize >/dev/null || { echo "ots-sanitize is not installed (apt-get install opentype-sanitizer)" >&2; exit 1; }
command -v python3 >/dev/null || { echo "python3 is needed to draw the test images" >&2; exit 1; }
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
"$tool" new unicode "$work/new.ttf"
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# Draws the images: each is a function of (x, y) giving a grey level.
python3 - "$work" <<'EOF'
import struct, sys, zlib
out = sys.argv[1]

def ring_and_bar(x, y):
    d = (x - 12) ** 2 + (y - 15) ** 2
    return 0 if 30 <= d <= 100 or (26 <= x < 34 and 5 <= y < 25) else 255

def two_squares(x, y):  # two squares, each with a square hole
    for left in (4, 30):
        if left <= x < left + 20 and 6 <= y < 26 and not (left + 6 <= x < left + 14 and 12 <= y < 20):
            return 0
    return 255

def white_disc_on_black(x, y):
    return 255 if (x - 20) ** 2 + (y - 15) ** 2 <= 81 else 0

def grey_square(x, y):
    return 128 if 8 <= x < 32 and 8 <= y < 24 else 255

def specks(x, y):  # dark dots of 2 x 2 pixels: each outline has too few points
    return 0 if x % 10 < 2 and y % 10 < 2 else 255

def long_bar(x, y):
    return 0 if 4 <= x < 396 and 5 <= y < 15 else 255

def pixels(f, w, h):
    return [[f(x, y) for x in range(w)] for y in range(h)]

def pbm(name, f, w, h):
    rows = pixels(f, w, h)
    with open(f"{out}/{name}.pbm", "w") as o:
        o.write(f"P1\n{w} {h}\n")
        for r in rows:
            o.write(" ".join("1" if v < 128 else "0" for v in r) + "\n")

def png(name, f, w, h, alpha=False):
    rows = pixels(f, w, h)
    if alpha:  # ink is opaque black, paper fully transparent
        raw = b"".join(b"\0" + b"".join(bytes((0, 0, 0, 255 - v)) for v in r) for r in rows)
    else:
        raw = b"".join(b"\0" + b"".join(bytes((v, v, v)) for v in r) for r in rows)
    def chunk(t, d):
        return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xFFFFFFFF)
    ihdr = struct.pack(">IIBBBBB", w, h, 8, 6 if alpha else 2, 0, 0, 0)
    with open(f"{out}/{name}.png", "wb") as o:
        o.write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", ihdr) + chunk(b"IDAT", zlib.compress(raw)) + chunk(b"IEND", b""))

def bmp(name, f, w, h):
    rows = pixels(f, w, h)
    stride = (w * 3 + 3) & ~3
    data = b"".join(b"".join(bytes((v, v, v)) for v in r) + b"\0" * (stride - w * 3) for r in reversed(rows))
    header = b"BM" + struct.pack("<IHHI", 54 + len(data), 0, 0, 54)
    info = struct.pack("<IiiHHIIiiII", 40, w, h, 1, 24, 0, len(data), 2835, 2835, 0, 0)
    with open(f"{out}/{name}.bmp", "wb") as o:
        o.write(header + info + data)

pbm("ring_and_bar", ring_and_bar, 40, 30)
png("two_squares", two_squares, 56, 32)
png("two_squares_alpha", two_squares, 56, 32, alpha=True)
bmp("white_disc", white_disc_on_black, 40, 30)
bmp("grey_square", grey_square, 40, 32)
pbm("long_bar", long_bar, 400, 20)
pbm("specks", specks, 40, 30)
with open(f"{out}/broken.png", "wb") as o:
    o.write(b"\x89PNG\r\n\x1a\n" + b"not really a png")
EOF

# contours IMAGE EXPECTED [OPTIONS...]: traces and checks the font written.
contours() {
    local image=$1 want=$2
    shift 2
    local font=$work/$(basename "$image").ttf
    if ! "$tool" trace "$work/$image" "$font" "$@" >"$work/stdout" 2>"$work/stderr"; then
        fail "$image $*: exit status $? ($(cat "$work/stderr"))"
        return
    fi
    grep -q "^$want contours, [0-9]* points$" "$work/stdout" || fail "$image $*: printed '$(cat "$work/stdout")'"
    # A traced font is the new Unicode font with one glyph drawn: ots-sanitize
    # may say nothing of it that it does not say of that font.
    "$(dirname "$0")/ots_check.sh" "$font" "$work/new.ttf" >"$work/ots" || fail "$image $*: $(cat "$work/ots")"
    local line
    line=$("$outlines" "$font" | grep '^u 1 ' || true)
    [[ $line =~ \ c\ ([0-9]+)\  ]] || { fail "$image $*: FreeType gave no glyph 1: $line"; return; }
    [ "${BASH_REMATCH[1]}" = "$want" ] || fail "$image $*: FreeType finds ${BASH_REMATCH[1]} contours, not $want"
}

# refused IMAGE PATTERN [OPTIONS...]: fails with a message matching PATTERN and writes nothing.
refused() {
    local image=$1 pattern=$2
    shift 2
    local font=$work/refused.ttf
    rm -f "$font"
    if "$tool" trace "$work/$image" "$font" "$@" >"$work/stdout" 2>"$work/stderr"; then
        fail "$image $*: accepted"
    fi
    grep -q -- "$pattern" "$work/stderr" || fail "$image $*: message '$(cat "$work/stderr")' lacks '$pattern'"
    [ ! -e "$font" ] || fail "$image $*: wrote $font"
}

contours ring_and_bar.pbm 3
contours two_squares.png 4
contours two_squares_alpha.png 4
contours white_disc.bmp 1 --negative
contours grey_square.bmp 1
contours two_squares.png 4 --multiplier 1
refused grey_square.bmp "nothing darker than the threshold 100" --threshold 100
refused specks.pbm "every dark shape is smaller than the smallest contour"
refused broken.png "[Cc]annot read\|broken.png"
refused missing.bmp "[Cc]annot read"
refused long_bar.pbm "smaller multiplier" --multiplier 100
refused ring_and_bar.pbm "usage" --threshold 300

if [ "$failures" -ne 0 ]; then
    echo "$failures trace check(s) failed" >&2
    exit 1
fi
echo "all trace checks passed"
