#!/bin/sh
# zt-host's command line against one plug-in: every command succeeds, a state survives
# save -> load -> save byte for byte (also with 1-byte stream calls), and bad input fails
# with a message and a non-zero status.
#   cli_check.sh <zt-host> <plugin.clap> <work dir>
set -eu
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"

fail() { echo "FAILED: $*"; exit 1; }

"$host" --help | grep -q "state-load" || fail "--help does not list the commands"
"$host" info "$plugin" > info.txt || fail "info"
grep -q '^parameters: ' info.txt || fail "info prints no parameter list"

"$host" render "$plugin" --signal sine:440 --seconds 0.5 --rate 44100 --block 100 --out sine.wav > render.txt ||
    fail "render"
[ "$(head -c 4 sine.wav)" = "RIFF" ] || fail "render wrote no WAV file"
grep -Eq '^process thread CPU: [0-9.]+ s, [0-9.]+ times real time$' render.txt ||
    fail "render prints no CPU time of process"
"$host" render "$plugin" --in sine.wav --block 64 --offline --out again.wav || fail "render from a WAV file"
"$host" render "$plugin" --signal noise --seconds 0.2 --config 1 --out config.wav || fail "render with port configuration 1"

"$host" state-save "$plugin" a.bin || fail "state-save"
for chunk in 0 1; do
  "$host" state-load "$plugin" a.bin --chunk "$chunk" --save-after b.bin || fail "state-load --chunk $chunk"
  cmp a.bin b.bin || fail "save -> load -> save differs with --chunk $chunk"
done

expect_failure() {  # <what> <command...>: must exit 1 and say why on stderr
  what=$1; shift
  if "$@" 2> err.txt; then fail "$what was accepted"; fi
  [ -s err.txt ] || fail "$what failed without a message"
  echo "ok, refused: $what: $(cat err.txt | head -n 1)"
}
printf 'garbage' > garbage.bin
expect_failure "a garbage state" "$host" state-load "$plugin" garbage.bin
head -c 1 a.bin > short.bin
expect_failure "a truncated state" "$host" state-load "$plugin" short.bin
expect_failure "a missing plug-in file" "$host" info "$dir/none.clap"
expect_failure "a file that is no plug-in" "$host" info a.bin
expect_failure "an unknown parameter" "$host" render "$plugin" --signal noise --out x.wav --set no-such-param=1@0
expect_failure "a malformed WAV" "$host" render "$plugin" --in garbage.bin --out x.wav
expect_failure "a rate that differs from the input's" "$host" render "$plugin" --in sine.wav --rate 48000 --out x.wav
if "$host" frobnicate "$plugin" 2> /dev/null; then fail "an unknown command was accepted"; fi
echo "zt-host command line: all checks passed"
