#!/bin/sh
# presets_click_check.sh zt-host plugin.clap out.png: opens the PRESETS page with the header's
# preset name, clicks the first HQ preset (the row after "Init") and then its star. The host reads
# the preset's name back through CLAP, and favorites.json holds that name, compact. The user folder
# is a fresh one, so no favourite is there before.
set -eu
here=$(dirname "$0")
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
out=$(sh "$here/gui_check.sh" "$1" "$2" "$3" --frames 32 \
  --script "wait 5;click 468 40;wait 5;click 430 185;wait 3;move 508 165;click 508 165;wait 3" \
  --print-field preset-name)
echo "$out"
echo "$out" | grep -q 'field preset-name: "Afrobeats Lead"'
favorites=$(cat "$APPDATA/Quillmoor/ZT KELD/favorites.json")
echo "favorites.json: $favorites"
test "$favorites" = '["Afrobeats Lead"]'
