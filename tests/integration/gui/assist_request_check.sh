#!/bin/sh
# assist_request_check.sh zt-host plugin.clap out.png: types "more reverb" and Return into the
# pitch strip's compact assistant, and the host reads the reverb amount and size through CLAP (24
# and 60 of 0..100, as normalised values);
# then "undo" brings back what they were.
set -eu
here=$(dirname "$0")
host=$1 plugin=$2 png=$3
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
more=$(sh "$here/gui_check.sh" "$host" "$plugin" "$png" --frames 30 \
  --script "wait 5;click 630 163;wait 2;type more reverb;key Return;wait 5" --print rev --print rsize)
echo "$more"
echo "$more" | grep -q '^param rev: 0.24$'
echo "$more" | grep -q '^param rsize: 0.6$'
undone=$(sh "$here/gui_check.sh" "$host" "$plugin" "$png" --frames 34 \
  --script "wait 5;click 630 163;wait 2;type more reverb;key Return;wait 5;type undo;key Return;wait 5" \
  --print rev --print rsize)
echo "$undone"
echo "$undone" | grep -q '^param rev: 0.12$'
echo "$undone" | grep -q '^param rsize: 0.5$'
