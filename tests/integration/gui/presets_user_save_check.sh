#!/bin/sh
# presets_user_save_check.sh zt-host plugin.clap out.png: opens the PRESETS page (the header's
# preset name), its User tab (717, 98 at scale 0.9) and presses SAVE CURRENT SOUND (461, 165) with
# the name field empty. In a fresh user folder that saves "My Keld 1": user_presets.json holds it
# and the plug-in's "preset-name", read back through CLAP, names it.
set -eu
here=$(dirname "$0")
APPDATA=$(mktemp -d)
USERPROFILE=$(mktemp -d)
export APPDATA USERPROFILE
trap 'rm -rf "$APPDATA" "$USERPROFILE"' EXIT
out=$(sh "$here/gui_check.sh" "$1" "$2" "$3" --frames 33 \
  --script "wait 5;click 468 40;wait 5;click 717 98;wait 3;click 461 165;wait 5" \
  --print-field preset-name)
echo "$out"
echo "$out" | grep -q 'field preset-name: "My Keld 1"'
presets="$APPDATA/Quillmoor/ZT KELD/user_presets.json"
grep -q '"name": "My Keld 1"' "$presets"
