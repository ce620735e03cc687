#!/bin/sh
# fx_space_views_check.sh zt-host plugin.clap work-dir: the visual panels of TUNE, RACK, DOUBLER,
# DELAY, REVERB and IMAGER through the plug-in with live audio (editor at scale 0.9; the section
# tabs at y 268: EQ 232, TUNE 345, RACK 675, DOUBLER 730, DELAY 785, REVERB 838, IMAGER 890).
# IMAGER with a 220 Hz sine: the vectorscope is one vertical line and MONO SAFETY reads safe.
# With a live voice, DOUBLES 50 % and a 40 % echo: the PITCH, DOUBLE VOICES, DELAY and REVERB
# TAILS views drawn; a drag up on the DOUBLES value (700, 667) raises "Doubler" as the host reads
# it. A Ring Mod in rack slot 1: RACK IN/OUT draws both lines, and only the AFTER line once AFTER
# (884, 711) was clicked on the EQ tab before RACK opened.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
rm -f imager.png tune.png doubler.png delay.png reverb.png rack_both.png rack_after.png
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
fail() { echo "FAILED: $*"; exit 1; }
# The audio comes 0.2 s a frame, the same in every run. The views of the voice are taken after 36
# frames: the newest audio the last frame drew lies between 7.0 and 7.2 s, inside the second
# phrase's last vowel (6.71 to 7.31 s of its 3.86 s loop), and the views' history (4 s) is full.
apf=0.2 voice_frames=36
view() {  # view <png> <tab x> <frames> [gui options...]: the tab's panel after that many frames
  png=$1 tab=$2 frames=$3
  shift 3
  "$here/run_xvfb.sh" "$host" gui "$plugin" --process --audio-per-frame $apf --frames "$frames" \
    --script "wait 5;click $tab 268;wait $((frames - 8))" --png "$png" "$@"
  python3 "$here/check_png.py" "$png" 1116 859
}

view imager.png 890 20 --signal sine:220
python3 "$here/visual_png.py" imager imager.png

"$host" state-save "$plugin" space.bin --set "Doubler=50%" --set "Delay=40%"
view tune.png 345 $voice_frames --state space.bin --signal voice
python3 "$here/visual_png.py" pitch tune.png
view doubler.png 730 $voice_frames --state space.bin --signal voice
python3 "$here/visual_png.py" doubler doubler.png
view delay.png 785 $voice_frames --state space.bin --signal voice
python3 "$here/visual_png.py" delay delay.png
view reverb.png 838 $voice_frames --state space.bin --signal voice
python3 "$here/visual_png.py" reverb reverb.png

"$here/run_xvfb.sh" "$host" gui "$plugin" --state space.bin --process --signal voice --frames 45 \
  --script "wait 5;click 730 268;wait 10;drag 700 667 700 617 10;wait 10" --print "Doubler" > doubles.txt
cat doubles.txt
value=$(sed -n 's/^param Doubler: //p' doubles.txt)
python3 -c "import sys; sys.exit(0 if float('$value') > 0.55 else 1)" ||
  fail "a drag up on DOUBLES left it at $value (stored 0.5)"

"$host" state-save "$plugin" rack.bin --set "Rack 1 Effect=Ring Mod"
view rack_both.png 675 $voice_frames --state rack.bin --signal voice
# The scope shows the newest 1024 samples: the picture after AFTER is taken at the same point of
# the voice as the one before, inside a vowel.
"$here/run_xvfb.sh" "$host" gui "$plugin" --state rack.bin --process --audio-per-frame $apf --signal voice \
  --frames $voice_frames \
  --script "wait 5;click 232 268;wait 5;move 884 711;click 884 711;wait 5;click 675 268;wait 12" \
  --png rack_after.png
python3 "$here/visual_png.py" rack rack_both.png rack_after.png
echo "fx and space views check passed"
