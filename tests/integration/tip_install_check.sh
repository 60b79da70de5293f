#!/usr/bin/env bash
# The tips of the day are found where the program looks for its data: beside
# the program in the build tree, and after `cmake --install` into a
# temporary prefix, through XDG_DATA_DIRS as a desktop session sets it.
# Usage: tip_install_check.sh BUILD_DIR DATA_FILE_PATH_PROGRAM SOURCE_TIP_FILE
set -uo pipefail
build=$1
lookup=$2
source_tips=$3
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmp -s "$build/ovl.tip" "$source_tips" || fail "the build tree's ovl.tip differs from $source_tips"

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
  { cat "$prefix/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }
installed=$prefix/share/Velloran/Ovalin/ovl.tip
cmp -s "$installed" "$source_tips" || fail "not installed as $installed"

mkdir -p "$prefix/home/data"
found=$(XDG_DATA_HOME=$prefix/home/data XDG_DATA_DIRS=$prefix/share:/usr/share "$lookup" ovl.tip)
[ "$found" = "$installed" ] || fail "the program looks for ovl.tip at '$found', installed at '$installed'"
lines=$(grep -c . "$installed")
{ [ "$lines" -ge 20 ] && [ "$lines" -le 30 ]; } || fail "ovl.tip holds $lines tips, not 20 to 30"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)" >&2; exit 1; fi
echo "ovl.tip: in the build tree and found after installing ($lines tips)"
