#!/bin/sh
# pitch_edit_check.sh zt-host plugin.clap work-dir: the PITCH EDIT tab (450, 268 at scale 0.9) with
# a live voice (0.2 s of audio a frame). FOLLOW (629, 346) off, CAPTURE (181, 346) on for 40 frames
# (8 s of the voice, about 170 sung steps) and off again:
# "pitch-capture" lists the sung steps, most within 0.5 semitone of the voice's tune, and the PNG
# shows the note boxes (their fill) with both pitch lines. The captured list is then restored into
# a stopped instance, as a host reopens a project: a Select drag of the widest note two rows
# (32 points) up with SNAP on leaves "pitch-edits" holding that note's steps at a whole note, and
# the same drag followed by UNDO (741, 346) leaves "pitch-edits" empty.
set -eu
here=$(cd "$(dirname "$0")" && pwd)
host=$1 plugin=$2 dir=$3
mkdir -p "$dir"
cd "$dir"
rm -f capture.png moved.png
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
fail() { echo "FAILED: $*"; exit 1; }

"$here/run_xvfb.sh" "$host" gui "$plugin" --process --audio-per-frame 0.2 --signal voice --frames 70 \
  --script "wait 5;click 450 268;wait 5;click 629 346;wait 2;click 181 346;wait 40;click 181 346;wait 5" \
  --png capture.png --print-field pitch-capture > capture.txt
python3 "$here/check_png.py" capture.png 1116 859
capture=$(sed -n 's/^field pitch-capture: //p' capture.txt)
[ -n "$capture" ] || fail "no pitch-capture printed: $(cat capture.txt)"

# The captured pitch against the tune, and the widest note box (its fill) in the PNG.
at=$(python3 - "$here" "$capture" <<'PY'
import json, sys
sys.path.insert(0, sys.argv[1])
from check_png import read_rgb
steps = json.loads(sys.argv[2])
tune = (57, 59, 60, 62, 64)
near = [p for _, p in steps if min(abs(p - n) for n in tune) <= 0.5]
if len(steps) < 40 or len(near) < 0.7 * len(steps):
    sys.exit(f"pitch-capture: {len(near)} of {len(steps)} steps within 0.5 of the tune")
_, _, rows = read_rgb("capture.png")
FILL = (20, 86, 97)  # Accent 1 at alpha 90 on the roll
PINK = (255, 60, 172)  # the edited pitch line
best = None
for y in range(395, 790):
    row = rows[y]
    x = 175
    while x < 900:
        if tuple(row[3 * x:3 * x + 3]) == FILL:
            # A run of fill, crossed by the pitch lines for at most 3 points at a time.
            a = end = x
            while x < 900 and x - end <= 3:
                if tuple(row[3 * x:3 * x + 3]) == FILL:
                    end = x
                x += 1
            if best is None or end - a > best[1] - best[0]:
                best = (a, end, y)
        x += 1
if best is None:
    sys.exit("capture.png: no note box drawn")
pink = sum(1 for y in range(395, 790) for x in range(175, 900) if tuple(rows[y][3 * x:3 * x + 3]) == PINK)
if pink < 50:
    sys.exit(f"capture.png: the edited pitch line has {pink} pixels")
a, b, y = best
x = (a + b) // 2
col = [yy for yy in range(y - 14, y + 14) if tuple(rows[yy][3 * x:3 * x + 3]) == FILL]
print(x, (min(col) + max(col)) // 2)
PY
) || fail "$at"
set -- $at
x=$1 y=$2
up=$((y - 32))
echo "note box at $x $y"

drag="wait 5;click 450 268;wait 5;drag $x $y $x $up 6;wait 5"
"$here/run_xvfb.sh" "$host" gui "$plugin" --process --signal silence --transport stopped --frames 65 \
  --field "pitch-capture=$capture" --script "$drag;wait 12;png moved.png;print moved;click 741 346;wait 5" \
  --print-field pitch-edits > moved.txt
edits=$(sed -n 's/^at moved: field pitch-edits: //p' moved.txt)
python3 - "$capture" "$edits" <<'PY' || fail "pitch-edits $edits"
import json, sys
captured = dict((s, p) for s, p in json.loads(sys.argv[1]))
edits = json.loads(sys.argv[2])
if not edits:
    sys.exit("no edits")
steps = [s for s, _ in edits]
if steps != list(range(steps[0], steps[-1] + 1)) or len({e for _, e in edits}) != 1:
    sys.exit("not one note moved as a whole")
mean = sum(captured[s] for s in steps) / len(steps)
target = mean + edits[0][1]
if abs(target - round(target)) > 0.02:
    sys.exit(f"steps {steps[0]}..{steps[-1]}: mean {mean:.2f} moved to {target:.3f}")
print(f"steps {steps[0]}..{steps[-1]} moved from {mean:.2f} to {round(target)}")
PY

grep -q '^field pitch-edits: \[\]$' moved.txt || fail "after UNDO: $(grep '^field' moved.txt)"
echo "UNDO: pitch-edits []"
