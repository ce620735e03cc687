#!/bin/sh
# assist_listen_check.sh zt-host plugin.clap out.png: the voice plays (0.5 s of audio a frame);
# KELD ASSIST · OPEN (501, 100) opens the ASSIST page and its LISTEN (802, 197) starts a run that
# ends by itself after 8 s of voice (about 11 s of the signal, pauses included): the page then
# shows FIX IT (802, 252) in its Highlight fill. The run gets 15 s of the signal.
# A click on FIX IT changes the low cut and the gate, read through CLAP; UNDO (802, 792) brings
# back the values from before.
set -eu
here=$(dirname "$0")
host=$1 plugin=$2 png=$3
APPDATA=$(mktemp -d)
dir=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA" "$dir"' EXIT
# One run reads the values before FIX IT (the page pictured 12 frames after $listen ends),
# 11 frames after FIX IT and, at the end, 7 frames after UNDO.
listen="wait 5;click 501 100;wait 3;click 802 197;wait 30"
out=$(sh "$here/gui_check.sh" "$host" "$plugin" "$png" --frames 77 --process --signal voice \
  --audio-per-frame 0.5 --script "$listen;wait 11;png $dir/listened.png;print before;click 802 252;wait 9;print fixed;click 802 792;wait 3" \
  --print hpf --print gate)
echo "$out"
python3 "$here/check_pixel.py" "$dir/listened.png" 720 252 4b3533 16
at() { echo "$out" | sed -n "s/^at $1: //p"; }
before=$(at before) fixed=$(at fixed) undone=$(echo "$out" | grep '^param ')
for id in hpf gate; do
  b=$(echo "$before" | grep "^param $id: ")
  f=$(echo "$fixed" | grep "^param $id: ")
  u=$(echo "$undone" | grep "^param $id: ")
  [ -n "$b" ] && [ "$b" != "$f" ] && [ "$b" = "$u" ] || { echo "$id: $b / $f / $u" >&2; exit 1; }
done
