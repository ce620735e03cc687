#!/bin/sh
# live_output_check.sh zt-host plugin.clap work-dir: the editor open while the voice plays on the
# host's audio thread at real time. The PNG is drawn, the published loudness reads a voice, and
# the recorded output is, sample for sample, the start of a render of the same voice through the
# same defaults (both begin at their first block, so the plug-in's latency is the same in each).
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
rm -f live.png live.wav render.wav
fail() { echo "FAILED: $*"; exit 1; }

"$here/run_xvfb.sh" "$host" gui "$plugin" --process --signal voice --frames 60 --png live.png --out live.wav \
  --print-shared lufs-short-term --print-shared output-peak > live.txt
cat live.txt
python3 "$here/check_png.py" live.png 1116 859
loudness=$(sed -n 's/^shared lufs-short-term: //p' live.txt)
awk -v l="$loudness" 'BEGIN { exit !(l > -40) }' || fail "short-term loudness $loudness LUFS: no voice came out"
frames=$(sed -n 's/^out: \([0-9]*\) samples.*/\1/p' live.txt)
[ "${frames:-0}" -gt 0 ] || fail "nothing recorded"
seconds=$(awk -v n="$frames" 'BEGIN { print n / 48000 + 1 }')
"$host" render "$plugin" --signal voice --seconds "$seconds" --out render.wav
python3 "$here/compare_wav.py" live.wav render.wav
