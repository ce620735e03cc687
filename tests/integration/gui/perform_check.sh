#!/bin/sh
# perform_check.sh zt-host plugin.clap work-dir: the PERFORM page through the plug-in, with a
# live voice (positions at scale 0.9). The scene bar's PERFORM (652, 235) opens it. A click on
# the MORPH pad's lower right quarter (429, 474) with MORPH off switches MORPH on, puts the dot
# there and stores the active scene, Verse. "Wide Orbit" (536, 668) from PRESETS (496, 703) sets
# the shape Circle over 4 bars, and a second of audio later (20 frames of 0.05 s) the drawn dot
# (Accent 2, #ff3cac) is well away from its ring at the pad's centre (337, 382). Pad 3 (639, 362)
# in HOLD: pressed and held it reads on; released, off.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
rm -f orbit.png
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
open="wait 5;click 652 235;wait 5"

"$here/run_xvfb.sh" "$host" gui "$plugin" --process --signal voice --frames 30 \
  --script "$open;click 429 474;wait 5" \
  --print mphon --print mphx --print mphy --print-field scenes > click.txt
sed 's/^\(field scenes: .\{100\}\).*/\1.../' click.txt
python3 - click.txt <<'PY' || fail "the click on the pad"
import json, re, sys
text = open(sys.argv[1]).read()
value = lambda id: float(re.search(rf"^param {id}: (\S+)$", text, re.M).group(1))
scenes = json.loads(re.search(r"^field scenes: (.*)$", text, re.M).group(1))
ok = value("mphon") == 1 and value("mphx") > 0.5 and value("mphy") > 0.5
ok = ok and len(scenes) == 4 and scenes[0] is not None and all(s is None for s in scenes[1:])
sys.exit(0 if ok else 1)
PY

"$here/run_xvfb.sh" "$host" gui "$plugin" --process --signal voice --tempo 120 --transport playing \
  --audio-per-frame 0.05 --frames 50 --script "$open;click 429 474;wait 5;click 496 703;wait 5;click 536 668;wait 20;png orbit.png" \
  --print mphmot --print mphdiv > orbit.txt
cat orbit.txt
grep -q "^param mphmot: 1$" orbit.txt || fail "the motion shape is not Circle"
grep -q "^param mphdiv: 0$" orbit.txt || fail "the division is not 4 Bars"
python3 "$here/check_png.py" orbit.png 1116 859
python3 - "$here" orbit.png <<'PY' || fail "the dot in orbit.png"
import math, sys
sys.path.insert(0, sys.argv[1])
from check_png import read_rgb
_, _, rows = read_rgb(sys.argv[2])
# Inside the pad, clear of the scene captions (Hook's is in Accent 2 too).
dot = [(x, y) for y in range(215, 552) for x in range(146, 528)
       if all(abs(a - b) <= 8 for a, b in zip(rows[y][3 * x:3 * x + 3], (0xff, 0x3c, 0xac)))]
if not dot:
    sys.exit("no dot drawn on the pad")
cx = sum(x for x, _ in dot) / len(dot)
cy = sum(y for _, y in dot) / len(dot)
distance = math.hypot(cx - 337, cy - 382)
print(f"dot at ({cx:.0f}, {cy:.0f}), {distance:.0f} px from its ring")
sys.exit(0 if distance > 60 else 1)
PY

out=$("$here/run_xvfb.sh" "$host" gui "$plugin" --process --signal voice --frames 40 \
  --script "$open;press 639 362;wait 14;print held;release 639 362;wait 5" --print pad3)
echo "pad 3: $out"
echo "$out" | grep -q "^at held: param pad3: 1$" || fail "pad 3 held is not 1"
echo "$out" | grep -q "^param pad3: 0$" || fail "pad 3 released is not 0"
