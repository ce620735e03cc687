#!/bin/sh
# graph_editor_check.sh zt-host plugin.clap work-dir: the GRAPH EDITOR through the plug-in (window
# pixels at scale 0.9). A route from LFO 1 to EQ band 3's GAIN made with the knob menu (as in
# mod_menu_check.sh), then the same menu's "Edit modulation graph..." (804, 514) opens the GRAPH
# EDITOR on that routing (curve.png); its "Inverted" chip (INVERTED) stores the curve (0, 1) -
# (1, 0) on the route. A second run opens MODULATION with MOD (70, 254), the GRAPH EDITOR tab
# (580, 131), the "Seq 1" chip (SEQ1), "Trance" (TRANCE) and "Shift >" (SHIFT): Step Seq 1's
# first 16 levels are "Trance" rotated right by one, levels 17 to 32 "Trance" again (steps.png).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
rm -f curve.png steps.png
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
INVERTED="455 188"
SEQ1="191 371"
TRANCE="538 188"
SHIFT="870 216"
pick="wait 3;click 234 268;wait 3;click 245 680;wait 3;rclick 782 430;wait 3;move 804 471;wait 3;move 346 425;wait 3;click 346 425;wait 3"
graph="$pick;rclick 782 430;wait 3;move 804 514;wait 3;click 804 514;wait 5"

"$here/run_xvfb.sh" "$host" gui "$plugin" --frames 64 --script "$graph;wait 2;png curve.png;click $INVERTED;wait 5" \
  --print-field mod-cfg > inverted.txt
python3 "$here/check_png.py" curve.png 1116 859
grep -q '^field mod-cfg: {"routes":\[{"target":"g_3","src":0,"depth":0\.25,"curve":\[{"x":0[.0]*,"y":1[.0]*,"bend":0[.0]*},{"x":1[.0]*,"y":0[.0]*,"bend":0[.0]*}\]}\]' inverted.txt ||
  fail "after Inverted: $(cut -c1-300 inverted.txt | grep field)"

"$here/run_xvfb.sh" "$host" gui "$plugin" --frames 40 --png steps.png \
  --script "wait 3;click 70 254;wait 5;click 580 131;wait 5;click $SEQ1;wait 3;click $TRANCE;wait 3;click $SHIFT;wait 5" \
  --print-field mod-cfg > steps.txt
python3 "$here/check_png.py" steps.png 1116 859
grep '^field mod-cfg:' steps.txt | python3 -c '
import json, sys
cfg = json.loads(sys.stdin.read().split(": ", 1)[1])
trance = [1 if c == "x" else 0 for c in "x.xx.xx.x.xx.x.x"]
want = [trance[15]] + trance[:15] + trance
got = cfg["seq"][0]["vals"]
sys.exit(0 if got == want else "Step Seq 1: %s, wanted %s" % (got, want))' || fail "steps"
echo "graph editor check passed"
