#!/bin/sh
# Opens a bundle's editor under Xvfb through zt-vst3-host and checks that it drew (and, given
# one, that the view has that size in pixels).
#   editor_check.sh <zt-vst3-host> <bundle.vst3> <image.ppm> [WIDTHxHEIGHT]
# The X server and the GL driver's handling in the sanitizer build are the gui checks' own
# (run_xvfb.sh).
set -eu
host=$1 bundle=$2 image=$3 size=${4:-}
here=$(dirname "$0")
out=$("$here/../integration/gui/run_xvfb.sh" "$host" editor "$bundle" --ms 400 --out "$image")
echo "$out"
echo "$out" | grep -Eq 'pixels drawn' || { echo "the editor run printed no result"; exit 1; }
[ -s "$image" ] || { echo "no image written"; exit 1; }
[ -z "$size" ] || echo "$out" | grep -q "editor $size:" || { echo "the view is not $size"; exit 1; }
