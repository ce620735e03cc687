#!/bin/sh
# arp_live_check.sh zt-host plugin.clap out.png: the KELD ARP tab (565, 268 at scale 0.9) with a
# live voice (0.05 s of audio a frame); its power switch (153, 314) and PLAY (760, 440) start the
# arp here. The host then reads the arp on and free running, and the ON row (y 585, steps from
# x 206 to 906), a second of audio after PLAY, holds the white playing step.
set -eu
here=$(dirname "$0")
host=$1 plugin=$2 png=$3
rm -f "$png"
out=$("$here/run_xvfb.sh" "$host" gui "$plugin" --png "$png" --frames 46 --process --audio-per-frame 0.05 \
  --signal voice --script "wait 5; click 565 268; wait 3; click 153 314; wait 3; click 760 440; wait 20" \
  --print arp_on --print arpfree)
echo "$out"
echo "$out" | grep -q "param arp_on: 1" || { echo "arp_on is not on"; exit 1; }
echo "$out" | grep -q "param arpfree: 1" || { echo "arpfree is not on"; exit 1; }
python3 "$here/check_png.py" "$png" 1116 859
python3 - "$here" "$png" <<'PY'
import sys
sys.path.insert(0, sys.argv[1])
from check_png import read_rgb
_, _, rows = read_rgb(sys.argv[2])
row = rows[585]
white = [x for x in range(206, 906) if all(c >= 250 for c in row[3 * x:3 * x + 3])]
if not white:
    sys.exit(f"{sys.argv[2]}: no playing step drawn white in the ON row")
print(f"{sys.argv[2]}: playing step white at x {white[0]}..{white[-1]}")
PY
