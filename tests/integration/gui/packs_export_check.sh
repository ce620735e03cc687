#!/bin/sh
# packs_export_check.sh zt-host plugin.clap out.png: opens the PRESETS page, its Packs tab (801, 98
# at scale 0.9) and presses EXPORT MY PRESETS + ARTISTS (490, 165) with the pack name empty. The
# pack is written as "My ZT KELD Pack.ztkeld" into Documents/ZT KELD Packs of a fresh USERPROFILE,
# holds that name, and is then listed on the tab as an IMPORT row (out.png).
set -eu
here=$(dirname "$0")
APPDATA=$(mktemp -d)
USERPROFILE=$(mktemp -d)
export APPDATA USERPROFILE
trap 'rm -rf "$APPDATA" "$USERPROFILE"' EXIT
sh "$here/gui_check.sh" "$1" "$2" "$3" --frames 33 \
  --script "wait 5;click 468 40;wait 5;click 801 98;wait 3;click 490 165;wait 5"
pack="$USERPROFILE/Documents/ZT KELD Packs/My ZT KELD Pack.ztkeld"
test -f "$pack"
head -3 "$pack"
grep -q '^  "name": "My ZT KELD Pack",$' "$pack"
