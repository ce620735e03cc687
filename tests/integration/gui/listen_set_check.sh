#!/bin/sh
# listen_set_check.sh zt-host plugin.clap out.png: the voice plays (0.5 s of audio a frame) on an
# instance on Verse. MATCH (698, 235) opens the page on LISTEN & SET; its LISTEN (203, 187) runs
# until it ends by itself at 10 s of voice (about 12 s of the signal; it gets 20). Hook (279, 277),
# the R&B chip (162, 333) and SET IT UP (298, 437) set the chain up for the Hook: the host then
# reads "scene" 1 (Hook), the stored scenes have slot 1 filled and slots 0, 2 and 3 as a fresh
# instance has them, and the low cut and the gate moved. A final UNDO (917, 39) brings back the
# values and the scenes from before.
set -eu
here=$(dirname "$0")
host=$1 plugin=$2 png=$3
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
# One run reads the values three times: fresh before any click, set up 8 frames after SET IT UP,
# undone at the end, 11 frames after UNDO.
script="wait 4;print fresh;click 698 235;wait 3;click 203 187;wait 40;click 279 277;wait 2;click 162 333;wait 2"
script="$script;click 298 437;wait 6;print set_up;click 917 39;wait 5"
out=$(sh "$here/gui_check.sh" "$host" "$plugin" "$png" --frames 82 --process --signal voice \
  --audio-per-frame 0.5 --script "$script" --print scene --print hpf --print gate --print rev --print thr \
  --print-field scenes)
at() { echo "$out" | sed -n "s/^at $1: //p"; }
fresh=$(at fresh) set_up=$(at set_up)
undone=$(echo "$out" | grep -e '^param ' -e '^field ')
echo "$set_up" | grep '^param '
echo "$undone" | grep '^param '
# The stored scenes as four slots (a shorter list padded), and slots 0, 2 and 3 as JSON.
slots() {
  echo "$1" | grep '^field scenes:' | python3 -c '
import json, sys
scenes = json.loads(sys.stdin.read().split(": ", 1)[1])
scenes += [None] * (4 - len(scenes))
print("filled", "".join("1" if s else "0" for s in scenes))
print(json.dumps([scenes[i] for i in (0, 2, 3)], sort_keys=True))'
}
f=$(slots "$fresh") s=$(slots "$set_up")
echo "scenes $(echo "$f" | head -1) fresh, $(echo "$s" | head -1) after SET IT UP"
echo "$s" | head -1 | grep -q '^filled .1' || { echo "slot 1 not filled" >&2; exit 1; }
[ "$(echo "$f" | tail -1)" = "$(echo "$s" | tail -1)" ] || { echo "slots 0, 2 or 3 changed" >&2; exit 1; }
echo "$set_up" | grep -q '^param scene: 1$' || { echo "the instance is not on Hook" >&2; exit 1; }
[ "$(slots "$undone")" = "$f" ] || { echo "UNDO left the scenes changed" >&2; exit 1; }
for id in scene hpf gate rev thr; do
  b=$(echo "$fresh" | grep "^param $id: ")
  a=$(echo "$set_up" | grep "^param $id: ")
  u=$(echo "$undone" | grep "^param $id: ")
  [ -n "$b" ] && [ "$b" = "$u" ] || { echo "$id: $b / $a / $u" >&2; exit 1; }
done
for id in hpf gate; do
  [ "$(echo "$fresh" | grep "^param $id: ")" != "$(echo "$set_up" | grep "^param $id: ")" ] ||
    { echo "$id did not move" >&2; exit 1; }
done
