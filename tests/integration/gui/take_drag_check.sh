#!/bin/sh
# take_drag_check.sh zt-host plugin.clap work-dir: the TAKE strip of PITCH EDIT (450, 268 at scale
# 0.9) with a live voice (0.1 s of audio a frame) and HOME in a temporary folder. FOLLOW (629, 346)
# off, CAPTURE (181, 346) on for 40 frames (a take of 4 s) and off, RENDER WAV (574, 376): the WAV
# lands in the take folder; a drag of DRAG WAV INTO DAW from there onto the host's drop target
# (right of the editor) drops the WAV's file:// URI. The render of so short a take is done within
# a few frames; it gets 40.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
HOME=$(mktemp -d)
APPDATA=$HOME/appdata
export HOME APPDATA
unset XDG_CONFIG_HOME || true
trap 'rm -rf "$HOME"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

script="wait 5;click 450 268;wait 5;click 629 346;wait 2;click 181 346;wait 40;click 181 346;wait 5"
script="$script;click 574 376;wait 40;drag 574 376 1236 100 12;wait 20"
"$here/run_xvfb.sh" "$host" gui "$plugin" --process --audio-per-frame 0.1 --signal voice --frames 145 --drop-target \
  --script "$script" > drag.txt || fail "zt-host: $(cat drag.txt)"
wav="$HOME/Documents/ZT KELD/Pitch Edit/ZT KELD Pitch Edit - Vocal 001.wav"
[ -f "$wav" ] || fail "no WAV in the take folder: $(ls -R "$HOME/Documents" 2>&1)"
want="dropped: file://$(printf '%s' "$wav" | sed 's/ /%20/g')"
grep -qxF "$want" drag.txt || fail "expected '$want' in: $(cat drag.txt)"
echo "$want"
