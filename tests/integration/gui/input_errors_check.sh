#!/bin/sh
# input_errors_check.sh zt-host plugin.clap work-dir: a file, field or script the gui options name
# that cannot be used ends the command with one line on stderr and status 2, before any window:
# there is no X server here, so a command that got as far as opening one would fail otherwise.
set -eu
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
unset DISPLAY
fail() { echo "FAILED: $*"; exit 1; }

printf 'garbage' > garbage.bin
"$host" render "$plugin" --signal sine:440 --rate 44100 --seconds 0.1 --out at44100.wav > /dev/null
expect_input_error() {  # <what> <gui options...>
  what=$1
  shift
  status=0
  "$host" gui "$plugin" "$@" 2> err.txt || status=$?
  [ "$status" = 2 ] || fail "$what: status $status, expected 2 ($(cat err.txt))"
  [ "$(wc -l < err.txt)" = 1 ] || fail "$what: not one line: $(cat err.txt)"
  echo "ok, status 2: $what: $(cat err.txt)"
}
expect_input_error "a missing WAV" --process --in missing.wav
expect_input_error "a WAV at another rate" --process --in at44100.wav --rate 48000
expect_input_error "a broken state" --state garbage.bin
expect_input_error "a missing state" --state missing.bin
expect_input_error "a field the state lacks" --field 'no-such-field=1'
expect_input_error "a field that is no JSON" --field 'midi-map=[['
expect_input_error "a script command that is cut short" --script "drag 1 2 3"
expect_input_error "MIDI without --process" --script "cc 1 74 127"
expect_input_error "a script longer than its frames" --frames 5 --script "click 1 2;wait 10"
expect_input_error "an audio option without --process" --signal voice
