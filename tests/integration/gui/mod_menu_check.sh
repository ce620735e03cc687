#!/bin/sh
# mod_menu_check.sh zt-host plugin.clap work-dir: modulation picked from a knob's menu, heard and
# edited on the knob. EQ (234, 268 at scale 0.9), band 3 (245, 680: a bell at 160 Hz), a
# right-click on its GAIN knob (782, 430), MODULATE WITH (804, 471) and LFO 1 in the picker left
# of the menu (346, 425). "mod-cfg" then holds that one route at 25 %, and the recorded 160 Hz sine,
# steady before, swings at 2 Hz after (LFO 1 at 1/4 of 120 BPM, transport stopped). A second and
# a third run drag the knob's modulation handle (810, 406) to the right, and then Alt-click it:
# the drag of 40 pixels (44 points) raises the depth to about 51 %, the Alt-click puts it back to 25 %.
# A click on the band card's empty corner (880, 350) comes between: an editor catching up on queued
# input would read the drag's press and the Alt-click, both at the handle, as one double-click.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
rm -f mod.png mod.wav dial.png
fail() { echo "FAILED: $*"; exit 1; }
pick() {  # pick <frames after the band's click>: the route made through the knob's menu
  echo "wait 3;click 234 268;wait 3;click 245 680;wait $1;rclick 782 430;wait 3;move 804 471;wait 3;move 346 425;wait 3;click 346 425;wait 3"
}
route='"routes":\[{"target":"g_3","src":0,"depth":0\.25,"curve":\[\]}\]'

"$here/run_xvfb.sh" "$host" gui "$plugin" --process --signal sine:160 --tempo 120 --transport stopped \
  --audio-per-frame 0.05 --frames 76 --out mod.wav --png mod.png --script "$(pick 10)" --print-field mod-cfg > mod.txt
python3 "$here/check_png.py" mod.png 1116 859
grep -q "^field mod-cfg: {$route" mod.txt || fail "mod-cfg: $(cut -c1-200 mod.txt | grep field)"
# The pick lands at frame 36, 1.8 s in; the output is read before and well after it.
python3 "$here/level_swing.py" mod.wav 0.3 0.9 2.2 3.6 2

"$here/run_xvfb.sh" "$host" gui "$plugin" --frames 82 \
  --script "$(pick 3);drag 810 406 850 406 4;wait 7;png dial.png;print drag;click 880 350;wait 3;hold alt;click 810 406;let alt;wait 20" \
  --print-field mod-cfg > alt.txt
python3 "$here/check_png.py" dial.png 1116 859
grep -q '^at drag: field mod-cfg: {"routes":\[{"target":"g_3","src":0,"depth":0\.5' alt.txt ||
  fail "after the drag: $(cut -c1-200 alt.txt | grep 'at drag')"
grep -q "^field mod-cfg: {$route" alt.txt || fail "after the Alt-click: $(cut -c1-200 alt.txt | grep '^field')"
echo "mod menu check passed"
