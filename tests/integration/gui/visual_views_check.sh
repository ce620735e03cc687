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
rm -f eq_both.png eq_after.png tone.png dyn_a.png dyn_b.png cleanup.png
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT

"$host" state-save "$plugin" eq6.bin --set "EQ On=1" --set "EQ 3 Gain=+6.0 dB"
# The bars follow the live voice: a picture taken in a pause between its phrases shows none, so
# a slow (sanitized) build may catch one. Three tries, each later into the voice.
for wait in 120 200 280; do
  "$here/run_xvfb.sh" "$host" gui "$plugin" --state eq6.bin --process --signal voice --frames $((wait + 50)) \
    --script "wait 5;click 232 268;wait $wait;png eq_both.png;move 884 711;click 884 711;wait 30" --png eq_after.png
  python3 "$here/check_png.py" eq_both.png 1116 859
  if python3 "$here/visual_png.py" eq eq_both.png eq_after.png; then break; fi
  [ "$wait" != 280 ] || exit 1
done

"$host" state-save "$plugin" tone.bin --set "Tone On=1" --set "Saturation=60%" --set "Tilt=+6.0 dB"
"$here/run_xvfb.sh" "$host" gui "$plugin" --state tone.bin --process --signal voice --frames 30 \
  --script "wait 5;click 510 268;wait 20" --png tone.png
python3 "$here/check_png.py" tone.png 1116 859
python3 "$here/visual_png.py" tone tone.png

"$here/run_xvfb.sh" "$host" gui "$plugin" --process --signal voice --frames 160 \
  --script "wait 5;click 290 268;wait 40;png dyn_a.png;wait 37;png dyn_b.png;click 180 268;wait 10;move 200 738;click 200 738;wait 20" \
  --png cleanup.png --print "Noise Remover" > cleanup.txt
cat cleanup.txt
python3 "$here/visual_png.py" dynamics dyn_a.png dyn_b.png
grep -q "^param Noise Remover: 1$" cleanup.txt || { echo "FAILED: Noise Remover is not on"; exit 1; }
