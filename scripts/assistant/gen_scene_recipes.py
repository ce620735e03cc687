#!/usr/bin/env python3
"""Generates the Signature Styles scene recipes (src/keld/assistant/scene_recipes_table.cpp).

Each row names a Signature Styles preset and, for Hook, Bridge and Ad-Lib, the change groups
applied in order: shared groups (GROUP_A .. GROUP_U in scene_recipes_table.h) and groups of the
row's own. A few rows' own groups are written out below; the rest are drawn from per-part
templates, with fixed values in each template's range per preset (crc32 of the name: the same
on every machine). Deterministic: the same script always writes the same file.

    gen_scene_recipes.py OUT.cpp            write the table
    gen_scene_recipes.py --check FILE.cpp   exit 1 when FILE differs from what would be written
"""

import sys
import zlib
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ beside the script in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from generated_file import generator_main  # noqa: E402

# [SECTION] Rows: (Hook, Bridge, Ad-Lib) patterns and the presets that use them, in table order

FAMILIES = [
    (("M", "N", "O"), [
        "Aussie Hard Rock Scream", "70s British Rock Wail", "60s London Swagger", "Southern Rock Warmth",
        "Texas Boogie Growl", "60s Psych Blues", "LA Baritone Croon", "Spacious 70s Prog",
        "Canadian Prog Tenor", "80s Rock Belt", "60s Raw Blues Rasp", "Gravel-Throat Rock'n'Roll",
        "Seattle Grunge Scream", "Seattle Grunge Baritone", "Seattle Grunge Wail", "Doubled Alt-Rock Scream",
        "LA Funk-Rock Rap-Sing", "Chicago 90s Alt Sneer", "Oxford Art-Rock Falsetto", "Sheffield Indie Croon",
        "Ohio Sing-Rap Alt", "Detroit Garage Raw", "Desert Rock Falsetto", "Post-Grunge Baritone",
        "Canadian Radio Rock", "Italian Glam Revival",
    ]),
    (("S", "T", "U"), [
        "80s Doubled Metal Lead", "Birmingham Doom", "NWOBHM Air-Raid Siren", "British Metal Scream",
        "Bay Area Thrash Bark", "LA Thrash Snarl", "Fast Thrash Shout", "Texas Groove Metal",
        "Epic Metal Tenor", "Iowa Masked Chaos", "Bakersfield Nu-Metal", "Sacramento Dream Scream",
        "90s Rap-Rock Fury", "Chicago Staccato Metal", "Doubled Radio Rock", "Dark Prog Spaces",
        "French Prog Death Roar", "Virginia Groove Scream", "Florida Death Growl", "Old-School Death Rasp",
        "Viking Death Growl", "Swedish Melodic Death", "Norwegian Black Metal", "Nu-Metal to Arena Rock",
    ]),
    (("P", "Q", "R"), [
        "Rock'n'Roll Sneer", "SoCal Pop-Punk", "East Bay Pop-Punk", "Skate-Punk Metal", "OC Punk Yelp",
        "NYC 1-2-3-4 Punk", "London '77 Punk", "Punk Dub Shout", "Melodic Hardcore Anthem",
        "Pop-Punk Princess", "Modern Punk Chaos", "2020s Pop-Punk Revival", "Glossy Pop-Punk",
        "Clean Pop-Punk",
    ]),
    (("M+L+D", "N", "O"), [
        "LA Sunset Strip Sneer", "Boston Blues-Rock Rasp", "Jersey Arena Anthem", "Bay Area AOR Tenor",
        "NYC Shout-Along Rock", "Seattle Rock Belt", "Grunge Dark Harmonies",
    ]),
    (("E", "F", "G"), [
        "Seoul Y2K Soft Pop", "Seoul Hyper-Gloss Pop", "Seoul Punchy Girl-Group", "Seoul Bold Girl-Group",
        "K-R&B Silk", "Alt K-R&B Falsetto", "Smooth K-R&B",
    ]),
    (("A", "B", "C"), [
        "Seoul Noise-Pop Rap", "Seoul Hip-Hop Pop", "Seoul Anthem Rap", "Dark K-Trap", "Melodic K-Rap",
        "Hard K-Trap", "K-Hip-Hop Hooks",
    ]),
    (("E+D", "F", "G"), [
        "Seoul Boy-Group Gloss", "Seoul Girl-Crush Pop", "Seoul Sparkle Pop", "Seoul Big Unison",
        "Seoul Pop-R&B Tenor",
    ]),
    (("M+L+K", "N", "O"), [
        "Operatic Arena Rock", "Pasadena Party Rock", "Sheffield Arena Gloss", "80s LA Glam Metal",
    ]),
    (("P+D", "T", "U"), [
        "UK Metalcore to Rock", "Nashville Pop-Punk Belt", "Chicago Soul-Punk", "Theatrical Emo",
    ]),
    (("S+D", "T", "U"), [
        "2000s Hybrid Nu-Metal", "Modern Metal Anthem", "Post-Grunge Metal",
    ]),
    (("M+D", "N", "O"), [
        "Modern Arena Rock", "Vegas Synth-Rock", "Stadium Pop-Rock",
    ]),
    (("S+L+D", "T", "U"), [
        "Theatrical Alt-Metal",
    ]),
    (("P", "T", "U"), [
        "Welsh Metalcore",
    ]),
    (("S+K", "T", "U"), [
        "Gothic Metal Soprano",
    ]),
    (("S+L+K", "T", "U"), [
        "Occult Theatrical Rock",
    ]),
    (("M+K", "N", "O"), [
        "UK Falsetto Drama",
    ]),
    (("P+L+K", "Q", "R"), [
        "Melodic Hardcore Harmonies",
    ]),
    (("E+K", "F", "G"), [
        "Seoul Smooth Boy-Group",
    ]),
    (("H+own", "J", "I+own"), [
        "Queens 2000s Sing-Rap", "Memphis Crunk to Trap", "Memphis Female Rap", "Atlanta Female Rap Lead",
        "Bronx Loud Rap", "Houston Female Rap", "Bronx Soft-Spoken Drill",
    ]),
    (("A+own", "own", "C+own"), [
        "Baton Rouge Raw Melodic", "Memphis Laid-Back Flow", "Atlanta Trio Punch", "Atlanta Trio Smooth Flow",
        "New Orleans Raspy Tune", "Puerto Rico Reggaeton Trap",
    ]),
    (("A+own", "B+own", "C+own"), [
        "Houston Psychedelic Trap", "Houston Floaty Hooks", "Atlanta Street Melodic",
        "Philly Fast-Tune Melodic", "Florida Soul-Trap",
    ]),
    (("E+own", "F+own", "G+own"), [
        "Late-90s Silky R&B", "Airy Pop Stacks", "Houston Power Vocal", "Raspy Rock-Pop", "Dark Alt-Pop",
    ]),
    (("own", "own", "C+own"), [
        "Classic Robot Tune", "Cold Robotic Heartbreak", "Emotional R&B-Rap", "Chicago Clean Melodic",
    ]),
    (("own+own", "own+own", "own+own"), [
        "Atlanta Rage Distortion", "Atlanta Rage Clip", "Portland Rage Layers", "Atlanta Dark Haze",
    ]),
    (("A", "own", "C+own"), [
        "Chicago Melodic Drill", "NY Bouncy Hard-Tune", "Florida Soulful Melodic", "Bronx Melodic Hooks",
    ]),
    (("A+own", "B", "C+own"), [
        "Atlanta Trap Auto-Tune", "Atlanta Elastic Melodic", "Atlanta Silky Trap",
    ]),
    (("E+D", "F+own", "G+own"), [
        "Louisville Trapsoul", "Atlanta Smoky R&B", "Country Golden Glow",
    ]),
    (("E+D+own", "F+own", "G+own"), [
        "Toronto Moody R&B", "Intimate Dark R&B", "LA Breathy Alt-R&B",
    ]),
    (("E+D", "F", "G+own"), [
        "Toronto Melodic R&B", "Canadian Bright Pop", "Atlanta Laid-Back R&B",
    ]),
    (("E+D+own", "F", "G+own"), [
        "Lagos Afro-Soul", "Barbados Island Pop", "London Disco-Pop",
    ]),
    (("A+D", "B", "C+own"), [
        "Chicago Emo Freestyle", "Melodic Pop-Trap Polish",
    ]),
    (("H", "own", "I+own"), [
        "Atlanta Animated Rap", "90s Memphis Raw",
    ]),
    (("H", "J", "I+own"), [
        "Atlanta Deep Drawl", "St. Louis Raw Rap",
    ]),
    (("H+own", "own", "I+own"), [
        "Miami Boss Voice", "Virginia Producer Ad-Libs",
    ]),
    (("H+D+own", "own", "I+own"), [
        "Pittsburgh Laid-Back Melodic", "Queens Sharp Rap Lead",
    ]),
    (("E+own", "own", "G+own"), [
        "Virginia Falsetto", "Memphis Falsetto Pop",
    ]),
    (("E+K+own", "F+own", "G+own"), [
        "Toronto 80s R&B-Pop", "Silky Alt-R&B Air",
    ]),
    (("E+K", "F+own", "G+own"), [
        "Virginia Polished R&B", "Atlanta Silky R&B Lead",
    ]),
    (("own", "own", "own"), [
        "Toronto Dark Melodic",
    ]),
    (("A", "B", "C+own"), [
        "Compton Melodic",
    ]),
    (("A+D", "own", "C+own"), [
        "Bronx Melodic Drill",
    ]),
    (("A+D+own", "own", "C+own"), [
        "Atlanta Trio Hook Voice",
    ]),
    (("E+K", "F", "G+own"), [
        "Sensual R&B Falsetto",
    ]),
    (("E+D+own", "F", "I+own"), [
        "LA Pop-Rap Sheen",
    ]),
    (("E+own", "F", "G+own"), [
        "Bay Area Modern R&B",
    ]),
    (("L+D+own", "F", "G+own"), [
        "Organic Soul (No Tune)",
    ]),
    (("E+D+own", "own", "G+own"), [
        "Nashville-to-Pop Polish",
    ]),
    (("K+own", "F+own", "own"), [
        "Whisper-Close Pop",
    ]),
    (("E+D+own", "K+own", "G+own"), [
        "Gen-Z Pop-Rock",
    ]),
    (("L+D+own", "own", "own"), [
        "London Soul Power",
    ]),
    (("L+D+own", "own", "G+own"), [
        "Cinematic Vintage Pop",
    ]),
    (("L+K+own", "L+D+own", "G+own"), [
        "Diva Ballad",
    ]),
]

# [SECTION] Own groups written out: name -> per part, one list per "own" of the pattern

SET, ADD, MUL = 0, 1, 2
WRITTEN = {
    "Atlanta Trap Auto-Tune": (
        [[(ADD, 3, "dbl")]],
        [],
        [[(ADD, 10, "rev"), (ADD, 12, "dly"), (SET, 14, "dlydiv"), (SET, 40, "dlyfb"), (ADD, 6, "cho")]],
    ),
    "Houston Psychedelic Trap": (
        [[(ADD, 3, "dbl"), (ADD, 4, "pha")]],
        [[(ADD, 6, "rev"), (SET, 95, "rsize"), (ADD, 20, "rpre"), (SET, 55, "dlyfb")]],
        [[(SET, 250, "hpf"), (ADD, -3, "air"), (ADD, 20, "rev"), (SET, 95, "rsize"), (ADD, 10, "dly"),
          (SET, 3, "athrow"), (ADD, 3, "ratio"), (ADD, -4, "thr"), (SET, 160, "wmid")]],
    ),
    "Toronto Dark Melodic": (
        [[(ADD, 10, "dbl"), (ADD, 10, "wmid"), (ADD, 10, "whigh"), (ADD, 4, "rev")]],
        [[(ADD, -2, "air"), (ADD, 10, "rev"), (ADD, 15, "rsize"), (ADD, 6, "dly")]],
        [[(SET, 200, "hpf"), (SET, 0, "dbl"), (ADD, 6, "rev"), (ADD, 8, "dly"), (SET, 14, "dlydiv"),
          (ADD, -1, "air"), (SET, 140, "wmid")]],
    ),
    "Atlanta Rage Distortion": (
        [[(ADD, 12, "dbl"), (ADD, 20, "wmid"), (ADD, 20, "whigh"), (ADD, 6, "drive")], [(ADD, 10, "dist")]],
        [[(ADD, 12, "rev"), (ADD, 18, "rsize"), (ADD, 8, "dly"), (ADD, 4, "lofi")], [(MUL, 0.5, "dist")]],
        [[(SET, 260, "hpf"), (SET, 0, "dbl"), (SET, 160, "wmid"), (SET, 165, "whigh")],
         [(ADD, 15, "dist"), (ADD, 15, "dly"), (SET, 11, "dlydiv"), (SET, 40, "dlyfb"), (ADD, 10, "rev")]],
    ),
    "Queens Sharp Rap Lead": (
        [[(ADD, 15, "speed"), (ADD, 15, "amt"), (ADD, -3, "dbl"), (ADD, 5, "rev")]],
        [[(ADD, 8, "rev")]],
        [[(SET, 220, "hpf"), (ADD, 10, "dly"), (SET, 11, "dlydiv")]],
    ),
    "Diva Ballad": (
        [[(ADD, 4, "rev"), (ADD, 1, "air"), (ADD, 10, "wmid"), (ADD, 12, "whigh")]],
        [[(ADD, 6, "rev"), (ADD, 1, "air"), (ADD, 5, "rsize")]],
        [[(ADD, 1.5, "air"), (ADD, 8, "dly"), (SET, 14, "dlydiv")]],
    ),
}

# [SECTION] Templates of the other own groups
#
# A template entry is (operation, id, low, high, step); a value is drawn in low..high and rounded
# to the step. "base" entries are always used; of "extra" the row takes `picks`, kept in template
# order. An own group that stands alone carries the whole move of its part; one that follows
# shared groups only seasons them.

TEMPLATES = {
    # part 1 Hook: bigger and wider
    (1, "alone"): dict(base=[(ADD, "dbl", 8, 12, 1), (ADD, "wmid", 8, 14, 1), (ADD, "whigh", 8, 14, 1),
                             (ADD, "rev", 3, 5, 0.5)],
                       extra=[(ADD, "speed", 5, 15, 1), (ADD, "exc", 2, 6, 1), (ADD, "cho", 2, 5, 1)], picks=1),
    (1, "after"): dict(base=[],
                       extra=[(ADD, "dbl", 2, 5, 1), (ADD, "speed", 5, 15, 1), (ADD, "amt", 5, 15, 1),
                              (ADD, "pha", 2, 5, 1), (ADD, "cho", 2, 6, 1), (ADD, "exc", 2, 6, 1),
                              (ADD, "rev", 2, 5, 0.5), (ADD, "air", 0.5, 1.5, 0.5), (ADD, "vgain_3", 1, 3, 0.5),
                              (ADD, "vgain_4", 1, 3, 0.5)], picks=2),
    (1, "rage"): dict(base=[(ADD, "dbl", 10, 14, 1), (ADD, "wmid", 15, 22, 1), (ADD, "whigh", 15, 22, 1),
                            (ADD, "drive", 4, 8, 1)], extra=[], picks=0),
    (1, "rage2"): dict(base=[(ADD, "dist", 8, 14, 1)], extra=[], picks=0),
    # part 2 Bridge: a change of space
    (2, "alone"): dict(base=[(ADD, "air", -2, -1, 0.5), (ADD, "rev", 8, 12, 1), (ADD, "rsize", 10, 18, 1),
                             (ADD, "dly", 4, 8, 1)],
                       extra=[(ADD, "dlyfb", 6, 12, 1), (ADD, "rpre", 10, 25, 5), (ADD, "rdamp", 5, 15, 1)], picks=1),
    (2, "after"): dict(base=[],
                       extra=[(ADD, "rev", 4, 8, 1), (SET, "rsize", 85, 95, 1), (ADD, "rpre", 10, 25, 5),
                              (SET, "dlyfb", 40, 55, 1), (ADD, "rdamp", 5, 15, 1), (SET, "dlytone", 2500, 4000, 100),
                              (ADD, "lofi", 2, 5, 1), (ADD, "pha", 2, 5, 1)], picks=2),
    (2, "rage"): dict(base=[(ADD, "rev", 10, 14, 1), (ADD, "rsize", 14, 20, 1), (ADD, "dly", 6, 10, 1),
                            (ADD, "lofi", 2, 6, 1)], extra=[], picks=0),
    (2, "rage2"): dict(base=[(MUL, "dist", 0.4, 0.7, 0.05)], extra=[], picks=0),
    # part 3 Ad-Lib: thin, forward and bouncy
    (3, "alone"): dict(base=[(SET, "hpf", 180, 220, 5), (SET, "dbl", 0, 0, 1), (ADD, "rev", 4, 8, 1),
                             (ADD, "dly", 6, 10, 1), (SET, "dlydiv", 11, 14, 3), (ADD, "air", -1, -1, 1),
                             (SET, "wmid", 130, 150, 5)], extra=[], picks=0),
    (3, "after"): dict(base=[(ADD, "dly", 8, 12, 1)],
                       extra=[(SET, "dlydiv", 11, 14, 3), (SET, "dlyfb", 35, 45, 1), (ADD, "rev", 5, 10, 1),
                              (SET, "athrow", 1, 3, 1), (SET, "athrowev", 1, 2, 1), (SET, "athrowlv", 60, 85, 5),
                              (ADD, "dlyduck", 10, 25, 5), (ADD, "cho", 3, 6, 1), (SET, "pp", 1, 1, 1),
                              (ADD, "ratio", 1, 3, 0.5), (ADD, "thr", -4, -2, 1)], picks=3),
    (3, "rage"): dict(base=[(SET, "hpf", 240, 270, 5), (SET, "dbl", 0, 0, 1), (SET, "wmid", 150, 165, 5),
                            (SET, "whigh", 155, 170, 5)], extra=[], picks=0),
    (3, "rage2"): dict(base=[(ADD, "dist", 12, 18, 1), (ADD, "dly", 12, 16, 1), (SET, "dlydiv", 11, 11, 1),
                             (SET, "dlyfb", 35, 45, 1), (ADD, "rev", 8, 12, 1)], extra=[], picks=0),
}

# Harmony levels only season a part whose shared groups switch the harmony voices on; the tune
# section's speed and amount stay out of a part that switches its mix off.
HARMONY_EXTRA = [(ADD, "hlev_1", 1, 3, 0.5), (ADD, "hlev_2", 1, 3, 0.5)]
TUNE_IDS = {"speed", "amt"}


# [SECTION] Drawing the own groups

def draw(name, key, lo, hi, step):
    """A fixed value in lo..hi on the step grid for one preset and one key (crc32: stable everywhere)."""
    h = zlib.crc32(f"{name}|{key}".encode()) & 0xFFFF
    v = lo + (hi - lo) * h / 0xFFFF
    return round(round((v - lo) / step) * step + lo, 6)


def own_group(name, part, slot, role, shared):
    t = TEMPLATES[(part, role)]
    extra = list(t["extra"])
    if role == "after" and part == 1 and ({"D", "K"} & set(shared)):
        extra += HARMONY_EXTRA
    if "L" in shared:
        extra = [e for e in extra if e[1] not in TUNE_IDS]
    order = sorted(range(len(extra)), key=lambda i: zlib.crc32(f"{name}|{part}|{slot}|{extra[i][1]}".encode()))
    chosen = [extra[i] for i in sorted(order[:t["picks"]])]
    return [(op, draw(name, f"{part}|{slot}|{pid}", lo, hi, step), pid) for op, pid, lo, hi, step in t["base"] + chosen]


def part_groups(name, part, pattern):
    """The part's groups: ("shared", letter) or ("own", changes)."""
    items = pattern.split("+")
    shared = [x for x in items if x != "own"]
    written = WRITTEN.get(name)
    owns = written[part - 1] if written else None
    if owns is not None and len(owns) != items.count("own"):
        raise SystemExit(f"{name}: part {part} has {items.count('own')} own groups, {len(owns)} written")
    groups, k = [], 0
    for slot, item in enumerate(items):
        if item != "own":
            groups.append(("shared", item))
            continue
        if owns is not None:
            groups.append(("own", owns[k]))
        else:
            if items == ["own", "own"]:
                role = "rage" if k == 0 else "rage2"
            else:
                role = "alone" if not shared else "after"
            groups.append(("own", own_group(name, part, slot, role, shared)))
        k += 1
    return groups


# [SECTION] Writing the table

OPS = {SET: "set", ADD: "add", MUL: "mul"}


def num(v):
    s = repr(float(v))
    return s[:-2] if s.endswith(".0") else s + "f"


def generate():
    rows = [(name, pattern) for pattern, names in FAMILIES for name in names]
    if len(rows) != 191 or len({n for n, _ in rows}) != 191:
        raise SystemExit("expected 191 distinct rows")
    own_defs, row_lines = [], []
    for r, (name, pattern) in enumerate(rows):
        parts = []
        for part in (1, 2, 3):
            refs = []
            for g, (kind, body) in enumerate(part_groups(name, part, pattern[part - 1])):
                if kind == "shared":
                    refs.append(f"GROUP_{body}")
                    continue
                const = f"OWN_{r}_{part}_{g}"
                changes = ", ".join(f'{OPS[op]}("{pid}", {num(v)})' for op, v, pid in body)
                own_defs.append(f"constexpr std::array {const}{{{changes}}};")
                refs.append(const)
            parts.append("{" + ", ".join(refs) + "}")
        row_lines.append(f'    {{"{name}", {{{{{", ".join(parts)}}}}}}},')
    out = [
        "// Generated by scripts/assistant/gen_scene_recipes.py: do not edit by hand; change the script",
        "// and run it again (a test fails when this file and the script disagree).",
        "// clang-format off",
        '#include "keld/assistant/scene_recipes_table.h"',
        "",
        "namespace keld {",
        "namespace {",
        "",
        "using namespace recipe_groups;",
        "",
        "// Groups of one row each: OWN_<row>_<part>_<position in the part>.",
        *own_defs,
        "",
        "constexpr std::array<SceneRecipe, SCENE_RECIPE_COUNT> ROWS{{",
        *row_lines,
        "}};",
        "",
        "}  // namespace",
        "",
        "std::span<const SceneRecipe> signature_scene_recipes() noexcept {",
        "    return ROWS;",
        "}",
        "",
        "}  // namespace keld",
        "",
    ]
    return "\n".join(out)


def main(argv):
    return generator_main(argv, generate, __doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
