#!/bin/sh
# pad_board_check.sh zt-host plugin.clap work-dir: the EDIT PADS board through the plug-in, HOME
# in a temporary folder (positions at scale 0.9). PERFORM (652, 235), then EDIT PADS (862, 171).
# Pad 1 named "Lead Jet" (field 838, 627), colour 5 (dot 667, 654), PAD EFFECT (688, 627) ->
# Flanger (639, 390): "pad-cfg" holds effect 9 with a, b, c 0.5 and mix 1, name and colour kept;
# SAVE SET (784, 728) leaves pad_sets.json holding that board as "My Pads 1". A malformed
# pad_sets.json present before SAVE SET is then pad_sets.json.bad, byte for byte; a double-click
# on Mix (862, 690) with "75" typed sets the mix to 0.75. DONE, CATEGORY > twice (805, 772) and
# KIT > (805, 799) load Transitions / Build-Up. Pad 3 (638, 337) chosen and HOLD TO HEAR
# (771, 654) pressed reads "pad3" on; released, off.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
rm -f board.png chooser.png
HOME=$(mktemp -d)
ZT_OWN_USER_FOLDER=1
export HOME ZT_OWN_USER_FOLDER
unset APPDATA XDG_CONFIG_HOME
trap 'rm -rf "$HOME"' EXIT
sets="$HOME/.config/Quillmoor/ZT KELD/pad_sets.json"
fail() { echo "FAILED: $*"; exit 1; }
open="wait 5;click 652 235;wait 5;click 862 171;wait 3"
# Each run ends a few frames after its script.
gui() {  # gui <frames> [gui options...]
  frames=$1
  shift
  "$here/run_xvfb.sh" "$host" gui "$plugin" --process --signal voice --frames "$frames" "$@"
}

gui 50 --script "$open;click 838 627;type Lead Jet;wait 2;click 667 654;wait 2;click 688 627;wait 3;png chooser.png;click 639 390;wait 3;click 784 728;wait 3;png board.png" \
  --print-field pad-cfg > flanger.txt
cut -c1-200 flanger.txt
python3 - flanger.txt "$sets" <<'PY' || fail "Flanger on pad 1 and SAVE SET"
import json, re, sys
text = open(sys.argv[1]).read()
pads = json.loads(re.search(r"^field pad-cfg: (.*)$", text, re.M).group(1))
want = {"effect": 9, "a": 0.5, "b": 0.5, "c": 0.5, "mix": 1.0, "name": "Lead Jet", "color": 5}
if pads[0] != want:
    sys.exit(f"pad 1 is {pads[0]}")
saved = json.load(open(sys.argv[2]))
if len(saved) != 1 or saved[0][0] != "My Pads 1" or saved[0][1] != pads:
    sys.exit(f"pad_sets.json holds {saved}")
if list(saved[0][1][0]) != ["effect", "a", "b", "c", "mix", "name", "color"]:
    sys.exit("the pad's keys are out of order")
PY
python3 "$here/check_png.py" board.png 1116 859

printf '[["Mine", [{"effect": 0,]]]' > "$sets"
cp "$sets" malformed.json
gui 40 --script "$open;click 784 728;wait 3;dclick 862 690;wait 2;type 75;key Return;wait 3" \
  --print-field pad-cfg > malformed.txt
cmp -s malformed.json "$sets.bad" || fail "pad_sets.json.bad is not the malformed file"
python3 - malformed.txt "$sets" <<'PY' || fail "SAVE SET over a malformed file, or the typed mix"
import json, re, sys
pads = json.loads(re.search(r"^field pad-cfg: (.*)$", open(sys.argv[1]).read(), re.M).group(1))
if pads[0]["mix"] != 0.75:
    sys.exit(f"pad 1's mix is {pads[0]['mix']}")
saved = json.load(open(sys.argv[2]))
if [s[0] for s in saved] != ["My Pads 1"]:
    sys.exit(f"pad_sets.json holds {saved}")
PY

gui 45 --script "$open;click 862 171;wait 3;click 805 772;wait 3;click 805 772;wait 3;click 805 799;wait 3" \
  --print-field pad-cfg > kit.txt
python3 - kit.txt <<'PY' || fail "Transitions / Build-Up"
import json, re, sys
pads = json.loads(re.search(r"^field pad-cfg: (.*)$", open(sys.argv[1]).read(), re.M).group(1))
names = [p["name"] for p in pads]
print("Build-Up:", names)
if len(pads) != 8 or names[0] != "High-Pass" or names[-1] != "Big Wash" or pads[1]["effect"] != 4:
    sys.exit(1)
PY

out=$(gui 61 --script "$open;click 638 337;wait 3;press 771 654;wait 20;print held;release 771 654;wait 5" \
  --print pad3)
echo "HOLD TO HEAR on pad 3: $out"
echo "$out" | grep -q "^at held: param pad3: 1$" || fail "pad 3 held is not 1"
echo "$out" | grep -q "^param pad3: 0$" || fail "pad 3 released is not 0"
