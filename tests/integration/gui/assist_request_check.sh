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
# One run reads the values 19 frames after the request's Return and, at the end, 14 after undo's.
out=$(sh "$here/gui_check.sh" "$host" "$plugin" "$png" --frames 47 \
  --script "wait 5;click 630 163;wait 2;type more reverb;key Return;wait 17;print more;type undo;key Return;wait 5" \
  --print rev --print rsize)
echo "$out"
echo "$out" | grep -q '^at more: param rev: 0.24$'
echo "$out" | grep -q '^at more: param rsize: 0.6$'
echo "$out" | grep -q '^param rev: 0.12$'
echo "$out" | grep -q '^param rsize: 0.5$'
