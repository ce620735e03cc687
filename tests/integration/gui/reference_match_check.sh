#!/bin/sh
# reference_match_check.sh zt-host plugin.clap out.png: a state holding a reference ("match-ref",
# brighter than the voice) opens; the voice plays (0.5 s of audio a frame). MATCH (713, 234)
# opens the page, REFERENCE MATCH its tab, LISTEN hears the vocal through the chain until
# 15 s of voice (about 18 s of the signal; it gets 28): the match runs by itself. The host reads
# the Match EQ on, Match Amount 100 and twelve band gains on the 0.1 dB grid within +-8 dB, band 1
# no boost. Then a stand-in chooser (a zenity on PATH) answers a WAV to OPEN WAV...: the reference
# takes the file's name.
set -eu
here=$(dirname "$0")
host=$1 plugin=$2 png=$3
work=$(mktemp -d)
APPDATA="$work/user"
mkdir -p "$APPDATA" "$work/bin"
export APPDATA
trap 'rm -rf "$work"' EXIT

# Pixels of the window at scale 0.9: MATCH in the scene bar, the REFERENCE MATCH tab, and the
# tab's OPEN WAV... and LISTEN.
page="wait 5;click 713 234;wait 3;click 428 98;wait 3"
run() {
  sh "$here/gui_check.sh" "$host" "$plugin" "$@"
}

python3 - "$work/ref.json" <<'PY'
import json, sys
bands = [0.3 * (i - 12) for i in range(26)]  # a brighter, thinner voice than the test signal
profile = {"bands": bands, "level_db": -18.0, "range_db": 9.0, "crest_db": 12.0, "tail_db": -40.0,
           "side_db": -60.0, "noise_db": -80.0, "active_s": 20.0, "sib_hz": 7000.0, "pitch_hz": 220.0,
           "pitch_lo_hz": 180.0, "off_cents": 10.0, "sung": 0.8, "onsets_ps": 3.0, "chroma": [0.0] * 12,
           "plosives_pm": 0.0, "breaths_pm": 0.0, "breath_db": -60.0, "clip_frames": 0}
json.dump(["Studio acapella", profile], open(sys.argv[1], "w"))
PY
matched=$(run "$png" --frames 75 --process --signal voice --audio-per-frame 0.5 \
  --field "match-ref=$(cat "$work/ref.json")" \
  --script "$page;click 204 271;wait 56" \
  --print mt_on --print mtamt \
  --print mtg_1 --print mtg_2 --print mtg_3 --print mtg_4 --print mtg_5 --print mtg_6 \
  --print mtg_7 --print mtg_8 --print mtg_9 --print mtg_10 --print mtg_11 --print mtg_12)
echo "$matched"
echo "$matched" | python3 -c '
import sys
values = {}
for line in sys.stdin:
    if line.startswith("param "):
        name, value = line[6:].split(": ")
        values[name] = float(value)
# The host reads normalised values: Match Amount spans -100 .. 100 %, a band -12 .. 12 dB.
assert values["mt_on"] == 1, "the Match EQ is not on"
assert abs(values["mtamt"] * 200 - 100 - 100) < 1e-3, "Match Amount is not 100"
bands = [values["mtg_%d" % n] * 24 - 12 for n in range(1, 13)]
for g in bands:
    assert abs(g) <= 8 + 1e-4 and abs(g * 10 - round(g * 10)) < 1e-3, "band gain %g" % g
assert bands[0] <= 0, "band 1 boosts"
assert any(abs(g) >= 0.1 for g in bands), "no band moved"
'

# The stand-in chooser prints the path of a five-second sung WAV.
python3 - "$work/my take.wav" <<'PY'
import math, struct, sys, wave
rate = 48000
with wave.open(sys.argv[1], "wb") as w:
    w.setnchannels(1)
    w.setsampwidth(2)
    w.setframerate(rate)
    frames = bytearray()
    for i in range(rate * 5):
        p = 2 * math.pi * 220 * i / rate
        x = 0.3 * math.sin(p) + 0.15 * math.sin(2 * p) + 0.05 * math.sin(3 * p)
        frames += struct.pack("<h", int(x * 32767))
    w.writeframes(bytes(frames))
PY
printf '#!/bin/sh\nprintf "%%s\\n" "%s"\n' "$work/my take.wav" > "$work/bin/zenity"
chmod 755 "$work/bin/zenity"
opened=$(PATH="$work/bin:$PATH" run "$png" --frames 60 --script "$page;click 204 193;wait 40" \
  --print-field match-ref)
echo "$opened" | grep -q '^field match-ref: \["my take",' || { echo "no reference from the chooser: $opened" >&2; exit 1; }
