#!/bin/sh
# randomize_nudge_check.sh zt-host plugin.clap out.png: opens the PRESETS page, its RANDOMIZE menu
# (867, 131 at scale 0.9) and NUDGE THIS SOUND (810, 164). The first nudge of a fresh editor moves
# Retune Speed from its default 0.8 down by 0.1477 of its range (the host reads 0.652 through
# CLAP), and the sound's name "Init" is marked edited: "Init*".
set -eu
here=$(dirname "$0")
APPDATA=$(mktemp -d)
USERPROFILE=$(mktemp -d)
export APPDATA USERPROFILE
trap 'rm -rf "$APPDATA" "$USERPROFILE"' EXIT
out=$(sh "$here/gui_check.sh" "$1" "$2" "$3" --frames 33 \
  --script "wait 5;click 468 40;wait 5;click 867 131;wait 3;click 810 164;wait 5" \
  --print speed --print-field preset-name)
echo "$out"
echo "$out" | grep -q 'field preset-name: "Init\*"'
speed=$(echo "$out" | sed -n 's/^param speed: *\([-0-9.]*\).*/\1/p')
test -n "$speed"
python3 -c "import sys; v = float(sys.argv[1]); sys.exit(0 if abs(v - 0.652) < 0.002 else 1)" "$speed"
