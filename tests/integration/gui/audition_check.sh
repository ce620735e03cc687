#!/bin/sh
# audition_check.sh zt-host plugin.clap out.png: three clicks on the header's next-preset arrow
# (588, 40 at scale 0.9) show the TRYING bar across the bottom of the middle area (out.png differs
# there from a run without clicks) and change the sound; BACK TO MINE (851, 804) brings back the
# sound from before the first click: the parameters the host reads and "preset-name" equal those
# of the run without clicks.
set -eu
here=$(dirname "$0")
APPDATA=$(mktemp -d)
export APPDATA
dir=$(mktemp -d)
trap 'rm -rf "$APPDATA" "$dir"' EXIT
arrows="wait 5;click 588 40;wait 5;click 588 40;wait 5;click 588 40;wait 5"
# One run: the sound and picture before the first click (15 frames in), while trying (16 frames
# after the third click) and, at the end, 17 frames after BACK TO MINE.
out=$(sh "$here/gui_check.sh" "$1" "$2" "$dir/back.png" --frames 72 \
  --script "wait 14;png $dir/mine.png;print mine;$arrows;wait 10;png $dir/tried.png;print tried;click 851 804;wait 5" \
  --print speed --print thr --print dlyfb --print rev --print air --print-field preset-name)
cp "$dir/tried.png" "$3"
python3 "$here/check_png.py" "$3" 1116 859
at() { echo "$out" | sed -n "s/^at $1: //p"; }
mine=$(at mine) tried=$(at tried) back=$(echo "$out" | grep -e '^param ' -e '^field ')
echo "before: $mine"
echo "trying: $tried"
test "$tried" != "$mine"
python3 "$here/compare_png.py" "$dir/mine.png" "$3" 150 790 900 818 differ
echo "back to mine: $back"
test "$back" = "$mine"
python3 "$here/compare_png.py" "$dir/mine.png" "$dir/back.png" 150 790 900 818 same
