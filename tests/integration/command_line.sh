#!/usr/bin/env bash
# The command-line conventions of both programs: --help and --version answer
# on standard output with exit status 0, without a display and without
# starting the editor; a mistake gives the usage on standard error and exit
# status 2.
# Usage: command_line.sh BUILD_DIR VERSION
set -uo pipefail
build=$1
version=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
mkdir -p "$work/config" "$work/data" "$work/runtime"
chmod 700 "$work/runtime"
# No display of any kind: help must not need one. Private folders, so that
# anything the editor would write on starting is seen.
unset DISPLAY WAYLAND_DISPLAY QT_QPA_PLATFORM
export HOME=$work XDG_CONFIG_HOME=$work/config XDG_DATA_HOME=$work/data XDG_RUNTIME_DIR=$work/runtime
failures=0
fail() { echo "FAIL: $*" >&2; failures=$((failures + 1)); }

# program | arguments | exit status | pattern on stdout | pattern on stderr
# (an empty pattern means the stream must be empty)
cases=(
  "ovalin|--help|0|^Usage: .*ovalin \[options\] \[font\]|"
  "ovalin|-h|0|--version +Show the version|"
  "ovalin|--version|0|^ovalin $version\$|"
  "ovalin|-v|0|^ovalin $version\$|"
  "ovalin|-platform offscreen --version|0|^ovalin $version\$|"
  "ovalin|-style fusion --help|0|^Usage: |"
  "ovalin|--help --no-such-option|2||^Usage: "
  "ovalin|--no-such-option|2||^ovalin: Unknown option: no-such-option\.\$"
  "ovalin|-platform offscreen -x|2||^ovalin: Unknown option: x\.\$"
  "ovalin|--no-such-option font.ttf|2||^Usage: "
  "ovalin-tool|--help|0|^usage: ovalin-tool COMMAND|"
  "ovalin-tool|-h|0|^  trace +trace an image|"
  "ovalin-tool|help|0|^usage: ovalin-tool COMMAND|"
  "ovalin-tool|--version|0|^ovalin-tool $version\$|"
  "ovalin-tool|help resave|0|^usage: ovalin-tool resave IN OUT\$|"
  "ovalin-tool|help render|0|^usage: ovalin-tool render FONT|"
  "ovalin-tool|info --help|0|^usage: ovalin-tool info FONT\$|"
  "ovalin-tool|help no-such-command|2||unknown command 'no-such-command'"
  "ovalin-tool|help info new|2||extra argument 'new'"
  "ovalin-tool|--no-such-option|2||^ovalin-tool: unknown option '--no-such-option'"
  "ovalin-tool|-x info|2||^usage: ovalin-tool COMMAND"
  "ovalin-tool|no-such-command|2||unknown command"
  "ovalin-tool||2||^usage: ovalin-tool COMMAND"
)
for c in "${cases[@]}"; do
  IFS='|' read -r program args status out err <<<"$c"
  # shellcheck disable=SC2086
  timeout 20 "$build/$program" $args >"$work/out" 2>"$work/err"
  got=$?
  what="$program $args"
  [ "$got" -eq "$status" ] || fail "$what: exit status $got, expected $status"
  for stream in out err; do
    pattern=${!stream}
    if [ -z "$pattern" ]; then
      [ ! -s "$work/$stream" ] || fail "$what: unexpected std$stream: $(head -3 "$work/$stream")"
    else
      grep -Eq -- "$pattern" "$work/$stream" || fail "$what: std$stream lacks /$pattern/: $(head -3 "$work/$stream")"
    fi
  done
done

# Answering help or a mistake starts nothing: no settings, no instance socket.
leftovers=$(find "$work/config" "$work/data" "$work/runtime" -mindepth 1 | head -3)
[ -z "$leftovers" ] || fail "the editor started or wrote: $leftovers"

if [ "$failures" -ne 0 ]; then echo "$failures failure(s)" >&2; exit 1; fi
echo "command line: ${#cases[@]} cases pass"
