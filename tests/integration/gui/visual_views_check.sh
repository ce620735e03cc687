#!/bin/sh
# visual_views_check.sh zt-host plugin.clap work-dir: the visual panel under the section tabs,
# through the plug-in with a live voice (editor at scale 0.9). EQ with a +6 dB bell on band 3: the
# EQ tab (232, 268) shows both curves and boost bars in the LOWS colour; after a click on the
# panel's AFTER (884, 711) only the AFTER curve. TONE (510, 268) with Saturation 60 % and a +6 dB
# tilt: the saturation curve and a tone curve that cuts the lows and lifts the highs. DYNAMICS
# (290, 268): the compressor curve with the level dot on it. CLEANUP (180, 268): a click on the
# RESTORE box's NOISE REMOVER (200, 738) switches "rnoise" on, as the host reads it.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
rm -f eq_both.png eq_after.png tone.png dyn.png cleanup.png
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT

# The audio comes 0.05 s a frame, the same in every run, and each frame's audio is processed
# before the editor draws the frame. The EQ's bars and the DYNAMICS level dot follow the voice,
# which pauses between its phrases (3.86 s, looped), so each picture is taken where it sounds (the
# frame a picture shows drew the audio up to 0.05 s x its number): the BOTH picture after 50
# frames, the AFTER one after 60 and the DYNAMICS one after 40. From about 40 frames on, the
# eased curves no longer depend on how the first frames came, so the pictures are the same in
# every run.
apf=0.05
"$host" state-save "$plugin" eq6.bin --set "EQ On=1" --set "EQ 3 Gain=+6.0 dB"
"$here/run_xvfb.sh" "$host" gui "$plugin" --state eq6.bin --process --audio-per-frame $apf --signal voice \
  --frames 60 --script "wait 5;click 232 268;wait 42;png eq_both.png;move 884 711;click 884 711;wait 6" \
  --png eq_after.png
python3 "$here/check_png.py" eq_both.png 1116 859
python3 "$here/visual_png.py" eq eq_both.png eq_after.png

"$host" state-save "$plugin" tone.bin --set "Tone On=1" --set "Saturation=60%" --set "Tilt=+6.0 dB"
"$here/run_xvfb.sh" "$host" gui "$plugin" --state tone.bin --process --signal voice --frames 30 \
  --script "wait 5;click 510 268;wait 20" --png tone.png
python3 "$here/check_png.py" tone.png 1116 859
python3 "$here/visual_png.py" tone tone.png

"$here/run_xvfb.sh" "$host" gui "$plugin" --process --audio-per-frame $apf --signal voice --frames 59 \
  --script "wait 5;click 290 268;wait 32;png dyn.png;click 180 268;wait 5;move 200 738;click 200 738;wait 8" \
  --png cleanup.png --print "Noise Remover" > cleanup.txt
cat cleanup.txt
python3 "$here/visual_png.py" dynamics dyn.png
grep -q "^param Noise Remover: 1$" cleanup.txt || { echo "FAILED: Noise Remover is not on"; exit 1; }
