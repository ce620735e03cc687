#!/bin/sh
# section_picker_check.sh zt-host plugin.clap out.png: on the EQ tab (232, 268 at scale 0.9) a
# click on the header's lock (697, 316) locks EQ, a click on ▶ (670, 316) picks INIT, and the
# main button (592, 316) opens the section preset popup, where "Mine" typed into the name field
# (630, 78) and SAVE (778, 78) store the EQ section as a user preset. The host reads "locks" and
# "section-names" back through CLAP; section_presets.json in a fresh user folder holds the preset,
# EQ ids only; the PNG shows the popup, which stays open after a save.
set -eu
here=$(dirname "$0")
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
out=$(sh "$here/gui_check.sh" "$1" "$2" "$3" --frames 53 \
  --script "wait 5;click 232 268;wait 3;move 697 316;click 697 316;wait 3;move 670 316;click 670 316;wait 3;move 592 316;click 592 316;wait 3;click 630 78;wait 2;type Mine;wait 2;move 778 78;click 778 78;wait 5" \
  --print-field locks --print-field section-names)
echo "$out"
echo "$out" | grep -q 'field locks: \["EQ"\]'
echo "$out" | grep -q 'field section-names: \[\["EQ","INIT"\]\]'
python3 - "$APPDATA/Quillmoor/ZT KELD/section_presets.json" <<'PY'
import json, sys
presets = json.load(open(sys.argv[1], encoding="utf-8"))
print("section_presets.json:", [(p["section"], p["name"], p["ver"], len(p["values"])) for p in presets])
assert len(presets) == 1, presets
p = presets[0]
assert (p["section"], p["name"], p["ver"]) == ("EQ", "Mine", 49), p
ids = [pair[0] for pair in p["values"]]
# EQ's own ids: its band gains are there; plug-in-wide, copy and other sections' ids are not.
assert "g_4" in ids and "eqmix" in ids, ids
assert not any(i == "in" or i.startswith(("x2_", "dly", "rev", "hpan", "cmix")) for i in ids), ids
PY
