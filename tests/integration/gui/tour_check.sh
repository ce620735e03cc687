#!/bin/sh
# tour_check.sh zt-host plugin.clap work-dir: the tour at start through the plug-in, in an empty
# user folder (positions in pixels at scale 0.9). The first frames show the welcome card over the
# dimmed editor, and a click on BYPASS (1055, 40) under the dim does nothing. FULL TOUR
# (651, 450), then the Right key, reach step 2, whose card stands under the lit preset name;
# Escape ends the tour and writes tour_done. Unticking "Show this tour when ZT KELD opens"
# (450, 495) writes tour_at_start.txt "off", and the next instance shows no tour: the same click
# on BYPASS switches it on.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
rm -f welcome.png presets.png untick.png no_tour.png
APPDATA=$(mktemp -d)
ZT_TOUR_AT_START=on
export APPDATA ZT_TOUR_AT_START
trap 'rm -rf "$APPDATA"' EXIT
folder="$APPDATA/Quillmoor/ZT KELD"
fail() { echo "FAILED: $*"; exit 1; }
gui() {  # gui <frames> [gui options...]: a run that ends a few frames after its script
  frames=$1
  shift
  "$here/run_xvfb.sh" "$host" gui "$plugin" --frames "$frames" "$@"
}

gui 44 --script "wait 5;png welcome.png;click 1055 40;wait 10;print welcome;click 651 450;wait 3;key Right;wait 3;png presets.png;key Escape;wait 3" \
  --print byp > welcome.txt
grep -q "^at welcome: param byp: 0$" welcome.txt || fail "a click under the tour reached BYPASS: $(cat welcome.txt)"
[ "$(cat "$folder/tour_done" 2>/dev/null)" = 1 ] || fail "Escape wrote no tour_done holding 1"

rm -f "$folder/tour_done"
gui 20 --script "wait 5;click 450 495;wait 3;png untick.png" > untick.txt
[ "$(cat "$folder/tour_at_start.txt" 2>/dev/null)" = off ] || fail "the checkbox did not write off"

gui 20 --script "wait 5;click 1055 40;wait 3;png no_tour.png" --print byp > no_tour.txt
grep -q "param byp: 1" no_tour.txt || fail "the tour still showed after it was turned off: $(cat no_tour.txt)"

# The dim darkens the editor outside the spotlight; the spotlight (the preset name, around
# (470, 40)) keeps its colours. Brightness is compared with the run without a tour.
PYTHONPATH="$here" python3 - welcome.png presets.png no_tour.png <<'PY' || fail "the dim or the spotlight"
import sys
from check_png import read_rgb

def brightness(path, x0, y0, x1, y1):
    _, _, rows = read_rgb(path)
    values = [sum(rows[y][3 * x:3 * x + 3]) for y in range(y0, y1) for x in range(x0, x1)]
    return sum(values) / len(values)

welcome, presets, plain = sys.argv[1:4]
header = (20, 20, 60, 60)  # the header's left end: dimmed on both tour steps
spot = (400, 30, 540, 52)  # inside the preset name box
checks = [
    (brightness(welcome, *header) < 0.5 * brightness(plain, *header), "welcome: the header is dimmed"),
    (brightness(presets, *header) < 0.5 * brightness(plain, *header), "step 2: the header is dimmed"),
    (abs(brightness(presets, *spot) - brightness(plain, *spot)) < 0.15 * brightness(plain, *spot) + 10,
     "step 2: the preset name is lit"),
]
for ok, what in checks:
    print(("ok: " if ok else "FAILED: ") + what)
sys.exit(0 if all(ok for ok, _ in checks) else 1)
PY
echo "tour at start, the dim, FULL, Right, Escape and the checkbox: ok"
