#!/bin/sh
# Opens a bundle's editor under Xvfb through zt-vst3-host and checks that it drew.
#   editor_check.sh <zt-vst3-host> <bundle.vst3> <image.ppm>
set -eu
host=$1 bundle=$2 image=$3
command -v xvfb-run > /dev/null || { echo "xvfb-run is missing: install xvfb (scripts/setup-deps)"; exit 1; }
out=$(xvfb-run -a -s "-screen 0 1920x1080x24 -noreset" "$host" editor "$bundle" --ms 400 --out "$image")
echo "$out"
echo "$out" | grep -Eq 'pixels drawn' || { echo "the editor run printed no result"; exit 1; }
[ -s "$image" ] || { echo "no image written"; exit 1; }
