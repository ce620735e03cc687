#!/bin/sh
# mixer_check.sh zt-host plugin.clap work-dir: with a voice playing (0.05 s of audio a frame), the
# scene bar's MIXER (802, 235 at scale 0.9) opens the MIXER page: its PNG shows the meters of the
# sections that are on lit and the OUTPUT card's BANDS bars. EQ's name dragged to the right of
# DYNAMICS' middle moves EQ after DYNAMICS in "chain-order"; a click on SPECTRUM writes
# "out_view": 4 into the fresh user folder's settings.json, and a PNG 40 frames later shows the
# spectrogram.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
rm -f bands*.png spectrum.png
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

# The meters follow the voice, which pauses between its phrases (3.86 s, looped): with the same
# audio in every run the picture is taken after 40 frames, inside a vowel (1.95 to 2.0 s). The
# spectrogram adds a column per frame drawn, on the editor's clock: 40 frames after SPECTRUM it
# holds at least 0.64 s of columns.
"$here/run_xvfb.sh" "$host" gui "$plugin" --process --audio-per-frame 0.05 --signal voice --frames 97 \
  --script "click 802 235;wait 38;png bands.png;drag 262 131 324 131 6;wait 5;click 874 437;wait 40" \
  --png spectrum.png --print-field chain-order > mixer.txt
cat mixer.txt
python3 "$here/check_png.py" spectrum.png 1116 859
python3 "$here/check_png.py" bands.png 1116 859
python3 "$here/mixer_png.py" bands.png spectrum.png || fail "see above"
order=$(sed -n 's/^field chain-order: //p' mixer.txt)
python3 - "$order" <<'PY' || fail "chain-order $order: EQ (1) is not after DYNAMICS (2)"
import json, sys
order = json.loads(sys.argv[1])
sys.exit(0 if order.index(1) > order.index(2) else 1)
PY
settings="$APPDATA/Quillmoor/ZT KELD/settings.json"
grep -q '"out_view":4[,}]' "$settings" || fail "settings.json: $(cat "$settings")"
echo "settings.json out_view 4"
