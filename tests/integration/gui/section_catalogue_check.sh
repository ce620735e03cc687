#!/bin/sh
# section_catalogue_check.sh zt-host plugin.clap out.png: on the EQ tab (232, 268 at scale 0.9)
# ▶ (670, 316) twice gives INIT and then the first factory item of the picker list (the
# first name of DYNAMIC EQ by list order), and the main button (592, 316) opens the popup. The
# host reads "section-names" and the item's threshold back through CLAP; the item's name and
# values come from the generator of the factory table. The PNG shows the popup with ALL and the
# categories.
set -eu
here=$(dirname "$0")
APPDATA=$(mktemp -d)
export APPDATA
trap 'rm -rf "$APPDATA"' EXIT
# The item, one of its linear controls (a band's threshold, -60..0 dB) and that control's
# normalised value.
set -- "$@" $(python3 - "$here/../../../scripts/presets" <<'PY'
import sys
sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
import gen_section_presets as g
title, switch, total, groups = g.SECTIONS[0]
name, items = g.build_section(title, switch, total, groups)[0]
first = min(items, key=lambda item: (item[0].lower(), item[0].encode()))
pid, value = next((p, v) for p, v in first[1] if p.startswith("dthr_"))
print(first[0].replace(" ", "_"), pid, round((value + 60) / 60, 5))
PY
)
name=$(echo "$4" | tr _ ' ') id=$5 want=$6
out=$(sh "$here/gui_check.sh" "$1" "$2" "$3" --frames 38 \
  --script "wait 5;click 232 268;wait 3;move 670 316;click 670 316;wait 3;click 670 316;wait 3;move 592 316;click 592 316;wait 5" \
  --print-field section-names --print "$id")
echo "$out"
echo "$out" | grep -qF "field section-names: [[\"EQ\",\"$name\"]]"
have=$(echo "$out" | sed -n "s/^param $id: //p")
python3 -c "import sys; sys.exit(abs(float('$have') - $want) > 1e-4)" || { echo "$id: $have, not $want" >&2; exit 1; }
