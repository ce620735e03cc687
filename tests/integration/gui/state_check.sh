#!/bin/sh
# state_check.sh zt-host plugin.clap work-dir: a state saved with Reverb On off (its default is on)
# and a chain order written with --field (EQ before CLEANUP) opens with both: the host reads Reverb
# On 0 and the field as written, and against a fresh instance the footer's chain text and the
# REVERB tab are drawn otherwise. Both instances play, as a host's restored project does (the
# activation hands the editor the stored order); the fresh one's script writes a PNG midway and
# stops its transport.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
rm -f fresh.png mid.png changed.png
fail() { echo "FAILED: $*"; exit 1; }

order='[1,0,2,3,12,4,13,5,6,7,8,9,10]'
"$host" state-save "$plugin" changed.bin --set "Reverb On=0" --field "chain-order=$order"
"$here/run_xvfb.sh" sh -c '
  "$1" gui "$2" --frames 8 --png fresh.png --process --script "wait 2;png mid.png;stop" --print-shared playing > fresh.txt
  "$1" gui "$2" --state changed.bin --process --frames 8 --png changed.png --print "Reverb On" \
    --print-field chain-order > changed.txt
' sh "$host" "$plugin"
cat fresh.txt changed.txt
grep -qx "shared playing: 0" fresh.txt || fail "stop did not stop the transport"
grep -qx "param Reverb On: 0" changed.txt || fail "the state's Reverb On did not reach the instance"
grep -qxF "field chain-order: $order" changed.txt || fail "the chain order written with --field did not stay"
python3 "$here/check_png.py" mid.png 1116 859
python3 "$here/compare_png.py" fresh.png changed.png 0 832 1116 856 differ
python3 "$here/compare_png.py" fresh.png changed.png 808 256 864 282 differ
