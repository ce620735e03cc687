#!/bin/sh
# mic_modeler_check.sh zt-host plugin.clap out.png sm58-row: the INPUT panel's MIC button (66, 233 at
# scale 0.9) opens the MIC MODELER; "sm58" typed into RECORDED WITH's search box (270, 142) lists
# the type row "SM58-style dynamic" and then Shure SM58, which a click (270, 205) picks. The host
# reads "micfromdb" at SM58's row and "micon" 1 back through CLAP; SET AS MY MIC (359, 163) writes
# my_mic.txt in a fresh user folder, and `zt-host info` with that folder lists SM58's row as the
# default of "micfromdb".
set -eu
here=$(dirname "$0")
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
sm58=$4
out=$(sh "$here/gui_check.sh" "$1" "$2" "$3" --frames 44 \
  --script "wait 5;move 66 233;click 66 233;wait 3;move 270 142;click 270 142;wait 2;type sm58;wait 3;move 270 205;click 270 205;wait 3;move 359 163;click 359 163;wait 5" \
  --print micfromdb --print micon)
echo "$out"
echo "$out" | grep -q "param micfromdb: $sm58\$"
echo "$out" | grep -q 'param micon: 1$'
my_mic=$(cat "$APPDATA/Quillmoor/ZT KELD/my_mic.txt")
echo "my_mic.txt: $my_mic"
test "$my_mic" = 'mic:Shure|SM58|0'
info=$("$1" info "$2" | grep 'Mic: Recorded With (list)' || true)
echo "info: $info"
echo "$info" | awk -F'\t' -v want="$sm58" '$7 == want && $8 == "\"Shure SM58\"" { found = 1 } END { exit !found }'
