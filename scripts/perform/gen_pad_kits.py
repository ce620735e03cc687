#!/usr/bin/env python3
"""Generates the FX pad kit catalogue (src/keld/editor/perform/pad_catalogue_table.cpp).

The named-pad vocabulary (a name always stands for one effect and one set of knob values) and the
110 kits of categories 1..10, eight pads each, pad k coloured k. A kit lists its own pads, the
ones its name promises; a kit that lists fewer than eight is filled from its category's pool,
starting at an offset that moves with the kit's place in its category, skipping pads it already
holds. Four kits are given whole. The script refuses a table with a name outside the vocabulary,
a pad twice in one kit, two equal kits or a kit name used twice. Deterministic.

    gen_pad_kits.py OUT.cpp            write the table
    gen_pad_kits.py --check FILE.cpp   exit 1 when FILE differs from what would be written
"""

import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ beside the script in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from generated_file import generator_main  # noqa: E402

# [SECTION] Effects and note values

PAD_EFFECTS = ["THROW", "WASH", "STUTTER", "TAPE STOP", "FILTER", "PHONE", "OCT DOWN", "ROBOT", "OCT UP"]
# Rack effects 1..32, pad effect numbers 9..40.
RACK = ["Flanger", "Ring Mod", "Freq Shifter", "Comb Filter", "Haas", "Bitcrush", "Reverser", "Tape Stop",
        "Trance Gate", "Transient Shaper", "Resonator", "Ladder Filter", "Formant Filter", "Pitch Shifter",
        "Dual Delay", "Phase Distortion", "Shaper", "Stereo", "Filter", "Auto-Wah", "Gain", "Tremolo",
        "Stutter", "Sidechain", "OTT Multiband", "Compressor", "Chorus", "Phaser", "Rotary Speaker",
        "Vocoder", "Granular", "Vinyl & Tape Age"]
# The note-value scale of THROW's Time and STUTTER's Length: row i at i / 18.
DIVISIONS = ["1/64T", "1/64", "1/64D", "1/32T", "1/32", "1/32D", "1/16T", "1/16", "1/16D", "1/8T", "1/8",
             "1/8D", "1/4T", "1/4", "1/4D", "1/2T", "1/2", "1/2D", "1 Bar"]


def effect(name):
    if name in PAD_EFFECTS:
        return PAD_EFFECTS.index(name)
    return 9 + RACK.index(name)


def note(name):
    """A note value's position on the scale: its row i, written as i / 18."""
    return ("div", DIVISIONS.index(name))


# [SECTION] Vocabulary: name -> (effect, a, b, c); None keeps the effect's default

VOCABULARY = {}


def named(name, fx, a=None, b=None, c=None):
    assert name not in VOCABULARY, name
    VOCABULARY[name] = (effect(fx), a, b, c)


for v in ["1/16", "1/8T", "1/8", "1/8D", "1/4T", "1/4", "1/4D", "1/2"]:
    named(f"Throw {v}", "THROW", note(v))
for v in ["1/8D", "1/4", "1/4D", "1/2", "1 Bar"]:
    named(f"Long Throw {v}", "THROW", note(v), 0.82)
for v in ["1/16", "1/8T", "1/8"]:
    named(f"Slap {v}", "THROW", note(v), 0.3)
for v in ["1/32", "1/16T", "1/16", "1/8T", "1/8", "1/4"]:
    named(f"Stutter {v}", "STUTTER", note(v))
for v in ["1/32", "1/16T", "1/16", "1/8", "1/4"]:
    named(f"Fade Stutter {v}", "STUTTER", note(v), 0.6)
named("Big Wash", "WASH", 0.98)
named("Bright Wash", "WASH", 0.9, 0.05)
named("Dark Wash", "WASH", 0.95, 0.8)
named("Room Splash", "WASH", 0.6, 0.35, 0.7)
named("Long Stop", "TAPE STOP", 0.5)
named("Quick Stop", "TAPE STOP", 0.08)
named("Filter Down", "FILTER", 0.9)
named("Slow Sweep", "FILTER", 0.75, 0.35)
named("Squelch", "FILTER", 0.7, 0.9, 0.9)
named("Phone", "PHONE")
named("Clean Phone", "PHONE", 0.62, 0.5, 0.1)
named("Megaphone", "PHONE", 0.7, 0.45, 0.75)
named("Walkie-Talkie", "PHONE", 0.5, 0.2, 0.85)
named("Monster", "OCT DOWN")
named("Deep Double", "OCT DOWN", 0.5)
named("Chipmunk", "OCT UP")
named("Air Double", "OCT UP", 0.5)
named("Robot", "ROBOT")
named("Droid", "ROBOT", 0.8)
named("Low Robot", "ROBOT", 0.2)
named("Metal Tint", "ROBOT", 0.45, 0.45)
named("Jet", "Flanger", 0.2, 0.9, 0.8)
named("Bell Voice", "Ring Mod", 0.7)
named("Spiral", "Freq Shifter", 0.65, 0.6)
named("Metal Tube", "Comb Filter", 0.6, 0.85)
named("Haas", "Haas")
named("8-Bit", "Bitcrush", 0.15, 0.6)
named("AM Radio", "Bitcrush", 0.5)
named("Crush", "Bitcrush", 0.35)
named("Reverse", "Reverser")
named("Long Reverse", "Reverser", 0.8)
named("Brake", "Tape Stop")
named("Gate", "Trance Gate")
named("Chop 1/16", "Trance Gate", 0.4, 0.5)
named("Hard Chop", "Trance Gate", 0.55, 0.35, 1.0)
named("Punch", "Transient Shaper", 0.85, 0.3)
named("Drone", "Resonator", 0.4, 0.85)
named("Acid", "Ladder Filter", 0.55, 0.85, 0.5)
named("Muffled", "Ladder Filter", 0.35)
named("Underwater", "Ladder Filter", 0.22, 0.6)
named("Talk Box", "Formant Filter")
named("Vowel", "Formant Filter", 0.7, 0.7)
named("Octave Down", "Pitch Shifter", 0.25)
named("Octave Up", "Pitch Shifter", 0.75)
named("Fifth Up", "Pitch Shifter", 0.6458)
named("Ping-Pong", "Dual Delay")
named("Dub Echo", "Dual Delay", 0.55, 0.62, 0.8)
named("Fuzz", "Shaper", 0.85)
named("Hot Drive", "Shaper", 0.45)
named("Mono", "Stereo", 0.0)
named("Super Wide", "Stereo", 0.95)
named("Low-Pass", "Filter", 0.3, 0.5, 0.0)
named("High-Pass", "Filter", 0.75, 0.5, 1.0)
named("Band", "Filter", 0.5, 0.7, 0.5)
named("Wah", "Auto-Wah")
named("Deep Wah", "Auto-Wah", 0.8, 0.9, 0.8)
named("Mute Drop", "Gain", 0.0)
named("Tremolo", "Tremolo")
named("Helicopter", "Tremolo", 0.75, 0.9)
named("Repeat", "Stutter")
named("Pump", "Sidechain", 0.8)
named("OTT", "OTT Multiband", 0.8)
named("Smash", "Compressor", 0.95)
named("Chorus", "Chorus")
named("Thick", "Chorus", 0.35, 0.9, 1.0)
named("Phaser", "Phaser")
named("Slow Phase", "Phaser", 0.2, 0.8, 0.6)
named("Leslie", "Rotary Speaker")
named("Fast Leslie", "Rotary Speaker", 0.9)
named("Vocoder", "Vocoder")
named("Grains", "Granular")
named("Freeze", "Granular", 0.8, 0.2)
named("Vinyl", "Vinyl & Tape Age")
named("Old Tape", "Vinyl & Tape Age", 0.6, 0.8, 0.8)

# [SECTION] Categories: each with its pool and its kits. A kit is its name and its own pads;
# "(EFFECT)" is an unnamed pad of that effect with all defaults.

CATEGORIES = [
    ("Ad-Libs",
     ["Throw 1/4", "Throw 1/8D", "Chipmunk", "Monster", "Phone", "Stutter 1/16", "Octave Up", "Slap 1/8",
      "Big Wash", "Throw 1/8", "Air Double", "Megaphone"],
     [("Ad-Lib Essentials", ["Throw 1/4", "Throw 1/8D", "(WASH)", "Chipmunk", "Monster", "Phone",
                             "Stutter 1/16", "Octave Up"]),
      ("Ad-Lib Echo Pack", ["Throw 1/8", "Throw 1/8D", "Throw 1/4", "Long Throw 1/4D", "Slap 1/8", "Ping-Pong",
                            "Dub Echo", "Long Throw 1/2"]),
      ("Hype Man", ["Megaphone", "Slap 1/16", "Stutter 1/8", "Punch", "Smash"]),
      ("Background Whispers", ["Dark Wash", "Air Double", "Low-Pass", "Clean Phone", "Long Throw 1/4",
                               "Super Wide"]),
      ("Call & Response", ["Throw 1/4", "Slap 1/8", "Phone", "Megaphone", "Haas", "Ping-Pong"]),
      ("Ad-Lib Characters", ["Chipmunk", "Monster", "Robot", "Droid", "Walkie-Talkie", "Talk Box",
                             "Bell Voice"]),
      ("Hook Doubler", ["Air Double", "Deep Double", "Thick", "Chorus", "Haas", "Super Wide", "Fifth Up"]),
      ("Last Word Throws", ["Long Throw 1/4", "Long Throw 1/4D", "Long Throw 1/2", "Long Throw 1 Bar",
                            "Big Wash", "Dark Wash", "Long Reverse", "Freeze"]),
      ("Street Ad-Libs", ["Megaphone", "Throw 1/8", "Stutter 1/32", "Crush", "Slap 1/8T", "Hot Drive"]),
      ("Soft Ad-Libs", ["Throw 1/4T", "Room Splash", "Bright Wash", "Clean Phone", "Slow Phase", "Chorus",
                        "Air Double", "Low-Pass"])]),
    ("Transitions",
     ["Filter Down", "Big Wash", "Long Stop", "Throw 1/2", "Gate", "Reverse", "Stutter 1/8", "High-Pass",
      "Low-Pass", "Mute Drop", "Long Throw 1 Bar", "Chop 1/16"],
     [("Build-Up", ["High-Pass", "(FILTER)", "Chop 1/16", "Stutter 1/16", "Stutter 1/32", "Pump", "Octave Up",
                    "Big Wash"]),
      ("Drop Tools", ["Mute Drop", "(TAPE STOP)", "Reverse", "Big Wash", "Filter Down", "Stutter 1/8",
                      "Long Stop", "Hard Chop"]),
      ("Breakdown", ["Low-Pass", "Dark Wash", "Slow Sweep", "Long Throw 1/2", "Muffled"]),
      ("Riser Kit", ["High-Pass", "Slow Sweep", "Fade Stutter 1/16", "Octave Up", "Bright Wash", "Chop 1/16"]),
      ("Fall-Off Kit", ["Long Stop", "Octave Down", "Filter Down", "Long Throw 1 Bar", "Fade Stutter 1/8"]),
      ("Bridge Switch", ["Phone", "Low-Pass", "Haas", "Throw 1/4D", "Room Splash"]),
      ("Outro Tails", ["Long Throw 1 Bar", "Big Wash", "Dark Wash", "Freeze", "Long Reverse"]),
      ("Intro Effects", ["Low-Pass", "Phone", "Reverse", "Room Splash", "Slow Phase"]),
      ("Scene Cuts", ["Mute Drop", "Quick Stop", "Gate", "Hard Chop", "Stutter 1/4"]),
      ("Hard Switches", ["Mute Drop", "Hard Chop", "Quick Stop", "High-Pass", "Smash", "Stutter 1/16"])]),
    ("Glitch & Stutter",
     ["Stutter 1/16", "Stutter 1/32", "Stutter 1/8", "Reverse", "8-Bit", "Gate", "(TAPE STOP)", "Spiral",
      "Chop 1/16", "Grains", "Repeat", "Stutter 1/16T"],
     [("Glitch Essentials", ["Stutter 1/16", "Stutter 1/32", "Reverse", "8-Bit", "Gate"]),
      ("Stutter Ladder", ["Stutter 1/4", "Stutter 1/8", "Stutter 1/8T", "Stutter 1/16", "Stutter 1/16T",
                          "Stutter 1/32", "Fade Stutter 1/16", "Fade Stutter 1/32"]),
      ("Chopped Vocals", ["Chop 1/16", "Hard Chop", "Gate", "Stutter 1/8", "Repeat"]),
      ("Data Bend", ["8-Bit", "Crush", "Spiral", "Bell Voice", "Metal Tube"]),
      ("Broken Machine", ["Quick Stop", "(TAPE STOP)", "Brake", "Droid", "Fuzz", "8-Bit"]),
      ("Grain Lab", ["Grains", "Freeze", "Repeat", "Long Reverse", "Spiral"]),
      ("Hyperpop Glitch", ["Chipmunk", "Octave Up", "Stutter 1/32", "8-Bit", "Super Wide", "Fifth Up"]),
      ("Skip & Scratch", ["Repeat", "Reverse", "Quick Stop", "Brake", "Stutter 1/16T", "Fade Stutter 1/32"]),
      ("Micro Edits", ["Stutter 1/32", "Slap 1/16", "Quick Stop", "Chop 1/16", "Fade Stutter 1/16T"]),
      ("Glitch Rider", ["Stutter 1/8T", "Fade Stutter 1/8", "Spiral", "Jet", "Gate", "Helicopter"])]),
    ("Lo-Fi & Radio",
     ["Phone", "AM Radio", "Muffled", "Vinyl", "Old Tape", "Walkie-Talkie", "Crush", "Clean Phone",
      "Megaphone", "Low-Pass", "Long Stop", "Tremolo"],
     [("Lo-Fi Essentials", ["Vinyl", "Old Tape", "Phone", "Crush", "Muffled"]),
      ("Old Radio", ["AM Radio", "Phone", "Mono", "Vinyl", "Band"]),
      ("Cassette Deck", ["Old Tape", "Long Stop", "Quick Stop", "Tremolo", "Vinyl"]),
      ("Phone Booth", ["Phone", "Clean Phone", "Walkie-Talkie", "Megaphone", "Band"]),
      ("Dusty Sampler", ["Vinyl", "Crush", "8-Bit", "Low-Pass", "Stutter 1/8"]),
      ("Lo-Fi Bedroom", ["Old Tape", "Low-Pass", "Room Splash", "Chorus", "Slow Phase"]),
      ("Walkie Squad", ["Walkie-Talkie", "Megaphone", "Clean Phone", "Phone", "Hot Drive", "Crush"]),
      ("Broadcast", ["Clean Phone", "AM Radio", "Smash", "Mono", "High-Pass"]),
      ("Vintage Mic", ["Band", "Hot Drive", "Mono", "Vinyl", "Room Splash"]),
      ("Broken Speaker", ["Fuzz", "Crush", "Megaphone", "Hot Drive", "Tremolo"])]),
    ("Space & Ambient",
     ["Big Wash", "Bright Wash", "Dark Wash", "Room Splash", "Long Throw 1/2", "Long Throw 1 Bar", "Ping-Pong",
      "Freeze", "Chorus", "Super Wide", "Slow Phase", "Haas"],
     [("Space Essentials", ["Big Wash", "Long Throw 1/2", "Ping-Pong", "Chorus", "Haas"]),
      ("Cathedral", ["Big Wash", "Dark Wash", "Long Throw 1 Bar", "Freeze", "Drone"]),
      ("Dream Pop", ["Bright Wash", "Chorus", "Slow Phase", "Long Throw 1/4D", "Thick"]),
      ("Deep Space", ["Dark Wash", "Freeze", "Spiral", "Long Throw 1 Bar", "Octave Down"]),
      ("Halo Vocals", ["Bright Wash", "Octave Up", "Fifth Up", "Air Double", "Super Wide"]),
      ("Underwater World", ["Underwater", "Muffled", "Slow Phase", "Dark Wash", "Low-Pass"]),
      ("Ambient Echoes", ["Long Throw 1/4", "Long Throw 1/4D", "Long Throw 1/2", "Ping-Pong", "Dub Echo"]),
      ("Shimmer Pack", ["Bright Wash", "Octave Up", "Fifth Up", "Grains", "Jet"]),
      ("Wide Screen", ["Super Wide", "Haas", "Ping-Pong", "Thick", "Room Splash"]),
      ("Night Drive", ["Dark Wash", "Slow Phase", "Long Throw 1/4D", "Low-Pass", "Chorus"])]),
    ("Monster & Character",
     ["Monster", "Chipmunk", "Robot", "Droid", "Low Robot", "Metal Tint", "Bell Voice", "Octave Down",
      "Octave Up", "Talk Box", "Vocoder", "Spiral"],
     [("Monster Essentials", ["Monster", "Chipmunk", "Robot", "Octave Down", "Talk Box"]),
      ("Horror Voices", ["Monster", "Octave Down", "Long Reverse", "Dark Wash", "Spiral", "Drone"]),
      ("Cartoon Voices", ["Chipmunk", "Octave Up", "Fifth Up", "Helicopter", "Wah"]),
      ("Cyborg", ["Robot", "Droid", "Metal Tint", "Vocoder", "Metal Tube"]),
      ("Alien Transmission", ["Spiral", "Bell Voice", "Walkie-Talkie", "Droid", "Grains"]),
      ("Talk Box Funk", ["Talk Box", "Vowel", "Wah", "Deep Wah", "Fuzz"]),
      ("Vocoder Lab", ["Vocoder", "Robot", "Low Robot", "Vowel", "Thick"]),
      ("Giant & Tiny", ["Monster", "Chipmunk", "Octave Down", "Octave Up", "Deep Double", "Air Double"]),
      ("Possessed", ["Deep Double", "Monster", "Long Reverse", "Low Robot", "Dark Wash"]),
      ("Machine Choir", ["Vocoder", "Robot", "Thick", "Big Wash", "Fifth Up"])]),
    ("Rhythm & Movement",
     ["Gate", "Chop 1/16", "Pump", "Tremolo", "Helicopter", "Leslie", "Wah", "Phaser", "Throw 1/8",
      "Throw 1/8D", "Ping-Pong", "Stutter 1/8"],
     [("Rhythm Essentials", ["Gate", "Pump", "Tremolo", "Throw 1/8D", "Stutter 1/8"]),
      ("Pump It", ["Pump", "Smash", "OTT", "Gate", "Chop 1/16"]),
      ("Trance Gates", ["Gate", "Chop 1/16", "Hard Chop", "Helicopter", "Ping-Pong"]),
      ("Rotary Club", ["Leslie", "Fast Leslie", "Phaser", "Chorus", "Wah"]),
      ("Swing Echoes", ["Throw 1/8T", "Throw 1/4T", "Slap 1/8T", "Ping-Pong", "Throw 1/8D"]),
      ("Wobble Kit", ["Wah", "Deep Wah", "Helicopter", "Tremolo", "Squelch"]),
      ("Pulse Pack", ["Gate", "Tremolo", "Pump", "Chop 1/16", "Throw 1/16"]),
      ("Dub Siren", ["Dub Echo", "Long Throw 1/4D", "Spiral", "Room Splash", "Slow Sweep"]),
      ("Sidechain Fun", ["Pump", "Smash", "Gate", "Tremolo", "OTT"]),
      ("Movement", ["Jet", "Phaser", "Slow Phase", "Helicopter", "Leslie", "Wah"])]),
    ("Genre Kits",
     ["Throw 1/8", "Throw 1/4", "Big Wash", "Stutter 1/16", "Chipmunk", "Monster", "Phone", "Octave Up",
      "Ping-Pong", "Chorus", "Filter Down", "Reverse"],
     [("Trap Kit", ["Throw 1/8", "Monster", "Chipmunk", "Stutter 1/32", "Phone", "Crush"]),
      ("Drill Kit", ["Slap 1/8T", "Monster", "Stutter 1/16T", "Dark Wash", "Throw 1/8D"]),
      ("Afrobeats Kit", ["Throw 1/8D", "Slap 1/8", "Chorus", "Room Splash", "Wah"]),
      ("Reggaeton Kit", ["Throw 1/8D", "Slap 1/16", "Megaphone", "Gate", "Chorus"]),
      ("K-Pop Kit", ["Octave Up", "Air Double", "Chop 1/16", "Bright Wash", "Super Wide"]),
      ("Rock Kit", ["Fuzz", "Slap 1/8", "Megaphone", "Room Splash", "Jet"]),
      ("EDM Kit", ["High-Pass", "Pump", "Stutter 1/16", "Big Wash", "Hard Chop"]),
      ("R&B Kit", ["Throw 1/4", "Chorus", "Thick", "Room Splash", "Slow Phase"]),
      ("Gospel Kit", ["Big Wash", "Air Double", "Fifth Up", "Throw 1/2", "Thick", "Room Splash",
                      "Long Throw 1/2", "Chorus"]),
      ("Boom Bap Kit", ["Vinyl", "Slap 1/8", "Crush", "Phone", "Stutter 1/8"]),
      ("Pop Kit", ["Throw 1/4", "Big Wash", "Air Double", "Octave Up", "Stutter 1/16"]),
      ("Hyperpop Kit", ["Chipmunk", "8-Bit", "Fifth Up", "Stutter 1/32", "Super Wide", "OTT"]),
      ("Dancehall Kit", ["Dub Echo", "Megaphone", "Slap 1/16", "Throw 1/8D", "Gate"]),
      ("Metal Kit", ["Fuzz", "Monster", "Smash", "Dark Wash", "Metal Tube"]),
      ("Punk Kit", ["Megaphone", "Fuzz", "Slap 1/16", "Hot Drive", "Quick Stop"]),
      ("Synthwave Kit", ["Chorus", "Vocoder", "Long Throw 1/4D", "Dark Wash", "Jet"]),
      ("House Kit", ["Pump", "Filter Down", "Throw 1/8D", "Chop 1/16", "Phaser"]),
      ("Dubstep Kit", ["Deep Wah", "Squelch", "Monster", "Hard Chop", "Stutter 1/16T"]),
      ("Latin Pop Kit", ["Throw 1/8D", "Chorus", "Bright Wash", "Slap 1/8", "Leslie"]),
      ("Country Kit", ["Slap 1/8", "Room Splash", "Leslie", "Mono", "Throw 1/4"])]),
    ("Live Performance",
     ["Throw 1/4", "Big Wash", "Stutter 1/16", "Megaphone", "Octave Up", "Room Splash", "Slap 1/8",
      "Filter Down", "Long Throw 1/2", "Phone", "Gate", "Chorus"],
     [("Stage Essentials", ["Throw 1/4", "Room Splash", "Slap 1/8", "Big Wash", "Megaphone"]),
      ("Crowd Hype", ["Megaphone", "Stutter 1/8", "Throw 1/8", "Pump", "Big Wash"]),
      ("Encore", ["Long Throw 1 Bar", "Big Wash", "Air Double", "Super Wide", "Freeze"]),
      ("Freestyle Session", ["Slap 1/8", "Stutter 1/16", "Monster", "Chipmunk", "Phone"]),
      ("Acoustic Night", ["Room Splash", "Slap 1/8", "Chorus", "Bright Wash", "Throw 1/4D"]),
      ("Club PA", ["Megaphone", "Pump", "Filter Down", "Throw 1/8D", "Smash"]),
      ("Stream Kit", ["Phone", "Chipmunk", "Monster", "Robot", "Walkie-Talkie"]),
      ("Podcast Fun", ["Clean Phone", "Megaphone", "Reverse", "Mute Drop", "Room Splash"]),
      ("Karaoke Night", ["Room Splash", "Big Wash", "Air Double", "Throw 1/4", "Chorus"]),
      ("DJ Booth", ["Filter Down", "Long Stop", "Stutter 1/8", "Throw 1/2", "Gate", "Reverse"])]),
    ("Texture & Color",
     ["Fuzz", "Hot Drive", "Crush", "Low-Pass", "High-Pass", "Band", "Chorus", "Phaser", "Jet", "Octave Up",
      "Octave Down", "Ping-Pong"],
     [("Drive Pack", ["Hot Drive", "Fuzz", "Crush", "Smash", "OTT", "8-Bit"]),
      ("Filter Pack", ["Low-Pass", "High-Pass", "Band", "Acid", "Filter Down", "Wah"]),
      ("Modulation Pack", ["Chorus", "Phaser", "Jet", "Tremolo", "Leslie", "Slow Phase",
                          "Helicopter", "Fast Leslie"]),
      ("Pitch Pack", ["Octave Up", "Octave Down", "Fifth Up", "Chipmunk", "Monster", "Deep Double",
                     "Air Double", "Robot"]),
      ("Delay Pack", ["Throw 1/8", "Throw 1/4", "Ping-Pong", "Dub Echo", "Slap 1/8", "Long Throw 1/2",
                      "Slap 1/16", "Long Throw 1 Bar"]),
      ("Reverb Pack", ["Big Wash", "Bright Wash", "Dark Wash", "Room Splash", "Freeze", "(WASH)",
                       "Long Reverse", "Drone"]),
      ("Formant Pack", ["Talk Box", "Vowel", "Wah", "Deep Wah", "Vocoder"]),
      ("Stereo Pack", ["Super Wide", "Mono", "Haas", "Ping-Pong", "Thick", "Chorus", "Jet", "Air Double"]),
      ("Metallic Pack", ["Bell Voice", "Metal Tube", "Metal Tint", "Jet", "Spiral", "Drone"]),
      ("Warm & Vintage", ["Vinyl", "Old Tape", "Hot Drive", "Leslie", "Room Splash"])]),
]

PADS_PER_KIT = 8
POOL_STEP = 3  # each kit starts filling this many pool places after the kit before it


def kit_pads(own, pool, place):
    pads = list(own)
    start = (place * POOL_STEP) % len(pool)
    for k in range(len(pool)):
        if len(pads) == PADS_PER_KIT:
            break
        candidate = pool[(start + k) % len(pool)]
        if candidate not in pads:
            pads.append(candidate)
    return pads


def resolve(token):
    """(name, effect, a, b, c) of a kit token."""
    if token.startswith("(") and token.endswith(")"):
        return ("", effect(token[1:-1]), None, None, None)
    fx, a, b, c = VOCABULARY[token]
    return (token, fx, a, b, c)


def build():
    kits = []
    for category, (title, pool, rows) in enumerate(CATEGORIES):
        for place, (name, own) in enumerate(rows):
            kits.append((name, category, [resolve(t) for t in kit_pads(own, pool, place)]))
    return kits


def check():
    problems = []
    for title, pool, rows in CATEGORIES:
        for token in pool + [t for _, own in rows for t in own]:
            if not (token.startswith("(") or token in VOCABULARY):
                problems.append(f"{title}: {token} is not a named pad")
        if len(pool) < PADS_PER_KIT:
            problems.append(f"{title}: a pool of {len(pool)}")
    if problems:
        return problems
    kits = build()
    names = [k[0] for k in kits]
    if len(kits) != 110 or len(set(names)) != len(names):
        problems.append("110 kits with names of their own")
    for name, _, pads in kits:
        if len(pads) != PADS_PER_KIT:
            problems.append(f"{name}: {len(pads)} pads")
        named_pads = [p[0] for p in pads if p[0]]
        if len(set(named_pads)) != len(named_pads):
            problems.append(f"{name}: a pad twice")
    if len({tuple(tuple(p) for p in k[2]) for k in kits}) != len(kits):
        problems.append("two kits hold the same pads")
    return problems


# [SECTION] Output


def value(v):
    if v is None:
        return "DEF"
    if isinstance(v, tuple):
        return f"{v[1]}.0f / 18.0f"
    text = f"{v:.4f}".rstrip("0").rstrip(".")
    return text + ("f" if "." in text else ".0f")


def generate():
    lines = [
        "// Generated by scripts/perform/gen_pad_kits.py: do not edit by hand; change the script",
        "// and run it again (a test fails when this file and the script disagree).",
        "// clang-format off",
        '#include "keld/editor/perform/pad_catalogue.h"',
        "",
        "#include <limits>",
        "",
        "namespace keld {",
        "",
        "namespace {",
        "constexpr float DEF = std::numeric_limits<float>::quiet_NaN();  // the effect's default",
        "}  // namespace",
        "",
        "const std::array<NamedPad, NAMED_PAD_COUNT> NAMED_PADS{{",
    ]
    for name, (fx, a, b, c) in VOCABULARY.items():
        lines.append(f'    {{"{name}", {fx}, {value(a)}, {value(b)}, {value(c)}}},')
    lines += ["}};", "", "const std::array<CatalogueRow, CATALOGUE_ROW_COUNT> CATALOGUE_ROWS{{"]
    for name, category, pads in build():
        lines.append(f'    {{"{name}", {category}, {{{{')
        for color, (pname, fx, a, b, c) in enumerate(pads):
            lines.append(f'        {{"{pname}", {fx}, {value(a)}, {value(b)}, {value(c)}, {color}}},')
        lines.append("    }}},")
    lines += ["}};", "", "}  // namespace keld", ""]
    return "\n".join(lines)


def main(argv):
    return generator_main(argv, generate, __doc__, check())


if __name__ == "__main__":
    sys.exit(main(sys.argv))
