#!/bin/sh
# mod_preset_load_check.sh zt-host plugin.clap out.png: the header's next-preset arrow (588, 40 at
# scale 0.9) steps into and out of presets that bring their own modulation; "mod-cfg" and
# "preset-name" are read back through CLAP.
# 1. From "Vinyl Crooner", next loads "Ad-lib Sweep" with its two routings.
# 2. From "Tape Wobble Dream", next loads "Trance Gate Hook" (one routing, "out" from Step Seq 1),
#    next again the first Movie FX preset (no routing), and the header's UNDO (918, 40) brings the
#    "out" routing back.
set -eu
here=$(dirname "$0")
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
routes() { echo "$1" | grep '^field mod-cfg:' | python3 -c '
import json, sys
cfg = json.loads(sys.stdin.read().split(": ", 1)[1])
print(";".join("%s<-%d@%g" % (r["target"], r["src"], r["depth"]) for r in cfg["routes"]))'; }

out=$(sh "$here/gui_check.sh" "$1" "$2" "$3" --frames 20 --field 'preset-name="Vinyl Crooner"' \
  --script "wait 5;click 588 40;wait 5" --print-field preset-name --print-field mod-cfg)
echo "$out" | grep '^field preset-name'
echo "$out" | grep -q 'field preset-name: "Ad-lib Sweep"'
got=$(routes "$out")
echo "routes: $got"
test "$got" = "hpf<-0@0.18;dly<-6@0.3"

# From "Tape Wobble Dream" one run reads each step 13 frames after its click.
out=$(sh "$here/gui_check.sh" "$1" "$2" "$3" --frames 48 --field 'preset-name="Tape Wobble Dream"' \
  --script "wait 5;click 588 40;wait 11;print next;click 588 40;wait 11;print next_again;click 918 40;wait 5" \
  --print-field preset-name --print-field mod-cfg)
at() { echo "$out" | sed -n "s/^at $1: //p"; }
next=$(at next) next_again=$(at next_again)
echo "$next" | grep '^field preset-name'
echo "$next" | grep -q 'field preset-name: "Trance Gate Hook"'
got=$(routes "$next")
echo "routes: $got"
test "$got" = "out<-20@-0.5"

echo "$next_again" | grep '^field preset-name'
got=$(routes "$next_again")
echo "routes after the next preset: [$got]"
test -z "$got"

got=$(routes "$out")
echo "routes after UNDO: $got"
test "$got" = "out<-20@-0.5"
