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
sound() {  # sound <png> <frames> [gui options...]: a run that ends a few frames after its script
  png=$1 frames=$2
  shift 2
  sh "$here/gui_check.sh" "$HOST" "$PLUGIN" "$png" --frames "$frames" "$@" \
    --print speed --print thr --print dlyfb --print rev --print air --print-field preset-name |
    grep -e '^param ' -e '^field '
}
HOST=$1 PLUGIN=$2
mine=$(sound "$dir/mine.png" 15 --script "wait 5")
echo "before: $mine"
tried=$(sound "$3" 35 --script "$arrows")
echo "trying: $tried"
test "$tried" != "$mine"
python3 "$here/compare_png.py" "$dir/mine.png" "$3" 150 790 900 818 differ
back=$(sound "$dir/back.png" 42 --script "$arrows;click 851 804;wait 5")
echo "back to mine: $back"
test "$back" = "$mine"
python3 "$here/compare_png.py" "$dir/mine.png" "$dir/back.png" 150 790 900 818 same
