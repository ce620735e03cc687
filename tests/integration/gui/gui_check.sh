#!/bin/sh
# gui_check.sh zt-host plugin.clap out.png [zt-host gui options...]: opens the editor under
# Xvfb, writes out.png and checks it is 1116 x 859 (1240 x 954 at scale 0.9, 96 DPI) and drawn.
set -eu
here=$(dirname "$0")
host=$1 plugin=$2 png=$3
shift 3
rm -f "$png"
"$here/run_xvfb.sh" "$host" gui "$plugin" --png "$png" "$@"
python3 "$here/check_png.py" "$png" 1116 859
