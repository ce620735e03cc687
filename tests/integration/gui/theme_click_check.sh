#!/bin/sh
# theme_click_check.sh zt-host plugin.clap out.png: opens SETTINGS with the header's gear, clicks
# the Ocean Teal tile and checks that the editor repainted in it (its background's top colour in
# the window's corner). The user folder is a fresh one, so settings.json starts without a theme.
set -eu
here=$(dirname "$0")
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
sh "$here/gui_check.sh" "$1" "$2" "$3" --frames 20 --script "click 863 39;wait 3;click 238 468;wait 5"
python3 "$here/check_pixel.py" "$3" 2 2 021216 2
