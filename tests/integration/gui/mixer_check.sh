#!/bin/sh
# mixer_check.sh zt-host plugin.clap work-dir: with a voice playing at real time, the scene bar's
# MIXER (802, 235 at scale 0.9) opens the MIXER page: its PNG shows the meters of the sections
# that are on lit and the OUTPUT card's BANDS bars. EQ's name dragged to the right of DYNAMICS'
# middle moves EQ after DYNAMICS in "chain-order"; a click on SPECTRUM writes "out_view": 4 into
# the fresh user folder's settings.json, and a PNG a few seconds later shows the spectrogram.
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

# The meters follow the live voice: a picture taken in a pause between its phrases shows the
# sections unlit, so a slow or loaded run may catch one. Three pictures, 40 frames apart.
"$here/run_xvfb.sh" "$host" gui "$plugin" --process --signal voice --frames 460 \
  --script "click 802 235;wait 90;png bands1.png;wait 40;png bands2.png;wait 40;png bands3.png;drag 262 131 324 131 6;wait 5;click 874 437;wait 240" \
  --png spectrum.png --print-field chain-order > mixer.txt
cat mixer.txt
python3 "$here/check_png.py" spectrum.png 1116 859
seen=""
for bands in bands1.png bands2.png bands3.png; do
  python3 "$here/check_png.py" "$bands" 1116 859
  if python3 "$here/mixer_png.py" "$bands" spectrum.png; then seen=$bands; break; fi
done
[ -n "$seen" ] || fail "no picture of the three showed the meters lit and the BANDS bars"
order=$(sed -n 's/^field chain-order: //p' mixer.txt)
python3 - "$order" <<'PY' || fail "chain-order $order: EQ (1) is not after DYNAMICS (2)"
import json, sys
order = json.loads(sys.argv[1])
sys.exit(0 if order.index(1) > order.index(2) else 1)
PY
settings="$APPDATA/Quillmoor/ZT KELD/settings.json"
grep -q '"out_view":4[,}]' "$settings" || fail "settings.json: $(cat "$settings")"
echo "settings.json out_view 4"
