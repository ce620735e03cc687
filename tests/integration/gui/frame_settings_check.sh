#!/bin/sh
# frame_settings_check.sh zt-host plugin.clap out.png: opens SETTINGS with the header's gear,
# clicks TUNER LATENCY's Live and TEXT SIZE's LARGE; the host reads "latmode" 1 and the fresh
# user folder's settings.json holds "font_scale" 1.1.
set -eu
here=$(dirname "$0")
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
sh "$here/gui_check.sh" "$1" "$2" "$3" --frames 23 \
  --script "click 863 39;wait 3;click 278 155;wait 3;click 799 214;wait 3" --print latmode
settings="$APPDATA/Quillmoor/ZT KELD/settings.json"
grep -q '"font_scale":1.1[,}]' "$settings" || { echo "settings.json: $(cat "$settings")"; exit 1; }
echo "settings.json font_scale 1.1"
