#!/bin/sh
# mod_page_check.sh zt-host plugin.clap work-dir: the MODULATION page through the plug-in (window
# pixels at scale 0.9). MOD in the INPUT panel's MACROS block (70, 254) opens it on SOURCES
# PAGE 1 (sources.png). From a state with SPACE, REVERB and DELAY switched off: PRESETS (453, 131),
# "Beat-Pumped" typed into the search field (400, 182) and the first row's LOAD (580, 220):
# "mod-cfg" then holds "rev" and "dly" from the Beat Follower (7) at -0.2 and the three switches
# read 1 (presets.png). Then a route made with the knob menu (EQ, band 3, GAIN, Modulate with,
# LFO 1, as in mod_menu_check.sh), MOD, ROUTINGS (326, 131) and REMOVE ALL (844, 132): no route
# is left (routings.png).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
rm -f sources.png presets.png routings.png off.bin
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
routes() { grep '^field mod-cfg:' "$1" | python3 -c '
import json, sys
cfg = json.loads(sys.stdin.read().split(": ", 1)[1])
print(";".join("%s<-%d@%g" % (r["target"], r["src"], r["depth"]) for r in cfg["routes"]))'; }

"$here/run_xvfb.sh" "$host" gui "$plugin" --frames 20 --png sources.png --script "wait 3;click 70 254;wait 5" \
  > sources.txt
python3 "$here/check_png.py" sources.png 1116 859

"$host" state-save "$plugin" off.bin --set s_on=0 --set rev_on=0 --set dly_on=0 > /dev/null
"$here/run_xvfb.sh" "$host" gui "$plugin" --state off.bin --frames 40 --png presets.png \
  --script "wait 3;click 70 254;wait 5;click 453 131;wait 5;click 400 182;wait 2;type Beat-Pumped;wait 5;click 580 220;wait 5" \
  --print-field mod-cfg --print s_on --print rev_on --print dly_on > presets.txt
python3 "$here/check_png.py" presets.png 1116 859
got=$(routes presets.txt)
echo "after LOAD: $got"
test "$got" = "rev<-7@-0.2;dly<-7@-0.2" || fail "LOAD gave [$got]"
for p in s_on rev_on dly_on; do
  grep -Eq "^param $p: (1|On)$" presets.txt || fail "$(grep "^param $p" presets.txt)"
done

pick="wait 3;click 234 268;wait 3;click 245 680;wait 3;rclick 782 430;wait 3;move 804 471;wait 3;move 346 425;wait 3;click 346 425;wait 3"
"$here/run_xvfb.sh" "$host" gui "$plugin" --frames 60 --png routings.png \
  --script "$pick;click 70 254;wait 5;click 326 131;wait 5;click 844 132;wait 5" --print-field mod-cfg > routings.txt
python3 "$here/check_png.py" routings.png 1116 859
got=$(routes routings.txt)
test -z "$got" || fail "after REMOVE ALL: [$got]"
echo "mod page check passed"
