#!/usr/bin/env bash
# Installs the build into a temporary prefix and checks what a user or a
# software centre gets: the desktop entry and the AppStream metadata pass
# their validators, the manual pages render without warnings and describe
# every option and command the programs offer, and the installed programs run
# (the tool finds its image module in the installed tree).
# The metainfo passes `appstreamcli validate --pedantic` too (its one hint,
# that the id holds capitals, stays: the id is the program's published name),
# has a release entry for VERSION, and each screenshot it names is one the
# tests take of the real program (build/screenshots/NAME.png), which the
# check takes when it is missing.
# Usage: install_check.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
for tool in desktop-file-validate appstreamcli man groff; do
  command -v "$tool" >/dev/null ||
    { echo "$tool is not installed (scripts/install-deps.sh installs it)" >&2; exit 1; }
done
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

cmake --install "$build" --prefix "$prefix" >"$prefix/install.log" 2>&1 ||
  { cat "$prefix/install.log" >&2; echo "FAIL: cmake --install" >&2; exit 1; }

metainfo=share/metainfo/com.velloran.Ovalin.metainfo.xml
for f in bin/ovalin bin/ovalin-tool lib/ovalin/ovalin-tool-images.so share/applications/ovalin.desktop \
         share/icons/hicolor/scalable/apps/ovalin.svg share/man/man1/ovalin.1 share/man/man1/ovalin-tool.1 \
         "$metainfo"; do
  [ -s "$prefix/$f" ] || fail "not installed: $f"
done

# Validators: no errors, and no warnings either.
out=$(desktop-file-validate "$prefix/share/applications/ovalin.desktop" 2>&1) || fail "desktop-file-validate: $out"
[ -z "$out" ] || fail "desktop-file-validate says: $out"
out=$(appstreamcli validate --no-net "$prefix/$metainfo" 2>&1) || fail "appstreamcli validate: $out"
out=$(appstreamcli validate-tree --no-net "$prefix" 2>&1) || fail "appstreamcli validate-tree: $out"
out=$(appstreamcli validate --pedantic --no-net "$prefix/$metainfo" 2>&1) || fail "appstreamcli validate --pedantic: $out"
hints=$(grep -E '^[EWIP]: ' <<<"$out" | grep -v 'cid-contains-uppercase-letter')
[ -z "$hints" ] || fail "appstreamcli validate --pedantic says: $hints"
grep -q "<release version=\"$version\" date=\"[0-9-]*\"" "$prefix/$metainfo" ||
  fail "the metainfo has no release entry for version $version"
shots=$(sed -n 's:.*<image>https\?\://.*/screenshots/\([a-z0-9-]*\.png\)</image>.*:\1:p' "$prefix/$metainfo")
[ -n "$shots" ] || fail "the metainfo names no screenshots"
for shot in $shots; do
  if [ ! -s "$build/screenshots/$shot" ]; then
    QT_QPA_PLATFORM=offscreen "$build/tests/ui/test_ui" --gtest_filter='FormatCommands.*' >/dev/null 2>&1
  fi
  [ -s "$build/screenshots/$shot" ] || fail "the screenshot $shot of the metainfo is not taken by the tests"
  [ "$(head -c 8 "$build/screenshots/$shot" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] ||
    fail "$shot is no PNG image"
done
launchable=$(sed -n 's:.*<launchable type="desktop-id">\(.*\)</launchable>.*:\1:p' "$prefix/$metainfo")
[ -f "$prefix/share/applications/$launchable" ] || fail "the metainfo launches '$launchable', which is not installed"

# The manual pages render without groff warnings (man hides those); each names every option
# and command that the program's own help lists, and the installed version.
for program in ovalin ovalin-tool; do
  page=$prefix/share/man/man1/$program.1
  warnings=$(groff -man -ww -z -Tutf8 "$page" 2>&1)
  [ -z "$warnings" ] || fail "man $program: $warnings"
  text=$(LC_ALL=C.UTF-8 MANWIDTH=100 man -l "$page")
  grep -q "^NAME" <<<"$text" || fail "man $program: no NAME section"
  grep -q "Ovalin $version" <<<"$text" || fail "man $program: not version $version"
  help=$("$prefix/bin/$program" --help)
  for option in $(grep -oE -- '--[a-z][a-z-]+' <<<"$help" | sort -u); do
    grep -qF -- "$option" <<<"$text" || fail "man $program: option $option missing"
  done
done
for command in $("$prefix/bin/ovalin-tool" --help | sed -n 's/^  \([a-z]\+\) .*/\1/p'); do
  grep -qE "^ +$command " <<<"$(LC_ALL=C.UTF-8 MANWIDTH=100 man -l "$prefix/share/man/man1/ovalin-tool.1")" ||
    fail "man ovalin-tool: command $command missing"
done

# The installed programs.
[ "$("$prefix/bin/ovalin" --version)" = "ovalin $version" ] || fail "installed ovalin --version"
[ "$("$prefix/bin/ovalin-tool" --version)" = "ovalin-tool $version" ] || fail "installed ovalin-tool --version"
"$prefix/bin/ovalin-tool" new unicode "$prefix/new.ttf" >/dev/null || fail "installed ovalin-tool new"
"$prefix/bin/ovalin-tool" render "$prefix/new.ttf" --count 1 >/dev/null ||
  fail "installed ovalin-tool render: the image module is not found"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)" >&2; exit 1; fi
echo "install: desktop entry, metainfo and manual pages pass"
