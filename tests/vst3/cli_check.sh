#!/bin/sh
# zt-vst3-host's command line against one bundle: every command succeeds, a state survives
# save -> load -> save byte for byte (also with 1-byte stream calls), and bad input fails with a
# message and a non-zero status.
#   cli_check.sh <zt-vst3-host> <bundle.vst3> <work dir>
set -eu
host=$1 bundle=$2 dir=$3
mkdir -p "$dir"
cd "$dir"

fail() { echo "FAILED: $*"; exit 1; }

"$host" --help | grep -q "state-load" || fail "--help does not list the commands"
"$host" list "$bundle" > list.txt || fail "list"
grep -q '^parameters: ' list.txt || fail "list prints no parameter list"
grep -q 'category: Audio Module Class' list.txt || fail "list prints no class"

"$host" render "$bundle" --signal sine:440 --seconds 0.5 --rate 44100 --block 100 --out sine.wav \
  --set Gain=0.5@100 || fail "render"
[ "$(head -c 4 sine.wav)" = "RIFF" ] || fail "render wrote no WAV file"
"$host" render "$bundle" --signal noise --seconds 0.2 --offline --out offline.wav || fail "offline render"

"$host" state-save "$bundle" a.bin --set Gain=0.25 || fail "state-save"
for chunk in 0 1; do
  "$host" state-load "$bundle" a.bin --chunk "$chunk" --save-after b.bin || fail "state-load --chunk $chunk"
  cmp a.bin b.bin || fail "save -> load -> save differs with --chunk $chunk"
done

expect_failure() {  # <what> <command...>: must exit 1 and say why on stderr
  what=$1; shift
  if "$@" 2> err.txt; then fail "$what was accepted"; fi
  [ -s err.txt ] || fail "$what failed without a message"
  echo "ok, refused: $what: $(head -n 1 err.txt)"
}
printf 'garbage' > garbage.bin
expect_failure "a garbage state" "$host" state-load "$bundle" garbage.bin
head -c 1 a.bin > short.bin
expect_failure "a truncated state" "$host" state-load "$bundle" short.bin
expect_failure "a missing bundle" "$host" list "$dir/none.vst3"
expect_failure "an unknown parameter" "$host" render "$bundle" --signal noise --out x.wav --set no-such-param=1@0
expect_failure "a value that is not normalised" "$host" render "$bundle" --signal noise --out x.wav --set Gain=2
if "$host" frobnicate "$bundle" 2> /dev/null; then fail "an unknown command was accepted"; fi
echo "zt-vst3-host command line: all checks passed"
