#!/bin/sh
# templates_check.sh zt-host plugin.clap out.png: the scene bar's TEMPLATES (567, 235 at scale
# 0.9) opens the menu and "Trap Pack" (template 20, second column, tenth row: 894, 545) fills the
# four scenes: "scenes" holds four slots, the host reads "scene" 0 (Verse), and the Verse preset's
# (Atlanta Trap Auto-Tune) threshold, delay feedback and room size are on the instance.
set -eu
here=$(dirname "$0")
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
out=$(sh "$here/gui_check.sh" "$1" "$2" "$3" --frames 30 \
  --script "wait 5;click 567 235;wait 3;click 894 545;wait 5" \
  --print scene --print thr --print dlyfb --print rsize --print-field scenes)
echo "$out" | grep -e '^param '
slots=$(echo "$out" | grep '^field scenes:' | python3 -c '
import json, sys
scenes = json.loads(sys.stdin.read().split(": ", 1)[1])
print(len(scenes), sum(1 for s in scenes if s))')
echo "scenes (slots, filled): $slots"
test "$slots" = "4 4"
# The host reads normalised values: Verse is 0; -22 dB, 28 % and 45 of the Verse preset.
echo "$out" | grep -q '^param scene: 0$'
echo "$out" | grep -q '^param thr: 0.56$'
echo "$out" | grep -q '^param dlyfb: 0.294737$'
echo "$out" | grep -q '^param rsize: 0.45$'
