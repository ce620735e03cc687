#!/usr/bin/env python3
"""Generates the factory preset bank of ZT KELD (src/keld/presets/factory_bank_data.cpp).

The 690 presets, their values and descriptions, and the seventeen style chains come from family
rules: per genre or style a profile of the main controls, per variant word (Lead, Hook, Choir,
Whisper, Club ...) what it changes, a row per listed name for what the name promises, and
description templates built from the values a preset keeps. Each preset's output level ("out")
comes from scripts/presets/bank_levels.py, which scripts/presets/level_bank.py writes from an
audition of the bank. Sizes are then fitted so that the bank meets its fixed counts exactly.
Deterministic: the same script always writes the same file.

    gen_factory_bank.py OUT.cpp            write the table
    gen_factory_bank.py --check FILE.cpp   exit 1 when FILE differs from what would be written
"""

import re
import sys
import zlib
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ beside the script in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from generated_file import generator_main  # noqa: E402

sys.path.insert(0, str(Path(__file__).resolve().parent))
from bank_levels import LEVELS  # noqa: E402
from bank_names import (CATEGORIES, CREATIVE_NAMED, DISTINCT_IDS, GENRES, HOOKS_NAMED, HQ_NAMED,  # noqa: E402
                        KOREAN_STYLES, MODULATION, MOODS_NAMED, MOVIE_FX, ROCK_STYLES, STYLE_GROUP_EXTRA_IDS,
                        STYLE_GROUP_SIZES, STYLE_GROUPS, SYNTH_VINTAGE, TOTAL_VALUES, UTILITY)
from param_ranges import RANGES  # noqa: E402

REPO = Path(__file__).resolve().parents[2]
OLD_IDS = {"mid", "midhz", "width"}  # factory-only ids, translated at lookup


# [SECTION] Small helpers

def jitter(name, key, lo, hi):
    """A fixed value in lo..hi for one preset and one control (crc32: stable everywhere)."""
    h = zlib.crc32(f"{name}|{key}".encode()) & 0xFFFF
    return lo + (hi - lo) * h / 0xFFFF


def clamp_value(pid, v):
    kind, lo, hi, _ = RANGES.get(pid, ("f", -1e9, 1e9, 0))
    if pid == "dlydiv":
        lo, hi = 0, 16  # factory data keeps the old division index
    v = min(max(v, lo), hi)
    if kind in ("i", "b"):
        return float(round(v))
    if pid == "out":
        return round(v, 1)  # the level keeps its tenths of a dB at any size
    for step in (1.0, 0.5, 0.1, 0.01):  # keep texts short: round to the coarsest fitting step
        if abs(v) >= 10 * step or step == 0.01:
            return round(round(v / step) * step, 2)
    return round(v, 2)


def default(pid):
    return RANGES[pid][3]


class Values:
    """An ordered value list: core entries (never cut) and detail entries (cut first)."""

    def __init__(self, name, old_ids=False):
        self.name = name
        self.old_ids = old_ids
        self.core = []
        self.detail = []
        self.ids = set()
        self.levelled = False  # lists its own output level

    def _put(self, where, pid, v):
        if self.old_ids:
            pid = {"g_4": "mid", "f_4": "midhz", "wmid": "width", "whigh": "width",
                   "dbl_on": "s_on", "dly_on": "s_on", "rev_on": "s_on"}.get(pid, pid)
            if pid == "wlow":
                return  # "width" brings its own low width
        if pid in self.ids:
            return
        if pid not in OLD_IDS:
            assert pid in RANGES, pid
        self.ids.add(pid)
        where.append((pid, clamp_value(pid, v)))

    def core_add(self, pid, v):
        self._put(self.core, pid, v)

    def add(self, pid, v):
        self._put(self.detail, pid, v)

    def has(self, pid):
        return pid in self.ids

    def value(self, pid):
        for k, v in self.core + self.detail:
            if k == pid:
                return v
        return None


# [SECTION] Profiles: the main controls of a genre or style

BASE = dict(speed=60, amt=100, human=15, hpf=90, gate=-60, lev=30, levt=-18, thr=-20, ratio=3, atk=8, rel=120,
            mkup=3, ckind=0, deess=35, dsfreq=6500, low=0.5, pres=1.5, air=3, drive=10, satk=0, tilt=0, exc=5,
            rev=15, rsize=50, revk=0, rpre=20, rdamp=50, dly=12, ddiv=3, dlyfb=25, dlytone=4500, wmid=110,
            whigh=120, spread=8, dist=0, lofi=0, cho=0, pha=0, ens=0, dbl=0, formant=0)


def profile(**kw):
    p = dict(BASE)
    p.update(kw)
    return p


# Delay divisions are stored with the old index: 0 slap, 1 1/16, 3 1/8, 4 1/8 dotted, 6 1/4,
# 7 1/4 dotted, 8 1/2, 13 one bar.
DIV_TEXT = {0: "slap", 1: "1/16", 3: "1/8", 4: "dotted 1/8", 6: "1/4", 7: "dotted 1/4", 8: "1/2", 13: "one-bar"}
REVERB_TEXT = ["plate", "hall", "room", "chamber", "church", "forest", "spring", "vintage digital", "gated",
               "ambience", "arena", "tile room", "cave", "bloom", "booth", "dark plate"]
COMP_TEXT = ["VCA", "FET", "opto", "clean", "vari-mu", "glue", "peak", "feedback", "diode", "upward"]
SAT_TEXT = ["warm", "tape", "tube", "transistor", "console", "", "diode", "overdrive", "fuzz", "triode",
            "hard-clip", "desk"]

GENRE_PROFILES = {
    "Trap": profile(speed=92, human=5, hpf=110, thr=-22, ratio=4, atk=5, rel=80, ckind=1, deess=40, pres=2,
                    air=3.5, drive=12, satk=2, rev=14, rsize=45, rpre=25, dly=18, ddiv=3, dlyfb=28, whigh=125,
                    spread=10),
    "Drill": profile(speed=85, human=8, hpf=120, thr=-24, ratio=4.5, atk=4, rel=70, ckind=1, low=1, air=2,
                     drive=18, satk=3, rev=10, revk=15, rsize=40, dly=22, ddiv=6, dlyfb=30),
    "R&B": profile(speed=55, human=25, thr=-20, ratio=3, atk=10, rel=150, ckind=2, low=1.5, air=4, rev=22,
                   rsize=60, revk=1, rpre=30, dly=14, ddiv=4, dlyfb=30, wmid=115, whigh=130, spread=12),
    "Pop": profile(speed=70, human=12, thr=-21, ratio=3.5, ckind=0, air=4.5, pres=2.5, rev=16, dly=12, ddiv=3,
                   whigh=130, spread=10),
    "Afrobeats": profile(speed=75, human=15, ratio=3, air=3.5, pres=2, rev=15, revk=2, rsize=45, dly=18,
                         ddiv=4, dlyfb=32, cho=8),
    "Rage": profile(speed=95, human=0, hpf=130, thr=-26, ratio=6, atk=3, rel=60, ckind=1, air=2, drive=40,
                    satk=7, dist=25, rev=12, revk=10, dly=20, ddiv=1, dlyfb=24, whigh=135),
    "Lo-Fi": profile(speed=40, human=35, hpf=150, ratio=3, ckind=4, air=-2, low=2, tilt=-3, lofi=35, drive=25,
                     satk=1, rev=18, revk=6, dly=16, ddiv=6, dlyfb=35, dlytone=2500, whigh=100),
    "Gospel": profile(speed=35, human=40, hpf=80, ratio=2.5, ckind=2, air=3, low=1.5, rev=28, rsize=75, revk=4,
                      rpre=35, dly=8, ddiv=6, whigh=125),
    "Hyperpop": profile(speed=100, human=0, hpf=140, thr=-24, ratio=5, air=6, pres=3, drive=30, satk=10,
                        rev=18, revk=7, dly=20, ddiv=1, formant=1.5, whigh=140, spread=15),
    "Reggaeton": profile(speed=80, human=10, ratio=4, ckind=1, air=3.5, pres=2, rev=14, dly=20, ddiv=4,
                         dlyfb=30),
    "Indie": profile(speed=30, human=45, ratio=2.5, ckind=5, air=2, low=1, drive=15, satk=1, rev=22, revk=3,
                     dly=12, ddiv=6, tilt=-1),
    "EDM": profile(speed=90, human=5, hpf=120, thr=-23, ratio=5, air=5, pres=2, rev=24, rsize=70, revk=1,
                   dly=24, ddiv=4, dlyfb=35, whigh=140, spread=14),
    "Cinematic": profile(speed=45, human=30, ratio=2.5, ckind=2, air=3, low=1, rev=35, rsize=85, revk=1,
                         rpre=40, dly=18, ddiv=7, dlyfb=38, whigh=135, spread=16),
    "Phonk": profile(speed=60, human=15, hpf=120, ratio=4, air=-1, low=3, drive=35, satk=1, lofi=20, rev=16,
                     revk=12, dly=22, ddiv=6, dlyfb=35, dlytone=3000),
    "Neo-Soul": profile(speed=25, human=50, ratio=2.5, ckind=2, air=2.5, low=2, drive=10, satk=0, rev=20,
                        revk=3, dly=10, ddiv=4),
}

# Rock styles: how heavy (0..1) and the space around them.
ROCK_HEAVINESS = {
    "Classic Rock": 0.3, "Hard Rock": 0.5, "Arena Rock": 0.4, "Glam Rock": 0.45, "Southern Rock": 0.3,
    "Psychedelic Rock": 0.3, "Prog Rock": 0.3, "Garage Rock": 0.5, "Stoner Rock": 0.6, "Alt Rock": 0.4,
    "Seattle Grunge": 0.6, "Shoegaze": 0.2, "Heavy Metal": 0.7, "Thrash Metal": 0.8, "Death Metal": 1.0,
    "Black Metal": 0.9, "Doom Metal": 0.8, "Metalcore": 0.8, "Nu Metal": 0.7, "Post-Hardcore": 0.7,
    "Punk Rock": 0.6, "Pop Punk": 0.4, "Hardcore Punk": 0.8, "Ska Punk": 0.4, "Emo Rock": 0.5, "J-Rock": 0.4,
}
ROCK_SPACE = {
    "Arena Rock": dict(rev=24, revk=10, rsize=80), "Psychedelic Rock": dict(rev=22, pha=25, ddiv=6, dly=20),
    "Prog Rock": dict(rev=24, revk=1, rsize=70, dly=16, ddiv=7), "Shoegaze": dict(rev=40, revk=13, cho=25),
    "Doom Metal": dict(rev=26, revk=12, low=2.5), "Black Metal": dict(rev=28, revk=4, air=1),
    "Garage Rock": dict(lofi=12, rev=10, revk=2), "Glam Rock": dict(rev=20, revk=8),
    "Death Metal": dict(formant=-1.5), "Ska Punk": dict(rev=12, revk=6),
}


def rock_profile(style):
    h = ROCK_HEAVINESS[style]
    p = profile(speed=15 + 15 * (1 - h), human=50, hpf=100 + 40 * h, thr=-18 - 8 * h, ratio=3 + 3 * h, atk=6,
                rel=90, ckind=1, pres=2.5 + h, air=2, drive=15 + 40 * h, satk=2 if h < 0.6 else 7,
                dist=max(0.0, 40 * (h - 0.5)), rev=14, revk=2, rsize=45, dly=14, ddiv=0, dlyfb=15, whigh=115)
    p.update(ROCK_SPACE.get(style, {}))
    return p


KOREAN_PROFILES = {
    "K-Pop Boy Group": profile(speed=75, air=5, pres=2.5, ratio=4, rev=16, dly=12, ddiv=3, whigh=135),
    "K-Pop Girl Group": profile(speed=80, air=6, pres=3, ratio=4, rev=15, dly=12, ddiv=3, whigh=140,
                                formant=0.5),
    "K-Ballad": profile(speed=40, human=35, air=4, low=1, ratio=2.5, ckind=2, rev=30, rsize=75, revk=1, dly=14,
                        ddiv=6),
    "K-R&B": GENRE_PROFILES["R&B"],
    "K-Trap": GENRE_PROFILES["Trap"],
    "K-Hip-Hop": profile(speed=65, hpf=110, ratio=4.5, ckind=1, pres=3, air=3, drive=15, rev=10, dly=16,
                         ddiv=3),
}


def style_profile(style):
    if style in GENRE_PROFILES:
        return GENRE_PROFILES[style]
    if style in ROCK_HEAVINESS:
        return rock_profile(style)
    return KOREAN_PROFILES[style]


def style_word(style):
    return {"R&B": "R&B", "EDM": "EDM", "Lo-Fi": "lo-fi"}.get(style, style)


# [SECTION] Section blocks
# Each block adds the values of one section and returns a phrase for the description, or None.

def tune_block(v, p, core=True):
    add = v.core_add if core else v.add
    if p["speed"] <= 0:
        add("t_on", 0)
        return "no pitch correction"
    add("t_on", 1)
    add("speed", p["speed"])
    add("amt", p["amt"])
    add("human", p["human"])
    v.add("trans", 10 + (100 - p["speed"]) * 0.8)
    if p.get("formant"):
        add("formant", p["formant"])
    if p["speed"] >= 85:
        return "fast, hard retune"
    if p["speed"] >= 50:
        return "medium retune"
    return "gentle tuning"


def cleanup_block(v, p):
    v.core_add("c_on", 1)
    v.core_add("hpf", p["hpf"])
    v.add("plos", 35)
    v.add("declick", 20)
    v.add("breath", 15)
    v.add("gate", p["gate"])
    v.add("grange", 30)
    v.add("lev", p["lev"])
    v.add("levt", p["levt"])
    v.add("grel", 120)


def eq_block(v, p, bands=("mud", "presence", "air")):
    v.core_add("eq_on", 1)
    n = v.name
    for band in bands:
        if band == "mud":
            v.add("on_3", 1)
            v.add("f_3", jitter(n, "f3", 200, 320))
            v.add("g_3", -1.5 - p["low"] * 0.3)
            v.add("q_3", 1.2)
        elif band == "box":
            v.add("on_4", 1)
            v.add("f_4", jitter(n, "f4", 380, 600))
            v.add("g_4", -2)
            v.add("q_4", 1.6)
        elif band == "presence":
            v.add("on_7", 1)
            v.add("f_7", jitter(n, "f7", 2500, 4000))
            v.add("g_7", p["pres"] * 0.6)
            v.add("q_7", 1.1)
        elif band == "air":
            v.add("on_11", 1)
            v.add("t_11", 2)
            v.add("f_11", 11000)
            v.add("g_11", max(p["air"] * 0.5, 0))
        elif band == "harsh":
            v.add("on_9", 1)
            v.add("f_9", 3200)
            v.add("q_9", 2.5)
            v.add("dyn_9", 1)
            v.add("dthr_9", -30)
            v.add("drng_9", -5)
        elif band == "lowcut":
            v.add("on_1", 1)
            v.add("t_1", 3)
            v.add("f_1", p["hpf"] * 0.8)
        elif band == "warmth":
            v.add("on_2", 1)
            v.add("t_2", 1)
            v.add("f_2", 160)
            v.add("g_2", p["low"])
        elif band == "nasal":
            v.add("on_5", 1)
            v.add("f_5", 1000)
            v.add("g_5", -1)
            v.add("q_5", 2)
        elif band == "body":
            v.add("on_6", 1)
            v.add("f_6", 180)
            v.add("g_6", 1)
            v.add("q_6", 0.9)
        elif band == "edge":
            v.add("on_8", 1)
            v.add("f_8", 5000)
            v.add("g_8", 0.8)
            v.add("q_8", 1.5)
        elif band == "sheen":
            v.add("on_10", 1)
            v.add("f_10", 8000)
            v.add("g_10", 1)
            v.add("q_10", 0.8)
        elif band == "top":
            v.add("on_12", 1)
            v.add("t_12", 4)
            v.add("f_12", 18000)


def dynamics_block(v, p, core=True, second=True):
    add = v.core_add if core else v.add
    add("d_on", 1)
    add("thr", p["thr"])
    add("ratio", p["ratio"])
    add("ckind", p["ckind"])
    v.add("atk", p["atk"])
    v.add("rel", p["rel"])
    v.add("mkup", p["mkup"])
    v.add("knee", 6)
    add("ds_on", 1)
    add("deess", p["deess"])
    v.add("dsfreq", p["dsfreq"])
    if second:
        v.add("c2_on", 1)
        v.add("c2kind", 2)
        v.add("thr2", p["thr"] + 4)
        v.add("ratio2", 2)
        v.add("atk2", 20)
        v.add("rel2", 250)
    word = COMP_TEXT[int(p["ckind"])]
    return f"{word} compression at {p['ratio']:g}:1".replace(".0:", ":")


def tone_block(v, p, core=True):
    add = v.core_add if core else v.add
    add("e_on", 1)
    add("drive", p["drive"])
    add("satk", p["satk"])
    add("low", p["low"])
    add("pres", p["pres"])
    add("air", p["air"])
    if p["tilt"]:
        add("tilt", p["tilt"])
    v.add("exc", p["exc"])
    v.add("excf", 5000)
    if p["air"] >= 4:
        return "bright air"
    if p["air"] < 0 or p["tilt"] < -1:
        return "a darker top"
    if p["drive"] >= 25 and SAT_TEXT[int(p["satk"])]:
        return f"{SAT_TEXT[int(p['satk'])]} saturation"
    return None


def fx_block(v, p):
    used = [k for k in ("dist", "lofi", "cho", "pha", "ens") if p[k] > 0]
    if not used:
        v.add("f_on", 1)
        return None
    v.core_add("f_on", 1)
    for k in used:
        v.core_add(k, p[k])
    if p["dist"] > 0:
        v.add("distdrv", 50 + p["dist"])
        v.add("disttype", 5)
        v.add("disttype2", 0)
        v.add("distbl", 30)
        v.add("disttone", 5500)
    if p["cho"] > 0:
        v.add("chorate", 0.6)
        v.add("chodep", 45)
    if p["pha"] > 0:
        v.add("phasync", 1)
        v.add("phadiv", 6)
    if p["ens"] > 0:
        v.add("ensdep", 55)
        v.add("ensrate", 0.5)
    v.add("fmix", 100)
    words = {"dist": "distortion", "lofi": "lo-fi grit", "cho": "chorus", "pha": "phaser", "ens": "ensemble"}
    return " and ".join(words[k] for k in used[:2])


def doubler_block(v, p, voices, amount, core=True):
    add = v.core_add if core else v.add
    add("dbl_on", 1)
    add("dbl", amount)
    pans = [-85, 85, -45, 45]
    delays = [14, 21, 29, 36]
    for i in range(4):
        n = i + 1
        if i < voices:
            add(f"von_{n}", 1)
            add(f"vpan_{n}", pans[i] * jitter(v.name, f"vp{n}", 0.85, 1.0))
            add(f"vdel_{n}", delays[i] + jitter(v.name, f"vd{n}", -3, 3))
            v.add(f"vgain_{n}", -4 - i)
            v.add(f"vdet_{n}", (-1) ** n * (6 + 2 * i))
            v.add(f"vdep_{n}", 15 + 5 * i)
            v.add(f"vrate_{n}", 0.25 + 0.1 * i)
            v.add(f"vchar_{n}", 0.5 * (-1) ** n)
            v.add(f"voct_{n}", 0)
        else:
            add(f"von_{n}", 0)
    v.add("dblrnd", 12)
    v.add("dbllcs", 1)
    v.add("dblhcs", 1)
    v.add("dblsec", 100)
    if voices >= 3:
        v.add("droom", 3)
        v.add("drsize", 12)
    words = ["", "one double", "two doubles", "three doubles", "four doubles"]
    return f"{words[voices]} spread wide"


def harmony_block(v, p, intervals, level=-8, room=0, in_scale=True, core=True):
    """intervals: list of (interval, pan) for voices 1.."""
    add = v.core_add if core else v.add
    add("h_on", 1)
    add("hmix", 80)
    add("hmode", 1 if in_scale else 0)
    if room:
        add("hroom", room)
    for i, (interval, pan) in enumerate(intervals):
        n = i + 1
        add(f"hon_{n}", 1)
        add(f"hint_{n}", interval)
        add(f"hpan_{n}", pan)
        v.add(f"hlev_{n}", level - i)
        v.add(f"hfor_{n}", -0.5 if interval < 0 else 0.3)
        v.add(f"hdel_{n}", jitter(v.name, f"hd{n}", 0, 25))
        v.add(f"hsm_{n}", 0)
    v.add("hhum", 35)
    v.add("hsec", 100)
    if room:
        v.add("hrsize", 8 + 2 * len(intervals))
        v.add("hmotion", 1 if len(intervals) >= 4 else 0)
        v.add("hmrate", 3)
        v.add("hmsize", 40)
    for n in range(len(intervals) + 1, 8):
        v.add(f"hon_{n}", 0)
    count = len(intervals)
    words = {1: "one harmony voice", 2: "two harmony voices", 3: "three harmony voices",
             4: "four harmony voices", 5: "five harmony voices", 6: "six harmony voices",
             7: "seven harmony voices"}
    return words[count]


def delay_block(v, p, core=True):
    add = v.core_add if core else v.add
    if p["dly"] <= 0:
        add("dly_on", 0)
        return None
    add("dly_on", 1)
    add("dly", p["dly"])
    add("dlydiv", p["ddiv"])
    add("dlyfb", p["dlyfb"])
    v.add("dlytone", p["dlytone"])
    v.add("dlyduck", 35)
    v.add("dlysec", 100)
    return f"a {DIV_TEXT.get(int(p['ddiv']), 'synced')} delay"


def reverb_block(v, p, core=True):
    add = v.core_add if core else v.add
    if p["rev"] <= 0:
        add("rev_on", 0)
        return "no reverb"
    add("rev_on", 1)
    add("rev", p["rev"])
    add("revk", p["revk"])
    add("rsize", p["rsize"])
    v.add("rpre", p["rpre"])
    v.add("rdamp", p["rdamp"])
    v.add("revlc", 250)
    v.add("revhc", 9000)
    v.add("revduck", 20)
    v.add("revsec", 100)
    if p["rev"] >= 26:  # a big space gets a second, shorter layer for density
        v.add("rb_on", 1)
        for k, x in (("rbk", 9), ("rbl", 35), ("rbs", 40), ("rbp", 10), ("rbd", 60), ("rbw", 120)):
            v.add(k, x)
    if p["rev"] >= 35:  # and a long bloom behind it
        v.add("rc_on", 1)
        for k, x in (("rck", 13), ("rcl", 30), ("rcs", 75), ("rcp", 40), ("rcd", 40), ("rcw", 150)):
            v.add(k, x)
    size = "a short" if p["rev"] < 14 else "a big" if p["rev"] >= 26 else "a"
    return f"{size} {REVERB_TEXT[int(p['revk'])]}"


def imager_block(v, p, core=False):
    add = v.core_add if core else v.add
    add("i_on", 1)
    add("wmid", p["wmid"])
    add("whigh", p["whigh"])
    add("wlow", 60)
    add("spread", p["spread"])
    v.add("msair", 1)
    v.add("mslc", 150)
    if p["whigh"] >= 150 or p["spread"] >= 25:
        return "a wide stereo image"
    return None


def output_block(v, p):
    v.add("lon", 1)
    v.add("ceil", -1)


def rack_block(v, slots, core=True, repeat_switch=0):
    """slots: list of (effect kind, a, b, c). repeat_switch: how often rk_on is listed again."""
    add = v.core_add if core else v.add
    add("rk_on", 1)
    v.add("rkmix", 100)  # at its default, so a detail
    for i, (kind, a, b, c) in enumerate(slots):
        n = i + 1
        add(f"rkk_{n}", kind)
        add(f"rko_{n}", 1)
        add(f"rka_{n}", a)
        add(f"rkb_{n}", b)
        v.add(f"rkc_{n}", c)
        v.add(f"rkm_{n}", 100)
        if kind not in (9, 14, 15, 22, 27, 28):  # those kinds bring their own D and E knobs
            v.add(f"rkd_{n}", 0.5)
            v.add(f"rke_{n}", 0.5)
        v.add(f"rkf_{n}", 0.5)
        v.add(f"rkg_{n}", 0)
    for _ in range(repeat_switch):
        v.core.append(("rk_on", 1.0))  # older rack data switched the rack on again per slot


def taps_block(v, count):
    """The six-tap echo: taps in beats, alternating sides, darker as they go."""
    v.core_add("tapmix", 45)
    v.add("tapmr", 0.3)
    v.add("tapmd", 15)
    for i in range(6):
        n = i + 1
        v.core_add(f"pon_{n}", 1 if i < count else 0)
        if i < count:
            v.core_add(f"ptime_{n}", 0.5 * (i + 1))
            v.core_add(f"plev_{n}", 70 - 9 * i)
            v.core_add(f"ppan_{n}", (-1) ** n * (80 - 8 * i))
            v.add(f"pcut_{n}", 8000 - 900 * i)
    return "six echo taps" if count == 6 else f"{count} echo taps"


def arp_block(v, chord, rate, mix=70, source=1):
    v.core_add("arp_on", 1)
    v.core_add("arpsrc", source)
    v.core_add("arpch", chord)
    v.core_add("arprat", rate)
    v.core_add("arpmix", mix)
    v.add("arpgat", 55)
    v.add("arpoct", 3)
    v.add("arpdir", 0)
    v.add("arpvc", 2)
    v.add("arpspr", 40)
    v.add("arptone", 9000)
    v.add("arpatk", 3)
    v.add("arprel", 40)
    for k, x in (("arprng", 2), ("arpgli", 40), ("arpsw", 10), ("arpfmt", 0.5), ("arpsn", 16), ("arpmap", 1),
                 ("arpgrd", 2), ("arpeng", 0), ("arpbars", 0)):
        v.add(k, x)


def full_detail(v, p):
    """Further values a full chain sets: the multiband and smoothing stages, more EQ bands, the
    imager's crossovers, the doubler's filters. Cut first when the bank is fitted."""
    eq_block(v, p, ("harsh", "lowcut", "warmth", "body", "edge", "sheen", "nasal", "top", "box"))
    v.add("mb_on", 1)
    v.add("mbt1", -26)
    v.add("mbr1", 2.5)
    v.add("mbt2", -24)
    v.add("mbr2", 2)
    v.add("mbt3", -30)
    v.add("mbr3", 3)
    v.add("mbup", 10)
    v.add("mbdep", 80)
    v.add("mbxl", 220)
    v.add("mbxh", 4500)
    v.add("mbatk", 10)
    v.add("mbrel", 160)
    v.add("sm_mode", 1)
    v.add("sm_lo", 90)
    v.add("sm_mid", 110)
    v.add("sm_hi", 130)
    v.add("xlow", 220)
    v.add("xhigh", 4500)
    v.add("mspres", 0.5)
    v.add("dbllc", 200)
    v.add("dblhc", 10000)
    v.add("vibd", 8)
    v.add("vibr", 5.5)
    v.add("satbl", 30)
    v.add("satk2", 1)
    v.add("pp", 0)
    v.add("cmix", 100)
    v.add("eqmix", 100)
    v.add("dmix", 100)
    v.add("emix", 100)
    v.add("revwid", 110)
    v.add("lrel", 80)
    v.add("knee2", 6)
    v.add("mkup2", 1)
    v.add("deess2", 15)
    v.add("dsfreq2", 4200)
    v.add("schpf", 100)
    v.add("rdmode", 0)
    v.add("throat", 0)
    v.add("nasal", 0)
    v.add("mbg1", 0.5)
    v.add("mbg2", 0)
    v.add("mbg3", 1)
    v.add("sm_xlo", 250)
    v.add("sm_xhi", 3500)
    v.add("vibdl", 300)
    v.add("dsmix", 100)
    v.add("tmix", 100)
    v.add("imix", 100)
    v.add("ldrv", 0)
    v.add("clipon", 0)


def sentence(lead, facts, limit=191):
    facts = [f for f in facts if f]
    while True:
        if not facts:
            text = lead
        elif len(facts) == 1:
            text = f"{lead} with {facts[0]}"
        else:
            text = f"{lead} with {', '.join(facts[:-1])} and {facts[-1]}"
        if len(text) <= limit or not facts:
            return text[0].upper() + text[1:]
        facts = facts[:-1]


# [SECTION] Families

def chain(v, p, lead, variant_facts=(), harmony=None, doubles=None, space=True, extra=None):
    """The usual whole chain of a vocal: cleanup, EQ, dynamics, tune, tone, FX, doubler,
    harmony, delay, reverb, imager, output."""
    facts = [tune_block(v, p)]
    cleanup_block(v, p)
    eq_block(v, p)
    facts.append(dynamics_block(v, p))
    facts.append(tone_block(v, p))
    facts.append(fx_block(v, p))
    if harmony:
        facts.append(harmony_block(v, p, **harmony))
    if doubles:
        facts.append(doubler_block(v, p, *doubles))
    else:
        v.add("dbl", p["dbl"])
    if space:
        facts.append(delay_block(v, p))
        facts.append(reverb_block(v, p))
    facts.append(imager_block(v, p))
    if extra:
        extra(v, p)
    output_block(v, p)
    full_detail(v, p)
    return sentence(lead, list(variant_facts) + facts)


HQ_VARIANTS = {
    "Lead": dict(lead="{s} lead vocal chain"),
    "Verse": dict(lead="Drier, closer {s} verse chain", rev=-6, dly=-6, air=-1, ratio=-0.5),
    "Radio": dict(lead="Radio-loud {s} vocal", ratio=1.5, thr=-3, air=1, pres=0.5, radio=1),
    "Live": dict(lead="{s} vocal for the stage", speed=5, rev=-4, dly=-8, atk=-2),
}


# Choices, not amounts: a change sets them instead of adding to them.
CHOICE_KEYS = {"satk", "ckind", "revk", "ddiv"}


def varied(p, changes):
    q = dict(p)
    for k, d in changes.items():
        q[k] = d if k in CHOICE_KEYS else q[k] + d
    return q


def hq_preset(name, style, variant):
    changes = {k: d for k, d in HQ_VARIANTS[variant].items() if k not in ("lead", "radio")}
    p = varied(style_profile(style), changes)
    v = Values(name)
    if variant == "Radio":  # a level rider and a soft clipper before the limiter
        for k, x in (("rdmode", 3), ("rdtgt", -3), ("rdrng", 6), ("rdspd", 60), ("rdgain", 0), ("clipon", 1),
                     ("clipdrv", 2), ("clipsoft", 60)):
            v.add(k, x)
    desc = chain(v, p, HQ_VARIANTS[variant]["lead"].format(s=style_word(style)))
    return v, desc


HQ_NAMED_ROWS = {
    "HQ One-Stop Vocal": ("Pop", "All-round finished vocal chain", dict()),
    "HQ Rap Lead": ("Drill", "Upfront rap lead", dict(speed=-40, ratio=1, rev=-5, air=0.5)),
    "HQ R&B Lead": ("R&B", "Smooth R&B lead", dict()),
    "HQ Pop Lead": ("Pop", "Polished pop lead", dict(air=1)),
    "HQ EDM Lead": ("EDM", "Big EDM lead", dict()),
    "HQ Natural Singer": ("Indie", "Natural singer chain", dict(speed=-10, drive=-10)),
    "HQ Melodic Trap": ("Trap", "Melodic trap lead", dict(speed=-10, human=10)),
}


def hq_named(name):
    style, lead, changes = HQ_NAMED_ROWS[name]
    p = varied(style_profile(style), changes)
    v = Values(name)
    if name == "HQ Natural Singer":
        # Kept small on purpose: tune, cleanup, one compressor, tone and a room.
        facts = [tune_block(v, p), dynamics_block(v, p, second=False), tone_block(v, p), reverb_block(v, p)]
        cleanup_block(v, p)
        eq_block(v, p, ("mud", "presence"))
        return v, sentence(lead, facts)
    extra = None
    if name == "HQ One-Stop Vocal":
        def extra(v, p):
            doubler_block(v, p, 2, 20, core=False)
    return v, chain(v, p, lead, extra=extra)


HOOK_VARIANTS = ["Hook", "Ad-Lib", "Doubles", "Choir", "Anthem", "Stacked"]


def hook_preset(name, style, variant):
    p = dict(style_profile(style))
    s = style_word(style)
    v = Values(name)
    harmony = doubles = None
    if variant == "Hook":
        p = varied(p, dict(air=1, rev=4, whigh=10))
        doubles = (2, 25)
        lead = f"{s} hook, lifted and wider"
    elif variant == "Ad-Lib":
        p = varied(p, dict(hpf=60, dly=14, dlyfb=10, rev=2))
        p["ddiv"] = 6
        lead = f"{s} ad-lib thrown into a long echo"
    elif variant == "Doubles":
        doubles = (4, 45)
        lead = f"{s} doubles"
    elif variant == "Choir":
        harmony = dict(intervals=[(2, -60), (4, 60), (-3, -30), (7, 30)], level=-9, room=2)
        p = varied(p, dict(rev=8))
        lead = f"{s} choir stack"
    elif variant == "Anthem":
        harmony = dict(intervals=[(-3, -50), (4, 50)], level=-10)
        doubles = (2, 30)
        p = varied(p, dict(rev=10, rsize=20, whigh=20))
        lead = f"{s} anthem for the big chorus"
    else:
        harmony = dict(intervals=[(2, -60), (4, 60), (-7, 0)], level=-10, room=4)
        doubles = (2, 35)
        lead = f"{s} stacked hook"
    return v, chain(v, p, lead, harmony=harmony, doubles=doubles)


MOOD_VARIANTS = {
    "Whisper": dict(lead="Breathy {s} whisper", changes=dict(thr=-6, deess=25, air=2, rev=-6, drive=-10),
                    fact="heavy de-essing"),
    "Late Night": dict(lead="Late-night {s} vocal", changes=dict(air=-2, low=1.5, tilt=-2, dly=6, rev=4)),
    "Dark": dict(lead="Dark {s} vocal", changes=dict(air=-4, low=2, tilt=-3, formant=-1)),
    "Airy": dict(lead="Airy {s} vocal", changes=dict(air=3, pres=1, rev=6, whigh=15)),
    "Dreamy": dict(lead="Dreamy {s} vocal", changes=dict(rev=18, rsize=25, dly=10, cho=20, whigh=20)),
    "Intimate": dict(lead="Close, intimate {s} vocal", changes=dict(rev=-8, dly=-10, ratio=-0.5)),
}


def mood_preset(name, style, variant):
    row = MOOD_VARIANTS[variant]
    p = varied(style_profile(style), row["changes"])
    if variant == "Dreamy":
        p["ddiv"] = 7
    if variant == "Late Night":
        p["revk"] = 15
    v = Values(name)
    facts = [row.get("fact"), tune_block(v, p), dynamics_block(v, p, second=False), tone_block(v, p),
             fx_block(v, p), delay_block(v, p), reverb_block(v, p)]
    cleanup_block(v, p)
    eq_block(v, p, ("mud", "air"))
    imager_block(v, p)
    output_block(v, p)
    return v, sentence(row["lead"].format(s=style_word(style)), facts)


def old_mood(name, lead, mid, midhz=None, width=None, space=None, **kw):
    """The older mood family: mid band, overall width and one space switch."""
    v = Values(name, old_ids=True)
    facts = []
    if mid is not None:
        v.core_add("g_4", mid)
        facts.append("a mid boost" if mid > 0 else "a scooped middle")
        if midhz is not None:
            v.core_add("f_4", midhz)
    if width is not None:
        v.core_add("wmid", width)
        if width >= 150:
            facts.append("a wide stereo image")
    if space is not None:
        v.core_add("dbl_on", space)
        if space == 0:
            facts.append("doubler, delay and reverb off")
    for k, val in kw.items():
        v.core_add(k, val)
    if kw.get("air", 0) >= 3:
        facts.append("lifted air")
    if kw.get("air", 0) <= -3:
        facts.append("a softened top")
    if kw.get("low", 0) >= 2:
        facts.append("extra warmth")
    if kw.get("drive", 0) > 0:
        facts.append("light saturation")
    if kw.get("deess", 0) >= 40:
        facts.append("firm de-essing")
    if kw.get("rev", 0) > 0:
        facts.append(f"{'a touch of' if kw['rev'] < 15 else 'some'} {REVERB_TEXT[int(kw.get('revk', 0))]} reverb")
    return v, sentence(lead, facts)


def mood_named(name):
    rows = {
        "Dark": lambda: old_mood(name, "Dark tone", -1.5, 600, 110, air=-4, low=2, tilt=-3, rev=18, revk=15,
                                 rsize=55, formant=-0.5, hpf=80),
        "Light": lambda: old_mood(name, "Light, bright tone", 1, None, 120, air=4, pres=2, low=-1, rev=12,
                                  hpf=120),
        "Soft": lambda: old_mood(name, "Soft, gentle tone", -1, 500, None, space=1, thr=-16, ratio=2, air=1,
                                 deess=45),
        "Airy": lambda: old_mood(name, "Airy tone", None, None, 130, air=6, pres=1, rev=20, revk=1),
        "Warm": lambda: old_mood(name, "Warm tone", 1.5, 300, None, space=0, low=3, air=-1, drive=15, satk=1),
        "Natural": lambda: old_mood(name, "Natural, barely touched sound", 0.5, None, 100, rev=8),
    }
    if name in rows:
        return rows[name]()
    p = dict(BASE)
    extra = {}
    lead = name
    if name == "Gritty":
        p.update(drive=45, satk=7, dist=20)
        lead = "Gritty, driven vocal"
    elif name == "Aggressive":
        p.update(drive=50, satk=7, ratio=6, thr=-26, dist=30, pres=4)
        lead = "Aggressive, in-your-face vocal"
    elif name == "Intimate / Whisper":
        p.update(thr=-26, deess=60, air=5, rev=6, dly=0, drive=0)
        lead = "Whisper-close vocal"
    elif name == "Dreamy":
        p.update(rev=38, rsize=80, revk=13, cho=25, dly=22, ddiv=7, whigh=150)
        lead = "Dreamy, floating vocal"
    elif name == "Haunted":
        p.update(rev=40, revk=12, formant=-1.5, lofi=15, air=-2, dly=20, ddiv=7)
        extra = dict(revrev=35)
        lead = "Haunted vocal in a cave"
    elif name == "Robot":
        p.update(speed=100, human=0, amt=100)
        extra = dict(rack=[(30, 0.2, 0.4, 0.5)])
        lead = "Robot voice"
    elif name == "Psychedelic":
        p.update(pha=40, cho=20, rev=26, dly=25, ddiv=6, dlyfb=45)
        lead = "Psychedelic vocal"
    elif name == "Wide":
        p.update(wmid=160, whigh=180, spread=30, dbl=35)
        extra = dict(haas=8)
        lead = "Wide vocal"
    elif name == "Radio Ready":
        p.update(ratio=5, thr=-24, air=5, pres=3, rev=10)
        lead = "Radio-ready vocal"
    elif name == "Distorted":
        p.update(dist=60, drive=40, satk=10)
        lead = "Distorted vocal"
    elif name == "Ensemble Lush":
        p.update(ens=45, cho=15, rev=26, rsize=65, revk=1, whigh=150, spread=20)
        lead = "Lush ensemble vocal"
    elif name == "Studio Wide":
        p.update(wmid=150, whigh=170, spread=22, rev=18, revk=3)
        lead = "Studio-wide vocal"
    elif name == "Telephone":
        p.update(hpf=450, air=-12, low=-8, lofi=25, rev=0, dly=0)
        lead = "Telephone voice"
    v = Values(name)
    if name == "Telephone":
        facts = ["a narrow band", fx_block(v, p), reverb_block(v, p)]
        v.core_add("hpf", p["hpf"])
        v.core_add("air", p["air"])
        v.core_add("low", p["low"])
        v.core_add("on_12", 1)
        v.core_add("t_12", 4)
        v.core_add("f_12", 3400)
        delay_block(v, p)
        return v, sentence(lead, facts)
    facts = [tune_block(v, p), dynamics_block(v, p), tone_block(v, p), fx_block(v, p)]
    if "rack" in extra:
        rack_block(v, extra.pop("rack"))
        facts.append("a vocoder in the rack")
    if "haas" in extra:
        v.core_add("haas", extra.pop("haas"))
        facts.append("Haas widening")
    if "revrev" in extra:
        v.core_add("revrev", extra.pop("revrev"))
        facts.append("a reversed tail")
    if p["dbl"] > 0:
        facts.append(doubler_block(v, p, 2, p["dbl"]))
    facts += [delay_block(v, p), reverb_block(v, p), imager_block(v, p, core=True)]
    cleanup_block(v, p)
    eq_block(v, p, ("mud", "presence", "air", "harsh"))
    output_block(v, p)
    full_detail(v, p)
    return v, sentence(lead, facts)


CREATIVE_VARIANTS = ["Wide", "Vintage", "Gritty", "Club"]


def creative_preset(name, style, variant):
    p = dict(style_profile(style))
    s = style_word(style)
    v = Values(name)
    facts = []
    if variant == "Wide":
        p = varied(p, dict(wmid=50, whigh=60, spread=20))
        v.core_add("haas", 6)
        facts.append("Haas widening")
        facts.append(doubler_block(v, p, 4, 40))
        lead = f"Extra-wide {s} vocal"
    elif variant == "Vintage":
        p = varied(p, dict(drive=20, tilt=-2, lofi=15, air=-2))
        p["satk"] = 1
        p["revk"] = 6
        lead = f"Vintage {s} vocal"
    elif variant == "Gritty":
        p = varied(p, dict(drive=35, dist=30))
        p["satk"] = 7
        lead = f"Gritty {s} vocal"
    else:
        p = varied(p, dict(dly=10, rev=4, air=1))
        p["ddiv"] = 4
        v.core_add("dlyduck", 60)
        v.core_add("revduck", 50)
        facts.append("echo and reverb ducked under the voice")
        lead = f"Club-ready {s} vocal"
    facts += [tune_block(v, p), dynamics_block(v, p), tone_block(v, p), fx_block(v, p), delay_block(v, p),
              reverb_block(v, p), imager_block(v, p, core=True)]
    cleanup_block(v, p)
    eq_block(v, p, ("mud", "presence", "air"))
    output_block(v, p)
    full_detail(v, p)
    return v, sentence(lead, facts)


# [SECTION] Named rows: what each listed name promises

SEVEN = [(2, -60), (4, 60), (-3, -30), (7, 30), (-7, -90), (9, 90), (11, 0)]


def named_chain(name, lead, base="Pop", changes=None, harmony=None, doubles=None, rack=None, arp=None,
                values=None, facts=(), small=False, old_rack=0, old_ids=False, taps=0):
    """A named preset: the family chain of a genre, plus what the name asks for. `small` keeps
    only the sections the name needs (no whole chain)."""
    p = dict(style_profile(base))
    if changes:
        p.update(changes)
    v = Values(name, old_ids)
    f = list(facts)
    for k, val in (values or {}).items():
        v.core_add(k, val)
    if "octdn" in v.ids:
        v.add("octdnf", -1)
    if "octup" in v.ids:
        v.add("octupf", 1)
    if taps:
        f.append(taps_block(v, taps))
    if rack:
        rack_block(v, rack, repeat_switch=old_rack)
    if arp:
        arp_block(v, *arp)
    if harmony:
        f.append(harmony_block(v, p, **harmony))
    if doubles:
        f.append(doubler_block(v, p, *doubles))
    if small:
        # Only what the name needs is core; the rest is detail that the fitting may cut.
        f += [fx_block(v, p), delay_block(v, p)]
        tune_block(v, p, core=p["speed"] <= 0)
        reverb_block(v, p, core=False)
        tone_block(v, p, core=False)
        dynamics_block(v, p, core=False, second=False)
        imager_block(v, p)
        return v, sentence(lead, f)
    f += [tune_block(v, p), dynamics_block(v, p), tone_block(v, p), fx_block(v, p), delay_block(v, p),
          reverb_block(v, p), imager_block(v, p)]
    cleanup_block(v, p)
    eq_block(v, p, ("mud", "presence", "air", "harsh"))
    output_block(v, p)
    full_detail(v, p)
    return v, sentence(lead, f)


def hooks_named(name):
    H = dict
    rows = {
        "Harmony 3rds Stack": H(lead="Thirds stacked above and below the lead",
                                harmony=H(intervals=[(2, -50), (-2, 50)])),
        "Gospel Stack": H(lead="Gospel stack", base="Gospel",
                          harmony=H(intervals=[(2, -60), (4, 60), (-3, -30), (7, 30)], room=2)),
        "Choir of One": H(lead="One voice turned into a choir", base="Cinematic",
                          harmony=H(intervals=SEVEN[:5], level=-11, room=2), doubles=(2, 25)),
        "Ghost Harmony": H(lead="Faint ghost harmony", base="R&B",
                           harmony=H(intervals=[(4, -70), (7, 70)], level=-18), changes=dict(rev=30)),
        "Dark Octave Villain": H(lead="Villain voice", base="Phonk", values=dict(octdn=70, formant=-2),
                                 facts=["an octave below"]),
        "Ping-Pong Taps": H(lead="Echoes bouncing left and right", small=True,
                            values=dict(pp=1), taps=6, changes=dict(dly=30, ddiv=3, dlyfb=40),
                            facts=["ping-pong echoes"]),
        "Stutter 16ths": H(lead="Stuttering sixteenths", small=True, rack=[(23, 0.3, 0.4, 0.0)],
                           facts=["a stutter in the rack"]),
        "Dub Echo": H(lead="Dub echo", small=True, changes=dict(dly=40, ddiv=4, dlyfb=60, dlytone=1800, rev=0)),
        "Vintage Tape Slap": H(lead="Tape slap", base="Indie",
                               changes=dict(dly=25, ddiv=0, dlyfb=10, drive=25, satk=1)),
        "Wide Doubles x4": H(lead="Four wide doubles", doubles=(4, 50)),
        "Stadium Hook": H(lead="Stadium-sized hook", base="EDM", doubles=(4, 40),
                          changes=dict(rev=32, revk=10, rsize=90)),
        "Alien Transmission": H(lead="Alien radio voice", small=True,
                                rack=[(2, 0.6, 0.4, 0.5), (3, 0.6, 0.3, 0.4), (4, 0.5, 0.4, 0.5),
                                      (6, 0.6, 0.4, 0.5), (28, 0.4, 0.5, 0.5), (15, 0.3, 0.35, 0.3)],
                                changes=dict(hpf=400, lofi=30), facts=["six rack effects from ring mod to echo"]),
        "Underwater Dream": H(lead="Muffled underwater voice", small=True,
                              rack=[(19, 0.45, 0.5, 0.1)], changes=dict(cho=35, rev=35, rsize=70),
                              facts=["a low-pass filter"]),
        "Rage Stack": H(lead="Rage stack", base="Rage", doubles=(3, 40),
                        harmony=H(intervals=[(-7, 0)], level=-12)),
        "Shimmer Heaven": H(lead="Shimmering wash", base="Cinematic", values=dict(shim=55),
                            changes=dict(rev=40, rsize=90, revk=13), facts=["octave shimmer"]),
        "Trance Gate Chop": H(lead="Trance-gated chop", small=True, rack=[(9, 0.5, 0.6, 1.0)],
                              facts=["a trance gate"]),
        "Tape Stop Drop": H(lead="Tape-stop drop", small=True, rack=[(8, 0.4, 0.3, 0.0)],
                            facts=["a tape stop in the rack"]),
        "Robot Ring": H(lead="Robotic ring voice", small=True, rack=[(2, 0.35, 0.2, 0.5)],
                        changes=dict(speed=100, human=0), facts=["a ring modulator"]),
        "Radio Sweep": H(lead="Sweeping radio filter", small=True, rack=[(19, 0.5, 0.6, 0.5)],
                         changes=dict(hpf=300), facts=["a moving filter"]),
        "Reverse Swell": H(lead="Reverse swell", small=True, values=dict(revrev=60),
                           changes=dict(rev=35, rsize=70), facts=["a reversed tail"]),
        "Throw Echo": H(lead="Echo throw", small=True, changes=dict(dly=35, ddiv=6, dlyfb=40, rev=0, speed=0)),
        "Big Hook": H(lead="Big hook", base="Pop", doubles=(2, 35), harmony=H(intervals=[(-7, 0)], level=-12),
                      changes=dict(rev=24)),
        "Swarm Ad-Lib Stack": H(lead="Swarm of ad-libs", base="Trap", doubles=(4, 55),
                                harmony=H(intervals=[(7, -40), (-7, 40)], level=-12)),
        "Swarm Monster Ad-Lib": H(lead="Monster ad-lib swarm", base="Rage", doubles=(4, 50),
                                  values=dict(octdn=60, formant=-2), facts=["an octave below"]),
        "Swarm Ad-Libs (Pitched Up)": H(lead="Pitched-up ad-lib swarm", base="Hyperpop", doubles=(4, 50),
                                        values=dict(shift=5, formant=2), facts=["a pitch lift"]),
        "Ad-Lib Throw": H(lead="Ad-lib throw", base="Trap", changes=dict(dly=32, ddiv=6, dlyfb=35, hpf=200)),
        "Octave Ad-Lib": H(lead="Ad-lib an octave up", base="Trap", values=dict(octup=60),
                           facts=["an octave above"]),
        "Harmony Stack": H(lead="Harmony stack", harmony=H(intervals=[(2, -60), (4, 60), (-3, -30)])),
        "Background Keld": H(lead="Background vocal, set back", base="R&B",
                             changes=dict(hpf=200, air=1, rev=30, whigh=150),
                             harmony=H(intervals=[(2, -70), (4, 70)], level=-10)),
        "Villain (Pitched Down)": H(lead="Pitched-down villain", base="Phonk",
                                    values=dict(shift=-5, formant=-3), facts=["a pitch drop"]),
        "Chipmunk": H(lead="Chipmunk voice", small=True, values=dict(shift=12, formant=4),
                      facts=["the pitch an octave up"]),
        "Stutter Hold FX": H(lead="Stutter hold", small=True, rack=[(23, 0.4, 0.3, 0.0)],
                             facts=["a stutter ready to hold"]),
        "Deep Chest Voice": H(lead="Deep chest voice", small=True, values=dict(formant=-2.5, low=4),
                              facts=["a lowered formant"]),
        "Gender Flip Harmony": H(lead="Harmony with the opposite voice", base="Pop", values=dict(hgender=80),
                                 harmony=H(intervals=[(7, -40), (-5, 40)])),
        "Layered Heaven": H(lead="Layered heavenly stack", base="Gospel", doubles=(2, 30),
                            harmony=H(intervals=[(2, -60), (4, 60), (7, 0)], room=2), changes=dict(rev=34)),
        "80s Gated Pop": H(lead="80s gated pop vocal", base="Pop", changes=dict(rev=30, revk=8, rsize=40)),
        "Gospel Voice Chords": H(lead="Gospel chords from your voice", base="Gospel",
                                 values=dict(hbstyle=10),
                                 harmony=H(intervals=[(2, -60), (4, 60), (6, -30), (-3, 30)])),
        "Drop 2 Choir": H(lead="Drop-2 voiced choir", base="Gospel",
                          harmony=H(intervals=[(-5, -60), (2, 60), (4, -30), (6, 30)], room=2)),
        "Seven-Voice Hook Choir": H(lead="Seven-voice hook choir", base="Pop",
                                    harmony=H(intervals=SEVEN, room=6), doubles=(4, 30)),
        "Stadium Anthem Stack": H(lead="Stadium anthem stack", base="EDM", doubles=(4, 40),
                                  harmony=H(intervals=[(-3, -50), (4, 50), (-7, 0)], room=4),
                                  changes=dict(rev=34, revk=10)),
    }
    return named_chain(name, **rows[name])


def creative_named(name):
    H = dict
    rows = {
        "Voice Chords Pop Arp": H(lead="Pop arpeggio built from your voice", arp=(0, 13, 70, 3),
                                  facts=["chords from the voice"]),
        "Vocal Pluck Keys": H(lead="Plucked keys played by the voice", arp=(2, 11, 75, 1),
                              values=dict(arpdec=180, arpsus=20)),
        "Chop Machine": H(lead="Chopped vocal", small=True,
                          rack=[(9, 0.6, 0.5, 1.0), (23, 0.3, 0.3, 0.0), (19, 0.6, 0.3, 0.5)],
                          facts=["a gate, a stutter and a filter"]),
        "Steer The Arp": H(lead="Arpeggio you steer with your singing", arp=(1, 12, 65, 2)),
        "Climbing Echo Hook": H(lead="Echoes that climb", values=dict(echoptc=5), taps=3,
                                changes=dict(dly=35, ddiv=4, dlyfb=50), facts=["pitched echoes"]),
        "Octave Rise Ad-Lib": H(lead="Ad-lib lifted an octave", base="Trap", values=dict(octup=55, shift=0),
                                changes=dict(dly=25, ddiv=6), facts=["an octave above"]),
        "Chipmunk + Monster Lead": H(lead="Lead between a chipmunk and a monster", base="Hyperpop",
                                     values=dict(octup=50, octdn=50), facts=["octaves above and below"]),
        "Monster Layer Lead": H(lead="Lead with a monster layer", base="Rage", values=dict(octdn=65),
                                facts=["an octave below"]),
        "Chipmunk Hook Stack": H(lead="Hook stack with a chipmunk layer", base="Hyperpop", values=dict(octup=55),
                                 doubles=(2, 30), facts=["an octave above"]),
        "Seven-Voice Gospel Wall": H(lead="Seven-voice gospel wall", base="Gospel",
                                     harmony=H(intervals=SEVEN, room=2)),
        "Light + Dark Doubles": H(lead="Bright and dark doubles", doubles=(2, 40),
                                  values=dict(vchar_1=3, vchar_2=-3)),
        "Tape + Fuzz Grit": H(lead="Tape and fuzz grit", base="Lo-Fi", changes=dict(dist=35, drive=40, satk=1),
                              values=dict(disttype=3)),
        "Dark Minor Choir": H(lead="Dark minor choir", base="Cinematic", values=dict(scale=0, formant=-0.5),
                              harmony=H(intervals=[(-2, -50), (2, 50), (4, 0)], room=2)),
    }
    row = rows[name]
    vals = row.get("values", {})
    vals.pop("scale", None)  # the scale belongs to the instance, never to a sound
    return named_chain(name, **row)


SYNTH_ROWS = {
    "Talk Box R&B Lead": dict(lead="Talk-box style R&B lead", base="R&B", rack=[(13, 0.4, 0.6, 0.5)],
                              old_rack=1, facts=["a formant filter"]),
    "Robot Choir Hook": dict(lead="Robot choir hook", base="EDM", rack=[(30, 0.0, 0.4, 0.5)], old_rack=2,
                             harmony=dict(intervals=[(2, -50), (4, 50)]), facts=["a vocoder"]),
    "Daft Robot Vocal": dict(lead="French-house robot vocal", base="EDM", rack=[(30, 0.5, 0.2, 0.6)],
                             old_rack=1, facts=["a vocoder"]),
    "Synthwave Vocoder Hook": dict(lead="Synthwave vocoder hook", base="EDM",
                                   rack=[(30, 0.3, 0.5, 0.6), (27, 0.3, 0.5, 0.5)], old_rack=2,
                                   facts=["a vocoder and chorus"]),
    "Dalek Monotone": dict(lead="Monotone machine voice", small=True, rack=[(2, 0.25, 0.0, 0.5)], old_rack=1,
                           facts=["a ring modulator"]),
    "Spaceship PA": dict(lead="Spaceship announcement", small=True, rack=[(4, 0.4, 0.5, 0.5)],
                         changes=dict(hpf=300, rev=30, revk=11), facts=["a comb filter"]),
    "Leslie Soul": dict(lead="Swirling soul vocal", base="Neo-Soul",
                        rack=[(29, 0.6, 0.5, 0.3)], old_rack=1, facts=["a rotary speaker"]),
    "Gospel Organ Vocal": dict(lead="Organ-like gospel vocal", base="Gospel", rack=[(29, 0.4, 0.4, 0.2)],
                               harmony=dict(intervals=[(2, -40), (4, 40)]), facts=["a rotary speaker"]),
    "Psychedelic Rotor": dict(lead="Psychedelic rotor vocal", small=True, rack=[(29, 0.8, 0.7, 0.4)],
                              old_rack=1, changes=dict(pha=30), facts=["a fast rotor"]),
    "Granular Dream": dict(lead="Granular dream", small=True, rack=[(31, 0.5, 0.4, 0.5)],
                           changes=dict(rev=35, rsize=75), facts=["granular clouds"]),
    "Frozen Ambient Pad": dict(lead="Frozen ambient pad", small=True, values=dict(frzvoc=1),
                               changes=dict(rev=45, rsize=95, revk=13), facts=["a reverb that freezes on the voice"]),
    "Hyperpop Granular Glitch": dict(lead="Hyperpop glitch", base="Hyperpop", small=True,
                                     rack=[(31, 0.2, 0.8, 0.7), (6, 0.5, 0.3, 0.4), (12, 0.6, 0.4, 0.3)],
                                     old_rack=1, facts=["granular glitches"]),
    "Octave Swarm Ad-Lib": dict(lead="Octave swarm ad-lib", base="Trap", values=dict(octup=45, octdn=45),
                                doubles=(4, 40), facts=["octaves above and below"]),
    "Vinyl Crooner": dict(lead="Crooner on vinyl", small=True, rack=[(32, 0.4, 0.3, 0.5)], old_rack=1,
                          changes=dict(rev=20, revk=6), facts=["record crackle"]),
    "Cassette Bedroom Pop": dict(lead="Cassette bedroom pop", base="Lo-Fi", rack=[(32, 0.1, 0.6, 0.6)],
                                 facts=["tape wobble"]),
    "Lo-Fi Hip-Hop Vocal": dict(lead="Lo-fi hip-hop vocal", base="Lo-Fi", small=True,
                                rack=[(32, 0.3, 0.3, 0.6)], facts=["dusty tape"]),
    "Answering Machine Intro": dict(lead="Answering-machine voice", small=True, rack=[(6, 0.4, 0.5, 0.3)],
                                    changes=dict(hpf=500, lofi=40, rev=0), facts=["a bitcrusher"]),
    "VHS Memory": dict(lead="Worn VHS memory", small=True, rack=[(32, 0.2, 0.8, 0.8)],
                       facts=["tape wobble"]),
    "Haunted Record": dict(lead="Haunted old record", small=True, rack=[(32, 0.6, 0.5, 0.7)],
                           changes=dict(rev=35, revk=12), facts=["record crackle"]),
    "Talk Box Funk": dict(lead="Funky talk-box voice", small=True, rack=[(13, 0.6, 0.7, 0.5)],
                          facts=["a formant filter"]),
}

MOVIE_ROWS = {
    "Giant Robot Villain": dict(lead="Giant robot villain", values=dict(octdn=70, formant=-3),
                                rack=[(2, 0.2, 0.3, 0.5)], facts=["an octave below"]),
    "Heroic Robot Leader": dict(lead="Heroic robot leader", values=dict(formant=-1),
                                rack=[(30, 0.4, 0.3, 0.5)], facts=["a vocoder"]),
    "God Mode - Voice From Above": dict(lead="Voice from above", values=dict(octdn=40),
                                        changes=dict(rev=45, rsize=95, revk=4), facts=["an octave below"]),
    "God Mode - Thunder Judgment": dict(lead="Thundering judgment", values=dict(octdn=60, formant=-2),
                                        changes=dict(rev=40, revk=10, dist=15), facts=["an octave below"]),
    "God Mode - Angelic Choir": dict(lead="Angelic choir", values=dict(shim=40),
                                     harmony=dict(intervals=SEVEN[:5], room=2), changes=dict(rev=45)),
    "God Mode - Voice Of Many": dict(lead="Voice of many", doubles=(4, 60),
                                     harmony=dict(intervals=[(-7, -50), (7, 50)])),
    "Elemental - Fire": dict(lead="Fire voice", changes=dict(dist=40, drive=40), values=dict(echodrv=40)),
    "Elemental - Water": dict(lead="Water voice", rack=[(1, 0.3, 0.6, 0.4)], changes=dict(cho=30),
                              facts=["a flanger"]),
    "Elemental - Earth": dict(lead="Earth voice", values=dict(octdn=45, formant=-1.5), facts=["an octave below"]),
    "Elemental - Wind": dict(lead="Wind voice", changes=dict(hpf=300, air=7),
                             values=dict(apd=45, apr=0.4, apsync=1, apdiv=7),
                             facts=["auto-pan"]),
    "Elemental - Ice": dict(lead="Ice voice", values=dict(shim=50), changes=dict(air=8, rev=35)),
    "Elemental - Lightning": dict(lead="Lightning voice", rack=[(6, 0.5, 0.4, 0.5)], changes=dict(dist=25),
                                  facts=["a bitcrusher"]),
    "Movie Trailer Narrator": dict(lead="Trailer narrator", values=dict(formant=-1.5, low=3),
                                   changes=dict(speed=0, rev=10), facts=["a deeper formant"]),
    "Modern Indie Trailer Narrator": dict(lead="Modern trailer narrator", values=dict(formant=-0.5),
                                          changes=dict(speed=0, rev=14, revk=3)),
    "Epic Trailer Narrator (Arena)": dict(lead="Epic narrator in an arena", values=dict(formant=-1.5),
                                          changes=dict(speed=0, rev=35, revk=10, rsize=90)),
}

# Narrators and single-element voices: only what the voice needs.
SMALL_MOVIE_FX = {"Movie Trailer Narrator", "Modern Indie Trailer Narrator", "Elemental - Earth",
                  "Elemental - Ice", "Elemental - Wind"}

MODULATION_ROWS = {
    "Breathing Space Lead": dict(base="R&B", changes=dict(rev=24)),
    "Trance Gate Hook": dict(base="EDM", rack=[(9, 0.5, 0.6, 1.0)], facts=["a trance gate"]),
    "Tape Wobble Dream": dict(base="Lo-Fi", changes=dict(cho=20)),
    "Beat Pump Rap": dict(base="Drill", changes=dict(rev=10)),
    "Build to the Drop": dict(base="EDM", changes=dict(rev=20, dly=20)),
    "Belt Grit": dict(base="Pop", changes=dict(drive=30, satk=2)),
    "Bright High Notes": dict(base="Pop", changes=dict(air=5)),
    "Stutter Bar Ends": dict(base="Trap", rack=[(23, 0.3, 0.3, 0.0)], facts=["a stutter"]),
    "Circling Echoes": dict(base="Cinematic", values=dict(pp=1), changes=dict(dly=30, ddiv=4, dlyfb=45)),
    "Mod Wheel Performer": dict(base="Pop", changes=dict(cho=15)),
    "Ad-lib Sweep": dict(base="Trap", changes=dict(dly=25, ddiv=6), values=dict(sweepd=40)),
    "Drifting Chorus Pad": dict(base="Cinematic", changes=dict(cho=35, rev=35, rsize=80)),
}


def modulation_preset(name):
    row = dict(MODULATION_ROWS[name])
    p = dict(style_profile(row.pop("base")))
    p.update(row.pop("changes", {}))
    v = Values(name)
    f = list(row.pop("facts", []))
    for k, val in row.pop("values", {}).items():
        v.core_add(k, val)
    if "rack" in row:
        rack_block(v, row.pop("rack"))
    f += [tune_block(v, p, core=False), reverb_block(v, p), delay_block(v, p), fx_block(v, p)]
    tone_block(v, p, core=False)
    dynamics_block(v, p, core=False, second=False)
    imager_block(v, p)
    text = sentence(name.lower(), f)
    return v, "MOD: " + text + ", moved by its own modulation"


# [SECTION] Utility

def utility_preset(name):
    v = Values(name)
    p = dict(BASE)
    if name == "Init":
        return v, "Clean starting point"
    if name == "Tune Only":
        for k in ("c_on", "eq_on", "d_on", "e_on", "f_on", "rk_on", "dbl_on", "dly_on", "rev_on", "i_on", "h_on",
                  "arp_on"):
            v.core_add(k, 0)
        v.core_add("t_on", 1)
        v.core_add("speed", 80)
        v.core_add("amt", 100)
        return v, "Pitch correction with everything else off"
    if name == "Live Performance":
        v.core_add("t_on", 1)
        v.core_add("speed", 90)
        v.core_add("human", 10)
        v.core_add("d_on", 1)
        v.core_add("thr", -22)
        v.core_add("ratio", 4)
        v.core_add("atk", 3)
        v.core_add("lon", 1)
        v.core_add("ceil", -1)
        v.core_add("rev", 8)
        v.core_add("dly", 0)
        return v, "Fast, stable tune and safe dynamics for tracking"
    if name == "Pro Vocal Chain":
        cleanup_block(v, p)
        eq_block(v, p, ("mud", "presence", "air"))
        f = [dynamics_block(v, p, second=False), tune_block(v, p)]
        return v, sentence("Clean professional chain", ["a low cut"] + f)
    if name == "Multiband Polish":
        for k, val in (("mb_on", 1), ("mbt1", -28), ("mbr1", 3), ("mbt2", -24), ("mbr2", 2), ("mbt3", -30),
                       ("mbr3", 3), ("mbxl", 220), ("mbxh", 4500), ("mbdep", 100)):
            v.core_add(k, val)
        return v, "Three-band compression that evens out lows, mids and highs"
    if name == "Sit In The Beat":
        for k, val in (("d_on", 1), ("thr", -22), ("ratio", 3), ("revduck", 40), ("dlyduck", 50),
                       ("ducksc", 1), ("rev", 14), ("dly", 12), ("dlydiv", 3)):
            v.core_add(k, val)
        return v, "Moderate compression, with echo and reverb ducking under the beat"
    if name == "Mid/Side Air":
        for k, val in (("i_on", 1), ("msair", 4), ("mspres", 1), ("mslc", 180)):
            v.core_add(k, val)
        return v, "Adds air to the sides and a little presence in the middle"
    if name == "Two-Band De-Ess (S + SH)":
        for k, val in (("d_on", 1), ("ds_on", 1), ("deess", 45), ("dsfreq", 7000), ("deess2", 35),
                       ("dsfreq2", 4200)):
            v.core_add(k, val)
        return v, "Two de-essers: one for sharp S sounds near 7 kHz, one for SH sounds near 4 kHz"
    if name == "Space Ducks Vocal + Beat":
        for k, val in (("rev", 25), ("rsize", 60), ("dly", 22), ("dlydiv", 4), ("revduck", 55),
                       ("dlyduck", 60), ("duckboth", 1)):
            v.core_add(k, val)
        return v, "Reverb and echo that duck under both the vocal and the beat"
    raise KeyError(name)


# [SECTION] Signature Styles and their chains

GROUP_BASES = ["Classic Rock", "Heavy Metal", "Pop Punk", "Alt Rock", "K-Pop Girl Group", "K-Hip-Hop", "Trap",
               "Pop", "Reggaeton", "Indie", "Pop", "Gospel", "R&B", "R&B", "Drill", "Drill", "Rage"]
GROUP_WORDS = ["rock", "metal", "punk", "alt-rock", "K-pop", "K-rap", "melodic trap", "pop", "reggaeton trap",
               "country-pop", "soft pop", "power", "R&B", "moody R&B", "melodic rap", "rap", "rage"]

TRAITS = [
    (("Scream", "Wail", "Roar", "Siren", "Shout", "Bark", "Snarl", "Fury", "Chaos"),
     dict(drive=20, ratio=1.5, pres=1.5), "a screaming edge"),
    (("Rasp", "Raspy", "Gravel-Throat", "Growl", "Raw"), dict(drive=25, satk=7), "raspy drive"),
    (("Falsetto", "Air", "Airy", "Silk", "Silky", "Breathy", "Soft", "Whisper-Close"),
     dict(air=2, deess=10, drive=-8), "extra air"),
    (("Baritone", "Croon", "Deep", "Drawl", "Doom", "Boss"), dict(low=2, air=-1, formant=-0.5), "low warmth"),
    (("Dark", "Haze", "Moody", "Gothic", "Occult", "Black"), dict(air=-2, tilt=-1.5, rev=6), "a darker tone"),
    (("Gloss", "Hyper-Gloss", "Sheen", "Polish", "Polished", "Sparkle", "Glossy", "Bright", "Clean"),
     dict(air=2, pres=1), "a glossy top"),
    (("Arena", "Stadium", "Anthem", "Spacious", "Spaces", "Epic", "Operatic", "Diva", "Power"),
     dict(rev=10, rsize=20), "a big space"),
    (("Psych", "Psychedelic"), dict(pha=25, dly=8), "phaser swirl"),
    (("Robot", "Robotic", "Hard-Tune", "Fast-Tune", "Auto-Tune", "Tune"), dict(speed=100, human=-100),
     "instant retune"),
    (("Distortion", "Clip"), dict(dist=30, drive=20), "clipped distortion"),
]


def signature_preset(name, group):
    p = dict(style_profile(GROUP_BASES[group]))
    words = set(re.split(r"[ ()]", name))
    trait_facts = []
    for keys, changes, fact in TRAITS:
        if words & set(keys):
            p = varied(p, changes)
            trait_facts.append(fact)
    if "No Tune" in name:
        p["speed"] = 0
    p["human"] = max(p["human"], 0)
    v = Values(name)
    f = trait_facts[:2]
    f += [tune_block(v, p), dynamics_block(v, p, second=False), tone_block(v, p), fx_block(v, p)]
    if words & {"Doubled", "Unison", "Layers", "Stacks", "Trio"}:
        f.append(doubler_block(v, p, 2, 35))
    if words & {"Harmonies"}:
        f.append(harmony_block(v, p, [(2, -50), (4, 50)]))
    if "Ad-Libs" in words:
        p["dly"] += 12
    f += [delay_block(v, p), reverb_block(v, p)]
    eq_block(v, p, ("mud", "presence", "air", "box", "harsh"))
    v.add("hpf", p["hpf"])
    v.add("i_on", 1)
    v.add("spread", p["spread"])
    v.add("lon", 1)
    v.add("gate", p["gate"])
    v.add("vibd", 6)
    v.add("trans", 20)
    v.add("exc", p["exc"])
    v.add("dlytone", p["dlytone"])
    v.add("rpre", p["rpre"])
    v.add("rdamp", p["rdamp"])
    v.add("knee", 4)
    v.add("mkup", p["mkup"])
    if "a darker tone" in f:
        f = [x for x in f if x != "a darker top"]
    if "extra air" in f or "a glossy top" in f:
        f = [x for x in f if x != "bright air"]
    return v, sentence(f"{GROUP_WORDS[group]} lead", f)


COMMON_CHAIN_IDS = ("hpf plos declick breath gate grange lev f_3 g_3 q_3 f_9 q_9 dyn_9 drng_9 dthr_9 knee c2_on "
                    "c2kind thr2 ratio2 dsfreq satk2 satbl exc excf dbllc dblhc dlytone dlyduck revlc revhc "
                    "revduck wlow wmid whigh spread mslc deess2 dsfreq2 atk2 rel2 knee2 sm_on sm_amt sm_mode "
                    "sm_lo sm_mid sm_hi").split()

SHARED_CHAIN = [("hpf", 100), ("plos", 40), ("declick", 25), ("breath", 20), ("gate", -62), ("grange", 30),
                ("f_3", 220), ("g_3", -1.5), ("q_3", 1), ("f_9", 3000), ("q_9", 2), ("dyn_9", 1),
                ("drng_9", -4), ("dthr_9", -30), ("knee", 6), ("c2_on", 1), ("c2kind", 2), ("thr2", -18),
                ("ratio2", 2), ("dsfreq", 7000), ("revlc", 300), ("dlyduck", 30), ("wlow", 50), ("mslc", 150),
                ("deess2", 20), ("dsfreq2", 4200), ("atk2", 20), ("rel2", 300), ("knee2", 8), ("sm_on", 1),
                ("sm_amt", 35), ("sm_mode", 0), ("sm_lo", 100), ("sm_mid", 100), ("sm_hi", 100)]

GROUP1_CHAIN = [("hpf", 100), ("plos", 40), ("declick", 25), ("breath", 15), ("gate", -58), ("grange", 30),
                ("lev", 30), ("levt", -17), ("f_3", 250), ("g_3", -1.5), ("q_3", 1), ("f_7", 1100),
                ("g_7", 1), ("q_7", 1.4), ("f_9", 3000), ("q_9", 2), ("dyn_9", 1), ("drng_9", -4),
                ("dthr_9", -28), ("knee", 4), ("c2_on", 1), ("c2kind", 5), ("thr2", -16), ("ratio2", 2),
                ("dsfreq", 6500), ("satk2", 1), ("satbl", 35), ("exc", 8), ("excf", 5000), ("dbllc", 250),
                ("dblhc", 9000), ("dblrnd", 10), ("dlytone", 3000), ("dlyduck", 40), ("revlc", 250),
                ("revhc", 9000), ("revduck", 25), ("wlow", 60), ("wmid", 105), ("whigh", 120), ("spread", 8),
                ("msair", 1), ("mslc", 150), ("deess2", 20), ("dsfreq2", 4000), ("atk2", 10), ("rel2", 150),
                ("knee2", 6), ("sm_on", 1), ("sm_amt", 50), ("sm_mode", 1), ("sm_lo", 60), ("sm_mid", 110),
                ("sm_hi", 140)]


def style_chain(group):
    """Groups 2..17: group 1's form, with the values moved by the group's own profile."""
    if group == 0:
        return GROUP1_CHAIN
    p = style_profile(GROUP_BASES[group])
    base = dict(GROUP1_CHAIN)
    heavy = p["drive"] / 60.0
    values = dict(base)
    values.update({
        "hpf": round(p["hpf"]), "breath": 15 + 10 * (p["air"] > 3), "gate": -62 + 8 * heavy,
        "lev": 25 + 10 * heavy, "f_3": 230 + 40 * heavy, "g_3": -1.5 - heavy, "dthr_9": -30 + 4 * heavy,
        "knee": 6 - 3 * heavy, "c2kind": 5 if heavy > 0.4 else 2, "thr2": p["thr"] + 4,
        "dsfreq": p["dsfreq"], "satk2": 1 if p["satk"] != 1 else 2, "satbl": 20 + 40 * heavy,
        "exc": p["exc"] + 4 * (p["air"] > 3), "dlytone": p["dlytone"] * 0.7, "revduck": 20 + 10 * heavy,
        "wmid": p["wmid"] - 5, "whigh": p["whigh"], "spread": p["spread"], "sm_amt": 40 + 15 * heavy,
        "sm_hi": 110 + 8 * p["air"],
    })
    extra = {
        "levt": -18 + 2 * heavy, "f_6": 180, "g_6": 1.5, "q_6": 0.9, "f_7": 2800 + 300 * (p["pres"] > 2),
        "g_7": p["pres"] * 0.5, "q_7": 1.2, "f_11": 11500, "g_11": max(p["air"] * 0.5, 0.5), "q_11": 0.7,
        "ckind": p["ckind"], "mb_on": 1, "mbt1": -26, "mbr1": 2.5, "mbt2": -24, "mbr2": 2, "mbt3": -30,
        "mbr3": 3, "mbup": 10 + 20 * heavy, "mbdep": 80, "satk": p["satk"], "dbl": 15, "dblrnd": 10,
        "rb_on": 1, "rbk": 9, "rbl": 35, "rbs": 30, "msair": 1 + (p["air"] > 4), "sm_xlo": 250,
        "sm_xhi": 3500, "speed": p["speed"], "amt": p["amt"], "human": p["human"], "tilt": p["tilt"] - 0.5,
        "dly": p["dly"], "dlydiv": p["ddiv"], "dlyfb": p["dlyfb"], "rev": p["rev"], "rsize": p["rsize"],
        "revk": p["revk"], "dmix": 85,
    }
    ids = COMMON_CHAIN_IDS + STYLE_GROUP_EXTRA_IDS[group].split()
    out = []
    order = [k for k, _ in GROUP1_CHAIN] + [k for k in extra]
    for k in order:
        if k in ids and k not in dict(out):
            out.append((k, values[k] if k in values else extra[k]))
    for k in ids:
        assert k in dict(out), (group, k)
    return [(k, clamp_value(k, float(val))) for k, val in out]


# [SECTION] The bank in stored order

def read_rename_order():
    text = (REPO / "src/keld/state/preset_rename.cpp").read_text()
    return [m.group(2) for m in re.finditer(r'\{"([^"]*)", "([^"]*)"\}', text)]


def build_bank():
    bank = []  # (name, category, Values, description)

    def put(category, name, made):
        v, desc = made
        bank.append((name, category, v, desc))

    style_of = {}
    for g, members in enumerate(STYLE_GROUPS):
        for n in members:
            style_of[n] = g
    order = read_rename_order()
    assert order == [n for g in STYLE_GROUPS for n in g], "rename table and style groups disagree"
    for n in order:
        put("Signature Styles", n, signature_preset(n, style_of[n]))
    for s in ROCK_STYLES + KOREAN_STYLES:
        put("HQ", f"{s} Lead", hq_preset(f"{s} Lead", s, "Lead"))
    for g in GENRES:
        for var in ("Lead", "Verse", "Radio", "Live"):
            put("HQ", f"{g} {var}", hq_preset(f"{g} {var}", g, var))
    for n in HQ_NAMED:
        put("HQ", n, hq_named(n))
    for s in ROCK_STYLES + KOREAN_STYLES:
        put("Hooks & Ad-libs", f"{s} Hook", hook_preset(f"{s} Hook", s, "Hook"))
    for g in GENRES:
        for var in HOOK_VARIANTS:
            put("Hooks & Ad-libs", f"{g} {var}", hook_preset(f"{g} {var}", g, var))
    for n in HOOKS_NAMED:
        put("Hooks & Ad-libs", n, hooks_named(n))
    for g in GENRES:
        for var in MOOD_VARIANTS:
            put("Moods", f"{g} {var}", mood_preset(f"{g} {var}", g, var))
    for n in MOODS_NAMED:
        put("Moods", n, mood_named(n))
    for g in GENRES:
        for var in CREATIVE_VARIANTS:
            put("Creative", f"{g} {var}", creative_preset(f"{g} {var}", g, var))
    for n in CREATIVE_NAMED:
        put("Creative", n, creative_named(n))
    for n in SYNTH_VINTAGE:
        put("Synth & Vintage", n, named_chain(n, **{"small": True, **SYNTH_ROWS[n]}))
    for n in UTILITY:
        put("Utility", n, utility_preset(n))
    for n in MOVIE_FX:
        put("Movie FX", n, named_chain(n, base="Cinematic", **{"small": n in SMALL_MOVIE_FX, **MOVIE_ROWS[n]}))
    for n in MODULATION:
        put("Modulation", n, modulation_preset(n))
    add_levels(bank)
    return bank


# [SECTION] Output levels

def add_levels(bank):
    """Each preset lists its output level last in its core, so fitting never cuts it, save the one
    per category whose core already fills the category's shortest list ("Init", empty, among them):
    it keeps the default level."""
    pin_min, _ = pins(bank)
    for name, category, v, _ in bank:
        v.levelled = not (pin_min[category] == name and len(v.core) == CATEGORIES[category][1])
        if v.levelled:
            v.core_add("out", LEVELS.get(name, 0.0))


def unlevelled_names():
    return [name for name, _, v, _ in build_bank() if not v.levelled]


# [SECTION] Fitting the counts

# Share of the optional detail a preset keeps before the total is fitted.
DETAIL_SHARE = {"HQ": 0.55, "Signature Styles": 0.6, "Moods": 0.5, "Hooks & Ad-libs": 0.5, "Creative": 0.5,
                "Synth & Vintage": 0.6, "Modulation": 0.6, "Movie FX": 0.6, "Utility": 1.0}


def pins(bank):
    """Per category the preset with the smallest core and the one with the longest list (first
    in stored order on ties): they show the category's fewest and most values."""
    low, high = {}, {}
    for name, category, v, _ in bank:
        if category not in low or len(v.core) < low[category][1]:
            low[category] = (name, len(v.core))
        full = len(v.core) + len(v.detail)
        if category not in high or full > high[category][1]:
            high[category] = (name, full)
    return {c: n for c, (n, _) in low.items()}, {c: n for c, (n, _) in high.items()}


def bounds(name, category, v, pin_min, pin_max):
    _, lo, hi = CATEGORIES[category]
    full = len(v.core) + len(v.detail)
    lo_i, hi_i = max(lo, len(v.core)), min(hi, full)
    if pin_min[category] == name:
        hi_i = lo_i = lo
    if pin_max[category] == name:
        lo_i = hi_i = hi
    assert lo_i <= hi_i and len(v.core) <= lo_i <= full, (name, len(v.core), full, lo, hi)
    return lo_i, hi_i


def fit_sizes(bank):
    pin_min, pin_max = pins(bank)
    sizes, limits = [], []
    for name, category, v, _ in bank:
        lo, hi = bounds(name, category, v, pin_min, pin_max)
        want = len(v.core) + round(len(v.detail) * DETAIL_SHARE[category])
        sizes.append(min(max(want, lo), hi))
        limits.append((lo, hi))
    diff = TOTAL_VALUES - sum(sizes)
    while diff:
        moved = False
        for i, (lo, hi) in enumerate(limits):
            if diff > 0 and sizes[i] < hi:
                sizes[i] += 1
                diff -= 1
                moved = True
            elif diff < 0 and sizes[i] > lo:
                sizes[i] -= 1
                diff += 1
                moved = True
            if not diff:
                break
        assert moved, "the bank cannot reach its total"
    return sizes


def kept(v, size):
    return (v.core + v.detail)[:size]


def fit_distinct(bank):
    """Removes the rarest detail ids (or brings back spare ones) until the kept lists use exactly
    the fixed number of distinct ids. Returns the kept lists."""
    banned = set()
    while True:
        for _, _, v, _ in bank:
            v.detail = [(k, x) for k, x in v.detail if k not in banned]
        sizes = fit_sizes(bank)
        lists = [kept(v, s) for (_, _, v, _), s in zip(bank, sizes)]
        ids = {k for values in lists for k, _ in values}
        if len(ids) <= DISTINCT_IDS:
            assert len(ids) == DISTINCT_IDS, f"only {len(ids)} distinct ids"
            return lists
        core_ids = {k for _, _, v, _ in bank for k, _ in v.core}
        uses = {}
        for values in lists:
            for k, _ in values:
                uses[k] = uses.get(k, 0) + 1
        spare = sorted((n, k) for k, n in uses.items() if k not in core_ids)
        assert spare, "too many ids in the presets' cores"
        banned.add(spare[0][1])


# [SECTION] Checks and output

def check_bank(bank, lists):
    names = [n for n, *_ in bank]
    assert len(bank) == 690
    assert len({n.lower() for n in names}) == 690, "names must differ ignoring case"
    counts = {}
    for (name, category, _, desc), values in zip(bank, lists):
        counts[category] = counts.get(category, 0) + 1
        assert name.isascii() and len(name) <= 31, name
        assert desc.isascii() and 18 <= len(desc) <= 191, (name, desc)
        assert ". " not in desc and not desc.endswith("."), (name, desc)
        ids = [k for k, _ in values]
        repeats = {k for k in ids if ids.count(k) > 1}
        assert repeats <= {"rk_on"}, (name, repeats)
        assert not (set(ids) & {"mid", "g_4"} == {"mid", "g_4"}), name
        assert not ("midhz" in ids and "f_4" in ids), name
        assert not ("width" in ids and set(ids) & {"wmid", "whigh", "wlow"}), name
        assert not ("s_on" in ids and set(ids) & {"dbl_on", "dly_on", "rev_on"}), name
    for category, (count, lo, hi) in CATEGORIES.items():
        assert counts[category] == count, category
        sizes = [len(v) for (_, c, _, _), v in zip(bank, lists) if c == category]
        assert min(sizes) == lo and max(sizes) == hi, (category, min(sizes), max(sizes))
    repeaters = [n for (n, c, _, _), v in zip(bank, lists) if [k for k, _ in v].count("rk_on") > 1]
    assert len(repeaters) == 9 and all(dict(zip(names, (c for _, c, _, _ in bank)))[n] == "Synth & Vintage"
                                       for n in repeaters), repeaters
    assert sum(len(v) for v in lists) == TOTAL_VALUES
    for g, chain in enumerate(style_chain(g) for g in range(17)):
        assert len(chain) == STYLE_GROUP_SIZES[g], (g + 1, len(chain))


def c_text(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"'


def c_float(x):
    if x == int(x):
        return f"{int(x)}.0f"
    return f"{x!r}f"


def value_rows(out, values):
    line = "   "
    for k, x in values:
        item = f" {{{c_text(k)}, {c_float(float(x))}}},"
        if len(line) + len(item) > 110:
            out.append(line)
            line = "   "
        line += item
    if line.strip():
        out.append(line)


def render(bank, lists):
    out = ["// Generated by scripts/presets/gen_factory_bank.py: do not edit by hand; change the script and",
           "// run it again (a test fails when this file and the script disagree).",
           "// clang-format off",
           '#include "keld/presets/factory_bank_data.h"', "", "namespace keld {", "namespace {", "",
           "using factory::ParamValue;", ""]
    out.append(f"constexpr std::array<ParamValue, {TOTAL_VALUES}> VALUES{{{{")
    offsets = []
    at = 0
    for (name, *_), values in zip(bank, lists):
        offsets.append((at, len(values)))
        at += len(values)
        if values:
            out.append("    // " + name)
            value_rows(out, values)
    out.append("}};")
    out.append("")
    out.append("constexpr std::span<const ParamValue> values_at(std::size_t at, std::size_t count) {")
    out.append("    return std::span<const ParamValue>(VALUES).subspan(at, count);")
    out.append("}")
    out.append("")
    for g in range(17):
        chain = style_chain(g)
        out.append(f"constexpr std::array<ParamValue, {len(chain)}> STYLE_CHAIN_{g + 1}{{{{")
        value_rows(out, chain)
        out.append("}};")
    out.append("")
    out.append("}  // namespace")
    out.append("")
    out.append("constinit const std::array<FactoryPreset, FACTORY_PRESET_COUNT> FACTORY_PRESETS{{")
    for (name, category, _, desc), (at, n) in zip(bank, offsets):
        out.append(f"    {{{c_text(name)}, {c_text(category)},")
        out.append(f"     {c_text(desc)},")
        out.append(f"     values_at({at}, {n})}},")
    out.append("}};")
    out.append("")
    out.append(f"constinit const std::array<ParamValue, {len(SHARED_CHAIN)}> SHARED_BASE_CHAIN{{{{")
    value_rows(out, SHARED_CHAIN)
    out.append("}};")
    out.append("")
    out.append("constinit const std::array<std::span<const ParamValue>, STYLE_CHAIN_COUNT> STYLE_CHAINS{")
    out.append("    " + ", ".join(f"STYLE_CHAIN_{g + 1}" for g in range(17)) + ",")
    out.append("};")
    out.append("")
    members = [(n, g) for g, group in enumerate(STYLE_GROUPS) for n in group if g != 6]
    out.append(f"constinit const std::array<StyleChainMember, {len(members)}> STYLE_CHAIN_MEMBERS{{{{")
    for n, g in members:
        out.append(f"    {{{c_text(n)}, {g}}},")
    out.append("}};")
    out.append("")
    out.append("}  // namespace keld")
    return "\n".join(out) + "\n"


def generate():
    bank = build_bank()
    lists = fit_distinct(bank)
    check_bank(bank, lists)
    return render(bank, lists)


def main(argv):
    return generator_main(argv, generate, __doc__)


if __name__ == "__main__":
    sys.exit(main(sys.argv))
