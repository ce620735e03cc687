#!/bin/sh
# chain_presets_check.sh zt-host plugin.clap out.png: the section tab bar scrolled to its end (six
# clicks on its right arrow, 919, 268 at scale 0.9) shows CHAIN PRESETS (849, 268); its popup's list
# scrolled to the end shows "PRO: Plate + Hall" (675, 608), whose click loads the chain: one REVERB
# copy after the delay ("section-copies" [[6,0]], "section-copies-at" [[6,0,8]]), switched on, its
# room at 18 (the host reads normalised values).
set -eu
here=$(dirname "$0")
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
scroll="wait 5"
for i in 1 2 3 4 5 6; do scroll="$scroll;click 919 268;wait 2"; done
popup="$scroll;click 849 268;wait 4;move 675 550;wheel -10 675 550;wait 2;wheel -10 675 550;wait 4"
out=$(sh "$here/gui_check.sh" "$1" "$2" "$3" --frames 60 \
  --script "$popup;click 675 608;wait 4" \
  --print x2_rev_on --print x2_rsize --print-field section-copies --print-field section-copies-at)
echo "$out" | grep -e '^param ' -e '^field '
echo "$out" | grep -qxF 'field section-copies: [[6,0]]'
echo "$out" | grep -qxF 'field section-copies-at: [[6,0,8]]'
echo "$out" | grep -qx 'param x2_rev_on: 1'
echo "$out" | grep -qx 'param x2_rsize: 0.18'
