#!/bin/sh
# live_midi_check.sh zt-host plugin.clap work-dir: the voice plays from a state with MIDI Out on
# and a MIDI map written with --field, the transport at 90 BPM and stopped. A cc on the mapped
# controller moves its parameter to the top, play starts the transport, and the sung notes come
# back as note events.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
fail() { echo "FAILED: $*"; exit 1; }

"$host" state-save "$plugin" midi-out.bin --set "MIDI Out=1"
"$here/run_xvfb.sh" "$host" gui "$plugin" --process --signal voice --state midi-out.bin \
  --field 'midi-map=[[74,"rsize"]]' --tempo 90 --transport stopped --audio-per-frame 0.05 --frames 40 \
  --script "wait 3;cc 1 74 127;wait 3;play;wait 5" \
  --print rsize --print-shared tempo --print-shared playing --print-notes > midi.txt
head -n 8 midi.txt
grep -qx "param rsize: 1" midi.txt || fail "cc 74 did not move the mapped Reverb Size to its maximum"
grep -qx "shared tempo: 90" midi.txt || fail "the plug-in does not show the host's 90 BPM"
grep -qx "shared playing: 1" midi.txt || fail "play did not start the transport"
grep -q "^sent [0-9]* note-on ch 1 key [0-9]* vel" midi.txt || fail "no sung note came back"
