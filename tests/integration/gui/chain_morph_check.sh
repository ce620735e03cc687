#!/bin/sh
# chain_morph_check.sh zt-host plugin.clap out.png: a state holding both CHAIN MORPH sides, whose
# reverb amounts differ ("rev" 0.2 in A, 0.6 in B, normalised), opens with the audio running;
# CHAIN PRESETS (the tab bar scrolled to its end, 849, 268 at scale 0.9) shows the popup with its
# morph bar reading both sides (out.png), and a double-click on the bar (677, 328) moves the host's
# "chmorph" to 0.5 and the audio side's blend puts "rev" halfway, 0.4.
set -eu
here=$(dirname "$0")
APPDATA=$(mktemp -d)
export APPDATA
dir=$(mktemp -d)
trap 'rm -rf "$APPDATA" "$dir"' EXIT
side() {
  echo "{\"vals\":[[\"rev\",$1]],\"order\":[0,1,2,3,12,4,13,5,6,7,8,9,10],\"tabs\":[],\"at\":[],\"opts\":[],\"names\":[],\"sec_opts\":[]}"
}
"$1" state-save "$2" "$dir/sides.bin" --field "chain-morph={\"a\":$(side 0.2),\"b\":$(side 0.6),\"gen\":1}"
scroll="wait 5"
for i in 1 2 3 4 5 6; do scroll="$scroll;click 919 268;wait 2"; done
out=$(sh "$here/gui_check.sh" "$1" "$2" "$3" --frames 60 --state "$dir/sides.bin" --process --signal voice \
  --script "$scroll;click 849 268;wait 4;move 677 328;wait 2;dclick 677 328;wait 8" \
  --print chmorph --print rev)
echo "$out" | grep -e '^param '
echo "$out" | grep -qx 'param chmorph: 0.5'
echo "$out" | grep -qx 'param rev: 0.4'
