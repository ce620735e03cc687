#!/bin/sh
# gui_check.sh zt-host plugin.clap out.png [--size WIDTH HEIGHT] [zt-host gui options...]: opens
# the editor under Xvfb, writes out.png and checks it is drawn and WIDTH x HEIGHT pixels (by
# default ZT KELD's 1116 x 859: 1240 x 954 at scale 0.9, 96 DPI).
set -eu
here=$(dirname "$0")
host=$1 plugin=$2 png=$3
shift 3
width=1116 height=859
if [ "${1:-}" = "--size" ]; then
  width=$2 height=$3
  shift 3
fi
rm -f "$png"
"$here/run_xvfb.sh" "$host" gui "$plugin" --png "$png" "$@"
python3 "$here/check_png.py" "$png" "$width" "$height"
