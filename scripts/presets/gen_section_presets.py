#!/usr/bin/env python3
"""Generates the factory section presets of ZT KELD (src/keld/presets/section_preset_table.cpp).

Thirteen sections, 316 groups, 4,574 items. Each group has a theme: the controls its name
promises, each with the span it may take ("moves"), and a noun list. An item's name is a variant
word and a noun ("Soft Plate", "Dark Plate") or, in the genre groups, a genre and a song part
("Grunge Hook"). Every word of the name leans the theme's spans (Soft: less, Dark: duller, Big:
larger, Wide: wider), and a crc32 of the name picks the rest, so the same name always gives the
same values. A few items are fixed: the EQ examples, the twelve harmony voicings and the
arpeggiator's pattern presets (read from src/keld/editor/perform/arp_presets.cpp, so an item
named after a pattern carries that pattern's own controls). Rack chains take their slots from
the rack's factory presets (scripts/rack/gen_rack_presets.py). Deterministic.

    gen_section_presets.py OUT.cpp            write the table
    gen_section_presets.py --check FILE.cpp   exit 1 when FILE differs from what would be written
"""

import math
import re
import sys
import zlib
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ beside the script in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from generated_file import TextBlock, generator_main  # noqa: E402

HERE = Path(__file__).resolve().parent
REPO = HERE.parents[1]
sys.path.insert(0, str(HERE))
sys.path.insert(0, str(REPO / "scripts" / "rack"))
from param_ranges import RANGES  # noqa: E402
from gen_rack_presets import EFFECTS as RACK_EFFECTS  # noqa: E402

MAX_PAIRS = 24
MAX_NAME = 36


# [SECTION] Small helpers

def crc(*parts):
    return zlib.crc32("|".join(str(p) for p in parts).encode())


def jitter(name, key):
    """A fixed number in 0..1 for one item and one key."""
    return (crc(name, key) & 0xFFFF) / 0xFFFF


def pick(name, key, seq):
    return seq[crc(name, key) % len(seq)]


def clamp_value(pid, v):
    kind, lo, hi, _ = RANGES[pid]
    v = min(max(v, lo), hi)
    if kind in ("i", "b"):
        return float(int(round(v)))
    if re.fullmatch(r"rk[a-f]_\d", pid):
        return round(v, 4)  # a rack preset's knob, kept as the rack stores it
    for step, above in ((10.0, 1000), (1.0, 10), (0.5, 5), (0.1, 1), (0.01, 0)):  # short texts
        if abs(v) >= above:
            return min(max(round(round(v / step) * step, 2), lo), hi)
    return round(v, 2)


# [SECTION] What the words of a name promise: leans on amount, tone, size and width

# word: (amount, tone, size, width), each -1..1
WORDS = {
    "Soft": (-0.8, -0.1, -0.2, 0), "Gentle": (-0.7, -0.1, 0, 0), "Subtle": (-0.9, 0, -0.3, -0.2),
    "Light": (-0.6, 0.4, -0.2, 0), "Wide": (0, 0, 0.2, 0.9), "Narrow": (0, 0, -0.2, -0.9),
    "Dark": (0, -0.9, 0, 0), "Bright": (0, 0.9, 0, 0), "Warm": (0.1, -0.5, 0, 0), "Airy": (-0.2, 0.8, 0.3, 0.3),
    "Tight": (0, 0.1, -0.9, -0.3), "Big": (0.6, 0, 0.9, 0.5), "Huge": (0.9, 0, 1, 0.9), "Deep": (0.5, -0.6, 0.7, 0),
    "Heavy": (0.9, -0.2, 0.3, 0), "Bold": (0.7, 0.3, 0.2, 0.2), "Punchy": (0.6, 0.3, -0.6, 0),
    "Clean": (-0.5, 0.2, -0.3, 0), "Smooth": (-0.3, -0.2, 0.2, 0), "Silky": (-0.4, 0.5, 0.2, 0.2),
    "Lush": (0.2, 0, 0.6, 0.7), "Crisp": (0.2, 0.7, -0.4, 0), "Glassy": (0.2, 0.9, 0.3, 0.2),
    "Vintage": (0.2, -0.6, 0, -0.3), "Modern": (0.3, 0.5, -0.2, 0.2), "Close": (0, -0.2, -0.8, -0.6),
    "Open": (0, 0.3, 0.5, 0.6), "Thick": (0.6, -0.4, 0.2, 0.3), "Thin": (-0.3, 0.6, -0.4, -0.2),
    "Extreme": (1, 0.2, 0.8, 0.6), "Long": (0.2, 0, 1, 0), "Short": (0, 0, -1, 0), "Hazy": (0.2, -0.7, 0.6, 0.4),
    "Gritty": (0.8, 0.4, -0.2, 0), "Dusty": (0.3, -0.8, 0, -0.3), "Intimate": (-0.5, -0.1, -0.7, -0.5),
    "Fat": (0.6, -0.5, 0.2, 0.2), "Sharp": (0.4, 0.8, -0.5, 0), "Mellow": (-0.4, -0.6, 0.1, 0),
    "Hard": (0.8, 0.3, -0.3, 0), "Loose": (-0.3, 0, 0.4, 0.2), "Dry": (-0.6, 0, -0.8, -0.2),
    "Wet": (0.6, 0, 0.6, 0.3), "Fast": (0.2, 0.2, -0.8, 0), "Slow": (0, -0.1, 0.8, 0), "Dreamy": (0.3, -0.2, 0.9, 0.7),
    "Vivid": (0.5, 0.6, 0, 0.3), "Raw": (0.6, 0.2, -0.5, -0.2), "Polished": (0.1, 0.5, 0, 0.3),
    "Lo": (0, -0.5, 0, 0), "Hi": (0, 0.5, 0, 0), "Radio": (0.3, 0.3, -0.5, -0.6), "Stadium": (0.6, 0.2, 0.9, 0.8),
    "Club": (0.5, 0.3, -0.2, 0.3), "Night": (0.2, -0.6, 0.5, 0.3), "Golden": (0.2, -0.2, 0.3, 0.2),
    "Velvet": (-0.3, -0.5, 0.2, 0.2), "Steel": (0.5, 0.7, -0.3, 0), "Cloud": (0.1, -0.2, 0.8, 0.8),
    "Ghost": (-0.3, -0.3, 0.7, 0.6), "Pocket": (-0.2, 0, -0.6, -0.2), "Focus": (0, 0.2, -0.5, -0.6),
    "Lead": (0.2, 0.3, -0.2, 0), "Hook": (0.4, 0.4, 0.2, 0.4), "Verse": (-0.2, 0, -0.3, -0.2),
    "Chorus": (0.4, 0.3, 0.3, 0.6), "Bridge": (0.1, -0.2, 0.5, 0.3), "Intro": (-0.3, -0.2, 0.4, 0.2),
    "Outro": (0, -0.3, 0.7, 0.4), "Ad-Lib": (0.3, 0.4, 0.3, 0.7), "Backing": (-0.2, -0.2, 0.3, 0.8),
    "Ballad": (-0.3, -0.1, 0.6, 0.3), "Rap": (0.3, 0.2, -0.6, -0.3), "Vocal": (0, 0, 0, 0), "Belt": (0.6, 0.4, 0, 0),
    "Whisper": (-0.8, 0.5, -0.2, 0), "Scream": (1, 0.5, 0, 0), "Double": (0.2, 0, 0, 0.6), "Stack": (0.4, 0, 0.3, 0.7),
    "Rock": (0.5, 0.2, 0, 0), "Grunge": (0.7, -0.2, 0.1, 0), "Garage": (0.6, 0.1, -0.4, -0.2),
    "Metal": (0.9, 0.4, 0, 0.2), "Punk": (0.8, 0.3, -0.5, -0.2), "Doom": (0.8, -0.7, 0.8, 0.2),
    "Emo": (0.5, 0.2, 0.2, 0.2), "Hardcore": (1, 0.3, -0.3, 0), "K-Pop": (0.3, 0.7, 0.2, 0.6),
    "K-Trap": (0.5, 0.5, -0.2, 0.4), "K-Ballad": (-0.2, 0.2, 0.6, 0.4), "Idol": (0.3, 0.8, 0.2, 0.5),
    "Trap": (0.5, 0.4, -0.3, 0.2), "Drill": (0.6, 0.2, -0.4, 0), "Pop": (0.2, 0.6, 0.1, 0.4), "R&B": (0, -0.2, 0.4, 0.4),
    "Soul": (0.1, -0.4, 0.3, 0.2), "Neo-Soul": (0, -0.5, 0.3, 0.3), "Gospel": (0.3, 0, 0.6, 0.5),
    "Lo-Fi": (0.3, -0.9, 0, -0.4), "Phonk": (0.7, -0.4, 0.2, 0.1), "Rage": (0.9, 0.4, 0, 0.3),
    "Hyperpop": (0.9, 0.9, 0, 0.5), "EDM": (0.6, 0.6, 0.5, 0.6), "House": (0.3, 0.3, 0.2, 0.3),
    "Techno": (0.5, 0.1, 0.3, 0.2), "Afrobeats": (0.2, 0.3, 0.1, 0.3), "Amapiano": (0.1, 0.2, 0.4, 0.3),
    "Reggaeton": (0.4, 0.3, -0.2, 0.2), "Dancehall": (0.4, 0.3, 0, 0.2), "Reggae": (0.1, -0.2, 0.3, 0.1),
    "Indie": (0, -0.2, 0.2, 0.2), "Folk": (-0.4, -0.1, 0, -0.2), "Country": (0, 0.2, 0, 0), "Jazz": (-0.3, -0.3, 0.2, 0),
    "Funk": (0.4, 0.3, -0.4, 0), "Disco": (0.3, 0.4, 0.3, 0.4), "Synthwave": (0.4, 0, 0.7, 0.6),
    "Cinematic": (0.4, -0.2, 1, 0.8), "Latin": (0.2, 0.3, 0, 0.2), "Bossa": (-0.4, -0.2, 0.1, 0),
    "Dubstep": (0.9, 0.2, 0.2, 0.3), "Garage UK": (0.3, 0.4, -0.2, 0.2), "Hip-Hop": (0.3, 0, -0.3, 0),
    "Boom-Bap": (0.4, -0.3, -0.3, -0.2), "Drum & Bass": (0.6, 0.4, 0, 0.3), "Ambient": (-0.2, -0.2, 1, 0.9),
    "Shoegaze": (0.6, -0.3, 0.9, 0.9), "Blues": (0.3, -0.3, 0.1, 0), "Stoner": (0.8, -0.6, 0.5, 0),
    "Thrash": (1, 0.4, -0.4, 0), "Nu-Metal": (0.8, 0.2, 0, 0.2), "Metalcore": (0.9, 0.5, 0.1, 0.3),
    "Pop-Punk": (0.6, 0.5, -0.2, 0.2), "Post-Punk": (0.4, -0.3, 0.3, 0), "Ska": (0.3, 0.4, -0.3, 0),
    "Alt": (0.3, 0, 0.2, 0.1), "Southern": (0.4, -0.2, 0.2, 0), "Arena": (0.6, 0.2, 1, 0.8),
}


def leans(name):
    lean = [0.0, 0.0, 0.0, 0.0]
    for word in re.split(r"[ /]+", name):
        for i, v in enumerate(WORDS.get(word, (0, 0, 0, 0))):
            lean[i] += v
    return [max(-1.5, min(1.5, v)) for v in lean]


ROLE = {"a": 0, "t": 1, "s": 2, "w": 3}


def span_value(name, key, lo, hi, role):
    """A value between lo (gentle end) and hi (strong end): the name's lean in its role and a
    crc32 jitter. Spans over a decade move on a log scale."""
    j = jitter(name, key)
    if role == "n":
        u = j
    else:
        u = 0.5 + 0.3 * leans(name)[ROLE[role]] + 0.5 * (j - 0.5)
    u = min(max(u, 0.0), 1.0)
    if lo > 0 and hi > 0 and max(lo, hi) / min(lo, hi) >= 10:
        return math.exp(math.log(lo) + (math.log(hi) - math.log(lo)) * u)
    return lo + (hi - lo) * u


def spec_value(name, pid, spec):
    """A move's spec: a number (fixed), a list (one of the choices, by crc) or (lo, hi, role)."""
    if isinstance(spec, (int, float)):
        return spec
    if isinstance(spec, list):
        return pick(name, pid, spec)
    lo, hi, role = spec
    return span_value(name, pid, lo, hi, role)


# [SECTION] Groups: a theme and how its items are named and filled

class Group:
    """A group: name, size (None: fitted), moves always used, moves one of which is added by crc,
    nouns and the words that vary them. `fixed` items come first, as given."""

    def __init__(self, name, size=None, core=(), extra=(), nouns=(), words=None, fixed=(), build=None,
                 genre=False):
        self.name, self.size = name, size
        self.core, self.extra = list(core), list(extra)
        self.nouns, self.words = list(nouns), words
        self.fixed = list(fixed)
        self.build = build  # name -> pairs, in place of the moves
        self.genre = genre


VARIANTS = ["Soft", "Wide", "Dark", "Bright", "Tight", "Big", "Warm", "Clean", "Heavy", "Subtle", "Lush", "Crisp",
            "Smooth", "Deep", "Airy", "Punchy", "Gentle", "Bold", "Vintage", "Modern", "Close", "Open", "Thick",
            "Light", "Hazy", "Glassy", "Gritty", "Silky", "Dusty", "Velvet", "Golden", "Night", "Vivid", "Raw",
            "Polished", "Mellow", "Sharp", "Fat", "Thin", "Dreamy", "Extreme", "Intimate"]
PARTS = ["Lead", "Hook", "Verse", "Chorus", "Ad-Lib", "Backing", "Bridge", "Intro", "Outro", "Ballad", "Belt",
         "Whisper", "Double", "Stack"]

ROCK = ["Rock", "Grunge", "Garage", "Blues", "Southern", "Alt", "Stoner", "Indie", "Arena", "Post-Punk"]
METAL_PUNK = ["Metal", "Punk", "Metalcore", "Pop-Punk", "Hardcore", "Doom", "Emo", "Thrash", "Nu-Metal", "Ska"]
KPOP = ["K-Pop", "K-Trap", "K-Ballad", "Idol"]
GENRES_AZ = ["Afrobeats", "Amapiano", "Bossa", "Boom-Bap", "Country", "Dancehall", "Disco", "Drill", "Drum & Bass",
             "Dubstep", "EDM", "Folk", "Funk", "Gospel", "House", "Hyperpop", "Jazz", "Latin", "Lo-Fi", "Neo-Soul",
             "Phonk", "Rage", "Reggae", "Reggaeton", "Shoegaze", "Soul", "Synthwave", "Techno", "Ambient"]
GENRES = ["Pop", "Trap", "R&B", "Hip-Hop", "Soul", "Gospel", "Indie", "House", "Lo-Fi", "Drill", "Cinematic"]


def names_for(group, count, used):
    """`count` new names for the group: nouns with words, diagonally, skipping any name the
    section has (ignoring ASCII case) or one that is too long."""
    out = []
    words = group.words if group.words is not None else (PARTS if group.genre else VARIANTS)
    turn = crc(group.name) % len(words)  # each group starts at its own word
    words = words[turn:] + words[:turn]
    nouns = group.nouns
    # Item j takes word j and noun j (the noun shifted once per round of words), so neighbours
    # differ in both; every other pairing follows for the names that are already taken.
    combos = [(nouns[(j + j // len(words)) % len(nouns)], words[j % len(words)])
              for j in range(len(nouns) * len(words))]
    combos += [(noun, word) for noun in nouns for word in words]
    for noun, word in combos:
        if len(out) == count:
            break
        name = f"{noun} {word}" if group.genre else (f"{word} {noun}" if word else noun)
        key = name.lower()
        if len(name) > MAX_NAME or key in used or name == "INIT":
            continue
        used.add(key)
        out.append(name)
    if len(out) < count:
        raise SystemExit(f"group {group.name}: only {len(out)} of {count} names")
    return out


def pairs_from_moves(name, moves):
    pairs, seen = [], set()
    for move in moves:
        for pid, spec in move.items():
            if pid in seen:
                continue
            seen.add(pid)
            pairs.append((pid, spec_value(name, pid, spec)))
    return pairs


def fill(group, name):
    if group.build is not None:
        return group.build(name)
    moves = list(group.core)
    if group.extra:
        moves.append(pick(name, "extra", group.extra))
        if len(group.extra) > 2 and jitter(name, "extra2") > 0.5:
            moves.append(pick(name, "extra2", group.extra))
    return pairs_from_moves(name, moves)


# [SECTION] EQ

def eq_bell(band, f_lo, f_hi, g_from, g_to, q_lo=0.8, q_hi=1.6):
    return {f"g_{band}": (g_from, g_to, "a"), f"f_{band}": (f_lo, f_hi, "t"), f"q_{band}": (q_lo, q_hi, "n")}


def eq_dyn(band, f_lo, f_hi, r_from, r_to):
    return {f"dyn_{band}": 1, f"f_{band}": (f_lo, f_hi, "t"), f"dthr_{band}": (-24, -42, "a"),
            f"drng_{band}": (r_from, r_to, "a"), f"q_{band}": (1.0, 3.0, "n")}


EQ_LOWCUT = {"on_1": 1, "f_1": (60, 140, "t")}
EQ_BODY = {"g_2": (1, 4, "a"), "f_2": (90, 180, "t")}
EQ_WARM = eq_bell(3, 140, 240, 0.5, 3)
EQ_MUD = eq_bell(4, 220, 380, -1.5, -5)
EQ_BOX = eq_bell(5, 450, 700, -1.5, -4.5, 1.1, 1.8)
EQ_HONK = eq_bell(7, 850, 1400, -1.5, -5, 1.5, 3)
EQ_PRES = eq_bell(9, 2200, 4500, 1, 4.5)
EQ_HARSH = eq_bell(10, 2800, 5500, -1.5, -5, 2, 4)
EQ_SIB = eq_bell(11, 5500, 8500, -1, -4, 2, 4)
EQ_AIR = {"g_12": (1.5, 6, "a"), "f_12": (9000, 15000, "t")}
EQ_PHONE = {"on_1": 1, "f_1": (280, 500, "t"), "t_12": 4, "f_12": (2800, 4500, "t"), "g_8": (2, 6, "a"),
            "f_8": (1000, 2000, "t"), "q_8": (0.8, 1.5, "n")}
EQ_RADIO = {"on_1": 1, "f_1": (140, 220, "t"), "g_8": (1.5, 4, "a"), "f_8": (1500, 2500, "t"), "g_12": (-1, -4, "a")}
EQ_DYN_MUD = eq_dyn(4, 200, 400, -2, -7)
EQ_DYN_HARSH = eq_dyn(10, 2800, 5000, -2, -7)
EQ_DYN_SIB = eq_dyn(11, 5500, 9000, -3, -9)
EQ_DYN_BOOM = eq_dyn(3, 90, 200, -2, -8)
EQ_DYN_AIR = {"dyn_12": 1, "g_12": (2, 5, "a"), "f_12": (9000, 14000, "t"), "dthr_12": (-30, -45, "a"),
              "drng_12": (2, 6, "a")}
EQ_NOTCH = {"t_6": 5, "f_6": (400, 1200, "n"), "q_6": (6, 11, "n")}
EQ_SURG = [eq_bell(b, f0, f1, -2, -8, 4, 9) for b, f0, f1 in ((5, 380, 650), (6, 550, 900), (7, 900, 1500),
                                                                (8, 1400, 2200), (10, 2800, 4800))]
EQ_TONES = [EQ_BODY, EQ_WARM, EQ_MUD, EQ_BOX, EQ_HONK, EQ_PRES, EQ_HARSH, EQ_AIR, EQ_SIB]
EQ_LINEAR = {"eqlin": 1}
EQ_PLACE = {"pneq": (-30, 30, "n"), "wdeq": (90, 160, "w")}

EQ_FIXES_FIXED = [
    ("Flat (No Changes)", []),
    ("Remove Mud", [("g_4", -3.5), ("f_4", 300), ("q_4", 1.2)]),
    ("Less Boxy", [("g_5", -3), ("f_5", 550), ("q_5", 1.4)]),
]

EQ = [
    Group("DYNAMIC EQ", core=[], extra=[EQ_DYN_MUD, EQ_DYN_HARSH, EQ_DYN_SIB, EQ_DYN_BOOM, EQ_DYN_AIR],
          nouns=["Dynamic Mud", "Dynamic Harsh", "Dynamic Ess", "Dynamic Boom", "Dynamic Air", "Auto Tamer"]),
    Group("PRO TOOLKIT", core=[EQ_LOWCUT], extra=EQ_TONES + [EQ_LINEAR],
          nouns=["Studio Curve", "Mix Ready", "Vocal Carve", "Clarity Pass", "Finish EQ"]),
    Group("FIXES", fixed=EQ_FIXES_FIXED, core=[], extra=[EQ_MUD, EQ_BOX, EQ_HONK, EQ_HARSH, EQ_SIB, EQ_LOWCUT],
          nouns=["Fix", "Cleanup", "Repair"]),
    Group("SHAPES", core=[EQ_LOWCUT], extra=[EQ_BODY, EQ_PRES, EQ_AIR, EQ_WARM],
          nouns=["Smile Curve", "Tilt Up", "Tilt Down", "Scoop", "Forward Mids", "Hourglass"]),
    Group("GENRES", core=[EQ_LOWCUT, EQ_PRES], extra=[EQ_AIR, EQ_MUD, EQ_BODY, EQ_HARSH], nouns=GENRES, genre=True),
    Group("SURGICAL", core=[], extra=EQ_SURG + [EQ_NOTCH],
          nouns=["Resonance Cut", "Narrow Notch", "Ring Remover", "Whistle Cut", "Peak Trim"]),
    Group("CATALOGUE \u00b7 EQ & FILTERING (1000 EFFECTS)", size=30, core=[],
          extra=[EQ_PHONE, EQ_RADIO, EQ_AIR, EQ_BODY, EQ_NOTCH, EQ_MUD, EQ_PRES, EQ_LOWCUT],
          nouns=["Band Pass", "Low Pass", "High Pass", "Telephone", "Megaphone", "Walkie", "Vinyl Band"]),
    Group("ROCK, METAL & PUNK", core=[EQ_LOWCUT, EQ_PRES], extra=[EQ_MUD, EQ_HONK, EQ_BODY], nouns=ROCK + METAL_PUNK, genre=True),
    Group("K-POP & K-TRAP", core=[EQ_LOWCUT, EQ_AIR], extra=[EQ_PRES, EQ_MUD, EQ_SIB], nouns=KPOP, genre=True),
    Group("GENRES A-Z", core=[EQ_LOWCUT], extra=[EQ_AIR, EQ_PRES, EQ_MUD, EQ_BODY, EQ_WARM], nouns=GENRES_AZ,
          genre=True),
    Group("POP POLISH", core=[EQ_LOWCUT, EQ_PRES, EQ_AIR], extra=[EQ_MUD, EQ_SIB], nouns=["Pop Polish", "Shine"]),
    Group("WARM R&B CURVE", core=[EQ_BODY, EQ_WARM], extra=[EQ_HARSH, EQ_AIR], nouns=["R&B Curve", "Silk Curve"]),
    Group("TRAP BRIGHT", core=[EQ_LOWCUT, EQ_AIR, EQ_PRES], extra=[EQ_MUD, EQ_BOX], nouns=["Trap Sheen", "808 Space"]),
    Group("RADIO FORWARD", core=[EQ_RADIO], extra=[EQ_MUD, EQ_PRES], nouns=["Radio Push", "On Air"]),
    Group("PHONE LINE BAND", core=[EQ_PHONE], extra=[EQ_NOTCH, {}], nouns=["Phone Line", "Cell Call", "Old Speaker"]),
    Group("MUD REMOVER", core=[EQ_MUD], extra=[EQ_LOWCUT, EQ_BOX, EQ_DYN_MUD], nouns=["Mud Cut", "Low-Mid Clear"]),
    Group("AIR LIFT", core=[EQ_AIR], extra=[EQ_PRES, EQ_SIB, EQ_LOWCUT], nouns=["Air Lift", "Top Sheen"]),
    Group("NASAL HONK FIX", core=[EQ_HONK], extra=[EQ_BOX, EQ_PRES], nouns=["Honk Fix", "Nose Cut"]),
    Group("HARSH TAMER", core=[EQ_HARSH], extra=[EQ_DYN_HARSH, EQ_SIB, EQ_WARM], nouns=["Harsh Tamer", "Edge Soften"]),
    Group("DEEP VOCAL BODY", core=[EQ_BODY, EQ_WARM], extra=[EQ_MUD, EQ_AIR], nouns=["Deep Body", "Chest Weight"]),
]

# [SECTION] FX

FX_DIST = {"dist": (15, 60, "a"), "distdrv": (25, 70, "a"), "disttone": (3500, 11000, "t")}
FX_BLEND = {"distbl": (20, 80, "n"), "disttype2": list(range(0, 11))}
FX_CHO = {"cho": (20, 60, "a"), "chorate": (0.3, 1.6, "n"), "chodep": (30, 75, "a")}
FX_CHO_SYNC = {"cho": (20, 55, "a"), "chosync": 1, "chodiv": [4, 7, 10, 13], "chodep": (30, 70, "a")}
FX_ENS = {"ens": (20, 60, "a"), "ensrate": (0.3, 1.2, "n"), "ensdep": (40, 80, "a")}
FX_PHA = {"pha": (20, 60, "a"), "pharate": (0.1, 1.0, "n")}
FX_PHA_SYNC = {"pha": (20, 55, "a"), "phasync": 1, "phadiv": [4, 7, 10]}
FX_LOFI = {"lofi": (15, 55, "a")}
FX_PLACE = {"pnfx": (-60, 60, "n"), "wdfx": (60, 220, "w")}


def fx_type(types):
    return {"disttype": types}


FX = [
    Group("BLENDED DISTORTION (A + B) & SYNCED MOTION", core=[FX_DIST, FX_BLEND, fx_type(list(range(0, 11)))],
          extra=[FX_CHO_SYNC, FX_PHA_SYNC], nouns=["Blend Drive", "Twin Dirt", "Synced Crunch", "A+B Motion"]),
    Group("PLACED LEFT / RIGHT / WIDE", core=[FX_PLACE], extra=[FX_CHO, FX_PHA, FX_DIST, FX_ENS],
          nouns=["Left Color", "Right Color", "Wide Color", "Side Motion"]),
    Group("PRO TOOLKIT", core=[], extra=[FX_DIST, FX_CHO, FX_ENS, FX_PHA, FX_LOFI],
          nouns=["Utility Drive", "Studio Motion", "Mix Color", "Fine Texture"]),
    Group("MOVEMENT", core=[], extra=[FX_CHO, FX_ENS, FX_PHA, FX_CHO_SYNC, FX_PHA_SYNC],
          nouns=["Swirl", "Drift", "Shimmer Move", "Wobble", "Sway"]),
    Group("DIRT", core=[FX_DIST, fx_type([0, 1, 2, 3, 5, 7, 8])], extra=[FX_LOFI, {}], nouns=["Dirt", "Grime", "Fuzzed"]),
    Group("GENRES", core=[], extra=[FX_DIST, FX_CHO, FX_PHA, FX_LOFI], nouns=GENRES, genre=True),
    Group("CREATIVE", core=[], extra=[FX_DIST, FX_LOFI, FX_PHA, FX_ENS, FX_BLEND],
          nouns=["Odd Texture", "Broken Toy", "Space Bend", "Alien Tone"]),
    Group("CATALOGUE \u00b7 DISTORTION (1000 EFFECTS)", core=[FX_DIST, fx_type(list(range(0, 11)))], extra=[FX_BLEND, {}],
          nouns=["Overdrive", "Distortion", "Clipper", "Crusher", "Folder", "Rectify"]),
    Group("CATALOGUE \u00b7 MODULATION (1000 EFFECTS)", core=[], extra=[FX_CHO, FX_ENS, FX_PHA, FX_CHO_SYNC],
          nouns=["Chorus", "Ensemble", "Phaser", "Vibe", "Detune"]),
    Group("ROCK, METAL & PUNK", core=[FX_DIST, fx_type([0, 1, 5, 9])], extra=[FX_PHA, {}], nouns=ROCK + METAL_PUNK, genre=True),
    Group("K-POP & K-TRAP", core=[], extra=[FX_CHO, FX_PHA, FX_DIST, FX_ENS], nouns=KPOP, genre=True),
    Group("GENRES A-Z", core=[], extra=[FX_DIST, FX_CHO, FX_PHA, FX_LOFI, FX_ENS], nouns=GENRES_AZ, genre=True),
    Group("TUBE CRUNCH", core=[FX_DIST, fx_type([0])], extra=[{}, FX_CHO], nouns=["Tube Crunch", "Valve Bite"]),
    Group("TAPE GRIT", core=[FX_DIST, fx_type([1])], extra=[FX_LOFI, {}], nouns=["Tape Grit", "Reel Dirt"]),
    Group("RAGE CLIPPER", core=[FX_DIST, fx_type([2, 8])], extra=[{}, FX_PHA], nouns=["Rage Clip", "Hot Clip"]),
    Group("FUZZ BOX", core=[FX_DIST, fx_type([3])], extra=[{}, FX_LOFI], nouns=["Fuzz Box", "Buzz Fuzz"]),
    Group("CRUSHED BITS", core=[FX_DIST, fx_type([4, 10])], extra=[FX_LOFI, {}], nouns=["Bit Crush", "Low Bits"]),
    Group("AMP CAB VOCAL", core=[FX_DIST, fx_type([9])], extra=[{}, FX_PHA], nouns=["Amp Cab", "Combo Amp"]),
    Group("LUSH CHORUS", core=[FX_CHO], extra=[{}, FX_ENS], nouns=["Lush Chorus", "Chorus Bloom"]),
    Group("80S ENSEMBLE", core=[FX_ENS], extra=[{}, FX_CHO], nouns=["80s Ensemble", "Retro Strings"]),
    Group("PHASE SWEEP", core=[FX_PHA], extra=[{}, FX_PHA_SYNC], nouns=["Phase Sweep", "Jet Phase"]),
    Group("LO-FI RADIO", core=[FX_LOFI], extra=[FX_DIST, {}], nouns=["Lo-Fi Radio", "AM Dial"]),
]

# [SECTION] TUNE

T_NAT = {"speed": (40, 70, "n"), "amt": (60, 95, "a"), "human": (20, 60, "n")}
T_HARD = {"speed": (92, 100, "a"), "amt": 100, "human": (0, 10, "n")}
T_FORM = {"formant": (-3, 3, "t")}
T_SHIFT_UP = {"shift": [12, 7, 5, 3], "formant": (-1.5, -4, "a")}
T_SHIFT_DN = {"shift": [-12, -7, -5], "formant": (1, 3.5, "a")}
T_OCT = {"octdn": (20, 60, "a"), "octup": (0, 40, "a"), "octdnf": (-2, 2, "t"), "octupf": (-2, 2, "t")}
T_VIB = {"vibd": (20, 70, "a"), "vibr": (4.5, 7, "n"), "vibdl": (100, 600, "s")}
T_CHAR = {"throat": (-50, 50, "t"), "nasal": (-40, 40, "n")}
T_TRANS = {"trans": (30, 250, "s")}

TUNE = [
    Group("OCTAVE LAYERS & CHARACTER", core=[T_OCT, T_NAT], extra=[T_CHAR, T_FORM],
          nouns=["Octave Layer", "Sub Octave", "Up Octave", "Octave Ghost"]),
    Group("PRO TOOLKIT", core=[T_NAT], extra=[T_VIB, T_TRANS, T_FORM], nouns=["Transparent", "Studio Tune", "Pitch Fix"]),
    Group("NATURAL", core=[T_NAT], extra=[T_VIB, {}, T_TRANS], nouns=["Natural", "Invisible", "Human Touch"]),
    Group("HARD", core=[T_HARD], extra=[T_FORM, {}], nouns=["Hard", "Snapped", "Stepped"]),
    Group("VOICE CHARACTER", core=[T_NAT, T_CHAR], extra=[T_FORM, {}], nouns=["Character", "Throat", "Nasal Tone"]),
    Group("GENRES", core=[], extra=[T_NAT, T_HARD], nouns=GENRES, genre=True),
    Group("SPECIAL FX", core=[T_HARD], extra=[T_SHIFT_UP, T_SHIFT_DN, T_OCT, T_VIB], nouns=["Special", "Weird", "Odd Pitch"]),
    Group("CATALOGUE \u00b7 PITCH & TUNING (1000 EFFECTS)", core=[], extra=[T_NAT, T_HARD, T_VIB],
          nouns=["Pitch Lock", "Tuning Pass", "Glide Tune", "Step Tune"]),
    Group("CATALOGUE \u00b7 FORMANT & CHARACTER VOICES (1000 EFFECTS)", core=[T_NAT],
          extra=[T_SHIFT_UP, T_SHIFT_DN, T_CHAR, T_FORM], nouns=["Formant Voice", "Character Voice", "Mask Voice"]),
    Group("ROCK, METAL & PUNK", core=[T_NAT], extra=[T_VIB, {}], nouns=ROCK + METAL_PUNK, genre=True),
    Group("K-POP & K-TRAP", core=[], extra=[T_HARD, T_NAT], nouns=KPOP, genre=True),
    Group("GENRES A-Z", core=[], extra=[T_NAT, T_HARD, T_VIB], nouns=GENRES_AZ, genre=True),
    Group("NATURAL POP TUNE", core=[T_NAT], extra=[{}, T_VIB], nouns=["Pop Tune", "Radio Tune"]),
    Group("HARD TUNE SNAP", size=11, core=[T_HARD], extra=[{}, T_FORM], nouns=["Snap", "Click Tune"]),
    Group("MELODIC GLIDE RAP", core=[{"speed": (70, 90, "a"), "amt": 100, "human": (5, 20, "n")}], extra=[T_TRANS, {}],
          nouns=["Glide Rap", "Melodic Rap"]),
    Group("R&B SMOOTH", core=[{"speed": (50, 75, "a"), "amt": (80, 100, "a"), "human": (25, 50, "n")}],
          extra=[T_VIB, {}], nouns=["R&B Smooth", "Silk Tune"]),
    Group("ROBOT LOCK", core=[T_HARD], extra=[{"formant": (-1, -3, "a")}, {}], nouns=["Robot Lock", "Machine Voice"]),
    Group("CHOIR BOY LIFT", core=[T_NAT, {"shift": [12, 7], "formant": (-2, -4, "a")}], extra=[{}],
          nouns=["Choir Boy", "High Lift"]),
    Group("DARK VILLAIN", core=[T_NAT, {"shift": [-12, -7, -5], "formant": (2, 4, "a")}], extra=[{}, T_CHAR],
          nouns=["Dark Villain", "Low Menace"]),
    Group("CHIPMUNK UP", core=[{"shift": [12, 7, 9], "formant": (0, -1, "a"), "speed": (60, 90, "n")}], extra=[{}],
          nouns=["Chipmunk", "Cartoon Up"]),
    Group("CLASSIC VIBRATO SINGER", core=[T_NAT, T_VIB], extra=[{}], nouns=["Vibrato Singer", "Classic Vibrato"]),
    Group("OCTAVE MONSTER", core=[T_OCT, {"octdn": (50, 90, "a")}], extra=[T_HARD, {}], nouns=["Octave Monster", "Beast"]),
]

# [SECTION] TONE

def sat(types, lo=15, hi=55):
    return {"drive": (lo, hi, "a"), "satk": types}


TO_EQ = {"low": (-2, 3, "t"), "pres": (0, 3, "t"), "air": (0, 4, "t")}
TO_TILT = {"tilt": (-3, 3, "t")}
TO_EXC = {"exc": (10, 45, "a"), "excf": (2500, 7000, "t")}
TO_BLEND = {"satk2": list(range(0, 12)), "satbl": (20, 80, "n")}
TO_DARK = {"low": (1, 4, "a"), "air": (-1, -4, "a")}
TO_CUT = {"low": (-1.5, -5, "a"), "pres": (0.5, 2.5, "t")}

TONE = [Group(f"NEW \u00b7 {n}", core=[sat([k])], extra=[TO_EQ, TO_TILT, {}], nouns=[label])
        for n, k, label in (("DIODE", 6, "Diode"), ("OVERDRIVE", 7, "Overdrive"), ("FUZZ", 8, "Fuzz Tone"),
                            ("TRIODE", 9, "Triode"), ("HARD CLIP", 10, "Hard Clip"), ("DESK", 11, "Desk"))]
TONE += [
    Group("BLENDED SATURATION (A + B)", core=[sat(list(range(0, 12))), TO_BLEND], extra=[TO_EQ, {}],
          nouns=["Blend Sat", "Twin Color", "Mixed Heat"]),
    Group("PRO TOOLKIT", core=[], extra=[sat([0, 1, 2, 4], 5, 30), TO_EQ, TO_EXC, TO_TILT],
          nouns=["Tone Pass", "Studio Color", "Finish Tone"]),
    Group("CLEAN", core=[TO_EQ], extra=[TO_EXC, {}, TO_TILT], nouns=["Clean Tone", "Pure", "Clear"]),
    Group("WARM", core=[sat([0, 1, 4], 10, 40)], extra=[TO_DARK, TO_EQ], nouns=["Warmth", "Cozy", "Ember"]),
    Group("GRIT", core=[sat([2, 3, 7, 10], 30, 70)], extra=[TO_EQ, {}], nouns=["Grit", "Bite", "Edge"]),
    Group("GENRES", core=[sat([0, 1, 2, 3, 4])], extra=[TO_EQ, TO_EXC], nouns=GENRES, genre=True),
    Group("VINTAGE & COLOR", core=[sat([1, 2, 4, 9, 11])], extra=[TO_DARK, TO_TILT], nouns=["Vintage Color", "Old Desk", "Reel"]),
    Group("CATALOGUE \u00b7 SATURATION (1000 EFFECTS)", core=[sat([0, 1, 2, 3, 4, 6, 7, 8, 9, 10, 11])], extra=[TO_EQ, {}],
          nouns=["Saturator", "Heat", "Glow", "Drive Tone"]),
    Group("ROCK, METAL & PUNK", core=[sat([2, 3, 7], 25, 60)], extra=[TO_EQ, {}], nouns=ROCK + METAL_PUNK, genre=True),
    Group("K-POP & K-TRAP", core=[TO_EXC], extra=[sat([0, 3], 5, 30), TO_EQ], nouns=KPOP, genre=True),
    Group("GENRES A-Z", core=[], extra=[sat(list(range(0, 5))), TO_EQ, TO_EXC, TO_DARK], nouns=GENRES_AZ, genre=True),
    Group("WARM GLOW", core=[sat([0], 15, 45)], extra=[{}, TO_DARK], nouns=["Warm Glow", "Hearth"]),
    Group("TAPE SILK", core=[sat([1], 15, 50)], extra=[{}, TO_EQ], nouns=["Tape Silk", "Reel Silk"]),
    Group("TUBE EDGE", core=[sat([2], 25, 60)], extra=[{}, TO_EQ], nouns=["Tube Edge", "Valve Glow"]),
    Group("TRANSISTOR GRIT", core=[sat([3], 25, 65)], extra=[{}, TO_CUT], nouns=["Transistor", "Solid Grit"]),
    Group("CONSOLE WEIGHT", core=[sat([4], 15, 45), {"low": (1, 3, "a")}], extra=[{}], nouns=["Console", "Desk Weight"]),
    Group("EXCITER SPARKLE", core=[TO_EXC], extra=[{}, {"air": (1, 3, "a")}], nouns=["Sparkle", "Exciter"]),
    Group("THICK & DARK TONE", core=[TO_DARK, sat([0, 1, 9], 15, 45)], extra=[{}], nouns=["Thick Tone", "Dark Tone"]),
    Group("BRIGHT POP", core=[{"pres": (1, 4, "a"), "air": (2, 5, "a")}], extra=[TO_EXC, {}], nouns=["Bright Pop", "Pop Sheen"]),
    Group("BLENDED WARMTH", core=[sat([0, 1, 4, 9]), TO_BLEND], extra=[{}], nouns=["Blended Warmth", "Soft Blend"]),
    Group("LO-MID CUT CLARITY", core=[TO_CUT], extra=[TO_EXC, {}], nouns=["Lo-Mid Cut", "Clarity"]),
]

# [SECTION] RACK: chains of the rack's effects, slots set from the rack's own presets

EFFECT_KIND = {name: kind for kind, (name, _) in RACK_EFFECTS.items()}


def kinds(*names):
    return [EFFECT_KIND[n] for n in names]


def rack_slot(name, slot, kind, budget):
    """Slot `slot` on effect `kind` with one of its factory presets (by crc): the kind, then the
    mix and the knobs that differ from their defaults, as far as `budget` allows."""
    _, rows = RACK_EFFECTS[kind]
    row = rows[crc(name, "slot", slot) % len(rows)]
    pairs = [(f"rkk_{slot}", kind)]
    if abs(row[8] - 100) > 1e-9:
        pairs.append((f"rkm_{slot}", row[8]))
    knobs = [(abs(v - 0.5), i, v) for i, v in enumerate(row[2:8]) if abs(v - 0.5) > 1e-9]
    knobs.sort(key=lambda k: (-k[0], k[1]))
    for _, i, v in knobs[: max(0, budget - len(pairs))]:
        pairs.append((f"rk{'abcdef'[i]}_{slot}", round(v, 4)))
    return pairs


def rack_chain(pool, slots_lo, slots_hi):
    def build(name):
        n = slots_lo + crc(name, "slots") % (slots_hi - slots_lo + 1)
        chosen = []
        for s in range(n):
            options = [k for k in pool if k not in chosen] or pool
            chosen.append(options[crc(name, "fx", s) % len(options)])
        budget = MAX_PAIRS // n
        pairs = []
        for s, kind in enumerate(chosen, start=1):
            pairs += rack_slot(name, s, kind, budget)
        return pairs
    return build


DYN_FX = kinds("Compressor", "OTT Multiband", "Transient Shaper", "Sidechain")
MOD_FX = kinds("Flanger", "Chorus", "Phaser", "Tremolo", "Rotary Speaker", "Auto-Wah")
SPACE_FX = kinds("Dual Delay", "Haas", "Stereo", "Reverser")
FILTER_FX = kinds("Filter", "Ladder Filter", "Formant Filter", "Auto-Wah", "Comb Filter", "Resonator")
GRIT_FX = kinds("Bitcrush", "Shaper", "Phase Distortion", "Vinyl & Tape Age", "Ring Mod")
RHYTHM_FX = kinds("Trance Gate", "Stutter", "Tremolo", "Sidechain", "Tape Stop")
PITCH_FX = kinds("Pitch Shifter", "Freq Shifter", "Granular", "Vocoder")
ALL_FX = sorted(k for k in RACK_EFFECTS if RACK_EFFECTS[k][0] != "Gain")

STYLE_FX = {
    "ROCK": kinds("Compressor", "Shaper", "Phaser", "Flanger", "Dual Delay", "Transient Shaper"),
    "METAL": kinds("Shaper", "Compressor", "OTT Multiband", "Phase Distortion", "Ring Mod", "Transient Shaper"),
    "PUNK": kinds("Shaper", "Bitcrush", "Compressor", "Filter", "Transient Shaper"),
    "K-POP": kinds("Chorus", "Stereo", "Dual Delay", "OTT Multiband", "Formant Filter", "Haas"),
    "K-TRAP": kinds("Stutter", "Sidechain", "Pitch Shifter", "Dual Delay", "Filter", "OTT Multiband"),
    "TRAP": kinds("Stutter", "Dual Delay", "Sidechain", "Pitch Shifter", "Haas", "Filter"),
    "DRILL": kinds("Pitch Shifter", "Stutter", "Filter", "Compressor", "Tape Stop"),
    "R&B": kinds("Chorus", "Dual Delay", "Auto-Wah", "Stereo", "Compressor", "Phaser"),
    "POP": kinds("Compressor", "Chorus", "Dual Delay", "Stereo", "OTT Multiband", "Haas"),
    "AFROBEATS": kinds("Dual Delay", "Tremolo", "Chorus", "Auto-Wah", "Haas"),
    "RAGE": kinds("Shaper", "Bitcrush", "OTT Multiband", "Stutter", "Phase Distortion"),
    "LO-FI": kinds("Vinyl & Tape Age", "Bitcrush", "Filter", "Tape Stop", "Tremolo"),
    "GOSPEL": kinds("Compressor", "Stereo", "Chorus", "Dual Delay", "Rotary Speaker"),
    "HYPERPOP": kinds("Pitch Shifter", "Bitcrush", "Formant Filter", "Stutter", "Granular", "OTT Multiband"),
    "REGGAETON": kinds("Dual Delay", "Filter", "Sidechain", "Haas", "Compressor"),
    "INDIE": kinds("Chorus", "Tremolo", "Vinyl & Tape Age", "Phaser", "Reverser"),
    "EDM": kinds("Sidechain", "Trance Gate", "Filter", "OTT Multiband", "Stereo", "Dual Delay"),
    "CINEMATIC": kinds("Granular", "Reverser", "Resonator", "Dual Delay", "Stereo"),
    "PHONK": kinds("Vinyl & Tape Age", "Shaper", "Pitch Shifter", "Filter", "Bitcrush"),
    "NEO-SOUL": kinds("Rotary Speaker", "Chorus", "Auto-Wah", "Tremolo", "Vinyl & Tape Age"),
    "AD-LIB": kinds("Pitch Shifter", "Stutter", "Dual Delay", "Reverser", "Formant Filter", "Haas"),
}
STYLE_NOUNS = {
    "ROCK": ["Rock"], "METAL": ["Metal"], "PUNK": ["Punk"], "K-POP": ["K-Pop"], "K-TRAP": ["K-Trap"],
    "TRAP": ["Trap"], "DRILL": ["Drill"], "R&B": ["R&B"], "POP": ["Pop"], "AFROBEATS": ["Afrobeats"],
    "RAGE": ["Rage"], "LO-FI": ["Lo-Fi"], "GOSPEL": ["Gospel"], "HYPERPOP": ["Hyperpop"],
    "REGGAETON": ["Reggaeton"], "INDIE": ["Indie"], "EDM": ["EDM"], "CINEMATIC": ["Cinematic"],
    "PHONK": ["Phonk"], "NEO-SOUL": ["Neo-Soul"], "AD-LIB": ["Ad-Lib"],
}
CHAIN_WORDS = ["Chain", "Lead Chain", "Hook Chain", "Verse Chain", "Drop Chain", "Break Chain", "Night Chain",
               "Wide Chain", "Dark Chain", "Bright Chain", "Heavy Chain", "Soft Chain", "Club Chain", "Intro Chain",
               "Outro Chain", "Double Chain", "Ghost Chain", "Glow Chain", "Tight Chain", "Lush Chain", "Raw Chain",
               "Vivid Chain", "Golden Chain", "Hazy Chain", "Punchy Chain", "Smooth Chain", "Gritty Chain",
               "Dreamy Chain", "Sharp Chain", "Deep Chain", "Big Chain", "Airy Chain", "Fat Chain", "Thin Chain",
               "Steel Chain", "Cloud Chain", "Bold Chain", "Dusty Chain", "Modern Chain", "Vintage Chain"]


def rack_place(name):
    return [("pnrk", round(span_value(name, "pnrk", -70, 70, "n"))), ("wdrk", round(span_value(name, "wdrk", 60, 250, "w")))]


def rack_placed(pool):
    chain = rack_chain(pool, 1, 2)
    return lambda name: rack_place(name) + chain(name)


def rack_six(pool):
    return rack_chain(pool, 6, 6)


RACK = [
    Group("SIX-CONTROL CHAINS (v0.44)", build=rack_chain(ALL_FX, 1, 1),
          nouns=["Six-Knob", "One-Slot", "Single Tool", "Deep Edit"]),
    Group("TRIPLET & 1/64 MOTION", build=rack_chain(RHYTHM_FX + kinds("Dual Delay", "Auto-Wah"), 1, 3),
          nouns=["Triplet Motion", "Fast Motion", "1/64 Flutter", "Triplet Gate"]),
    Group("PLACED LEFT / RIGHT / WIDE", build=rack_placed(MOD_FX + SPACE_FX),
          nouns=["Left Rack", "Right Rack", "Wide Rack", "Side Rack"]),
    Group("MULTI-TOOL: DYNAMICS & MODULATION", build=rack_chain(DYN_FX + MOD_FX, 2, 3),
          nouns=["Dyn Mod", "Squeeze Swirl", "Pump Motion", "Punch Move"]),
    Group("SIDECHAIN", build=rack_chain(kinds("Sidechain", "Compressor", "Filter", "Trance Gate"), 1, 2),
          nouns=["Pump", "Duck", "Breathe", "Sidechain"]),
    Group("SIX-SLOT CHAINS", build=rack_six(ALL_FX), nouns=["Six-Slot", "Full Rack", "Six-Stage"]),
    Group("RHYTHMIC", build=rack_chain(RHYTHM_FX, 1, 3), nouns=["Rhythm", "Groove", "Pulse", "Chop"]),
    Group("SOUND DESIGN", build=rack_chain(PITCH_FX + GRIT_FX + FILTER_FX, 2, 3),
          nouns=["Design", "Texture", "Mutant", "Glitch Voice"]),
    Group("FILTERS", build=rack_chain(FILTER_FX, 1, 2), nouns=["Filter", "Sweep", "Band", "Vowel"]),
    Group("PITCH & SPACE", build=rack_chain(PITCH_FX + SPACE_FX, 2, 3), nouns=["Pitch Space", "Shift Echo", "Far Pitch"]),
    Group("MULTI-EFFECT CHAINS", build=rack_chain(ALL_FX, 3, 3), nouns=["Multi", "Combo", "Layered FX"]),
    Group("GRIT & GLITCH", build=rack_chain(GRIT_FX + kinds("Stutter", "Tape Stop"), 2, 3),
          nouns=["Grit", "Glitch", "Crunch", "Broken"]),
    Group("GRANULAR TIMING", build=rack_chain(kinds("Granular", "Reverser", "Stutter", "Dual Delay"), 1, 2),
          nouns=["Grain", "Cloud Grain", "Time Smear", "Scatter"]),
] + [Group(f"{style} CHAINS", build=rack_chain(STYLE_FX[style], 2, 3), nouns=STYLE_NOUNS[style], words=CHAIN_WORDS,
           genre=True) for style in STYLE_FX]

# [SECTION] DELAY

def dly(divs, fb=(15, 45), mix=(12, 35)):
    return {"dly": (mix[0], mix[1], "a"), "dlydiv": divs, "dlyfb": (fb[0], fb[1], "s"), "dlytone": (2500, 8000, "t")}


D_SLAP = dly([0], (0, 15), (12, 30))
D_EIGHTH = dly([11])
D_QUARTER = dly([14])
D_DOTTED = dly([12, 15])
D_SYNC = dly([8, 11, 12, 13, 14, 15, 17])
D_PP = {"pp": 1}
D_FREE = {"echoms": 1, "echot": (80, 700, "s"), "dly": (12, 32, "a"), "dlyfb": (15, 50, "s")}
D_TAPE = {"echodrv": (15, 60, "a"), "sweepd": (5, 30, "a"), "sweepr": (0.1, 0.6, "n")}
D_PITCH = {"echoptc": [-12, -7, -5, 5, 7, 12]}
D_DUCK = {"dlyduck": (20, 70, "a")}
D_THROW = {"throw": 1, "thrmode": [0, 1]}
D_AUTO = {"athrow": [1, 2, 3], "athrowlv": (50, 90, "a"), "athrowev": [0, 1, 2]}
D_PLACE = {"pndl": (-60, 60, "n"), "wddl": (80, 250, "w")}
D_TAPMOD = {"tapmd": (10, 50, "a"), "tapmr": (0.1, 1.0, "n")}


def taps(motion):
    """All six taps on the graph: times on a pattern of sixteenths, levels falling, pans
    alternating; with `motion` the taps' tone and movement as well."""
    def build(name):
        start = pick(name, "tap0", [1, 2, 3, 4])
        step = pick(name, "tapstep", [1, 2, 3, 4])
        pairs = [("tapmix", round(span_value(name, "tapmix", 20, 50, "a"))), ("pon_5", 1), ("pon_6", 1)]
        for n in range(1, 7):
            pairs += [(f"ptime_{n}", float(start + step * (n - 1))),
                      (f"plev_{n}", round(70 - 9 * n * (0.6 + 0.5 * jitter(name, f"lev{n}")))),
                      (f"ppan_{n}", round((-1) ** n * span_value(name, f"pan{n}", 20, 90, "w")))]
        if motion:
            pairs += pairs_from_moves(name, [D_TAPMOD])
        return pairs
    return build


def free_or_moving(name):
    """Free-time echoes, or all six taps with their tone and movement, by turns."""
    if crc(name, "kind") % 2 == 0:
        return pairs_from_moves(name, [D_FREE, pick(name, "extra", [{}, D_PP, D_DUCK, D_TAPE])])
    return taps(True)(name)


DELAY = [
    Group("TAP PATTERNS (v0.44) \u00b7 all six taps on the graph", build=taps(False),
          nouns=["Tap Pattern", "Six Taps", "Tap Ladder", "Tap Scatter"]),
    Group("FREE TIME, TAP TONE & MOTION", build=free_or_moving,
          nouns=["Free Echo", "Tap Motion", "Moving Taps", "Loose Time"]),
    Group("AUTO THROWS & BEAT-AWARE", core=[D_SYNC, D_AUTO], extra=[D_DUCK, {}], nouns=["Auto Throw", "Beat Echo", "Phrase Throw"]),
    Group("PLACED LEFT / RIGHT / WIDE", core=[D_SYNC, D_PLACE], extra=[D_PP, {}], nouns=["Left Echo", "Right Echo", "Wide Echo"]),
    Group("PRO TOOLKIT", core=[D_SYNC], extra=[D_DUCK, D_PP, D_TAPE], nouns=["Mix Echo", "Studio Delay", "Utility Echo"]),
    Group("SYNCED", core=[D_SYNC], extra=[{}, D_PP, D_DUCK], nouns=["Synced", "Tempo Echo", "Grid Echo"]),
    Group("CLASSIC", core=[], extra=[D_SLAP, D_QUARTER, D_EIGHTH, D_DOTTED], nouns=["Classic", "Old School", "Standard"]),
    Group("GENRES", core=[D_SYNC], extra=[D_DUCK, D_PP], nouns=GENRES, genre=True),
    Group("CREATIVE", core=[D_SYNC], extra=[D_PITCH, D_TAPE, D_THROW], nouns=["Odd Echo", "Warp Echo", "Bent Echo"]),
    Group("CATALOGUE \u00b7 DELAY & ECHO (1000 EFFECTS)", core=[], extra=[D_SLAP, D_EIGHTH, D_QUARTER, D_DOTTED, D_FREE],
          nouns=["Echo", "Delay", "Repeat", "Multi Echo"]),
    Group("ROCK, METAL & PUNK", core=[], extra=[D_SLAP, D_QUARTER, D_EIGHTH], nouns=ROCK + METAL_PUNK, genre=True),
    Group("K-POP & K-TRAP", core=[D_SYNC], extra=[D_PP, D_DUCK], nouns=KPOP, genre=True),
    Group("GENRES A-Z", core=[D_SYNC], extra=[D_PP, D_DUCK, D_TAPE], nouns=GENRES_AZ, genre=True),
    Group("SLAP BACK", core=[D_SLAP], extra=[{}, D_TAPE], nouns=["Slap Back", "Slap"]),
    Group("QUARTER ECHO", core=[D_QUARTER], extra=[{}, D_DUCK], nouns=["Quarter Echo", "Quarter"]),
    Group("DOTTED EIGHTH", core=[dly([12])], extra=[{}, D_PP], nouns=["Dotted Eighth", "Dotted"]),
    Group("PING-PONG EIGHTHS", core=[D_EIGHTH, D_PP], extra=[{}, D_DUCK], nouns=["Ping-Pong", "Bounce Eighths"]),
    Group("TAPE ECHO MACHINE", core=[D_SYNC, D_TAPE], extra=[{}], nouns=["Tape Echo", "Echo Machine"]),
    Group("DUB SPACE", core=[dly([12, 14, 15], (45, 75), (20, 40)), D_TAPE], extra=[{}], nouns=["Dub Space", "Dub Echo"]),
    Group("THROW ECHO", core=[D_QUARTER, D_THROW], extra=[{}, D_DUCK], nouns=["Throw Echo", "Throw"]),
    Group("AUTO THROW WORDS", core=[D_SYNC, D_AUTO], extra=[{}], nouns=["Word Throw", "Auto Words"]),
    Group("MULTI-TAP RHYTHM", build=taps(False), nouns=["Multi-Tap", "Tap Rhythm"]),
    Group("PITCHED ECHO", core=[D_SYNC, D_PITCH], extra=[{}, D_PP], nouns=["Pitched Echo", "Shifted Echo"]),
]

# [SECTION] REVERB

def rv(kinds_, size=(30, 75), mix=(12, 30)):
    return {"rev": (mix[0], mix[1], "a"), "revk": kinds_, "rsize": (size[0], size[1], "s"), "rdamp": (30, 70, "n"),
            "rpre": (5, 60, "s")}


RV_CUTS = {"revlc": (120, 400, "n"), "revhc": (5000, 14000, "t")}
RV_WIDE = {"revwid": (100, 200, "w")}
RV_DUCK = {"revduck": (20, 60, "a")}
RV_SHIM = {"shim": (15, 50, "a")}
RV_REV = {"revrev": (20, 60, "a")}
RV_FREEZE = {"freeze": 1, "frzvoc": [0, 1]}
RV_FRZBT = {"frzbt": 1}
RV_B = {"rb_on": 1, "rbk": list(range(16)), "rbl": (30, 70, "a"), "rbs": (30, 80, "s"), "rblc": (150, 500, "n"),
        "rbhc": (4000, 12000, "t"), "rbw": (80, 200, "w")}
RV_C = {"rc_on": 1, "rck": list(range(16)), "rcl": (25, 60, "a"), "rcs": (40, 90, "s"), "rcdu": (10, 50, "n"),
        "rcsh": (0, 40, "n"), "rcrv": (0, 30, "n")}
RV_SC = {"ducksc": 1, "duckboth": [0, 1]}
RV_PLACE = {"pnrv": (-50, 50, "n"), "wdrv": (80, 250, "w")}
ALL_RV = list(range(16))

REVERB = [Group(f"NEW \u00b7 {n}", core=[rv([k])], extra=[RV_CUTS, RV_WIDE, {}], nouns=[label])
          for n, k, label in (("AMBIENCE", 9, "Ambience"), ("ARENA", 10, "Arena Verb"), ("TILE ROOM", 11, "Tile Room"),
                              ("CAVE", 12, "Cave"), ("BLOOM", 13, "Bloom"), ("VOCAL BOOTH", 14, "Booth"),
                              ("DARK PLATE", 15, "Dark Plate"))]
REVERB += [
    Group("LAYERED REVERBS (v0.44) \u00b7 B and C with their own cuts, width, ducking, shimmer, reverse",
          core=[rv(ALL_RV), RV_B, RV_C], extra=[{}], nouns=["Layered", "Three Rooms", "Stacked Space"]),
    Group("FREEZE & PADS", core=[rv([1, 4, 13], (60, 95)), RV_FREEZE], extra=[RV_SHIM, {}], nouns=["Freeze Pad", "Held Air", "Frozen"]),
    Group("BEAT-AWARE & LAYERED", core=[rv(ALL_RV), RV_SC, RV_B], extra=[RV_FRZBT, {}], nouns=["Beat Space", "Pulse Verb", "Ducked Layer"]),
    Group("PLACED LEFT / RIGHT / WIDE", core=[rv(ALL_RV), RV_PLACE], extra=[RV_WIDE, {}], nouns=["Left Space", "Right Space", "Wide Space"]),
    Group("PRO TOOLKIT", core=[rv(ALL_RV), RV_CUTS], extra=[RV_DUCK, RV_WIDE], nouns=["Mix Verb", "Studio Space", "Clean Tail"]),
    Group("PLATES", core=[rv([0, 15])], extra=[RV_CUTS, RV_DUCK, {}], nouns=["Plate", "Steel Plate"]),
    Group("ROOMS", core=[rv([2, 3, 11, 14], (10, 45))], extra=[RV_CUTS, {}], nouns=["Room", "Small Room", "Studio Room"]),
    Group("BIG SPACES", core=[rv([1, 4, 10, 12], (65, 100))], extra=[RV_WIDE, RV_CUTS], nouns=["Hall", "Cathedral", "Canyon"]),
    Group("NATURE & VINTAGE", core=[rv([5, 6, 7])], extra=[RV_CUTS, {}], nouns=["Forest", "Spring", "Old Digital"]),
    Group("LAYERED (MULTIPLE REVERBS)", core=[rv(ALL_RV), RV_B], extra=[RV_C, {}], nouns=["Multi Verb", "Two Spaces", "Blend Space"]),
    Group("80s & SPECIAL", core=[rv([6, 7, 8])], extra=[RV_REV, RV_SHIM, {}], nouns=["80s Verb", "Gated", "Reverse Swell"]),
    Group("CATALOGUE \u00b7 REVERB (1000 EFFECTS)", core=[rv(ALL_RV)], extra=[RV_CUTS, RV_WIDE, {}],
          nouns=["Reverb", "Space", "Tail", "Room Tone"]),
    Group("ROCK, METAL & PUNK", core=[rv([0, 2, 3, 8])], extra=[RV_CUTS, {}], nouns=ROCK + METAL_PUNK, genre=True),
    Group("K-POP & K-TRAP", core=[rv([0, 1, 9, 13])], extra=[RV_SHIM, RV_WIDE], nouns=KPOP, genre=True),
    Group("GENRES A-Z", core=[rv(ALL_RV)], extra=[RV_CUTS, RV_DUCK, RV_WIDE], nouns=GENRES_AZ, genre=True),
    Group("LEAD VOCAL PLATE", core=[rv([0])], extra=[RV_CUTS, RV_DUCK], nouns=["Lead Plate", "Vocal Plate"]),
    Group("GRAND CONCERT HALL", core=[rv([1], (70, 100))], extra=[RV_WIDE, {}], nouns=["Concert Hall", "Grand Hall"]),
    Group("TIGHT ROOM", core=[rv([2], (8, 35), (8, 22))], extra=[{}, RV_CUTS], nouns=["Tight Room", "Dry Room"]),
    Group("WARM CHAMBER", core=[rv([3]), {"revhc": (4000, 8000, "t")}], extra=[{}], nouns=["Chamber", "Warm Echo Room"]),
    Group("BIG CHURCH", core=[rv([4], (75, 100))], extra=[{}, RV_WIDE], nouns=["Church", "Chapel"]),
    Group("FOREST AIR SPACE", core=[rv([5])], extra=[{}, RV_CUTS], nouns=["Forest Air", "Open Field"]),
    Group("SPRING TANK", core=[rv([6], (20, 60))], extra=[{}, RV_CUTS], nouns=["Spring Tank", "Boing Box"]),
    Group("VINTAGE DIGITAL", core=[rv([7])], extra=[{}, RV_WIDE], nouns=["Digital Verb", "Rack Verb"]),
    Group("GATED 80S SNAP", core=[rv([8], (30, 70))], extra=[{}], nouns=["Gated Snap", "80s Gate"]),
    Group("THREE-LAYER SPACE", core=[rv(ALL_RV), RV_B, {"rc_on": 1, "rck": ALL_RV, "rcl": (25, 60, "a")}], extra=[{}],
          nouns=["Three-Layer", "Triple Space"]),
]

# [SECTION] IMAGER

IM_WIDTH = {"wmid": (100, 180, "w"), "whigh": (110, 220, "w"), "wlow": (0, 100, "n")}
IM_NARROW = {"wmid": (40, 90, "w"), "whigh": (50, 100, "w"), "wlow": (0, 60, "n")}
IM_XO = {"xlow": (120, 400, "n"), "xhigh": (2500, 8000, "t")}
IM_SPREAD = {"spread": (10, 50, "a")}
IM_HAAS = {"haas": (5, 25, "s")}
IM_PAN = {"apd": (15, 60, "a"), "apr": (0.1, 1.2, "n")}
IM_PANSYNC = {"apd": (15, 60, "a"), "apsync": 1, "apdiv": [2, 4, 7, 10]}
IM_MS = {"mslc": (80, 300, "n"), "msair": (1, 5, "a"), "mspres": (-2, 2, "t")}
IM_PLACE = {"pnim": (-50, 50, "n"), "wdim": (80, 220, "w")}

IMAGER = [
    Group("CROSSOVERS & SYNCED AUTO-PAN", core=[IM_XO, IM_PANSYNC], extra=[IM_WIDTH, {}], nouns=["Crossover Pan", "Synced Pan", "Band Pan"]),
    Group("PRO TOOLKIT", core=[IM_WIDTH], extra=[IM_XO, IM_MS, {}], nouns=["Stereo Tool", "Width Pass", "Image Fix"]),
    Group("WIDTH", core=[IM_WIDTH], extra=[IM_SPREAD, {}], nouns=["Width", "Spread Out", "Stretch"]),
    Group("SPECIAL", core=[], extra=[IM_HAAS, IM_PAN, IM_NARROW, IM_SPREAD], nouns=["Special Image", "Odd Stereo", "Split"]),
    Group("GENRES", core=[IM_WIDTH], extra=[IM_SPREAD, IM_MS], nouns=GENRES, genre=True),
    Group("MOVEMENT", core=[], extra=[IM_PAN, IM_PANSYNC], nouns=["Pan Motion", "Swing Pan", "Drifter"]),
    Group("TONE IN STEREO", core=[IM_MS], extra=[IM_WIDTH, {}], nouns=["Side Air", "Stereo Tone", "Side Color"]),
    Group("ROCK, METAL & PUNK", core=[IM_WIDTH], extra=[{}, IM_SPREAD], nouns=ROCK + METAL_PUNK, genre=True),
    Group("K-POP & K-TRAP", core=[IM_WIDTH], extra=[IM_MS, IM_SPREAD], nouns=KPOP, genre=True),
    Group("GENRES A-Z", core=[], extra=[IM_WIDTH, IM_SPREAD, IM_MS, IM_NARROW], nouns=GENRES_AZ, genre=True),
    Group("WIDE POP", core=[IM_WIDTH, IM_SPREAD], extra=[{}], nouns=["Wide Pop", "Pop Spread"]),
    Group("MONO-SAFE WIDE", core=[{"wmid": (110, 150, "w"), "whigh": (120, 180, "w"), "wlow": 0}], extra=[{}],
          nouns=["Mono-Safe", "Safe Wide"]),
    Group("HAAS WIDTH", core=[IM_HAAS], extra=[{}, IM_WIDTH], nouns=["Haas", "Delay Width"]),
    Group("AIR SIDES", core=[{"msair": (2, 6, "a"), "whigh": (130, 220, "w")}], extra=[{}], nouns=["Air Sides", "Side Sheen"]),
    Group("FOCUSED CENTER", core=[IM_NARROW], extra=[{}, {"mspres": (1, 3, "a")}], nouns=["Center Focus", "Mono Core"]),
    Group("AUTO-PAN SLOW", core=[{"apd": (20, 60, "a"), "apr": (0.05, 0.3, "s")}], extra=[{}], nouns=["Slow Pan", "Lazy Pan"]),
    Group("AUTO-PAN SYNCED", core=[IM_PANSYNC], extra=[{}], nouns=["Synced Pan Beat", "Beat Pan"]),
    Group("BIG SPREAD", core=[{"wmid": (150, 220, "w"), "whigh": (180, 280, "w")}, IM_SPREAD], extra=[{}], nouns=["Big Spread", "Huge Image"]),
    Group("NARROW LO-FI", core=[IM_NARROW, {"wmid": (20, 60, "w")}], extra=[{}], nouns=["Narrow Lo-Fi", "Mono Tape"]),
    Group("THREE-BAND SCULPT", core=[IM_XO, IM_WIDTH], extra=[{}], nouns=["Three-Band", "Band Sculpt"]),
]

# [SECTION] CLEANUP

C_HPF = {"hpf": (70, 150, "t")}
C_GATE = {"gate": (-70, -45, "a"), "grange": (10, 40, "a"), "grel": (60, 250, "s")}
C_PLOS = {"plos": (30, 70, "a")}
C_BREATH = {"breath": (20, 60, "a")}
C_LEV = {"lev": (20, 60, "a"), "levt": (-22, -14, "n")}
C_HUM = {"dehum": [1, 2]}
C_CLICK = {"declick": (20, 70, "a")}

CLEANUP = [
    Group("PRO TOOLKIT", core=[C_HPF], extra=[C_GATE, C_PLOS, C_LEV, C_BREATH], nouns=["Prep", "Clean Pass", "Studio Prep"]),
    Group("EVERYDAY", core=[C_HPF, C_PLOS], extra=[C_GATE, {}], nouns=["Everyday", "Daily Clean", "Basic Tidy"]),
    Group("PROBLEM ROOMS", core=[C_HPF, C_GATE], extra=[C_HUM, C_BREATH], nouns=["Boomy Room", "Noisy Room", "Echo Room"]),
    Group("CREATIVE", core=[], extra=[C_GATE, C_BREATH, C_LEV], nouns=["Chopped Gate", "Breathless", "Hard Gate"]),
    Group("VOCAL TYPES", core=[C_HPF], extra=[C_PLOS, C_BREATH, C_LEV], nouns=["Low Voice", "High Voice", "Rapper", "Crooner"]),
    Group("SITUATIONS", core=[C_HPF], extra=[C_GATE, C_HUM, C_CLICK], nouns=["Laptop Mic", "Phone Take", "Live Room"]),
    Group("ROCK, METAL & PUNK", core=[C_HPF, C_GATE], extra=[{}], nouns=ROCK + METAL_PUNK, genre=True),
    Group("K-POP & K-TRAP", core=[C_HPF], extra=[C_BREATH, C_PLOS], nouns=KPOP, genre=True),
    Group("GENRES A-Z", core=[C_HPF], extra=[C_GATE, C_BREATH, C_LEV, C_PLOS], nouns=GENRES_AZ, genre=True),
    Group("STUDIO CLEAN", core=[C_HPF, C_PLOS], extra=[{}], nouns=["Studio Clean", "Booth Clean"]),
    Group("BEDROOM RESCUE", core=[C_HPF, C_GATE, C_HUM], extra=[{}], nouns=["Bedroom Rescue", "Closet Take"]),
    Group("PODCAST VOICE", core=[C_HPF, C_LEV, C_GATE], extra=[{}], nouns=["Podcast", "Talk Voice"]),
    Group("LIVE MIC TIDY", core=[C_HPF, C_GATE], extra=[C_PLOS], nouns=["Live Mic", "Stage Mic"]),
    Group("BREATHY SINGER", core=[C_BREATH], extra=[C_HPF, {}], nouns=["Breathy", "Air Tamer"]),
    Group("RAP BOOTH", core=[C_HPF, C_PLOS, C_GATE], extra=[{}], nouns=["Rap Booth", "Bars Booth"]),
    Group("HUM KILLER", core=[C_HUM, C_HPF], extra=[{}], nouns=["Hum Killer", "Buzz Stop"]),
    Group("CLICK & POP FIX", core=[C_CLICK, C_PLOS], extra=[{}], nouns=["Click Fix", "Pop Stop"]),
    Group("AD-LIB GATE", core=[C_GATE], extra=[{}, C_HPF], nouns=["Ad-Lib Gate", "Tail Gate"]),
    Group("GENTLE LEVELER", core=[C_LEV], extra=[{}, C_HPF], nouns=["Leveler", "Even Out"]),
]

# [SECTION] HARMONY

VOICINGS = [  # name, then per voice (interval, pan, level dB)
    ("Close Above (3rd + 5th)", [(2, -70, -10.7), (4, 70, -11.4)]),
    ("Close Below (lead on top)", [(-3, -70, -11.1), (-5, 70, -11.8)]),
    ("Thirds Both Ways", [(2, -70, -10.7), (-2, 70, -10.7)]),
    ("Drop 2 (4-part)", [(-4, -70, -11.4), (-6, 0, -12.1), (-9, 70, -13.2)]),
    ("Drop 3 (4-part)", [(-2, -70, -10.7), (-6, 0, -12.1), (-11, 70, -13.2)]),
    ("Spread Open", [(2, -70, -10.7), (-3, 0, -11.1), (-7, 70, -12.4)]),
    ("Add9 Shimmer", [(1, -70, -10.3), (4, 0, -11.4), (-3, 70, -11.1)]),
    ("Sus Float", [(3, -70, -11.1), (4, 0, -11.4), (-3, 70, -11.1)]),
    ("Gospel 4-Part", [(2, -70, -10.7), (-3, 0, -11.1), (-7, 70, -12.4)]),
    ("R&B 9th Stack", [(1, -70, -10.3), (2, -23, -10.7), (-2, 23, -10.7), (-4, 70, -11.4)]),
    ("Power 5ths", [(-3, -70, -11.1), (-7, 70, -12.4)]),
    ("Octaves", [(-7, -70, -12.4), (7, 70, -12.4)]),
]


def voicing_pairs(voices):
    pairs = [("h_on", 1), ("hmode", 1), ("hmix", 32)]
    for n in range(1, 8):
        if n <= len(voices):
            i, p, lv = voices[n - 1]
            pairs += [(f"hon_{n}", 1), (f"hint_{n}", i), (f"hpan_{n}", p), (f"hlev_{n}", lv)]
        else:
            pairs.append((f"hon_{n}", 0))
    return pairs


STACKS = {
    "third": [[2], [-2], [2, 4]], "fifth": [[4], [-3], [2, 4], [4, -3]], "octave": [[7], [-7], [-7, 7]],
    "triad": [[2, 4], [-3, 2], [2, -3], [-5, -3]], "four": [[2, 4, -3], [2, 4, 7], [-3, -5, 2], [2, -2, -7]],
    "five": [[2, 4, -3, -5], [2, 4, 7, -7], [2, 4, -3, 9]], "six": [[2, 4, 7, -3, -5], [2, 4, 6, -3, -7]],
    "seven": [[2, 4, 7, -3, -5, -7], [2, 4, 6, 9, -3, -7]], "low": [[-7], [-3, -7], [-5, -7]],
    "high": [[7], [4, 7], [7, 9], [2, 7]], "power": [[4, -3], [4, -7], [4, 7, -3]],
}


def harmony(stack_keys, voices_max=7, extra=None, mix=(25, 60)):
    """Voices on one of the stacks, spread over the stereo field, quieter the further they sit."""
    def build(name):
        stacks = [s for k in stack_keys for s in STACKS[k] if len(s) <= voices_max]
        stack = pick(name, "stack", stacks)
        spread = span_value(name, "spread", 40, 95, "w")
        pairs = [("hmode", 1), ("hmix", round(span_value(name, "hmix", mix[0], mix[1], "a")))]
        n = len(stack)
        per_voice = 3 if n > 5 else 4
        for k, interval in enumerate(stack, start=1):
            pan = 0.0 if n == 1 else -spread + 2 * spread * (k - 1) / (n - 1)
            pairs += [(f"hon_{k}", 1), (f"hint_{k}", interval), (f"hpan_{k}", round(pan))]
            if per_voice == 4:
                pairs.append((f"hlev_{k}", round(-6 - abs(interval) * 0.4 - 4 * jitter(name, f"lev{k}"), 1)))
        if extra is not None:
            for pid, spec in extra.items():
                if len(pairs) < MAX_PAIRS:
                    pairs.append((pid, spec_value(name, pid, spec)))
        return pairs
    return build


H_ROOM = {"hroom": [1, 2, 3, 4, 5, 6], "hrsize": (5, 30, "s")}
H_3D = {"harm3d": 1, "hmotion": [0, 1, 2, 3, 4, 5], "hmrate": [1, 2, 3]}
H_BACK = {"hbstyle": list(range(1, 31)), "hbtone": (-40, 40, "t"), "hbglue": (10, 60, "a")}
H_CHAR = {"hgender": (-60, 60, "t"), "hhum": (10, 60, "a")}
H_PLACE = {"pnhm": (-40, 40, "n"), "wdhm": (80, 220, "w")}

HARMONY = [
    Group("VOICING LIBRARY (v0.40)", size=12, fixed=[(n, voicing_pairs(v)) for n, v in VOICINGS]),
    Group("ROOM SHAPES (v0.44) \u00b7 voices placed to fit each shape", build=harmony(["triad", "four", "five"], extra=H_ROOM),
          nouns=["Circle Choir", "Square Stack", "Star Voices", "Triangle Trio", "Open Ring"]),
    Group("3D AROUND YOU (HEADPHONES)", build=harmony(["triad", "four"], extra=H_3D),
          nouns=["Around You", "Orbit Choir", "Halo Voices", "Surround Stack"]),
    Group("BACKING SINGERS & MIXED MODES", build=harmony(["triad", "third", "fifth"], extra=H_BACK),
          nouns=["Backing Singers", "Mixed Choir", "Session Backs"]),
    Group("7 VOICES", build=harmony(["seven"]), nouns=["Seven Voices", "Full Seven", "Wall of Seven"]),
    Group("PLACED LEFT / RIGHT / WIDE", build=harmony(["third", "fifth", "triad"], extra=H_PLACE),
          nouns=["Left Harmony", "Right Harmony", "Wide Harmony"]),
    Group("PRO TOOLKIT", build=harmony(["third", "fifth", "triad", "octave"]), nouns=["Studio Harmony", "Mix Stack", "Session Voices"]),
    Group("STACKS", build=harmony(["triad", "four", "five"]), nouns=["Stack", "Tower", "Pile"]),
    Group("OCTAVES", build=harmony(["octave", "low", "high"]), nouns=["Octave", "Octave Spread", "Octave Lift"]),
    Group("CHARACTER", build=harmony(["third", "fifth", "triad"], extra=H_CHAR), nouns=["Character Voices", "Odd Choir", "Color Stack"]),
    Group("POP & R&B", build=harmony(["third", "triad", "four"]), nouns=["Pop Harmony", "R&B Harmony", "Soul Stack"]),
    Group("TRAP & RAP", build=harmony(["octave", "low", "fifth"]), nouns=["Trap Harmony", "Rap Double", "Hook Stack"]),
    Group("FULL CHOIRS", build=harmony(["five", "six", "seven"]), nouns=["Full Choir", "Mass Choir", "Church Choir"]),
    Group("SIX & SEVEN VOICE STACKS", build=harmony(["six", "seven"]), nouns=["Six Stack", "Seven Stack", "Big Stack"]),
    Group("CATALOGUE \u00b7 HARMONY & STACKING (1000 EFFECTS)", build=harmony(list(STACKS)),
          nouns=["Harmony", "Stacking", "Voices", "Chorale"]),
    Group("ROCK, METAL & PUNK", build=harmony(["fifth", "third", "power"]), nouns=ROCK + METAL_PUNK, genre=True),
    Group("K-POP & K-TRAP", build=harmony(["triad", "third", "high"]), nouns=KPOP, genre=True),
    Group("GENRES A-Z", build=harmony(["third", "triad", "octave", "four"]), nouns=GENRES_AZ, genre=True),
    Group("3RD UP", build=harmony(["third"], 1), nouns=["Third Up", "Upper Third"]),
    Group("3RD + 5TH", build=harmony(["triad"], 2), nouns=["Third and Fifth", "Triad Pair"]),
    Group("OCTAVE PAIR", build=harmony(["octave"]), nouns=["Octave Pair", "Twin Octave"]),
    Group("FOUR-PART CHOIR", build=harmony(["four"]), nouns=["Four-Part", "Quartet"]),
    Group("LOW DOUBLES", build=harmony(["low"]), nouns=["Low Double", "Under Voice"]),
    Group("HIGH ANGELS", build=harmony(["high"]), nouns=["High Angels", "Angel Lift"]),
    Group("FIXED 5THS POWER STACK", build=harmony(["power"]), nouns=["Power Stack", "Fifths Wall"]),
    Group("FIVE VOICE STACK", build=harmony(["five"]), nouns=["Five Voice", "Quintet"]),
    Group("SIX VOICE WALL", build=harmony(["six"]), nouns=["Six Voice", "Sextet Wall"]),
    Group("SEVEN VOICE CHOIR", build=harmony(["seven"]), nouns=["Seven Voice", "Septet Choir"]),
]

# [SECTION] DOUBLER

DOUBLER_PANS = {1: -80, 2: 80, 3: -40, 4: 40}


def doubles(count=(2, 4), detune=(4, 20), delay=(8, 35), octaves=None, extra=None, amount=(30, 70)):
    """Two to four doubles, mirrored in pairs, each a little late and detuned."""
    def build(name):
        n = count[0] + crc(name, "count") % (count[1] - count[0] + 1)
        width = span_value(name, "width", 0.4, 1.0, "w")
        pairs = [("dbl", round(span_value(name, "dbl", amount[0], amount[1], "a")))]
        for v in range(1, 5):
            on = v <= n
            if v > 2 or not on:
                pairs.append((f"von_{v}", 1 if on else 0))
            if not on:
                continue
            pairs += [(f"vpan_{v}", round(DOUBLER_PANS[v] * width * (1.2 if v > 2 else 1))),
                      (f"vdel_{v}", round(span_value(name, f"del{v}", delay[0], delay[1], "s"), 1)),
                      (f"vdet_{v}", round((-1) ** v * span_value(name, f"det{v}", detune[0], detune[1], "a")))]
            if octaves is not None:
                pairs.append((f"voct_{v}", pick(name, f"oct{v}", octaves)))
        if extra is not None:
            for pid, spec in extra.items():
                if len(pairs) < MAX_PAIRS:
                    pairs.append((pid, spec_value(name, pid, spec)))
        return pairs[:MAX_PAIRS]
    return build


DB_3D = {"dbl3d": 1, "dmotion": [0, 1, 2, 3, 4], "droom": [0, 1, 2, 3]}
DB_CHAR = {"dbllc": (150, 400, "n"), "dblhc": (4000, 10000, "t")}
DB_PLACE = {"pndb": (-40, 40, "n"), "wddb": (80, 220, "w")}
DB_ROOM = {"droom": [1, 2, 3, 4, 5, 6], "drsize": (5, 30, "s")}
DB_RND = {"dblrnd": (10, 40, "a")}

DOUBLER = [
    Group("3D AROUND YOU (HEADPHONES)", build=doubles(extra=DB_3D), nouns=["Around Doubles", "3D Doubles", "Orbit Doubles"]),
    Group("CHARACTER DOUBLES", build=doubles(extra=DB_CHAR), nouns=["Character Double", "Colored Double", "Filtered Double"]),
    Group("PLACED LEFT / RIGHT / WIDE", build=doubles(extra=DB_PLACE), nouns=["Left Double", "Right Double", "Wide Double"]),
    Group("PRO TOOLKIT", build=doubles(), nouns=["Studio Double", "Mix Double", "Session Double"]),
    Group("DOUBLES", build=doubles((2, 2)), nouns=["Double", "Pair", "Twin"]),
    Group("SPECIAL", build=doubles(octaves=[-1, 0, 1]), nouns=["Special Double", "Odd Twin", "Shadow"]),
    Group("GENRES", build=doubles(), nouns=GENRES, genre=True),
    Group("PLACEMENT", build=doubles(extra=DB_ROOM), nouns=["Placed Double", "Room Double", "Stage Double"]),
    Group("SPECIAL", build=doubles(extra=DB_RND), nouns=["Random Double", "Loose Double", "Human Double"]),
    Group("CATALOGUE \u00b7 DOUBLING (1000 EFFECTS)", build=doubles(), nouns=["Doubler", "ADT", "Multi Double", "Thickener"]),
    Group("ROCK, METAL & PUNK", build=doubles((2, 2), (3, 12)), nouns=ROCK + METAL_PUNK, genre=True),
    Group("K-POP & K-TRAP", build=doubles(), nouns=KPOP, genre=True),
    Group("GENRES A-Z", build=doubles(), nouns=GENRES_AZ, genre=True),
    Group("TIGHT PAIR", build=doubles((2, 2), (3, 8), (5, 15)), nouns=["Tight Pair", "Close Pair"]),
    Group("WIDE QUAD", build=doubles((4, 4)), nouns=["Wide Quad", "Quad"]),
    Group("ADT CLASSIC", build=doubles((2, 2), (2, 6), (15, 30)), nouns=["ADT", "Tape Double"]),
    Group("POP STACK", build=doubles((4, 4), (5, 14)), nouns=["Pop Stack", "Pop Quad"]),
    Group("RAP DOUBLES", build=doubles((2, 2), (2, 8), (5, 15)), nouns=["Rap Double", "Bars Double"]),
    Group("DETUNED WIDE", build=doubles((2, 4), (15, 40)), nouns=["Detuned", "Wide Detune"]),
    Group("OCTAVE UNDER", build=doubles((2, 2), octaves=[-1]), nouns=["Octave Under", "Sub Double"]),
    Group("OCTAVE OVER", build=doubles((2, 2), octaves=[1]), nouns=["Octave Over", "Over Double"]),
    Group("GHOST DOUBLES", build=doubles((2, 4), amount=(15, 35)), nouns=["Ghost", "Whisper Double"]),
    Group("CHOIR THICKENER", build=doubles((4, 4), (10, 30), (15, 45)), nouns=["Choir Thickener", "Crowd"]),
]

# [SECTION] KELD ARP

def arp_presets():
    """The arpeggiator's pattern presets, in their order: name, controls, pattern length."""
    text = (REPO / "src" / "keld" / "editor" / "perform" / "arp_presets.cpp").read_text()
    out = []
    for m in re.finditer(r'ArpPreset\{\.name = "([^"]+)",.*?\.params = \{(.*?)\},\s*\.pattern = "([^"]*)"\}', text, re.S):
        params = [(pid, float(v)) for pid, v in re.findall(r'\{"(\w+)", ([-0-9.]+)\}', m.group(2))]
        out.append((m.group(1), params, len(m.group(3))))
    if len(out) != 30:
        raise SystemExit(f"expected 30 arpeggiator pattern presets, found {len(out)}")
    return out


ARP_PATTERN_PRESETS = arp_presets()
VOICE_PATTERN_FIRST = 14  # the first pattern preset that builds chords, walks or chops from the voice


def pattern_items(presets):
    return [(name, params + [("arpsn", float(length))]) for name, params, length in presets]


A_BASE = {"arpsrc": [1, 2], "arpch": [0, 1, 2, 3, 5, 6, 13, 14], "arpdir": [0, 1, 2, 3, 4, 9, 10],
          "arprat": [10, 13, 14], "arpgat": (30, 90, "s"), "arprng": [1, 2, 3], "arpmix": (30, 60, "a")}
A_VOICE = {"arpsrc": 3, "arpmap": [1, 2, 3, 4, 5], "arpdir": [0, 2, 8, 9], "arprat": [10, 13], "arpgat": (40, 95, "s"),
           "arpmix": (35, 60, "a")}
A_ENV = {"arpatk": (1, 60, "s"), "arpdec": (80, 500, "s"), "arpsus": (20, 90, "a"), "arprel": (20, 300, "s")}
A_TONE = {"arptone": (4000, 16000, "t")}
A_SWING = {"arpsw": (10, 40, "a")}
A_BARS = {"arpbars": [1, 2, 3]}
A_CHOP = {"arpeng": 1, "arphold": 1}
A_STACK = {"arpvc": [2, 3, 4], "arpspr": (40, 90, "w")}
A_GLIDE = {"arpgli": (40, 180, "s")}
A_PLACE = {"pnar": (-40, 40, "n"), "wdar": (80, 220, "w")}


def arp(moves, sets=None):
    def build(name):
        pairs = pairs_from_moves(name, moves)
        for pid, v in (sets or {}).items():
            pairs.append((pid, v))
        return pairs
    return build


KELD_ARP = [
    Group("BAR FILLS (v0.44)", core=[A_BASE, A_BARS], extra=[A_ENV, A_TONE, {}], nouns=["Bar Fill", "Turnaround", "End Fill"]),
    Group("VOICE CHORDS, WALKS, SHAPES & CHOP (v0.40)", size=20,
          fixed=pattern_items(ARP_PATTERN_PRESETS[VOICE_PATTERN_FIRST:]), core=[A_VOICE], extra=[A_ENV, A_CHOP],
          nouns=["Voice Walk", "Voice Shape"]),
    Group("STYLES", size=18, fixed=pattern_items(ARP_PATTERN_PRESETS[:VOICE_PATTERN_FIRST]), core=[A_BASE],
          extra=[A_SWING, A_ENV], nouns=["Style Arp", "Style Run"]),
    Group("ROCK, METAL & PUNK", core=[A_BASE], extra=[{}, A_TONE], nouns=ROCK + METAL_PUNK, genre=True),
    Group("K-POP & K-TRAP", core=[A_BASE], extra=[A_TONE, A_SWING], nouns=KPOP, genre=True),
    Group("GENRES A-Z", core=[A_BASE], extra=[A_SWING, A_ENV, A_TONE, A_GLIDE], nouns=GENRES_AZ, genre=True),
    Group("POP 16THS IN KEY", core=[A_BASE, {"arprat": 13, "arpsrc": 1, "arpch": 0}], extra=[{}], nouns=["Pop 16ths", "Key Run"]),
    Group("TRANCE GATE", core=[A_BASE, {"arprat": 13, "arpgat": (20, 40, "s")}], extra=[{}], nouns=["Trance Gate", "Gate Chop"]),
    Group("R&B 7TH RIPPLE", core=[A_BASE, {"arpch": [1, 4, 5, 6]}, A_ENV], extra=[{}], nouns=["7th Ripple", "R&B Ripple"]),
    Group("GOSPEL 9 CLIMB", core=[A_BASE, {"arpch": [14, 20], "arpdir": 0}], extra=[A_ENV], nouns=["Gospel Climb", "9th Climb"]),
    Group("MINOR CHOP", core=[A_BASE, {"arpch": [3, 6, 18]}, A_CHOP], extra=[{}], nouns=["Minor Chop", "Dark Chop"]),
    Group("POWER OCTAVES", core=[A_BASE, {"arpch": [9, 13], "arprng": [2, 3]}], extra=[{}], nouns=["Power Octaves", "Octave Run"]),
    Group("DREAMY MAJ9", core=[A_BASE, {"arpch": 19}, A_ENV, A_TONE], extra=[{}], nouns=["Dreamy Maj9", "Maj9 Haze"]),
    Group("SWING BOUNCE", core=[A_BASE, A_SWING], extra=[{}], nouns=["Swing Bounce", "Shuffle Hop"]),
    Group("RANDOM SPARKLE", core=[A_BASE, {"arpdir": [4, 11, 12]}], extra=[A_TONE], nouns=["Random Sparkle", "Glitter"]),
    Group("ADAPTIVE LEAD", core=[A_BASE, {"arpsrc": 2, "arpdir": 13, "arpgrd": (1, 4, "n")}], extra=[{}],
          nouns=["Adaptive Lead", "Steer Lead"]),
]

# [SECTION] DYNAMICS

def comp(types, thr=(-14, -28), ratio=(2, 5)):
    return {"ckind": types, "thr": (thr[0], thr[1], "a"), "ratio": (ratio[0], ratio[1], "a"), "atk": (1, 30, "s"),
            "rel": (50, 300, "s"), "mkup": (1, 6, "a")}


DY_DS = {"deess": (20, 60, "a"), "dsfreq": (5000, 8500, "t")}
DY_DS2 = {"deess2": (15, 50, "a"), "dsfreq2": (3000, 5000, "t")}
DY_C2 = {"c2_on": 1, "c2kind": list(range(10)), "thr2": (-12, -26, "a"), "ratio2": (2, 6, "a"), "atk2": (1, 30, "s"),
         "rel2": (50, 300, "s"), "mkup2": (0, 4, "a")}
DY_KNEE = {"knee": (0, 18, "n")}
DY_SC = {"schpf": (60, 200, "n")}
DY_MB = {"mb_on": 1, "mbt1": (-18, -34, "a"), "mbr1": (2, 5, "a"), "mbt2": (-18, -34, "a"), "mbr2": (1.5, 4, "a"),
         "mbt3": (-22, -40, "a"), "mbr3": (2, 5, "a"), "mbxl": (150, 400, "n"), "mbxh": (2500, 6000, "t")}
DY_OTT = {"mbup": (20, 70, "a"), "mbdep": (60, 160, "a")}
DY_SM = {"sm_on": 1, "sm_amt": (25, 75, "a"), "sm_mode": [0, 1], "sm_lo": (50, 150, "n"), "sm_mid": (60, 160, "n"),
         "sm_hi": (60, 180, "t")}
DY_RIDER = {"rdtgt": (-6, 0, "a"), "rdrng": (3, 10, "a"), "rdspd": (30, 80, "s")}


def rider(mode):
    return {**DY_RIDER, "rdmode": mode}


DYNAMICS = [Group(f"NEW \u00b7 {n}", core=[comp([k])], extra=[DY_DS, DY_KNEE, {}], nouns=[label])
            for n, k, label in (("GLUE", 5, "Glue"), ("PEAK", 6, "Peak Catch"), ("FEEDBACK", 7, "Feedback Comp"),
                                ("DIODE", 8, "Diode Comp"), ("UPWARD", 9, "Upward Lift"))]
DYNAMICS += [
    Group("NEW \u00b7 RIDER: PHRASE", core=[rider(3)], extra=[{}, comp([2, 3])], nouns=["Phrase Rider", "Line Rider"]),
    Group("NEW \u00b7 RIDER: WORDS", core=[rider(4)], extra=[{}, comp([2, 3])], nouns=["Word Rider", "Syllable Rider"]),
    Group("NEW \u00b7 RIDER: LOUDNESS", core=[rider(5)], extra=[{}, comp([2, 3])], nouns=["Loudness Rider", "Level Rider"]),
    Group("NEW \u00b7 SMOOTH (RESONANCE TAMER)", core=[DY_SM], extra=[{}, DY_DS], nouns=["Resonance Tamer", "Smoother"]),
    Group("TWO-BAND DE-ESS & SERIAL DETAIL", core=[DY_DS, DY_DS2], extra=[DY_C2, {}], nouns=["Two-Band De-Ess", "Serial Detail", "Ess Pair"]),
    Group("MODES, KNEE & OTT", core=[comp(list(range(10))), DY_KNEE], extra=[DY_MB, DY_OTT], nouns=["Mode Knee", "OTT Blend", "Knee Shape"]),
    Group("PRO TOOLKIT", core=[comp([0, 2, 3, 5]), DY_DS], extra=[DY_SC, DY_KNEE], nouns=["Studio Comp", "Mix Control", "Level Pass"]),
    Group("EVERYDAY", core=[comp([0, 2, 3]), DY_DS], extra=[{}], nouns=["Everyday Comp", "Daily Level", "Basic Squeeze"]),
    Group("HEAVY", core=[comp([1, 6, 8], (-24, -38), (5, 12))], extra=[DY_DS, {}], nouns=["Heavy Squeeze", "Slam", "Crush Comp"]),
    Group("SPECIAL", core=[comp(list(range(10)))], extra=[DY_OTT, DY_SM, DY_C2], nouns=["Special Comp", "Odd Dynamics", "Pump Comp"]),
    Group("GENRES", core=[comp([0, 1, 2, 4, 5]), DY_DS], extra=[{}], nouns=GENRES, genre=True),
    Group("CHARACTER", core=[comp([1, 2, 4, 7, 8])], extra=[DY_DS, DY_KNEE], nouns=["Character Comp", "Colored Comp", "Vibe Comp"]),
    Group("ROCK, METAL & PUNK", core=[comp([0, 1, 4]), DY_DS], extra=[{}], nouns=ROCK + METAL_PUNK, genre=True),
    Group("K-POP & K-TRAP", core=[comp([0, 3, 5]), DY_DS], extra=[DY_OTT, {}], nouns=KPOP, genre=True),
    Group("GENRES A-Z", core=[comp(list(range(9))), DY_DS], extra=[{}, DY_KNEE], nouns=GENRES_AZ, genre=True),
    Group("SMOOTH OPTO LEAD", core=[comp([2]), DY_DS], extra=[{}], nouns=["Opto Lead", "Smooth Opto"]),
    Group("FET PUNCH", core=[comp([1], (-16, -30), (4, 8))], extra=[{}, DY_DS], nouns=["FET Punch", "Fast Punch"]),
    Group("VCA CONTROL", core=[comp([0])], extra=[{}, DY_KNEE], nouns=["VCA Control", "Tight VCA"]),
    Group("VARI-MU LEAD GLUE", core=[comp([4], (-12, -24), (1.5, 4))], extra=[{}], nouns=["Vari-Mu Glue", "Tube Glue"]),
    Group("CLEAN TRANSPARENT", core=[comp([3], (-12, -22), (1.5, 3))], extra=[{}, DY_DS], nouns=["Transparent", "Clean Comp"]),
    Group("RAP UPFRONT", core=[comp([0, 1], (-18, -30), (3, 6)), DY_DS], extra=[{}], nouns=["Rap Upfront", "Bars Forward"]),
    Group("SERIAL OPTO + FET", core=[comp([2]), {**DY_C2, "c2kind": 1}], extra=[{}], nouns=["Opto FET", "Serial Pair"]),
    Group("MULTIBAND SMOOTH", core=[DY_MB], extra=[{}, DY_OTT], nouns=["Multiband", "Band Smooth"]),
    Group("VOCAL RIDER", core=[rider(1)], extra=[{}, {"rdgain": (-3, 3, "n")}], nouns=["Vocal Rider", "Auto Ride"]),
    Group("BROADCAST LOUD", core=[comp([0, 5], (-20, -32), (3, 6)), DY_DS], extra=[{}], nouns=["Broadcast", "On-Air Loud"]),
]

# [SECTION] The sections, their sizes and switches

SECTIONS = [  # title, switch, items, groups
    ("EQ", "eq_on", 251, EQ), ("FX", "f_on", 284, FX), ("TUNE", "t_on", 329, TUNE), ("TONE", "e_on", 288, TONE),
    ("RACK", "rk_on", 1120, RACK), ("DELAY", "dly_on", 313, DELAY), ("REVERB", "rev_on", 366, REVERB),
    ("IMAGER", "i_on", 217, IMAGER), ("CLEANUP", "c_on", 212, CLEANUP), ("HARMONY", "h_on", 363, HARMONY),
    ("DOUBLER", "dbl_on", 254, DOUBLER), ("KELD ARP", "arp_on", 215, KELD_ARP), ("DYNAMICS", "d_on", 362, DYNAMICS),
]
GROUP_COUNTS = {"EQ": 20, "FX": 22, "TUNE": 22, "TONE": 27, "RACK": 34, "DELAY": 23, "REVERB": 32, "IMAGER": 20,
                "CLEANUP": 19, "HARMONY": 28, "DOUBLER": 23, "KELD ARP": 16, "DYNAMICS": 30}
NEVER = {"eqmix"}  # the apply leaves it alone


def fitted_sizes(title, total, groups):
    fixed = sum(g.size for g in groups if g.size is not None)
    free = [g for g in groups if g.size is None]
    base, rest = divmod(total - fixed, len(free))
    sizes, k = [], 0
    for g in groups:
        if g.size is not None:
            sizes.append(g.size)
        else:
            sizes.append(base + (1 if k < rest else 0))
            k += 1
    return sizes


def clean_pairs(title, switch, name, pairs, keep_switch):
    out, seen = [], set()
    for pid, v in pairs:
        if pid in seen:
            continue
        if pid not in RANGES:
            raise SystemExit(f"{title} / {name}: unknown id {pid}")
        if (pid == switch and not keep_switch) or pid.endswith("sec") or pid in NEVER:
            continue
        seen.add(pid)
        if keep_switch:  # a fixed item keeps its values as given, which must be valid as they are
            kind, lo, hi, _ = RANGES[pid]
            if not lo <= v <= hi or (kind != "f" and v != int(v)):
                raise SystemExit(f"{title} / {name}: {pid} {v} is not a value of the parameter")
            out.append((pid, v))
            continue
        out.append((pid, clamp_value(pid, v)))
    return out[:MAX_PAIRS]


def build_section(title, switch, total, groups):
    if len(groups) != GROUP_COUNTS[title]:
        raise SystemExit(f"{title}: {len(groups)} groups")
    used = set()
    for g in groups:
        for name, _ in g.fixed:
            used.add(name.lower())
    out = []
    for g, size in zip(groups, fitted_sizes(title, total, groups)):
        items = [(name, clean_pairs(title, switch, name, pairs, keep_switch=True)) for name, pairs in g.fixed]
        for name in names_for(g, size - len(items), used):
            pairs = clean_pairs(title, switch, name, fill(g, name), keep_switch=False)
            if not pairs:  # an item always sets something: the theme's first control at its middle
                raise SystemExit(f"{title} / {name}: no values")
            items.append((name, pairs))
        if len(items) != size:
            raise SystemExit(f"{title} / {g.name}: {len(items)} items, not {size}")
        out.append((g.name, items))
    return out


# [SECTION] Writing the table

def number(v):
    if float(v).is_integer():
        return f"{int(v)}.0"
    return repr(round(float(v), 6))


def literal(text):
    assert '"' not in text and "\\" not in text
    return '"' + text.replace("\u00b7", '\\u00b7') + '"'


def generate():
    lines = [
        "// Generated by scripts/presets/gen_section_presets.py: do not edit by hand; change the script",
        "// and run it again (a test fails when this file and the script disagree).",
        "// clang-format off",
        '#include "keld/presets/section_preset_table.h"',
        "",
        "#include <array>",
        "#include <cstdint>",
        "",
        '#include "framework/text_ref.h"',
        "",
        "namespace keld {",
        "",
        "namespace {",
        "",
        "// An item: its name, and its pairs as a range of its section's pairs.",
        "struct ItemRow {",
        "    fw::TextRef name;",
        "    std::uint32_t pair_at;",
        "    std::uint32_t pair_count;",
        "};",
        "// A group: its name and how many of its section's items, following the group before, it holds.",
        "struct GroupRow {",
        "    fw::TextRef name;",
        "    std::uint32_t item_count;",
        "};",
        "",
    ]
    names = TextBlock()
    section_rows = []
    total_items = total_groups = 0
    for s, (title, switch, total, groups) in enumerate(SECTIONS):
        built = build_section(title, switch, total, groups)
        pairs_rows, item_rows, group_rows = [], [], []
        n_pairs = 0
        for g, (gname, items) in enumerate(built):
            for name, pairs in items:
                if pairs:
                    body = ", ".join(f'{{"{pid}", {number(v)}}}' for pid, v in pairs)
                    pairs_rows.append(f"    {body},")
                item_rows.append(f"    {{{names.add(name)}, {n_pairs}, {len(pairs)}}},")
                n_pairs += len(pairs)
            group_rows.append(f"    {{{names.add(gname)}, {len(items)}}},")
        lines.append(f"// {title}")
        lines.append(f"constexpr SectionPresetPair P{s}[{n_pairs}] = {{")
        lines += pairs_rows
        lines.append("};")
        lines.append(f"constexpr ItemRow I{s}[{len(item_rows)}] = {{")
        lines += item_rows
        lines.append("};")
        lines.append(f"constexpr GroupRow G{s}[{len(group_rows)}] = {{")
        lines += group_rows
        lines.append("};")
        lines.append("")
        section_rows.append(f'    {{"{title}", P{s}, I{s}, G{s}}},')
        total_items += len(item_rows)
        total_groups += len(group_rows)
    lines += names.lines("NAMES", literal)
    lines += [
        "",
        "struct SectionRows {",
        "    std::string_view title;",
        "    const SectionPresetPair* pairs;",
        "    std::span<const ItemRow> items;",
        "    std::span<const GroupRow> groups;",
        "};",
        f"constexpr std::array<SectionRows, {len(section_rows)}> SECTIONS{{{{",
    ]
    lines += section_rows
    lines += [
        "}};",
        "",
        "// The rows as the records callers read, made once on first use: records with pointers in the",
        "// table itself would cost the shared object a load-time relocation for every name and range.",
        "struct Views {",
        f"    std::array<SectionPresetItem, {total_items}> items;",
        f"    std::array<SectionPresetGroup, {total_groups}> groups;",
        "    std::array<std::span<const SectionPresetGroup>, SECTIONS.size()> sections;",
        "",
        "    Views() noexcept {",
        "        const std::string_view names(NAMES, sizeof NAMES - 1);",
        "        std::size_t item = 0, group = 0;",
        "        for (std::size_t s = 0; s < SECTIONS.size(); ++s) {",
        "            const SectionRows& rows = SECTIONS[s];",
        "            const std::size_t first_group = group;",
        "            std::size_t row = 0;",
        "            for (const GroupRow& g : rows.groups) {",
        "                const std::size_t first_item = item;",
        "                for (std::uint32_t k = 0; k < g.item_count; ++k, ++row) {",
        "                    const ItemRow& r = rows.items[row];",
        "                    items[item++] = {fw::text_at(names, r.name),",
        "                                     r.pair_count == 0 ? std::span<const SectionPresetPair>()",
        "                                                       : std::span(rows.pairs + r.pair_at, r.pair_count)};",
        "                }",
        "                groups[group++] = {fw::text_at(names, g.name),",
        "                                   std::span<const SectionPresetItem>(items).subspan(first_item, g.item_count)};",
        "            }",
        "            sections[s] = std::span<const SectionPresetGroup>(groups).subspan(first_group, rows.groups.size());",
        "        }",
        "    }",
        "};",
        "",
        "}  // namespace",
        "",
        "std::span<const SectionPresetGroup> factory_section_presets(std::string_view section_title) noexcept {",
        "    static const Views views;",
        "    for (std::size_t s = 0; s < SECTIONS.size(); ++s)",
        "        if (SECTIONS[s].title == section_title) return views.sections[s];",
        "    return {};",
        "}",
        "",
        "}  // namespace keld",
        "",
    ]
    return "\n".join(lines)


def main(argv):
    return generator_main(argv, generate, __doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
