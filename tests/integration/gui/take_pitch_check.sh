#!/bin/sh
# take_pitch_check.sh zt-host plugin.clap work-dir: a PITCH EDIT take moved and rendered. A 220 Hz
# tone (A3, 0.1 s of audio a frame) plays with the transport stopped; PITCH EDIT (450, 268 at scale
# 0.9), FOLLOW (629, 346) off, CAPTURE (181, 346) on, then play, so the take and its note start at
# bar 1 (x 175). After 40 frames (a take of 4 s) CAPTURE off and RENDER WAV (574, 376) writes
# Vocal 001. The note is dragged near its start from A3's row (y 594) two rows up to B3, RENDER
# WAV writes Vocal 002, and DRAG MIDI (793, 376) is dropped on the host's drop target, which saves
# the melody. Vocal 002 sounds two semitones above Vocal 001 along the note, and the melody's note
# is 59. The render of so short a take is done within a few frames; each gets 40.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
HOME=$(mktemp -d)
APPDATA=$HOME/appdata
export HOME APPDATA
unset XDG_CONFIG_HOME || true
trap 'rm -rf "$HOME"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

script="wait 5;click 450 268;wait 5;click 629 346;wait 2;click 181 346;play;wait 40;click 181 346;wait 5"
script="$script;click 574 376;wait 40;drag 195 594 195 537 8;wait 5;click 574 376;wait 40"
script="$script;drag 793 376 1236 100 12;wait 20"
"$here/run_xvfb.sh" "$host" gui "$plugin" --process --audio-per-frame 0.1 --signal sine:220 --transport stopped --frames 205 \
  --drop-target --script "$script" --png moved.png > moved.txt || fail "zt-host: $(cat moved.txt)"
folder="$HOME/Documents/ZT KELD/Pitch Edit"
for f in "ZT KELD Pitch Edit - Vocal 001.wav" "ZT KELD Pitch Edit - Vocal 002.wav" "ZT KELD Melody 001.mid"; do
  [ -f "$folder/$f" ] || fail "no $f in the take folder: $(ls "$folder" 2>&1)"
done
python3 "$here/take_pitch.py" "$folder/ZT KELD Pitch Edit - Vocal 001.wav" \
  "$folder/ZT KELD Pitch Edit - Vocal 002.wav" "$folder/ZT KELD Melody 001.mid" || fail "see above"
