#!/usr/bin/env python3
"""Generates the rack's factory presets (src/keld/presets/rack_preset_table.cpp).

25 presets for each of the 32 rack effects, in their stored order: a name, a one-sentence
description, the knob positions A to F (0..1) and the mix (percent). Where a name promises a
value (a note length, a pan, a gain, a note, an interval), the position is worked out from the
value with the same mapping the rack's knobs use (src/keld/stages/rack/rack_catalogue.h), so the
knob reads what the name says. The script refuses to write a table in which two presets of one
effect lie within the slot stepper's tolerances (0.002 on A to F, 0.6 on the mix), since the
stepper could then not tell them apart. Deterministic: the same script always writes the same file.

    gen_rack_presets.py OUT.cpp            write the table
    gen_rack_presets.py --check FILE.cpp   exit 1 when FILE differs from what would be written
"""

import math
import sys
from pathlib import Path

sys.dont_write_bytecode = True  # no __pycache__ beside the script in the source tree
sys.path.insert(0, str(Path(__file__).resolve().parent.parent))
from generated_file import generator_main  # noqa: E402

# [SECTION] Knob positions from the values they stand for

# The tempo-synced knobs' note lengths (NOTE_DIVISION, rack_divisions.h): row i at i / 18.
DIVISIONS = ["1/64T", "1/64", "1/64D", "1/32T", "1/32", "1/32D", "1/16T", "1/16", "1/16D", "1/8T",
             "1/8", "1/8D", "1/4T", "1/4", "1/4D", "1/2T", "1/2", "1/2D", "1 Bar"]
# The reverser's lengths (REVERSER_DIVISION) and their positions.
REVERSER = {"1/16": 0.0, "1/8T": 0.125, "1/8": 0.25, "1/4T": 0.3325, "1/8D": 0.4175, "1/4": 0.5,
            "1/2T": 0.5825, "1/4D": 0.6675, "1/2": 0.75, "1/2D": 0.875, "1 Bar": 1.0}
# The sidechain's pump notes (PUMP_NOTE, rack_tables.h): row i at i / 12.
PUMP = ["1/16", "1/8T", "1/16D", "1/8", "1/4T", "1/8D", "1/4", "1/2T", "1/4D", "1/2", "1/1T",
        "1/2D", "1 Bar"]
NOTES = {"C": 0, "C#": 1, "D": 2, "D#": 3, "E": 4, "F": 5, "F#": 6, "G": 7, "G#": 8, "A": 9,
         "A#": 10, "Bb": 10, "B": 11}


def div(name):
    """A tempo-synced knob on the note length `name`."""
    return DIVISIONS.index(name) / 18


def rev(name):
    """The reverser's Length knob on `name`."""
    return REVERSER[name]


def pump(name):
    """The sidechain's Pump Note knob on `name`."""
    return PUMP.index(name) / 12


def midi(note):
    """MIDI number of a note name such as "C4" or "Bb3" (60 = C4)."""
    return NOTES[note[:-1]] + 12 * (int(note[-1]) + 1)


def res_note(note):
    """The resonator's Note knob (36 + 48 x v, whole notes)."""
    return (midi(note) - 36) / 48


def carrier(note):
    """The vocoder's Carrier knob on a fixed note (0.04 + 0.96 x (n - 36) / 36)."""
    return 0.04 + 0.96 * (midi(note) - 36) / 36


def bip(x):
    """A bipolar knob at x of its travel (-1 .. 1)."""
    return (x + 1) / 2


def pan(p):
    """A pan knob at p (-100 left .. 100 right)."""
    return bip(p / 100)


def gain_db(db):
    """The Gain effect's Gain knob (-24 .. 24 dB)."""
    return (db + 24) / 48


def semis(n):
    """The pitch shifter's Semitones knob (-24 .. 24)."""
    return (n + 24) / 48


def grain_semis(n):
    """The granular effect's Pitch knob (-12 .. 12)."""
    return (n + 12) / 24


def power(lo, ratio, value):
    """A knob reading lo x ratio^v, at `value`."""
    return math.log(value / lo) / math.log(ratio)


def cutoff(hz):
    """The filters' Cutoff knob (20 x 1000^v Hz)."""
    return power(20, 1000, hz)


def choice(i, count):
    """Whole-number knob with `count` choices, on choice i."""
    return i / (count - 1)


# [SECTION] Rows: per effect, (name, description, A, B, C, D, E, F, mix)

def row(name, desc, a=0.5, b=0.5, c=0.5, d=0.5, e=0.5, f=0.5, mix=100):
    return (name, desc, a, b, c, d, e, f, mix)


EFFECTS = {}

EFFECTS[1] = ("Flanger", [
    row("Jet Sweep", "Classic slow jet-plane sweep across the whole vocal", 0.1901, 0.8, 0.8684, mix=50),
    row("Subtle Shimmer", "A faint, slow flange that adds motion without drawing attention", 0.15, 0.3, 0.6, 0.3, mix=25),
    row("Through-Zero Feel", "Deep sweep close to zero delay for a tape-style through-zero swoosh", 0.2, 1.0, 0.7, 0.0, 0.0, mix=50),
    row("80s Pop Flange", "Bright, medium-speed flange in the style of glossy 80s pop", 0.35, 0.6, 0.75, 0.4, 0.5, 0.65, mix=45),
    row("Metallic Robot", "High feedback and a short manual delay for a ringing, metallic voice", 0.4, 0.3, 0.98, 0.1, 0.2, 0.6, mix=70),
    row("Psychedelic Swirl", "Wide, deep sweep with strong feedback that swirls around the head", 0.3, 0.9, 0.85, 1.0, 0.6, mix=60),
    row("Hook Lift", "Gentle stereo flange that makes a chorus line stand out", 0.25, 0.5, 0.7, 0.6, 0.5, 0.6, mix=35),
    row("Ad-Lib Whoosh", "Fast, deep whoosh for short ad-libs in the background", 0.55, 0.85, 0.8, 0.8, mix=65),
    row("Underwater", "Dark, slow and deep, like singing under the surface", 0.12, 0.9, 0.65, 0.5, 0.7, 0.2, mix=60),
    row("Gentle Motion", "Light movement that keeps a held note alive", 0.18, 0.35, 0.55, 0.5, 0.5, 0.45, mix=30),
    row("Space Station", "Negative feedback and a wide spread for a hollow, spacey sound", 0.22, 0.75, 0.1, 0.9, 0.4, 0.55, mix=55),
    row("Tight Comb", "Barely moving, short and resonant: a fixed comb colour", 0.05, 0.1, 0.85, 0.2, 0.1, mix=45),
    row("Vibrato Flange", "Fully wet and fast, so the pitch wobbles like a vibrato", 0.72, 0.45, 0.5, 0.0, 0.35, mix=100),
    row("Rock Vocal Jet", "A strong jet sweep for shouted rock lines", 0.28, 0.85, 0.9, 0.5, 0.55, 0.6, mix=55),
    row("Dream Pop", "Soft, washy flange with the top rolled off", 0.2, 0.7, 0.6, 0.8, 0.6, 0.35, mix=45),
    row("Hollow Tube", "Inverted feedback for a hollow, boxy tone", 0.15, 0.5, 0.05, 0.3, 0.45, mix=50),
    row("Bridge Breakdown", "Deep and slow sweep to set a breakdown apart", 0.1, 0.95, 0.88, 0.7, 0.55, mix=70),
    row("Phone Wobble", "Small, fast wobble with the lows and highs thinned", 0.6, 0.3, 0.6, 0.0, 0.3, 0.75, mix=40),
    row("Trap Ad-Lib Flange", "Quick, bright flange that makes ad-libs jump out", 0.5, 0.65, 0.78, 0.9, 0.4, 0.7, mix=55),
    row("Hyperpop Sweep", "Extreme fast sweep with heavy feedback", 0.8, 1.0, 0.95, 1.0, 0.5, 0.7, mix=75),
    row("Lush Double", "Slow, wide and light, like a second voice beside the first", 0.13, 0.4, 0.5, 1.0, 0.8, mix=35),
    row("Siren", "Fast, deep and resonant, rising and falling like a siren", 0.85, 0.9, 0.92, 0.5, 0.6, mix=60),
    row("Vintage Tape Flange", "Slow, warm flange with the highs softened, like two tape machines", 0.14, 0.85, 0.6, 0.3, 0.15, 0.35, mix=50),
    row("Edge Of Feedback", "Feedback pushed to the edge of ringing", 0.25, 0.7, 1.0, 0.5, 0.5, 0.5, mix=55),
    row("Full Wet Effect", "Only the flanged sound, no dry voice", 0.3, 0.8, 0.8, 0.5, 0.5, 0.5, mix=100),
])

EFFECTS[2] = ("Ring Mod", [
    row("Classic Robot", "A low carrier that turns the voice into a classic robot", 0.35, 0.0, 0.2, 0.5, 0.5, mix=70),
    row("Sci-Fi Monster", "A very low, wobbling carrier for a growling creature", 0.1, 0.4, 0.15, 0.5, 0.5, 0.3, mix=75),
    row("Bell Voice", "A high carrier that makes the voice ring like a bell", 0.75, 0.0, 0.2, 0.5, 0.6, 0.65, mix=50),
    row("Tremolo Growl", "A sub-audio carrier that chops the voice into a growl", 0.02, 0.3, 0.5, 0.7, mix=60),
    row("Alien Transmission", "A swept carrier with a square wobble, like a distant signal", 0.55, 0.7, 0.4, 0.9, 0.8, 0.7, mix=65),
    row("Metal Shimmer", "A bright carrier blended low for a metallic sheen", 0.85, 0.1, 0.3, 0.5, 0.7, 0.6, mix=30),
    row("Sci-Fi Radio", "A mid carrier with a thin tone, like a radio in a film", 0.5, 0.25, 0.6, 0.5, 0.3, 0.8, mix=60),
    row("Warped Chant", "A slowly drifting carrier that warps a chanted line", 0.3, 0.6, 0.05, 0.5, 0.5, 0.4, mix=55),
    row("Glitch Bleeps", "A fast square wobble for bleeping, glitchy ring tones", 0.65, 0.8, 0.9, 1.0, 0.5, 0.6, mix=60),
    row("Subtle Grit", "A low blend that adds a touch of inharmonic grit", 0.45, 0.0, 0.2, 0.5, 0.5, 0.5, mix=15),
    row("Monster Mouth", "A very low carrier with a dark tone", 0.05, 0.2, 0.3, 0.5, 0.5, 0.2, mix=80),
    row("Clang", "A high, fixed carrier for a clanging, metallic voice", 0.95, 0.0, 0.1, 0.5, 0.4, 0.6, mix=70),
    row("Wobble Bot", "A robot voice whose carrier wobbles slowly", 0.38, 0.5, 0.25, 0.5, 0.5, 0.5, mix=70),
    row("Hyperpop Fizz", "A bright, fast carrier for a fizzy, hyper edge", 0.8, 0.4, 0.8, 0.6, 0.8, 0.75, mix=45),
    row("Ghost Harmonics", "A soft blend of ringing harmonics behind the voice", 0.6, 0.2, 0.1, 0.5, 0.9, 0.4, mix=25),
    row("Space Siren", "A deep, fast carrier sweep that rises and falls", 0.5, 0.9, 0.7, 0.5, 0.6, 0.55, mix=60),
    row("Toy Robot", "A small, bright robot voice", 0.55, 0.0, 0.2, 0.5, 0.5, 0.75, mix=75),
    row("Drone Voice", "A steady low carrier that makes the line drone", 0.2, 0.0, 0.1, 0.5, 0.5, 0.4, mix=65),
    row("Bitter Edge", "A mid carrier blended in for a harsh edge", 0.6, 0.1, 0.3, 0.9, 0.5, 0.65, mix=35),
    row("Underground Tunnel", "A low carrier with a dark tone, like a voice in a tunnel", 0.25, 0.15, 0.2, 0.5, 0.3, 0.15, mix=55),
    row("Chopped Carrier", "A square wobble that chops the ring tone on and off", 0.4, 1.0, 0.6, 1.0, 0.5, 0.5, mix=60),
    row("Strange Choir", "A wide, slowly moving carrier for an eerie choir", 0.42, 0.35, 0.1, 0.5, 1.0, 0.45, mix=45),
    row("Laser Talk", "A fast, deep carrier sweep that zaps every word", 0.7, 1.0, 1.0, 0.5, 0.5, 0.7, mix=65),
    row("Old Sci-Fi Film", "A fixed robot tone with the highs rolled off, like an old film", 0.33, 0.0, 0.2, 0.5, 0.3, 0.3, mix=80),
    row("Faint Ring", "Barely there: a quiet ring behind the voice", 0.5, 0.0, 0.2, 0.5, 0.5, 0.5, mix=10),
])

EFFECTS[3] = ("Freq Shifter", [
    row("Barber Pole Up", "A small upward shift with feedback for an endlessly rising swirl", 0.56, 0.75, 0.3, mix=50),
    row("Barber Pole Down", "A small downward shift with feedback for an endlessly falling swirl", 0.44, 0.75, 0.3, mix=50),
    row("Stereo Widen", "A tiny shift spread in opposite directions to widen the voice", 0.52, 0.0, 0.9, 0.5, 1.0, mix=35),
    row("Detuned Voice", "A small shift without feedback for an uneasy, detuned feel", 0.57, 0.0, 0.4, mix=45),
    row("Robot Clang", "A large upward shift for a clanging, robotic voice", 0.85, 0.2, 0.2, 0.6, mix=70),
    row("Phasing Motion", "A shift of a few hertz that moves like a phaser", 0.53, 0.3, 0.5, mix=50),
    row("Rising Ghost", "An upward shift with long feedback that rises behind the voice", 0.6, 0.85, 0.5, 0.6, 0.6, mix=35),
    row("Falling Ghost", "A downward shift with long feedback that falls behind the voice", 0.4, 0.85, 0.5, 0.4, 0.6, mix=35),
    row("Alien Speaker", "A strong upward shift with a thin tone", 0.75, 0.1, 0.2, 0.75, mix=65),
    row("Deep Down-Shift", "A large downward shift for a dark, inharmonic voice", 0.2, 0.1, 0.2, 0.3, mix=60),
    row("Shimmer Air", "A high shift blended low for a shimmering top", 0.65, 0.4, 0.6, 0.8, 0.7, mix=25),
    row("Hyperpop Warp", "A big shift with feedback and echo for warped hooks", 0.78, 0.6, 0.7, 0.6, 0.8, 0.7, mix=55),
    row("Dial Tone", "A fixed mid shift that sounds like a line tone", 0.7, 0.0, 0.0, 0.6, 0.5, mix=60),
    row("Stereo Swirl", "A slow shift spread wide with feedback", 0.54, 0.6, 1.0, 0.5, 1.0, mix=45),
    row("Glass Tones", "A high shift with a bright tone, like glass", 0.8, 0.3, 0.4, 0.85, mix=40),
    row("Gentle Unsettle", "A slight downward shift blended low to unsettle the listener", 0.47, 0.1, 0.3, mix=25),
    row("Echoing Spiral", "A small shift with echo that spirals upward", 0.58, 0.7, 0.4, 0.5, 0.6, 0.9, mix=45),
    row("Thin Radio", "A small shift with the lows and highs thinned", 0.55, 0.2, 0.2, 0.85, 0.4, mix=50),
    row("Monster Shift", "A large downward shift for a deep monster voice", 0.15, 0.0, 0.0, 0.3, 0.5, mix=75),
    row("Chorus-Like Shift", "A shift of about a hertz spread wide, like a chorus", 0.515, 0.0, 0.8, 0.5, 0.8, mix=40),
    row("Tension Riser", "An upward spiral with strong feedback that builds tension", 0.62, 0.95, 0.5, 0.6, 0.6, 0.7, mix=45),
    row("Tension Faller", "A downward spiral with strong feedback that drops the energy", 0.38, 0.95, 0.5, 0.4, 0.6, 0.7, mix=45),
    row("Cosmic Wash", "A wide shift with heavy feedback and echo for a cosmic wash", 0.59, 0.9, 0.9, 0.5, 1.0, 0.85, mix=50),
    row("Clipped Android", "A hard upward shift with a bright tone for a clipped android voice", 0.72, 0.1, 0.1, 0.75, 0.3, mix=70),
    row("Fine Detune Width", "A fraction of a hertz spread wide: width without a clear effect", 0.505, 0.0, 1.0, 0.5, 1.0, mix=30),
])

EFFECTS[4] = ("Comb Filter", [
    row("Metal Pipe", "A ringing mid comb with strong feedback, like singing into a pipe", 0.45, 0.92, 0.2, mix=60),
    row("Hollow Tube", "A low comb with moderate feedback for a hollow tube", 0.3, 0.8, 0.4, 0.5, 0.45, mix=55),
    row("Tin Can", "A high, bright comb for a small tin-can tone", 0.75, 0.85, 0.2, 0.5, 0.7, 0.4, mix=60),
    row("Robot Resonance", "A steady ringing comb that adds a robotic pitch", 0.5, 0.95, 0.1, mix=55),
    row("Soft Colour", "A gentle comb blended low for a soft colour", 0.55, 0.65, 0.6, mix=25),
    row("Bright Ring", "A high comb that rings on the top of the voice", 0.85, 0.88, 0.1, 0.5, 0.7, mix=40),
    row("Dark Chamber", "A low comb with heavy damping, like a small dark room", 0.25, 0.85, 0.8, 0.5, 0.3, mix=45),
    row("Telephone Box", "A short comb with thinned tone, like a phone booth", 0.6, 0.75, 0.4, 0.5, 0.75, 0.3, mix=55),
    row("Chorus Shadow", "A comb detuned across the sides for a shadowy chorus", 0.5, 0.6, 0.5, 0.8, 0.5, 0.9, mix=35),
    row("Strong Pitch Ring", "Feedback near the top for a strong, pitched ring", 0.4, 0.98, 0.05, mix=50),
    row("Hyperpop Buzz", "A high buzzing comb with a bright tone", 0.7, 0.95, 0.0, 0.6, 0.8, 0.7, mix=55),
    row("Lo-Fi Pipe", "A dark pipe with heavy damping", 0.35, 0.9, 0.9, 0.5, 0.25, mix=50),
    row("Vowel Push", "A mid comb that pushes a vowel-like peak", 0.52, 0.7, 0.3, 0.5, 0.55, mix=35),
    row("Space Tube", "A wide, detuned tube with long ringing", 0.38, 0.93, 0.3, 0.9, 0.5, 1.0, mix=50),
    row("Hollow Whisper", "A light, hollow comb for whispered lines", 0.62, 0.6, 0.5, 0.5, 0.6, 0.7, mix=40),
    row("Metal Harmonic", "A high ringing comb that adds a metallic harmonic", 0.8, 0.9, 0.15, 0.6, mix=45),
    row("Cardboard Box", "A low, dull comb, like singing into a box", 0.28, 0.7, 0.7, 0.5, 0.35, mix=55),
    row("Bell Drone", "A high comb with the most feedback for a droning bell", 0.78, 0.97, 0.05, 0.5, 0.6, 0.6, mix=45),
    row("Thin Edge", "A short comb blended low for a thin edge", 0.9, 0.6, 0.3, 0.5, 0.65, mix=20),
    row("Inverted Comb", "Negative feedback for a hollow, odd-harmonic comb", 0.45, 0.1, 0.3, mix=50),
    row("Talkbox Hint", "A mid comb with a touch of detune, a hint of a talk box", 0.48, 0.75, 0.35, 0.6, 0.55, 0.6, mix=35),
    row("Static Flange", "A fixed comb that sounds like a stopped flanger", 0.65, 0.7, 0.4, 0.5, 0.5, 0.6, mix=50),
    row("Sub Rumble", "A very low comb that rumbles under the voice", 0.05, 0.85, 0.5, 0.5, 0.3, 0.4, mix=35),
    row("Glass Bottle", "A high, pure ring like blowing over a bottle", 0.72, 0.94, 0.4, 0.5, 0.6, 0.4, mix=45),
    row("Full Effect Pipe", "Only the combed sound, no dry voice", 0.45, 0.9, 0.3, 0.5, 0.5, 0.6, mix=100),
])

EFFECTS[5] = ("Haas", [
    row("Classic Width L", "A 15 ms copy on the left side for classic width", 0.375, 0.0, 0.5, 0.5, 0.5, 0.5, mix=100),
    row("Classic Width R", "A 15 ms copy on the right side for classic width", 0.375, 1.0, 0.5, 0.5, 0.5, 0.5, mix=100),
    row("Tight Width", "A short 8 ms copy that widens without a gap", 0.2, 1.0, 0.5, 0.45, mix=100),
    row("Big Width", "A 25 ms copy at full level for a big stereo image", 0.625, 1.0, 0.5, 0.55, mix=100),
    row("Edge Of Echo", "A 38 ms copy, right where width turns into echo", 0.95, 1.0, 0.5, 0.45, mix=100),
    row("Soft Width", "A quieter 12 ms copy for gentle width", 0.3, 0.0, 0.5, 0.35, mix=100),
    row("Dark Side", "A darker copy on the side, so the centre stays bright", 0.4, 1.0, 0.2, 0.5, mix=100),
    row("Airy Side", "A brighter copy on the side for an airy spread", 0.35, 0.0, 0.8, 0.5, mix=100),
    row("Double Feel", "A 30 ms copy that feels like a second take", 0.75, 1.0, 0.45, 0.45, mix=100),
    row("Phasey Close", "A very short 2 ms copy for a close, phasey width", 0.05, 1.0, 0.5, 0.5, mix=100),
    row("Ad-Lib Spread", "A wide copy with a lean, for ad-libs", 0.5, 0.0, 0.55, 0.55, 0.4, mix=100),
    row("Chorus Wide", "A short copy with a touch of feedback for a chorus-like spread", 0.3, 1.0, 0.5, 0.5, 0.5, 0.6, mix=100),
    row("Radio Side", "A thin copy on the side, like a second speaker", 0.45, 0.0, 0.8, 0.4, 0.5, mix=100),
    row("Mono-Safe Hint", "A quiet copy that widens a little and sums well to mono", 0.25, 1.0, 0.5, 0.25, mix=100),
    row("Room Side", "A 20 ms copy with feedback, like a wall nearby", 0.5, 1.0, 0.4, 0.45, 0.5, 0.65, mix=100),
    row("Hook Spread", "A 22 ms copy that opens the hook wide", 0.55, 1.0, 0.55, 0.55, mix=100),
    row("Verse Narrow Width", "A quiet, short copy for a verse that stays near the centre", 0.15, 0.0, 0.5, 0.3, mix=100),
    row("Backing Wide", "A 28 ms copy at full level for backing vocals", 0.7, 0.0, 0.5, 0.6, mix=100),
    row("Whisper Width", "A soft, bright copy for whispers", 0.3, 1.0, 0.7, 0.35, mix=100),
    row("Lo-Fi Side", "A dark, thin copy on the side", 0.45, 1.0, 0.15, 0.45, mix=100),
    row("Precedence Max", "The longest copy before the ear hears an echo", 1.0, 1.0, 0.5, 0.5, mix=100),
    row("Slight Lean Left", "A copy on the right that leans the voice slightly left", 0.35, 1.0, 0.5, 0.4, pan(-15), mix=100),
    row("Slight Lean Right", "A copy on the left that leans the voice slightly right", 0.35, 0.0, 0.5, 0.4, pan(15), mix=100),
    row("Warm Width", "A warm, darker 18 ms copy", 0.45, 0.0, 0.3, 0.5, mix=100),
    row("Stereo Shout", "A loud, long copy for shouted lines", 0.8, 1.0, 0.6, 0.65, mix=100),
])

EFFECTS[6] = ("Bitcrush", [
    row("Dusty 12-Bit Sampler", "12 bits and a lower rate, like an old sampling drum machine", 4 / 14, 0.08, 0.4, 0.55, mix=100),
    row("12-Bit Warmth", "12 bits at full rate with a warm tone", 4 / 14, 0.0, 0.35, 0.55, mix=70),
    row("Golden Era Vocal", "12 bits and a gentle rate drop for a classic boom-bap vocal", 4 / 14, 0.05, 0.45, 0.6, mix=80),
    row("8-Bit Game Voice", "8 bits and a low rate, like a video game", 8 / 14, 0.15, 0.5, 0.6, mix=100),
    row("4-Bit Destroy", "4 bits and a heavy rate drop: the voice falls apart", 12 / 14, 0.4, 0.5, 0.7, 0.5, 0.4, mix=100),
    row("Telephone Lo-Fi", "A low rate and a thin tone, like a cheap phone line", 0.4, 0.2, 0.8, 0.55, mix=100),
    row("Old Cassette", "Mild crush with the highs dulled, like a worn tape", 0.3, 0.05, 0.25, 0.55, mix=60),
    row("Hyperpop Crunch", "8 bits with drive for a loud, crunchy hook", 8 / 14, 0.1, 0.6, 0.8, mix=70),
    row("Subtle Dust", "A light crush blended low for a touch of grit", 0.25, 0.02, 0.5, 0.5, mix=30),
    row("Radio Static", "A low rate with a thin, bright tone", 0.45, 0.3, 0.75, 0.6, mix=80),
    row("Aliasing Shimmer", "A strong rate drop at high bits: bright aliasing tones", 0.1, 0.5, 0.6, 0.5, mix=45),
    row("Ghost Data", "Heavy crush kept quiet behind the voice", 10 / 14, 0.3, 0.4, 0.5, mix=25),
    row("Toy Sampler", "8 bits at a low rate, like a toy keyboard", 8 / 14, 0.25, 0.55, 0.5, mix=100),
    row("Walkie Talkie", "A crushed, thin voice, like a handheld radio", 0.55, 0.2, 0.85, 0.65, mix=100),
    row("Glitch Burst", "A hard rate drop with drive for glitchy bursts", 0.65, 0.6, 0.5, 0.75, mix=85),
    row("Lo-Fi Hip Hop", "12 bits and a small rate drop with a dark tone", 4 / 14, 0.1, 0.3, 0.5, mix=65),
    row("Bitcrush Shout", "Crushed and driven for shouted lines", 0.5, 0.1, 0.55, 0.85, mix=80),
    row("Crushed Ad-Libs", "A heavy crush for ad-libs in the back", 0.6, 0.2, 0.5, 0.6, mix=90),
    row("Digital Robot", "6 bits and a low rate for a digital robot", 10 / 14, 0.35, 0.5, 0.6, mix=100),
    row("Fax Machine", "A very low rate with a thin, bright tone", 0.7, 0.7, 0.85, 0.55, mix=100),
    row("Warm Crunch", "A mild crush with a warm tone and a little drive", 0.35, 0.05, 0.3, 0.65, mix=55),
    row("Bright Digital", "A rate drop with a bright tone for a digital edge", 0.2, 0.2, 0.75, 0.5, mix=50),
    row("Arcade Hook", "8 bits, wide, for a game-like hook", 8 / 14, 0.12, 0.55, 0.6, 0.8, mix=75),
    row("Broken Speaker", "Heavy crush and drive, like a blown speaker", 0.75, 0.25, 0.6, 0.9, 0.5, 0.4, mix=100),
    row("Full Crush", "Only the crushed sound, no dry voice", 0.6, 0.3, 0.5, 0.6, mix=100),
])

EFFECTS[7] = ("Reverser", [
    row("Reverse 1/4", "Each beat played backwards", rev("1/4"), 0.5, 0.0),
    row("Reverse 1/8", "Each eighth note played backwards", rev("1/8"), 0.5, 0.0),
    row("Reverse 1/16 Glitch", "Tiny sixteenth-note pieces played backwards for a glitch", rev("1/16"), 0.3, 0.0, mix=80),
    row("Reverse 1/2 Swell", "Half-note pieces reversed into long swells", rev("1/2"), 0.8, 0.0, mix=70),
    row("Reverse Bar", "A whole bar played backwards", rev("1 Bar"), 0.7, 0.0, mix=80),
    row("Backmask Blend", "Reversed beats blended quietly under the voice", rev("1/4"), 0.6, 0.0, mix=35),
    row("Reverse Shadow", "Reversed quarters, darker, trailing behind the voice", rev("1/4"), 0.7, 0.0, 0.3, mix=40),
    row("Triplet Reverse", "Eighth-note triplets played backwards", rev("1/8T"), 0.5, 0.0, mix=85),
    row("Dotted Reverse", "Dotted eighths played backwards", rev("1/8D"), 0.5, 0.0, mix=85),
    row("Smooth Swell", "Long, soft-edged reversed swells", rev("1/2"), 1.0, 0.0, 0.45, mix=60),
    row("Choppy Reverse", "Hard-edged reversed eighths", rev("1/8"), 0.0, 0.0, mix=90),
    row("Psychedelic", "Reversed beats with feedback and width", rev("1/4"), 0.6, 0.0, 0.5, 0.9, 0.7, mix=60),
    row("Ad-Lib Reverse", "Reversed eighths for ad-libs, wide and light", rev("1/8"), 0.5, 0.0, 0.55, 0.8, mix=55),
    row("Reverse Pad", "Long, smooth reversed bars with feedback, like a pad", rev("1 Bar"), 1.0, 0.0, 0.4, 0.8, 0.65, mix=45),
    row("Ghost Words", "Reversed quarters, quiet and dark, like hidden words", rev("1/4"), 0.8, 0.0, 0.35, 0.6, mix=25),
    row("Stutter Reverse", "Short reversed sixteenths with feedback that stutter", rev("1/16"), 0.2, 0.0, 0.5, 0.5, 0.7, mix=75),
    row("Half Bar Triplet", "Half-note triplets played backwards", rev("1/2T"), 0.6, 0.0, mix=75),
    row("Quarter Triplet", "Quarter-note triplets played backwards", rev("1/4T"), 0.5, 0.0, mix=80),
    row("Dotted Half", "Dotted half notes played backwards", rev("1/2D"), 0.7, 0.0, mix=70),
    row("Bridge Rewind", "A reversed bar at full level for a rewind effect in the bridge", rev("1 Bar"), 0.5, 0.0, 0.5, 0.6),
    row("Light Reverse", "Reversed quarters blended low", rev("1/4"), 0.5, 0.0, mix=20),
    row("Trap Reverse", "Reversed eighths, a little bright, for trap hooks", rev("1/8"), 0.4, 0.0, 0.6, 0.6, mix=65),
    row("Dream Reverse", "Smooth reversed halves, wide and soft", rev("1/2"), 0.9, 0.0, 0.4, 0.9, 0.6, mix=50),
    row("Glitch Pop", "Short reversed pieces with hard edges for glitch pop", rev("1/16"), 0.1, 0.0, 0.6, 0.7, mix=70),
    row("Reverse Throw", "Reversed quarters with long feedback, thrown at the end of a line", rev("1/4"), 0.6, 0.0, 0.5, 0.7, 0.8, mix=60),
])

EFFECTS[8] = ("Tape Stop", [
    row("Classic Stop", "1 s power-down, quick restart", 0.3103, 0.1282, 0.0),
    row("Quick Brake", "A 0.3 s brake and a quick restart", 0.069, 0.1, 0.0),
    row("Long Power Down", "A 2.5 s power-down that slowly sinks", 0.8276, 0.3, 0.0, 0.7),
    row("Vinyl Stop", "A record stopping under the hand in about 0.6 s", 0.1724, 0.05, 0.0, 0.4),
    row("Slow Spin Up", "A quick stop and a slow 1.5 s spin back up", 0.15, 0.7436, 0.0),
    row("Glitch Stop", "A very short stop for glitchy cuts", 0.0, 0.0, 0.0, 0.3, 0.5, 0.6),
    row("Drop Into Hook", "A 1.5 s stop before the hook drops", 0.4828, 0.05, 0.0, 0.6),
    row("Tape Warble", "A slow, uneven stop like a warped tape", 0.55, 0.4, 0.0, 0.8, 0.5, 0.4),
    row("Half Mix Stop", "A 1 s stop blended with the dry voice", 0.3103, 0.1282, 0.0, mix=50),
    row("DJ Brake", "A 0.8 s hand brake on a turntable", 0.2414, 0.08, 0.0, 0.35),
    row("End Of Song", "A 3 s power-down to end the song", 1.0, 0.5, 0.0, 0.65, 0.5, 0.4),
    row("Trap Stop", "A short, hard stop for trap drops", 0.1, 0.06, 0.0, 0.25),
    row("Radio Off", "A dull 1.2 s power-down, like a radio switched off", 0.3793, 0.2, 0.0, 0.5, 0.4, 0.25),
    row("Stutter Brake", "A very short brake that catches on and off", 0.03, 0.02, 0.0, 0.2, 0.5, 0.55),
    row("Spin Back In", "A short stop with a 1 s spin back in", 0.2, 0.4872, 0.0),
    row("Breakdown", "A 2 s slow-down into the breakdown", 0.6552, 0.3, 0.0, 0.6),
    row("Tape Machine", "A 1.4 s reel-to-reel stop, warm and even", 0.4483, 0.25, 0.0, 0.5, 0.5, 0.4),
    row("Soft Stop", "A gentle 1.6 s slow-down with a soft edge", 0.5172, 0.3, 0.0, 0.45, 0.5, 0.35),
    row("Hyperpop Brake", "A fast, bright brake for hyperpop hooks", 0.08, 0.03, 0.0, 0.3, 0.7, 0.7),
    row("Lo-Fi Slowdown", "A dark, slow 1.8 s slowdown", 0.5862, 0.45, 0.0, 0.55, 0.5, 0.2),
    row("Turntable Pull", "A 0.5 s pull-back of the platter", 0.1379, 0.1, 0.0, 0.4, 0.5, 0.55),
    row("Long Spin Up", "A quick stop and a 2 s spin up", 0.12, 1.0, 0.0),
    row("Mid Stop", "A 1.2 s stop with an even curve", 0.3793, 0.15, 0.0),
    row("Edit Point", "A short stop to mark an edit", 0.05, 0.03, 0.0, 0.5, 0.5, 0.5, mix=90),
    row("Ghost Stop", "A stop blended low behind the voice", 0.3103, 0.2, 0.0, 0.5, 0.6, 0.4, mix=30),
])

EFFECTS[9] = ("Trance Gate", [
    row("Classic 1/16", "The classic trance gate on every sixteenth", div("1/16"), 0.5, 1.0, 0.2),
    row("Soft 1/16", "Sixteenth gating with soft edges and less depth", div("1/16"), 0.6, 0.6, 0.6),
    row("Chop 1/8", "Eighth-note chops with hard edges", div("1/8"), 0.5, 1.0, 0.1),
    row("Triplet Gate", "Eighth-note triplet gating", div("1/8T"), 0.5, 1.0, 0.2),
    row("1/16 Triplet Rolls", "Sixteenth triplets that roll fast", div("1/16T"), 0.45, 1.0, 0.15),
    row("Short Stabs", "Short eighth-note stabs", div("1/8"), 0.2, 1.0, 0.1),
    row("Long Notes", "Long quarter gates with soft edges", div("1/4"), 0.8, 0.9, 0.5),
    row("Helicopter", "Very fast gating, like rotor blades", div("1/32"), 0.5, 1.0, 0.2, 0.6),
    row("Dotted Gate", "Dotted-eighth gating that plays across the beat", div("1/8D"), 0.5, 1.0, 0.2),
    row("Half Mix Gate", "Sixteenth gating blended with the dry voice", div("1/16"), 0.5, 1.0, 0.2, mix=50),
    row("Subtle Pulse", "A gentle sixteenth pulse", div("1/16"), 0.6, 0.35, 0.5),
    row("Fast Stutter", "Thirty-second gating for a fast stutter", div("1/32"), 0.4, 1.0, 0.1),
    row("Quarter Pump", "Quarter-note gating with soft edges, like a pump", div("1/4"), 0.6, 0.8, 0.7),
    row("Trap Hi-Hat Gate", "Thirty-second triplets like rolling hi-hats", div("1/32T"), 0.5, 1.0, 0.2),
    row("House Chop", "Eighth chops with a little swing", div("1/8"), 0.55, 1.0, 0.2, 0.5, 0.6),
    row("EDM Build Gate", "Sixteenth gating, wide and deep, for a build", div("1/16"), 0.45, 1.0, 0.25, 0.7),
    row("Buzz Gate", "Sixty-fourth gating that buzzes", div("1/64"), 0.5, 1.0, 0.15),
    row("Dotted Quarter", "Dotted-quarter gating across the bar", div("1/4D"), 0.6, 1.0, 0.3),
    row("Breathing Pulse", "A slow quarter pulse with soft edges", div("1/4"), 0.7, 0.5, 0.8),
    row("Ghost Gate", "Sixteenth gating blended low", div("1/16"), 0.5, 1.0, 0.2, mix=30),
    row("Tight Staccato", "Short sixteenth gates with hard edges", div("1/16"), 0.25, 1.0, 0.05),
    row("Swing Feel Gate", "Sixteenth gating with a strong swing", div("1/16"), 0.5, 1.0, 0.2, 0.5, 0.75),
    row("Robotic Chop", "Hard, even sixteenth triplet chops", div("1/16T"), 0.5, 1.0, 0.0),
    row("Lofi Pulse", "A soft eighth pulse with less depth", div("1/8"), 0.6, 0.5, 0.6),
    row("Rave Stabs", "Short, wide sixteenth stabs", div("1/16"), 0.3, 1.0, 0.1, 0.8),
])

EFFECTS[10] = ("Transient Shaper", [
    row("Punchy Rap", "More attack and a little less sustain for punchy rap", bip(0.5), bip(-0.2), 0.6),
    row("Crisp Consonants", "Fast attack boost that sharpens consonants", bip(0.4), 0.5, 0.8, 0.5, 0.5, 0.6),
    row("Tighten Tails", "Less sustain to tighten the end of each word", 0.5, bip(-0.5), 0.5),
    row("Softer Attack", "A softer attack for a gentler start of each word", bip(-0.4), 0.5, 0.5),
    row("More Body", "More sustain for a fuller body", 0.5, bip(0.4), 0.4),
    row("Dry Room Fix", "Much less sustain to take out the room", bip(0.1), bip(-0.7), 0.6),
    row("Snap And Body", "More attack and more sustain together", bip(0.4), bip(0.3), 0.5),
    row("Fast Rap Clarity", "A fast attack boost and shorter tails for fast verses", bip(0.35), bip(-0.35), 0.85),
    row("Smooth Ballad", "A softer attack and longer sustain for ballads", bip(-0.3), bip(0.3), 0.3),
    row("Ad-Lib Pop", "A strong attack boost that makes ad-libs pop", bip(0.6), 0.5, 0.7, mix=80),
    row("De-Click", "A softer attack at full speed to tame clicks", bip(-0.6), 0.5, 0.9),
    row("Tight Doubles", "Shorter tails so doubles sit tight", bip(0.1), bip(-0.45), 0.7),
    row("Shout Punch", "A big attack boost for shouted lines", bip(0.7), bip(-0.1), 0.6, 0.45),
    row("Breath Tame", "Less sustain to push breaths down", 0.5, bip(-0.3), 0.4),
    row("Gentle Polish", "A touch more attack and body", bip(0.15), bip(0.1), 0.5),
    row("Close Mic", "More attack and less sustain, like a close microphone", bip(0.3), bip(-0.4), 0.5, 0.5, 0.5, 0.55),
    row("Far Away", "A soft attack and more sustain, like a distant microphone", bip(-0.5), bip(0.5), 0.4, 0.5, 0.5, 0.4),
    row("Drill Snap", "A fast, sharp attack boost for drill flows", bip(0.55), bip(-0.25), 0.9),
    row("Long Vowels", "Much more sustain to stretch vowels", 0.5, bip(0.6), 0.35),
    row("Half Mix Punch", "Punch blended with the dry voice", bip(0.5), bip(-0.2), 0.6, mix=50),
    row("Tight Pocket", "A little more attack and shorter tails to sit in the beat", bip(0.25), bip(-0.3), 0.65),
    row("Spoken Word", "Clear starts and natural tails for spoken word", bip(0.2), bip(-0.1), 0.55),
    row("Trap Hook", "A bright attack boost for trap hooks", bip(0.45), bip(-0.15), 0.7, 0.5, 0.5, 0.6),
    row("Soft Whisper", "A soft attack and more body for whispers", bip(-0.35), bip(0.2), 0.4),
    row("Max Snap", "The most attack and the shortest tails", 1.0, bip(-0.6), 1.0),
])

EFFECTS[11] = ("Resonator", [
    row("Ring In C", "Strings tuned to C ring along with the voice", res_note("C4"), 0.6, 0.5, mix=40),
    row("Ring In A", "Strings tuned to A ring along with the voice", res_note("A3"), 0.6, 0.5, mix=40),
    row("Ring In F", "Strings tuned to F ring along with the voice", res_note("F3"), 0.6, 0.5, mix=40),
    row("Ring In G", "Strings tuned to G ring along with the voice", res_note("G3"), 0.6, 0.5, mix=40),
    row("Ring In D", "Strings tuned to D ring along with the voice", res_note("D4"), 0.6, 0.5, mix=40),
    row("Ring In E", "Strings tuned to E ring along with the voice", res_note("E4"), 0.6, 0.5, mix=40),
    row("Ring In B Flat", "Strings tuned to B flat ring along with the voice", res_note("Bb3"), 0.6, 0.5, mix=40),
    row("Metallic Drone C", "A long, bright ring on C that drones", res_note("C3"), 0.95, 0.8, mix=50),
    row("Soft String", "A short, dark ring like a soft string", res_note("G3"), 0.4, 0.3, mix=35),
    row("Bell Ring", "A high, bright ring with a fifth above, like a bell", res_note("C5"), 0.8, 0.9, 0.5, 0.5, 0.85, mix=35),
    row("Low Hum", "A low, dark ring with an octave below", res_note("C2"), 0.7, 0.2, 0.5, 0.5, 0.2, mix=35),
    row("Harp Pluck", "A short, bright ring like a harp", res_note("A4"), 0.3, 0.75, mix=35),
    row("Sitar Buzz", "A long, bright ring with a buzzing edge", res_note("D3"), 0.85, 0.95, 0.6, mix=45),
    row("Robot Note", "A fixed, long ring that pulls the voice to one note", res_note("C3"), 0.9, 0.6, mix=70),
    row("Octave Up Shine", "A high ring an octave up that adds shine", res_note("C5"), 0.5, 0.7, mix=25),
    row("Dark Drone", "A long, low, dark drone", res_note("D2"), 0.95, 0.15, 0.5, 0.5, 0.3, mix=45),
    row("Glass Ring", "A high, pure ring like a glass", res_note("E5"), 0.75, 0.6, mix=30),
    row("Gospel Hum F", "A warm ring on F with a fifth above", res_note("F3"), 0.7, 0.4, 0.5, 0.5, 0.7, mix=35),
    row("Minor Tension", "A ring a semitone off the key for tension", res_note("C#4"), 0.7, 0.5, mix=30),
    row("Fifth Ring", "A ring on G with a fifth above", res_note("G3"), 0.65, 0.55, 0.5, 0.5, 0.9, mix=40),
    row("Short Pluck", "A very short ring on each word", res_note("E4"), 0.15, 0.6, mix=40),
    row("Wind Chime", "Wide, detuned high rings like chimes", res_note("A4"), 0.8, 0.8, 0.8, 1.0, mix=35),
    row("Throat Ring", "A low, nasal ring in the throat range", res_note("A2"), 0.5, 0.35, mix=35),
    row("Sci-Fi Tone", "A long, bright, detuned ring for a sci-fi tone", res_note("F#4"), 0.9, 0.85, 0.9, 0.8, mix=50),
    row("Subtle Tonal Glue", "A quiet ring on C that glues the voice to the key", res_note("C4"), 0.5, 0.4, mix=15),
])

EFFECTS[12] = ("Ladder Filter", [
    row("Warm Roll-Off", "A gentle 4 kHz low-pass for warmth", cutoff(4000), 0.2, 0.3, mix=100),
    row("Dark Verse", "A darker 1.5 kHz low-pass for verses", cutoff(1500), 0.25, 0.3, mix=100),
    row("Muffled Next Room", "A 600 Hz low-pass, like a voice through the wall", cutoff(600), 0.15, 0.2, mix=100),
    row("Underwater", "A low, resonant low-pass with a slow wobble", cutoff(450), 0.55, 0.3, bip(0.2), 0.3, mix=100),
    row("Acid Vocal", "A resonant low-pass that follows the voice", cutoff(1200), 0.85, 0.6, 0.5, 0.5, bip(0.5), mix=90),
    row("Ladder Warmth", "A driven 6 kHz low-pass for analogue warmth", cutoff(6000), 0.3, 0.55, mix=80),
    row("Telephone Top", "A 2.5 kHz low-pass with a resonant peak", cutoff(2500), 0.6, 0.4, mix=100),
    row("Intro Filter", "A 900 Hz low-pass for a thin intro", cutoff(900), 0.35, 0.3, mix=100),
    row("Resonant Peak", "A strong resonant peak at 2 kHz", cutoff(2000), 0.9, 0.3, mix=80),
    row("Fat Drive", "A 3 kHz low-pass driven hard for a fat tone", cutoff(3000), 0.4, 0.9, mix=75),
    row("Lo-Fi Dull", "A 1.8 kHz low-pass with no resonance", cutoff(1800), 0.0, 0.3, mix=100),
    row("Breakdown Sweep Low", "A slow sweep down low for the breakdown", cutoff(500), 0.6, 0.3, bip(0.5), 0.25, mix=100),
    row("Breakdown Sweep High", "A slow sweep up high for the breakdown", cutoff(5000), 0.6, 0.3, bip(0.5), 0.25, mix=100),
    row("Squelch", "A resonant filter opened by each word", cutoff(700), 0.9, 0.5, 0.5, 0.5, bip(0.7), mix=90),
    row("Half Mix Warmth", "A warm low-pass blended with the dry voice", cutoff(2500), 0.3, 0.5, mix=50),
    row("Radio Warm", "A warm 3.5 kHz low-pass with some drive", cutoff(3500), 0.45, 0.6, mix=100),
    row("Distant Hook", "A 1 kHz low-pass that pushes the hook back", cutoff(1000), 0.2, 0.3, mix=70),
    row("Synth Vocal", "A resonant, driven filter with a wobble, like a synth", cutoff(1500), 0.8, 0.7, bip(0.3), 0.55, mix=85),
    row("Soft Air Cut", "A soft 10 kHz low-pass that takes off the air", cutoff(10000), 0.1, 0.2, mix=100),
    row("Dirty Low", "A 400 Hz low-pass driven hard", cutoff(400), 0.5, 0.95, mix=70),
    row("Bass Voice", "A 250 Hz low-pass for a deep voice", cutoff(250), 0.4, 0.5, mix=60),
    row("Whistle Peak", "A high, sharp resonance that whistles", cutoff(4500), 0.97, 0.3, mix=50),
    row("Vintage Drive", "A driven 5 kHz low-pass for a vintage edge", cutoff(5000), 0.35, 0.8, mix=85),
    row("Ad-Lib Behind", "A 1.2 kHz low-pass for ad-libs behind the lead", cutoff(1200), 0.3, 0.3, mix=90),
    row("Open Drive", "The filter wide open and driven", 1.0, 0.2, 0.75, mix=100),
])

EFFECTS[13] = ("Formant Filter", [
    row("Ahh Choir", "An open A vowel for a choir-like tone", choice(0, 9), 0.6, 0.4286, mix=60),
    row("Ooh Pad", "A round U vowel for a soft pad", choice(8, 9), 0.6, 0.4286, mix=60),
    row("Eee Bright", "A bright I vowel", choice(4, 9), 0.6, 0.4286, mix=60),
    row("Oh Warm", "A warm O vowel", choice(6, 9), 0.55, 0.4286, mix=60),
    row("Talk Box A-E", "The vowel between A and E with a slow sweep, like a talk box", choice(1, 9), 0.75, 0.4286, bip(0.6), 0.35, mix=75),
    row("Robot Vowel", "A fixed E vowel with strong resonance", choice(2, 9), 0.9, 0.4286, mix=80),
    row("Small Mouth", "Formants shifted up for a small mouth", choice(2, 9), 0.6, 0.9, mix=60),
    row("Big Mouth", "Formants shifted down for a big mouth", choice(0, 9), 0.6, 0.1, mix=60),
    row("Monster Oh", "An O vowel shifted far down", choice(6, 9), 0.7, 0.0, mix=75),
    row("Chipmunk Ee", "An I vowel shifted far up", choice(4, 9), 0.7, 1.0, mix=75),
    row("Gentle Vowel Colour", "A light A vowel colour", choice(0, 9), 0.4, 0.4286, mix=25),
    row("Nasal Push", "A narrow E-I vowel for a nasal push", choice(3, 9), 0.8, 0.55, mix=40),
    row("Muted Ooh", "A muted U vowel with little resonance", choice(8, 9), 0.3, 0.35, mix=50),
    row("Synth Vowel", "A sweeping vowel with a wobble, like a synth", choice(4, 9), 0.8, 0.4286, bip(0.7), 0.55, mix=70),
    row("Wah Up", "A vowel that sweeps up and down like a wah", choice(5, 9), 0.75, 0.4286, bip(0.8), 0.45, mix=70),
    row("Throat", "A low O-U vowel for a throaty tone", choice(7, 9), 0.6, 0.2, mix=55),
    row("Bright Eh", "A bright E vowel", choice(2, 9), 0.65, 0.6, mix=50),
    row("Choir Blend", "A wide A-E vowel blended low for choir colour", choice(1, 9), 0.5, 0.4286, 0.5, 0.5, 0.9, mix=35),
    row("Alien Vowel", "A fast, deep vowel sweep for an alien voice", choice(4, 9), 0.85, 0.8, 1.0, 0.8, mix=75),
    row("Deep Choir", "An O vowel shifted down for a deep choir", choice(6, 9), 0.6, 0.15, 0.5, 0.5, 0.8, mix=50),
    row("Vocoder Hint", "A resonant I-O vowel, a hint of a vocoder", choice(5, 9), 0.85, 0.4286, mix=40),
    row("Doll Voice", "A small, high A vowel like a doll", choice(0, 9), 0.7, 0.95, mix=70),
    row("Giant Voice", "A U vowel shifted far down for a giant", choice(8, 9), 0.7, 0.05, mix=80),
    row("Breathy Ooh", "A soft U vowel with light resonance", choice(8, 9), 0.35, 0.5, mix=40),
    row("Full Talk Box", "Only the vowel-filtered sound, with a slow sweep", choice(1, 9), 0.8, 0.4286, bip(0.7), 0.4, mix=100),
])

EFFECTS[14] = ("Pitch Shifter", [
    row("Octave Down Layer", "A copy one octave down under the voice", semis(-12), 0.5, 0.3, mix=40),
    row("Octave Up Layer", "A copy one octave up over the voice", semis(12), 0.5, 0.3, mix=35),
    row("Fifth Above", "A copy a fifth up", semis(7), 0.5, 0.3, mix=40),
    row("Fourth Below", "A copy a fourth down", semis(-5), 0.5, 0.3, mix=40),
    row("Major Third Up", "A copy a major third up", semis(4), 0.5, 0.3, mix=40),
    row("Minor Third Up", "A copy a minor third up", semis(3), 0.5, 0.3, mix=40),
    row("Two Octaves Down", "A copy two octaves down", semis(-24), 0.5, 0.3, mix=35),
    row("Chipmunk", "The voice alone, an octave up", semis(12), 0.5, 0.0, mix=100),
    row("Deep Voice", "The voice alone, five semitones down", semis(-5), 0.5, 0.0, mix=100),
    row("Micro Detune Wide", "Copies detuned by a few cents, spread wide", semis(0), 0.58, 0.8, 0.5, 1.0, mix=35),
    row("Thick Unison", "A detuned copy for a thicker voice", semis(0), 0.6, 0.5, mix=45),
    row("Power Fifth Below", "A copy a fifth down for a powerful low layer", semis(-7), 0.5, 0.3, mix=45),
    row("Octave Spread", "Copies an octave up, spread wide", semis(12), 0.5, 0.9, 0.5, 1.0, mix=35),
    row("Halftone Up", "The voice one semitone up", semis(1), 0.5, 0.0, mix=100),
    row("Halftone Down", "The voice one semitone down", semis(-1), 0.5, 0.0, mix=100),
    row("Octave + Detune", "An octave-up copy detuned a little", semis(12), 0.6, 0.5, mix=40),
    row("Ghost Octave", "A quiet octave-up copy behind the voice", semis(12), 0.5, 0.4, mix=15),
    row("Sub Weight", "A quiet octave-down copy for weight", semis(-12), 0.5, 0.2, mix=20),
    row("Major Sixth Up", "A copy a major sixth up", semis(9), 0.5, 0.3, mix=40),
    row("Seventh Up", "A copy a minor seventh up", semis(10), 0.5, 0.3, mix=40),
    row("Two Octaves Up", "A copy two octaves up", semis(24), 0.5, 0.3, mix=30),
    row("Fifth Below Wide", "A copy a fifth down, spread wide", semis(-7), 0.5, 0.9, 0.5, 1.0, mix=40),
    row("Hyperpop Up", "The voice pitched up seven semitones with a little feedback", semis(7), 0.5, 0.2, 0.4, 0.5, 0.6, mix=90),
    row("Monster Drop", "The voice alone, an octave down", semis(-12), 0.5, 0.0, mix=100),
    row("Fine Width", "Copies a few cents apart, wide and quiet", semis(0), 0.55, 1.0, 0.5, 1.0, mix=25),
])

EFFECTS[15] = ("Dual Delay", [
    row("Ping 1/8 + 1/4", "An eighth on the left and a quarter on the right, bouncing", div("1/8"), div("1/4"), 0.4, 0.5, 0.8, mix=30),
    row("Dotted Eighth", "Dotted-eighth echoes on both sides", div("1/8D"), div("1/8D"), 0.45, 0.5, 0.5, mix=30),
    row("Triplet Spread", "Eighth triplets on the left, quarter triplets on the right", div("1/8T"), div("1/4T"), 0.4, 0.5, 0.5, 0.8, mix=30),
    row("Slapback", "One short sixteenth slap", div("1/16"), div("1/16"), 0.0, 0.55, 0.5, 0.3, mix=30),
    row("Wide Slap", "Two short slaps of different lengths, wide apart", div("1/16"), div("1/16D"), 0.05, 0.55, 0.5, 1.0, mix=30),
    row("Quarter Echo", "Quarter-note echoes on both sides", div("1/4"), div("1/4"), 0.4, 0.5, 0.5, mix=25),
    row("Half Note Throw", "Long half-note echoes for a throw", div("1/2"), div("1/2"), 0.5, 0.45, 0.5, mix=35),
    row("Rap 1/16", "Short sixteenth echoes that stay out of the way", div("1/16"), div("1/16"), 0.2, 0.5, 0.5, 0.5, mix=20),
    row("Dotted vs Straight", "A dotted eighth on the left, a straight eighth on the right", div("1/8D"), div("1/8"), 0.4, 0.5, 0.5, 0.8, mix=30),
    row("Long Wash", "Long bar echoes with high feedback", div("1/2"), div("1 Bar"), 0.75, 0.35, 0.5, 0.8, mix=30),
    row("Trap Ad-Lib Echo", "Eighth-note echoes with ping-pong for ad-libs", div("1/8"), div("1/8"), 0.45, 0.55, 0.8, mix=35),
    row("Hook Echo", "A dotted eighth and a quarter for a big hook", div("1/8D"), div("1/4"), 0.45, 0.5, 0.6, 0.8, mix=30),
    row("Ballad Echo", "Slow, soft quarter echoes", div("1/4"), div("1/4D"), 0.5, 0.35, 0.5, 0.6, mix=25),
    row("Rhythm Pattern", "A sixteenth and a dotted eighth that make a rhythm", div("1/16"), div("1/8D"), 0.35, 0.5, 0.5, 0.9, mix=30),
    row("Fast Flutter", "Very short thirty-second echoes that flutter", div("1/32"), div("1/32"), 0.6, 0.5, 0.5, mix=25),
    row("Wide Quarters", "Quarters with ping-pong, spread wide", div("1/4"), div("1/4"), 0.4, 0.5, 0.9, 1.0, mix=30),
    row("Endless Echo", "Quarter echoes that almost never stop", div("1/4"), div("1/4"), 0.95, 0.4, 0.5, mix=30),
    row("Subtle Space", "Quiet eighth echoes for a little space", div("1/8"), div("1/8"), 0.25, 0.45, 0.5, mix=12),
    row("Triplet Bounce", "Quarter triplets with ping-pong that bounce", div("1/4T"), div("1/4T"), 0.45, 0.5, 0.8, mix=30),
    row("Dub Echo", "Dark dotted-quarter echoes with high feedback", div("1/4D"), div("1/4D"), 0.8, 0.25, 0.7, mix=40),
    row("Doubling Echo", "Two very short echoes that double the voice", div("1/32"), div("1/32D"), 0.0, 0.5, 0.5, 1.0, mix=40),
    row("Spoken Word Echo", "Quiet, dark quarter echoes for spoken word", div("1/4"), div("1/4"), 0.3, 0.35, 0.3, mix=18),
    row("Bar Throw", "A whole-bar echo thrown on both sides", div("1 Bar"), div("1 Bar"), 0.5, 0.45, 0.5, mix=35),
    row("Offbeat Echo", "Dotted echoes that land off the beat", div("1/4D"), div("1/8D"), 0.4, 0.5, 0.6, mix=30),
    row("Echo Only", "Only the echoes, no dry voice", div("1/8D"), div("1/4"), 0.45, 0.5, 0.6, mix=100),
])

EFFECTS[16] = ("Phase Distortion", [
    row("Subtle Grit", "A little phase grit blended low", 0.25, 0.5, 0.5, mix=25),
    row("Gritty Edge", "Medium phase distortion for an edge", 0.5, 0.55, 0.5, 0.6, mix=45),
    row("Warped Voice", "Strong phase warping", 0.75, 0.5, 0.5, 0.6, mix=65),
    row("Dark Wobble", "Warping with a dark tone", 0.6, 0.2, 0.45, 0.55, mix=55),
    row("Lopsided", "Strong bias for an uneven, lopsided tone", 0.5, 0.5, 0.9, 0.55, mix=50),
    row("Low Bias", "Bias pulled low for a hollow tone", 0.5, 0.45, 0.1, 0.55, mix=50),
    row("Fizzy Top", "Warping with a bright tone for fizz", 0.55, 0.85, 0.5, 0.55, mix=40),
    row("Radio Warp", "Warped and thin, like a bad radio", 0.65, 0.75, 0.6, 0.6, 0.4, mix=70),
    row("Hyperpop Grit", "Hard warping with drive for hyperpop", 0.85, 0.65, 0.55, 0.8, mix=60),
    row("Soft Colour", "A soft touch of warping", 0.15, 0.5, 0.5, 0.5, mix=30),
    row("Broken Tape", "Warping with bias and a dull tone, like damaged tape", 0.7, 0.3, 0.7, 0.55, mix=60),
    row("Rage Fuzz", "Maximum warping and drive", 1.0, 0.6, 0.6, 0.95, mix=70),
    row("Underground", "Dark, driven warping", 0.6, 0.15, 0.5, 0.75, mix=60),
    row("Wobble Speaker", "Biased warping, like a loose speaker cone", 0.55, 0.4, 0.8, 0.6, mix=55),
    row("Shimmer Grit", "Light warping with a bright, wide top", 0.35, 0.8, 0.5, 0.5, 0.8, mix=35),
    row("Mid Bite", "Warping with a mid-forward tone", 0.5, 0.6, 0.5, 0.65, mix=45),
    row("Crunch Hook", "Crunchy warping to push a hook", 0.65, 0.6, 0.55, 0.7, mix=50),
    row("Ghost Warp", "Heavy warping kept quiet in the back", 0.8, 0.5, 0.5, 0.6, mix=20),
    row("Asymmetric Bite", "Biased, driven warping for an uneven bite", 0.6, 0.55, 0.85, 0.75, mix=50),
    row("Lo-Fi Warp", "Warping with a dull top", 0.55, 0.25, 0.55, 0.55, mix=55),
    row("Clean Thickener", "A very light warp that thickens the voice", 0.1, 0.5, 0.5, 0.5, mix=40),
    row("Hard Edge", "Strong warping with a bright, driven edge", 0.8, 0.7, 0.5, 0.8, mix=55),
    row("Rap Grit", "Gritty warping for rap verses", 0.45, 0.55, 0.55, 0.65, mix=35),
    row("Nasal Warp", "Warping with a narrow, nasal tone", 0.55, 0.7, 0.3, 0.6, mix=50),
    row("Full Warp", "Only the warped sound, no dry voice", 0.7, 0.5, 0.5, 0.6, mix=100),
])

EFFECTS[17] = ("Shaper", [
    row("Warm Saturation", "Gentle soft shaping for warmth", 0.3, 0.2, 0.5, 0.45, mix=50),
    row("Tape Drive", "Soft shaping with the top rolled off, like tape", 0.45, 0.25, 0.55, 0.35, mix=60),
    row("Hard Clip Shout", "Hard clipping for shouted lines", 0.75, 0.6, 0.5, 0.55, mix=65),
    row("Wavefold Fizz", "Folding shapes with a bright fizz", 0.7, 0.85, 0.5, 0.7, mix=50),
    row("Folded Robot", "Deep folding for a robotic tone", 0.85, 0.95, 0.5, 0.5, mix=70),
    row("Half Fold", "A medium fold blended with the dry voice", 0.55, 0.7, 0.5, 0.5, mix=50),
    row("Tube Warmth", "Soft, biased shaping like a tube", 0.4, 0.15, 0.6, 0.45, mix=55),
    row("Rage Distortion", "Maximum drive and hard shaping", 1.0, 0.6, 0.55, 0.6, mix=75),
    row("Subtle Edge", "A little drive for edge", 0.2, 0.3, 0.5, 0.55, mix=30),
    row("Glass Fold", "Folding with a bright tone, like glass", 0.6, 0.8, 0.5, 0.8, mix=40),
    row("Hyperpop Fold", "Heavy folding for hyperpop", 0.8, 0.9, 0.5, 0.65, mix=60),
    row("Asym Grit", "Biased shaping for uneven grit", 0.5, 0.4, 0.85, 0.55, mix=45),
    row("Speaker Crunch", "Crunchy shaping with a mid tone, like a small speaker", 0.6, 0.5, 0.6, 0.6, 0.5, mix=60),
    row("Ghost Fold", "Heavy folding kept quiet in the back", 0.75, 0.85, 0.5, 0.5, mix=20),
    row("Rap Crunch", "Crunchy shaping for rap", 0.55, 0.45, 0.5, 0.6, mix=40),
    row("Thick Body", "Soft drive with a warm tone for body", 0.35, 0.2, 0.5, 0.35, mix=45),
    row("Folded Bell", "Folding into bell-like tones", 0.65, 1.0, 0.5, 0.65, mix=45),
    row("Rock Scream", "Hard drive for rock screams", 0.85, 0.55, 0.55, 0.6, mix=65),
    row("Polite Glue", "A very gentle shape that glues", 0.15, 0.1, 0.5, 0.5, mix=35),
    row("Synth Fold", "Folding with a wobble of bias, like a synth", 0.7, 0.75, 0.65, 0.55, mix=55),
    row("Lo-Fi Clip", "Clipping with a dull top", 0.6, 0.55, 0.5, 0.3, mix=55),
    row("Metallic Fold", "Deep folding with a bright tone", 0.75, 0.95, 0.45, 0.75, mix=55),
    row("Edge On Ad-Libs", "Drive that puts an edge on ad-libs", 0.5, 0.35, 0.5, 0.6, mix=60),
    row("Warm Thickener", "Soft shaping with a warm tone", 0.25, 0.15, 0.55, 0.4, mix=40),
    row("Full Destroy", "Only the shaped sound, at full drive", 1.0, 0.8, 0.6, 0.6, mix=100),
])

EFFECTS[18] = ("Stereo", [
    row("Mono Vocal", "Sums the vocal to mono in the centre", 0.0, pan(0), 0.0),
    row("Wide 150", "Widens the vocal to 150 %", 0.75, pan(0), 0.0),
    row("Extra Wide", "Widens the vocal to 180 %", 0.9, pan(0), 0.0),
    row("Narrow Verse", "Narrows the vocal to 60 % for a verse", 0.3, pan(0), 0.0),
    row("Hook Wide", "Widens the hook to 140 % with mono lows", 0.7, pan(0), 0.25),
    row("Pan Left 30", "Places the vocal 30 % to the left", 0.5, pan(-30), 0.0),
    row("Pan Right 30", "Places the vocal 30 % to the right", 0.5, pan(30), 0.0),
    row("Hard Left", "Places the vocal fully left", 0.5, pan(-100), 0.0),
    row("Hard Right", "Places the vocal fully right", 0.5, pan(100), 0.0),
    row("Ad-Lib Left", "Places ad-libs 60 % to the left, a little narrower", 0.4, pan(-60), 0.0),
    row("Ad-Lib Right", "Places ad-libs 60 % to the right, a little narrower", 0.4, pan(60), 0.0),
    row("Mono Lows", "Keeps the width but makes the lows mono", 0.5, pan(0), 0.4),
    row("Wide Backing", "Widens backing vocals to 170 % with mono lows", 0.85, pan(0), 0.3),
    row("Slight Width", "Widens the vocal a little, to 115 %", 0.575, pan(0), 0.0),
    row("Centre Lock", "Narrows the vocal and makes the lows mono to lock it in the centre", 0.2, pan(0), 0.5),
    row("Left Double", "Places a double 80 % left", 0.45, pan(-80), 0.0),
    row("Right Double", "Places a double 80 % right", 0.45, pan(80), 0.0),
    row("Max Width Lows Mono", "Full width with the lows kept mono", 1.0, pan(0), 0.6),
    row("Mono Bass Only", "Leaves the width as it is and only makes the lows mono", 0.5, pan(0), 0.7),
    row("Far Left Whisper", "Places whispers far left with a soft side", 0.35, pan(-90), 0.0, 0.4),
    row("Far Right Whisper", "Places whispers far right with a soft side", 0.35, pan(90), 0.0, 0.4),
    row("Wide Half Mix", "Widens to 160 % blended with the dry vocal", 0.8, pan(0), 0.0, mix=50),
    row("Gentle Lean Left", "Leans the vocal 15 % to the left", 0.5, pan(-15), 0.0),
    row("Gentle Lean Right", "Leans the vocal 15 % to the right", 0.5, pan(15), 0.0),
    row("Wide Chorus Spread", "Widens the vocal to 170 % with a short side delay", 0.85, pan(0), 0.0, 0.5, 0.6),
])

EFFECTS[19] = ("Filter", [
    row("Telephone", "A 1.5 kHz band-pass, like a telephone", cutoff(1500), 0.4, choice(2, 5)),
    row("Radio", "A 2 kHz band-pass with a little resonance, like a radio", cutoff(2000), 0.3, choice(2, 5)),
    row("Megaphone", "A resonant 1.8 kHz band-pass, like a megaphone", cutoff(1800), 0.65, choice(2, 5)),
    row("Thin High-Pass", "A 400 Hz high-pass for a thin voice", cutoff(400), 0.2, choice(4, 5)),
    row("Very Thin", "A 1 kHz high-pass for a very thin voice", cutoff(1000), 0.2, choice(4, 5)),
    row("Low Cut 150", "A clean 150 Hz high-pass", cutoff(150), 0.0, choice(4, 5)),
    row("Dark Low-Pass", "A 2 kHz low-pass for a dark voice", cutoff(2000), 0.15, choice(0, 5)),
    row("Muffled", "An 800 Hz low-pass for a muffled voice", cutoff(800), 0.1, choice(0, 5)),
    row("Resonant Sweep LP", "A resonant low-pass that sweeps slowly", cutoff(1000), 0.75, choice(0, 5), bip(0.5), 0.3),
    row("Resonant HP", "A resonant 700 Hz high-pass", cutoff(700), 0.7, choice(4, 5)),
    row("Walkie Talkie", "A narrow 2.5 kHz band-pass, like a handheld radio", cutoff(2500), 0.5, choice(2, 5)),
    row("Intro Filter", "A 1.2 kHz low-pass for a filtered intro", cutoff(1200), 0.35, choice(0, 5)),
    row("Air Only", "A 6 kHz high-pass that keeps only the air", cutoff(6000), 0.1, choice(4, 5), mix=40),
    row("Body Only", "A 500 Hz low-pass that keeps only the body", cutoff(500), 0.1, choice(0, 5), mix=50),
    row("Nasal Band", "A resonant 1 kHz band-pass for a nasal tone", cutoff(1000), 0.6, choice(2, 5), mix=70),
    row("Presence Band", "A 3.5 kHz band-pass blended in for presence", cutoff(3500), 0.3, choice(2, 5), mix=30),
    row("Wah Peak", "A resonant band-pass that follows the voice like a wah", cutoff(900), 0.8, choice(2, 5), 0.5, 0.5, bip(0.6), mix=80),
    row("LP/BP Blend", "Between low-pass and band-pass at 1.5 kHz", cutoff(1500), 0.4, choice(1, 5)),
    row("BP/HP Blend", "Between band-pass and high-pass at 1.5 kHz", cutoff(1500), 0.4, choice(3, 5)),
    row("Underwater LP", "A 350 Hz low-pass with a slow wobble", cutoff(350), 0.4, choice(0, 5), bip(0.2), 0.2),
    row("Old Record", "A 3 kHz band-pass with a little resonance, like an old record", cutoff(3000), 0.25, choice(2, 5), mix=90),
    row("Bright Lift HP", "A 250 Hz high-pass with a resonant lift", cutoff(250), 0.55, choice(4, 5)),
    row("Drop Filter", "A 300 Hz high-pass that thins the voice before a drop", cutoff(300), 0.3, choice(4, 5), bip(0.3), 0.4),
    row("Breakdown Thin", "A 900 Hz high-pass for a thin breakdown", cutoff(900), 0.35, choice(4, 5)),
    row("Whistle Band", "A very resonant 4 kHz band-pass that whistles", cutoff(4000), 0.95, choice(2, 5), mix=40),
])

EFFECTS[20] = ("Auto-Wah", [
    row("Funk Wah", "A classic band-pass wah that follows the voice", 0.6, 0.7, 0.6, mix=70, f=choice(2, 5)),
    row("Subtle Wah", "A light wah blended low", 0.4, 0.4, 0.4, mix=30, f=choice(2, 5)),
    row("Talkbox Feel", "A resonant wah between low-pass and band-pass, like a talk box", 0.65, 0.75, 0.75, mix=75, f=choice(1, 5)),
    row("Quacky", "A fast, resonant wah that quacks", 0.8, 0.7, 0.85, 0.2, 0.3, choice(2, 5), mix=70),
    row("Soft Bloom", "A slow low-pass wah that blooms open", 0.5, 0.6, 0.3, 0.7, 0.6, choice(0, 5), mix=60),
    row("Rap Wah", "A quick, tight wah for rap", 0.55, 0.5, 0.5, 0.3, 0.35, choice(2, 5), mix=45),
    row("Robot Talk", "A very resonant, fast wah for a talking robot", 0.7, 0.8, 0.95, 0.15, 0.25, choice(2, 5), mix=80),
    row("Ad-Lib Wah", "A wide, bright wah for ad-libs", 0.65, 0.8, 0.6, 0.4, 0.4, choice(3, 5), mix=60),
    row("Mellow Swell", "A slow, soft low-pass swell", 0.4, 0.5, 0.25, 0.8, 0.75, choice(0, 5), mix=55),
    row("Squelch", "A sharp, resonant wah with a fast attack", 0.75, 0.65, 0.9, 0.1, 0.35, choice(1, 5), mix=70),
    row("Wide Sweep", "A wah with the widest range", 0.6, 1.0, 0.6, 0.4, 0.5, choice(2, 5), mix=65),
    row("Narrow Bite", "A narrow range with high resonance", 0.6, 0.25, 0.8, 0.4, 0.4, choice(2, 5), mix=55),
    row("Half Mix Funk", "A funk wah blended with the dry voice", 0.6, 0.7, 0.6, 0.4, 0.5, choice(2, 5), mix=50),
    row("Hyperpop Quack", "A very sensitive, fast, resonant wah", 0.9, 0.8, 0.85, 0.1, 0.2, choice(2, 5), mix=75),
    row("Light Colour", "A gentle wah colour", 0.35, 0.35, 0.35, 0.5, 0.5, choice(2, 5), mix=25),
    row("Whisper Wah", "A sensitive, soft wah for whispers", 0.85, 0.5, 0.4, 0.5, 0.6, choice(3, 5), mix=45),
    row("Shout Wah", "A less sensitive wah that opens on shouts", 0.3, 0.8, 0.6, 0.3, 0.4, choice(2, 5), mix=60),
    row("Vowel Movement", "A wah that moves like changing vowels", 0.6, 0.6, 0.7, 0.45, 0.55, choice(1, 5), mix=60),
    row("Dark Wah", "A low-pass wah with a dark range", 0.55, 0.45, 0.5, 0.4, 0.5, choice(0, 5), mix=60),
    row("Bright Wah", "A high-pass wah with a bright range", 0.55, 0.6, 0.5, 0.4, 0.5, choice(4, 5), mix=55),
    row("Duck Voice", "A strong, fast, resonant band-pass for a duck voice", 0.85, 0.9, 0.95, 0.15, 0.3, choice(2, 5), mix=85),
    row("Gospel Organ Wah", "A slow, warm wah like an organ swell", 0.45, 0.55, 0.45, 0.6, 0.7, choice(1, 5), mix=50),
    row("Electro Wah", "A fast, bright wah with a tight release", 0.7, 0.7, 0.75, 0.1, 0.15, choice(3, 5), mix=65),
    row("Gentle Funk", "A soft funk wah", 0.5, 0.55, 0.45, 0.4, 0.5, choice(2, 5), mix=40),
    row("Full Wah", "Only the wah sound, no dry voice", 0.6, 0.7, 0.6, 0.4, 0.5, choice(2, 5), mix=100),
])

EFFECTS[21] = ("Gain", [
    row("Unity", "No change: a clean starting point", 0.5, 0.5, 0.0),
    row("+3 dB", "3 dB louder", gain_db(3), 0.5, 0.0),
    row("+6 dB", "6 dB louder", gain_db(6), 0.5, 0.0),
    row("+12 dB Push", "12 dB louder, to push the next effect hard", gain_db(12), 0.5, 0.0),
    row("-3 dB", "3 dB quieter", gain_db(-3), 0.5, 0.0),
    row("-6 dB", "6 dB quieter", gain_db(-6), 0.5, 0.0),
    row("-12 dB", "12 dB quieter", gain_db(-12), 0.5, 0.0),
    row("Pan Left 25", "Places the vocal 25 % to the left", 0.5, pan(-25), 0.0),
    row("Pan Right 25", "Places the vocal 25 % to the right", 0.5, pan(25), 0.0),
    row("Pan Left 50", "Places the vocal 50 % to the left", 0.5, pan(-50), 0.0),
    row("Pan Right 50", "Places the vocal 50 % to the right", 0.5, pan(50), 0.0),
    row("Hard Left", "Places the vocal fully left", 0.5, pan(-100), 0.0),
    row("Hard Right", "Places the vocal fully right", 0.5, pan(100), 0.0),
    row("Polarity Flip", "Inverts the polarity (for phase checks)", 0.5, 0.5, 1.0),
    row("Drive Into Crush", "9 dB louder to drive the effect after it", gain_db(9), 0.5, 0.0),
    row("Trim After Shaper", "6 dB quieter to level a loud effect before it", gain_db(-6), 0.5, 0.0, 0.5, 0.45),
    row("Ad-Lib Left Quiet", "Ad-libs 40 % left and 4 dB quieter", gain_db(-4), pan(-40), 0.0),
    row("Ad-Lib Right Quiet", "Ad-libs 40 % right and 4 dB quieter", gain_db(-4), pan(40), 0.0),
    row("Whisper Lift", "5 dB louder with a brighter tone for whispers", gain_db(5), 0.5, 0.0, 0.5, 0.6),
    row("Hook Lift", "2 dB louder and a little wider for the hook", gain_db(2), 0.5, 0.0, 0.6),
    row("Verse Trim", "2 dB quieter and a little narrower for the verse", gain_db(-2), 0.5, 0.0, 0.45),
    row("Polarity Left", "Inverted polarity, 30 % to the left", 0.5, pan(-30), 1.0),
    row("Polarity Right", "Inverted polarity, 30 % to the right", 0.5, pan(30), 1.0),
    row("Big Push", "18 dB louder for extreme drive", gain_db(18), 0.5, 0.0),
    row("Deep Trim", "18 dB quieter", gain_db(-18), 0.5, 0.0),
])

EFFECTS[22] = ("Tremolo", [
    row("Classic 1/8", "An even eighth-note tremolo", div("1/8"), 0.6, 0.0, 0.5),
    row("Auto-Pan 1/4", "The vocal pans left and right on every quarter note", div("1/4"), 0.8, 1.0, 0.5),
    row("Auto-Pan 1/2", "A slow half-note auto-pan", div("1/2"), 0.8, 1.0, 0.5),
    row("Surf Tremolo", "A fast, deep sixteenth tremolo with a warm tone", div("1/16"), 0.8, 0.0, 0.5, 0.5, 0.4),
    row("Fast Shimmer", "A fast, light thirty-second shimmer", div("1/32"), 0.35, 0.2, 0.5),
    row("Slow Pulse", "A slow half-note pulse", div("1/2"), 0.5, 0.0, 0.5),
    row("Wide Shimmer", "A fast sixteenth shimmer spread across the sides", div("1/16"), 0.45, 1.0, 0.5),
    row("Helicopter", "A very fast, hard square tremolo", div("1/32"), 1.0, 0.0, 1.0),
    row("Dotted Pan", "A dotted-eighth auto-pan", div("1/8D"), 0.7, 1.0, 0.5),
    row("Gentle Pulse", "A soft quarter-note pulse", div("1/4"), 0.3, 0.0, 0.5),
    row("Trap Roll Trem", "Sixteenth triplets that roll, like a hi-hat", div("1/16T"), 0.7, 0.3, 0.8),
    row("Lo-Fi Wobble", "A slow, dark quarter wobble", div("1/4"), 0.5, 0.2, 0.5, 0.5, 0.3),
    row("Vibe Pan", "A dotted-quarter pan with a smooth shape", div("1/4D"), 0.6, 1.0, 0.5, 0.6),
    row("Choppy 1/16", "A hard square tremolo on sixteenths", div("1/16"), 1.0, 0.0, 1.0),
    row("Rotating Speaker", "A fast, wide tremolo like a turning speaker", div("1/16"), 0.55, 0.9, 0.5, 0.75),
    row("Slow Wide Pan", "A whole-bar pan across the field", div("1 Bar"), 0.9, 1.0, 0.5),
    row("Half Mix Trem", "An eighth tremolo blended with the dry voice", div("1/8"), 0.7, 0.0, 0.5, mix=50),
    row("Stutter Trem", "A hard, short thirty-second square tremolo", div("1/32"), 1.0, 0.0, 0.95, mix=80),
    row("Ballad Swell", "A slow, soft half-note swell", div("1/2"), 0.35, 0.3, 0.4),
    row("Triplet Pan", "An eighth-triplet auto-pan", div("1/8T"), 0.75, 1.0, 0.5),
    row("Ad-Lib Spinner", "A fast sixteenth-triplet pan for ad-libs", div("1/16T"), 0.8, 1.0, 0.5, 0.5, 0.6),
    row("Subtle Width Motion", "A slow, shallow pan that keeps the sides moving", div("1/2"), 0.2, 1.0, 0.5),
    row("Buzz", "A sixty-fourth tremolo that buzzes", div("1/64"), 0.8, 0.0, 0.5),
    row("Dotted Quarter Pulse", "A dotted-quarter pulse", div("1/4D"), 0.55, 0.0, 0.5),
    row("Half Triplet Pan", "A half-note triplet pan", div("1/2T"), 0.75, 1.0, 0.5),
])

EFFECTS[23] = ("Stutter", [
    row("1/16 Stutter", "Hold to repeat 1/16s", div("1/16"), 0.2, 0.0),
    row("1/8 Stutter", "Hold to repeat 1/8s", div("1/8"), 0.2, 0.0),
    row("1/32 Roll", "Hold for a fast 1/32 roll", div("1/32"), 0.2, 0.0),
    row("Trap Roll 1/16T", "Hold for a 1/16 triplet roll, like trap hi-hats", div("1/16T"), 0.25, 0.0),
    row("Machine Gun 1/64", "Hold for a machine-gun burst of 1/64s", div("1/64"), 0.15, 0.0),
    row("Quarter Repeat", "Hold to repeat the last beat", div("1/4"), 0.2, 0.0),
    row("Fading 1/16", "Hold to repeat 1/16s that fade away", div("1/16"), 0.7, 0.0),
    row("Fading 1/8", "Hold to repeat 1/8s that fade away", div("1/8"), 0.7, 0.0),
    row("Dotted Repeat", "Hold to repeat dotted eighths", div("1/8D"), 0.25, 0.0),
    row("Triplet Repeat", "Hold to repeat eighth triplets", div("1/8T"), 0.25, 0.0),
    row("Fast Fade Out", "Hold for 1/16s that fade out quickly", div("1/16"), 0.95, 0.0),
    row("Half Note Loop", "Hold to loop the last half note", div("1/2"), 0.1, 0.0),
    row("Bar Loop", "Hold to loop the last bar", div("1 Bar"), 0.05, 0.0),
    row("Glitch 1/32T", "Hold for glitchy 1/32 triplets", div("1/32T"), 0.3, 0.0, 0.5, 0.6),
    row("Half Mix 1/16", "Hold to repeat 1/16s blended with the dry voice", div("1/16"), 0.2, 0.0, mix=50),
    row("Hip Hop Repeat", "Hold to repeat eighths with a warm tone", div("1/8"), 0.3, 0.0, 0.5, 0.4),
    row("EDM Build", "Hold for 1/16s that rise in pitch, for a build", div("1/16"), 0.2, 0.0, bip(0.3)),
    row("Hyperpop Stutter", "Hold for fast 1/32s that rise, bright", div("1/32"), 0.25, 0.0, bip(0.5), 0.65),
    row("Word Repeat", "Hold to repeat a word-length quarter note", div("1/4"), 0.4, 0.0),
    row("Ghost Stutter", "Hold for quiet 1/16 repeats behind the voice", div("1/16"), 0.4, 0.0, mix=30),
    row("Dotted 1/16", "Hold to repeat dotted sixteenths", div("1/16D"), 0.25, 0.0),
    row("Quarter Triplet", "Hold to repeat quarter triplets", div("1/4T"), 0.25, 0.0),
    row("Fading Roll", "Hold for a 1/32 roll that fades away", div("1/32"), 0.7, 0.0),
    row("Slow Fade Repeat", "Hold for eighths that fade slowly", div("1/8"), 0.45, 0.0),
    row("Buzz Roll", "Hold for a buzzing 1/64 roll that falls in pitch", div("1/64"), 0.3, 0.0, bip(-0.3)),
])

EFFECTS[24] = ("Sidechain", [
    row("Kick Duck Light", "Dip 4 dB on the kick (needs sidechain input)", 0.1111, 0.3354, 0.0),
    row("Kick Duck Medium", "Dip 8 dB on the kick (needs sidechain input)", 8 / 36, 0.3354, 0.0),
    row("Kick Duck Deep", "Dip 14 dB on the kick (needs sidechain input)", 14 / 36, 0.4, 0.0),
    row("Pump 1/4 Light", "4 dB pump on every beat (no routing)", 0.1111, 0.4183, 1.0),
    row("Pump 1/4 Medium", "8 dB pump on every beat (no routing)", 8 / 36, 0.4183, 1.0),
    row("Pump 1/4 Deep", "14 dB pump on every beat (no routing)", 14 / 36, 0.45, 1.0),
    row("Fast Pump", "8 dB pump on every eighth note (no routing)", 8 / 36, 0.25, 1.0, 0.5, pump("1/8")),
    row("Slow Pump", "8 dB pump on every half note (no routing)", 8 / 36, 0.6, 1.0, 0.5, pump("1/2")),
    row("House Pump", "10 dB pump on every beat with a quick release (no routing)", 10 / 36, 0.35, 1.0, 0.4),
    row("Breathing Duck", "6 dB dip on the kick with a slow release (needs sidechain input)", 6 / 36, 0.6, 0.0),
    row("Tight Duck", "8 dB dip on the kick with a quick release (needs sidechain input)", 8 / 36, 0.2, 0.0, 0.3),
    row("Gentle Glue", "3 dB dip on the kick that glues the vocal to the beat (needs sidechain input)", 3 / 36, 0.4, 0.0),
    row("Extreme Pump", "24 dB pump on every beat (no routing)", 24 / 36, 0.45, 1.0),
    row("Half Mix Pump", "12 dB pump on every beat blended with the dry vocal (no routing)", 12 / 36, 0.4183, 1.0, mix=50),
    row("Trap Duck", "10 dB dip on the kick and the bass hits (needs sidechain input)", 10 / 36, 0.3, 0.0, 0.4),
    row("Future Bass Pump", "16 dB pump on every beat with a long release (no routing)", 16 / 36, 0.55, 1.0),
    row("Subtle Pump", "2 dB pump on every beat (no routing)", 2 / 36, 0.4183, 1.0),
    row("Clear Kick Space", "5 dB fast dip that clears room for the kick (needs sidechain input)", 5 / 36, 0.2, 0.0, 0.2),
    row("Ballad Duck", "4 dB slow dip under the beat (needs sidechain input)", 4 / 36, 0.65, 0.0, 0.6),
    row("Rave Pump", "14 dB pump on every eighth note (no routing)", 14 / 36, 0.3, 1.0, 0.5, pump("1/8")),
    row("Lo-Fi Pump", "6 dB soft pump on every beat (no routing)", 6 / 36, 0.5, 1.0, 0.6),
    row("Deep Beat Duck", "18 dB dip on the kick (needs sidechain input)", 18 / 36, 0.45, 0.0),
    row("Short Pump", "8 dB pump on every sixteenth (no routing)", 8 / 36, 0.15, 1.0, 0.5, pump("1/16")),
    row("Long Duck", "10 dB dip on the kick with a long release (needs sidechain input)", 10 / 36, 0.75, 0.0),
    row("Max Pump", "36 dB pump on every beat: the vocal drops away on each hit (no routing)", 1.0, 0.45, 1.0),
])

EFFECTS[25] = ("OTT Multiband", [
    row("OTT Light", "Light upward and downward squeeze across three bands", 0.3, 0.5, 0.5, mix=40),
    row("OTT Medium", "A medium squeeze across three bands", 0.55, 0.5, 0.5, mix=50),
    row("OTT Smash", "Full squeeze for a loud, dense sound", 1.0, 0.5, 0.6, mix=70),
    row("Upward Detail", "Mostly upward, to bring out quiet detail", 0.5, 0.5, 0.9, mix=40),
    row("Downward Only", "No upward lift, only downward squeeze", 0.55, 0.5, 0.0, mix=50),
    row("Fast OTT", "A quick squeeze that follows every syllable", 0.6, 0.1, 0.5, mix=50),
    row("Slow OTT", "A slow squeeze that moves with the phrase", 0.6, 0.9, 0.5, mix=50),
    row("Half Mix Smash", "A full squeeze blended half with the dry voice", 1.0, 0.5, 0.6, mix=50),
    row("Hyperpop Squeeze", "A hard, fast squeeze for hyperpop", 0.9, 0.2, 0.7, mix=75),
    row("Rap Density", "A dense squeeze that keeps rap upfront", 0.7, 0.3, 0.5, mix=45),
    row("Whisper Lift", "Strong upward lift to bring up whispers", 0.5, 0.5, 1.0, mix=50),
    row("Pop Sheen", "A light squeeze with a bright high band", 0.4, 0.45, 0.6, 0.5, 0.4, mix=35),
    row("Parallel Glue", "A medium squeeze blended low", 0.6, 0.6, 0.5, mix=25),
    row("Breath Up", "Upward lift that raises breaths and air", 0.45, 0.5, 0.85, 0.5, 0.35, mix=35),
    row("EDM Vocal", "A heavy squeeze for a bright dance vocal", 0.8, 0.4, 0.65, mix=60),
    row("Gentle Glue", "A gentle, slow squeeze", 0.25, 0.7, 0.4, mix=35),
    row("Background Fill", "A dense squeeze for backing vocals", 0.75, 0.5, 0.7, mix=65),
    row("Ad-Lib Smash", "A full squeeze for ad-libs", 0.95, 0.35, 0.6, mix=80),
    row("Soft Upward", "A soft, mostly upward lift", 0.3, 0.6, 0.8, mix=30),
    row("Squash Hard", "A hard downward squash", 0.85, 0.25, 0.2, mix=65),
    row("Mid Polish", "A squeeze with wide mid band", 0.4, 0.5, 0.5, 0.3, 0.7, mix=35),
    row("Thick Hook", "A dense squeeze for a thick hook", 0.7, 0.5, 0.6, 0.6, mix=55),
    row("Light Parallel", "A light squeeze blended low", 0.35, 0.5, 0.5, mix=20),
    row("Fast Upward", "A quick upward lift", 0.5, 0.1, 0.9, mix=40),
    row("Max OTT", "Everything at full: only the squeezed sound", 1.0, 0.4, 1.0, mix=100),
])

EFFECTS[26] = ("Compressor", [
    row("Light Clean", "Light, clean control", 0.25, 0.3873, 0.3333),
    row("Vocal Punch", "Firm, punchy compression with a medium release", 0.55, 0.35, choice(0, 4)),
    row("Smooth Leveler", "Smooth, slow levelling of a whole line", 0.5, 0.7, choice(2, 4)),
    row("Warm Glue", "Warm, gentle glue", 0.4, 0.5, choice(3, 4)),
    row("Heavy Squash", "Heavy, clean squash", 0.85, 0.3, choice(1, 4), 0.4),
    row("Parallel Crush", "A hard punch blended half with the dry voice", 0.9, 0.25, choice(0, 4), mix=50),
    row("Gentle Warm", "Light, warm control", 0.25, 0.45, choice(3, 4)),
    row("Pop Control", "Clean, even control for pop", 0.5, 0.35, choice(1, 4), 0.55),
    row("Rap Tight", "Fast, tight punch for rap", 0.6, 0.2, choice(0, 4), 0.4),
    row("Ballad Smooth", "Smooth, slow control for ballads", 0.45, 0.75, choice(2, 4), 0.6),
    row("Ad-Lib Squash", "A heavy punch for ad-libs", 0.8, 0.3, choice(0, 4), 0.5, 0.5, 0.55),
    row("Vintage Warm", "Warm, slow compression with a soft knee", 0.55, 0.6, choice(3, 4), 0.6, 0.8),
    row("Clean Peak Catch", "Fast, clean control of peaks", 0.35, 0.2, choice(1, 4), 0.2, 0.3),
    row("Background Glue", "Smooth glue for backing vocals", 0.55, 0.55, choice(2, 4), 0.5, 0.6),
    row("Whisper Up", "Heavy smooth compression with make-up to lift whispers", 0.7, 0.5, choice(2, 4), 0.5, 0.5, 0.65),
    row("Shout Control", "Fast, firm control of shouted lines", 0.75, 0.25, choice(0, 4), 0.25),
    row("Breathing Comp", "Heavy compression with a release you can hear breathe", 0.75, 0.85, choice(1, 4)),
    row("Snappy", "A fast punch with a quick release", 0.5, 0.15, choice(0, 4), 0.3),
    row("Parallel Warm", "Warm compression blended with the dry voice", 0.7, 0.5, choice(3, 4), mix=50),
    row("Drill Control", "Fast, clean control for drill flows", 0.6, 0.25, choice(1, 4), 0.35),
    row("R&B Smooth", "Smooth, silky control", 0.5, 0.6, choice(2, 4), 0.55, 0.7),
    row("Gospel Power", "Strong, warm compression for powerful lines", 0.7, 0.45, choice(3, 4), 0.5, 0.5, 0.6),
    row("Lo-Fi Squash", "Heavy warm squash with a fast release", 0.85, 0.15, choice(3, 4), 0.5, 0.5, 0.55),
    row("Light Punch", "A light, punchy touch", 0.3, 0.3, choice(0, 4)),
    row("Max Squash", "Everything pressed flat", 1.0, 0.3, choice(1, 4), 0.3, 0.5, 0.6),
])

EFFECTS[27] = ("Chorus", [
    row("Lush Vocal", "A lush, wide chorus for the whole vocal", 0.35, 0.6, 0.8, mix=40),
    row("Subtle Thicken", "A light chorus that thickens the voice", 0.3, 0.3, 0.6, mix=25),
    row("80s Wide", "A wide, bright chorus in the style of 80s pop", 0.45, 0.65, 1.0, 0.5, 0.65, mix=45),
    row("Slow Dream", "A slow, deep, dreamy chorus", 0.15, 0.75, 0.9, 0.5, 0.45, mix=45),
    row("Fast Shimmer", "A fast, light shimmer", 0.75, 0.35, 0.8, mix=35),
    row("Ensemble", "Five voices for a full ensemble", 0.4, 0.5, 0.9, 1.0, mix=45),
    row("Backing Stack", "Four wide voices for backing vocals", 0.35, 0.55, 1.0, 0.75, mix=55),
    row("Warble", "A slow, deep warble with the top rolled off", 0.25, 0.9, 0.6, 0.5, 0.35, mix=50),
    row("Gentle Width", "A slow, shallow chorus that widens", 0.2, 0.25, 1.0, mix=30),
    row("Mono Chorus", "A chorus kept in the centre", 0.35, 0.5, 0.0, mix=40),
    row("Hook Shimmer", "A bright shimmer that lifts the hook", 0.5, 0.45, 0.9, 0.5, 0.65, mix=35),
    row("Ballad Lush", "A slow, soft, lush chorus for ballads", 0.2, 0.55, 0.85, 0.75, 0.45, mix=35),
    row("Detuned Double", "A short, detuned copy like a double", 0.3, 0.4, 0.9, 0.0, 0.5, 0.3, mix=45),
    row("Lo-Fi Wobble", "A slow, dark, wobbly chorus", 0.3, 0.8, 0.5, 0.25, 0.3, mix=50),
    row("Bright Chorus", "A bright, medium chorus", 0.4, 0.5, 0.8, 0.5, 0.75, mix=40),
    row("Synth Pad Voice", "Five voices, deep and wide, like a synth pad", 0.3, 0.8, 1.0, 1.0, 0.5, 0.7, mix=60),
    row("Ghost Chorus", "A deep chorus blended low behind the voice", 0.35, 0.7, 0.9, mix=15),
    row("Ad-Lib Wide", "A wide chorus for ad-libs", 0.45, 0.6, 1.0, mix=55),
    row("Tape Chorus", "A slow, warm chorus like two tape machines", 0.2, 0.6, 0.7, 0.25, 0.35, mix=40),
    row("Shimmer Air", "A fast, bright chorus for air", 0.65, 0.3, 0.9, 0.5, 0.8, mix=30),
    row("Thick Hook", "Four voices that thicken the hook", 0.35, 0.55, 0.9, 0.75, 0.5, mix=45),
    row("Vibrato Chorus", "A fully wet, fast chorus that wobbles the pitch", 0.7, 0.6, 0.4, 0.0, mix=100),
    row("Dream Pop", "A slow, washy, dark chorus", 0.15, 0.7, 1.0, 0.75, 0.35, mix=50),
    row("Clean Width", "A clean, shallow chorus for width", 0.3, 0.2, 1.0, 0.25, mix=30),
    row("Full Chorus", "Only the chorus voices, no dry voice", 0.35, 0.6, 0.9, mix=100),
])

EFFECTS[28] = ("Phaser", [
    row("Classic Swoosh", "A classic medium phaser sweep", 0.35, 0.7, 0.7, mix=50),
    row("Slow Sweep", "A slow, deep sweep", 0.15, 0.8, 0.65, mix=45),
    row("Fast Vibe", "A fast, light phaser", 0.75, 0.5, 0.6, mix=40),
    row("Resonant Whoosh", "A strong feedback whoosh", 0.3, 0.85, 0.95, 0.75, mix=55),
    row("Subtle Motion", "A light phaser that keeps the voice moving", 0.25, 0.35, 0.55, mix=25),
    row("70s Phase", "A slow four-stage phaser with a warm tone", 0.25, 0.7, 0.65, 0.25, mix=50),
    row("Negative Phase", "Negative feedback for a hollow phase", 0.3, 0.7, 0.1, mix=50),
    row("Jet Phase", "A deep twelve-stage sweep like a jet", 0.25, 0.9, 0.85, 1.0, mix=55),
    row("Uni-Vibe", "A pulsing four-stage phase with a throb", 0.45, 0.75, 0.6, 0.25, 0.5, 0.35, mix=55),
    row("Hyperpop Phase", "A fast, resonant, twelve-stage phaser", 0.7, 0.9, 0.9, 1.0, mix=60),
    row("Dream Phase", "A slow, wide, dreamy phaser", 0.15, 0.75, 0.7, 0.5, 0.9, mix=45),
    row("Ad-Lib Swirl", "A fast, wide swirl for ad-libs", 0.55, 0.8, 0.75, 0.5, 0.8, mix=55),
    row("Bridge Sweep", "A very slow, deep sweep for the bridge", 0.08, 0.95, 0.8, 0.75, mix=55),
    row("Light Shimmer", "A light, fast, high phaser", 0.6, 0.3, 0.55, 0.5, 0.5, 0.7, mix=30),
    row("Underwater Phase", "A slow, low, deep phaser", 0.2, 0.85, 0.7, 0.5, 0.5, 0.2, mix=55),
    row("Funk Phase", "A medium four-stage phaser for funk", 0.45, 0.6, 0.6, 0.25, mix=45),
    row("Lo-Fi Phase", "A slow, dark phaser blended in", 0.2, 0.6, 0.6, 0.5, 0.5, 0.3, mix=40),
    row("Sci-Fi Phase", "A fast, resonant, high phaser", 0.65, 0.85, 0.95, 0.75, 0.5, 0.65, mix=55),
    row("Gentle Width", "A slow, shallow phaser spread wide", 0.2, 0.35, 0.5, 0.5, 1.0, mix=30),
    row("Wet Phase", "Only the phased sound, with a medium sweep", 0.35, 0.7, 0.7, mix=100),
    row("Throb", "A fast, deep throb", 0.6, 0.9, 0.6, 0.5, 0.4, mix=55),
    row("Hollow Voice", "Negative feedback and a low centre for a hollow voice", 0.25, 0.65, 0.05, 0.5, 0.5, 0.35, mix=55),
    row("Edge Phase", "A resonant phaser with a high centre for an edge", 0.4, 0.6, 0.85, 0.5, 0.5, 0.75, mix=40),
    row("Ghost Phase", "A deep phaser blended low", 0.3, 0.8, 0.75, mix=15),
    row("Max Whoosh", "The deepest, most resonant sweep", 0.3, 1.0, 1.0, 1.0, 0.8, mix=70),
])

EFFECTS[29] = ("Rotary Speaker", [
    row("Chorale (Slow Rotor)", "The slow Leslie setting: a gentle, swirling vocal", 0.0, 0.7, 0.1, mix=60),
    row("Tremolo (Fast Rotor)", "The fast rotor setting: a quick, fluttering vocal", 0.85, 0.7, 0.1, mix=60),
    row("Half Speed Swirl", "A medium speed swirl between slow and fast", 0.5, 0.65, 0.15, mix=55),
    row("Gospel Organ Vocal", "A slow rotor with drive, like a church organ cabinet", 0.1, 0.75, 0.4, mix=60),
    row("Psychedelic Spin", "A fast, deep spin", 0.9, 0.9, 0.2, mix=70),
    row("Subtle Cabinet", "A slow rotor blended low for cabinet colour", 0.05, 0.4, 0.1, mix=25),
    row("Overdriven Leslie", "A fast rotor with heavy drive", 0.8, 0.75, 0.8, mix=65),
    row("Sixties Spin Vocal", "A medium-fast spin with a little drive", 0.6, 0.7, 0.3, mix=55),
    row("Dream Pop Rotor", "A slow, deep, distant rotor", 0.15, 0.8, 0.1, 0.5, 0.8, mix=50),
    row("Church Hall Swirl", "A slow rotor heard from far away", 0.2, 0.65, 0.2, 0.5, 1.0, mix=55),
    row("Hook Spin", "A fast spin for the hook", 0.75, 0.65, 0.25, mix=50),
    row("Ad-Lib Whirl", "A fast horn-heavy whirl for ad-libs", 0.9, 0.75, 0.2, 0.8, mix=60),
    row("Lo-Fi Rotor", "A slow, drum-heavy rotor with drive", 0.25, 0.6, 0.5, 0.2, mix=55),
    row("Vintage Soul", "A slow rotor with warm drive", 0.12, 0.7, 0.35, 0.4, mix=50),
    row("Wobble Only", "Only the rotor's wobble, fully wet", 0.55, 0.8, 0.0, mix=100),
    row("Wide Spinner", "A fast spin heard from a distance, wide", 0.8, 0.8, 0.15, 0.5, 0.9, mix=55),
    row("Rotary Bridge", "A slow rotor that speeds up slowly for the bridge", 0.3, 0.75, 0.2, 0.5, 0.5, 0.9, mix=60),
    row("Rock Scream Cab", "A fast, driven cabinet for screams", 0.7, 0.7, 0.9, 0.5, 0.3, mix=65),
    row("Slow Fade Swirl", "A slow swirl with a long ramp", 0.08, 0.6, 0.1, 0.5, 0.5, 1.0, mix=45),
    row("Jazz Club Leslie", "A slow, close, horn-heavy rotor", 0.18, 0.6, 0.2, 0.7, 0.3, mix=45),
    row("Choir Rotor", "A slow, deep rotor for choirs", 0.1, 0.85, 0.1, 0.5, 0.7, mix=50),
    row("Trap Ad-Lib Cab", "A fast, close cabinet for trap ad-libs", 0.85, 0.6, 0.3, 0.5, 0.25, mix=55),
    row("Sci-Fi Spin", "The fastest spin at full depth", 1.0, 1.0, 0.2, 0.5, 0.6, mix=65),
    row("Gentle Organ Blend", "A slow rotor blended low", 0.1, 0.55, 0.15, mix=30),
    row("Full Leslie Effect", "Only the rotor sound, at medium speed", 0.5, 0.8, 0.3, mix=100),
])

EFFECTS[30] = ("Vocoder", [
    row("Classic Vocoder", "The classic vocoder that follows your pitch", 0.0, choice(0, 6), 0.5, choice(2, 5), mix=80),
    row("Robot Choir", "Major chords of robot voices that follow your pitch", 0.0, choice(3, 6), 0.5, choice(3, 5), mix=80),
    row("Daft Robot", "Bright octaves of a robot voice, full of character", 0.0, choice(1, 6), 0.7, choice(3, 5), mix=85),
    row("Minor Pad Vocoder", "Minor chords that turn the voice into a pad", 0.0, choice(4, 6), 0.4, choice(3, 5), mix=70),
    row("Talk Box", "A single voice with few bands, like a talk box", 0.0, choice(0, 6), 0.55, choice(1, 5), mix=85),
    row("Synth Voice Double", "A vocoder voice blended under the real one", 0.0, choice(0, 6), 0.5, choice(3, 5), mix=40),
    row("Power Robot", "A power fifth under every note", 0.0, choice(2, 6), 0.55, choice(3, 5), mix=80),
    row("Sus Pad Choir", "Suspended chords for an open pad choir", 0.0, choice(5, 6), 0.45, choice(4, 5), mix=70),
    row("Monotone Robot C3", "A fixed C3 robot that ignores your pitch", carrier("C3"), choice(0, 6), 0.5, choice(2, 5), mix=90),
    row("Low Drone Voice C2", "A fixed, low C2 drone voice", carrier("C2"), choice(0, 6), 0.35, choice(2, 5), mix=85),
    row("Spaceship PA", "A fixed robot with thin tone, like a ship's speaker", carrier("G3"), choice(0, 6), 0.75, choice(1, 5), mix=90),
    row("Computer Voice", "A fixed, bright robot voice", carrier("E3"), choice(0, 6), 0.65, choice(3, 5), mix=90),
    row("Cyborg Blend", "A robot voice blended half with the real one", 0.0, choice(1, 6), 0.5, choice(3, 5), mix=50),
    row("Digital Angel", "A high, bright major chord voice", 0.0, choice(3, 6), 0.75, choice(4, 5), bip(5 / 12), mix=70),
    row("Dark Vocoder Bed", "A dark minor chord bed under the voice", 0.0, choice(4, 6), 0.25, choice(3, 5), bip(-3 / 12), mix=45),
    row("Synthwave Hook", "Bright octave vocoder for a retro synth hook", 0.0, choice(1, 6), 0.65, choice(4, 5), mix=70),
    row("Hyperpop Robot", "A bright robot with the formant pushed up", 0.0, choice(0, 6), 0.8, choice(3, 5), bip(7 / 12), mix=85),
    row("Choir Vocoder Wash", "Major chords with every band, a wash of voices", 0.0, choice(3, 6), 0.45, choice(4, 5), mix=60),
    row("Fixed Major C4", "A fixed C major chord on C4", carrier("C4"), choice(3, 6), 0.5, choice(3, 5), mix=80),
    row("Fixed Minor A3", "A fixed A minor chord on A3", carrier("A3"), choice(4, 6), 0.5, choice(3, 5), mix=80),
    row("Dalek Monotone", "A fixed, harsh monotone with few bands", carrier("D3"), choice(0, 6), 0.8, choice(1, 5), mix=95),
    row("Hook Harmonizer", "Major chords blended under the hook", 0.0, choice(3, 6), 0.55, choice(3, 5), mix=45),
    row("R&B Talkbox Lead", "A smooth talk-box lead with a little sibilance", 0.0, choice(0, 6), 0.5, choice(1, 5), 0.5, 0.65, mix=75),
    row("Gospel Vocoder", "Sus chords with warm tone for gospel", 0.0, choice(5, 6), 0.4, choice(3, 5), mix=60),
    row("Soft Synth Shadow", "A soft vocoder shadow blended low", 0.0, choice(0, 6), 0.4, choice(2, 5), mix=25),
])

EFFECTS[31] = ("Granular", [
    row("Granular Cloud", "A soft cloud of tiny pieces of your voice", 0.4628, 0.6, 0.5, mix=50),
    row("Granular Freeze Pad", "Long, dense grains that hold like a pad", 0.9, 0.3, 0.5, 0.9, mix=60),
    row("Octave Up Sparkle", "Small grains an octave up that sparkle", 0.3, 0.5, grain_semis(12), 0.6, mix=40),
    row("Octave Down Swarm", "Dense grains an octave down that swarm", 0.45, 0.6, grain_semis(-12), 0.8, mix=45),
    row("Fifth Up Halo", "Grains a fifth up that form a halo", 0.5, 0.4, grain_semis(7), 0.6, mix=35),
    row("Stutter Grains", "Short, sparse grains that stutter", 0.15, 0.1, 0.5, 0.2, mix=55),
    row("Paulstretch Ocean", "Very long, dense grains that stretch the voice into an ocean", 1.0, 0.8, 0.5, 1.0, 0.5, 1.0, mix=60),
    row("Spectral Shimmer", "Small, bright grains with an octave up", 0.2, 0.7, grain_semis(12), 0.8, 0.6, 0.8, mix=35),
    row("Robot Grains", "Regular short grains with no spray, like a robot", 0.25, 0.0, 0.5, 0.5, mix=60),
    row("Choir Of Grains", "Dense, wide grains for a choir", 0.55, 0.5, 0.5, 0.9, 0.5, 0.9, mix=50),
    row("Glitch Dust", "Tiny, scattered grains for glitchy dust", 0.05, 0.9, 0.5, 0.3, 0.6, mix=45),
    row("Slow Motion Voice", "Long grains that slow the voice down", 0.8, 0.2, grain_semis(-5), 0.6, mix=55),
    row("Whisper Cloud", "A sparse, wide cloud for whispers", 0.35, 0.7, 0.5, 0.35, 0.5, 0.9, mix=40),
    row("Ambient Wash", "Long, dense, wide grains for an ambient wash", 0.75, 0.65, 0.5, 0.85, 0.55, 1.0, mix=45),
    row("Data Glitch", "Tiny, sparse grains with a mixed direction", 0.0, 0.8, 0.5, 0.25, 0.7, mix=55),
    row("Tape Grains", "Medium grains with a little spray, like tape pieces", 0.5, 0.25, 0.5, 0.5, mix=45),
    row("Ghost Echoes", "Sparse grains played backwards, like ghost echoes", 0.55, 0.5, 0.5, 0.3, 0.2, mix=35),
    row("Sub Grain Bass", "Grains an octave down, kept tight", 0.4, 0.2, grain_semis(-12), 0.5, mix=35),
    row("Granular Morph", "Medium grains mixed forward and backward", 0.5, 0.55, 0.5, 0.6, 0.75, mix=50),
    row("Bright Particle Rain", "Tiny grains two octaves up, like rain", 0.1, 0.8, grain_semis(12), 0.9, 0.5, 0.9, mix=35),
    row("Frozen Word", "Long, dense grains with no spray that hold a word", 0.85, 0.05, 0.5, 1.0, mix=70),
    row("Breath Grains", "Small, sparse grains that breathe", 0.3, 0.45, 0.5, 0.3, mix=30),
    row("Dream Fog", "Long, wide grains a fourth down, like fog", 0.7, 0.6, grain_semis(-5), 0.7, 0.5, 0.9, mix=45),
    row("Alien Swarm", "Dense grains with spray and reverse, pitched up", 0.25, 0.85, grain_semis(5), 0.9, 0.1, mix=55),
    row("Full Granular", "Only the grains, no dry voice", 0.4628, 0.6, 0.5, mix=100),
])

EFFECTS[32] = ("Vinyl & Tape Age", [
    row("Vinyl Crackle Vocal", "The vocal on an old record with crackle and light wear", 0.6, 0.25, 0.4),
    row("Cassette Vocal", "The vocal on a cassette: wobble, dull top, a little hiss", 0.1, 0.5, 0.45, 0.5, 0.5, 0.35),
    row("VHS Vocal", "The vocal on a worn video tape: wobble and a soft top", 0.05, 0.6, 0.55, 0.5, 0.45, 0.4),
    row("78rpm Record", "A very old shellac record: heavy crackle and a narrow band", 0.9, 0.3, 0.9, 0.52, 0.0),
    row("1950s Crooner", "An old mono record with warm age", 0.45, 0.2, 0.7, 0.5, 0.0),
    row("Answering Machine", "A small, worn tape in a message machine", 0.05, 0.45, 0.85, 0.5, 0.0, 0.4),
    row("Dictaphone", "A tiny tape recorder with heavy wobble and hiss", 0.0, 0.7, 0.8, 0.5, 0.0, 0.6),
    row("Old Radio Broadcast", "An old broadcast with age and some crackle", 0.3, 0.15, 0.85, 0.5, 0.0, 0.3),
    row("Worn Tape", "A tape played too often: wobble and age", 0.05, 0.65, 0.6, 0.5, 0.5, 0.35),
    row("Bedroom Demo", "A home tape demo with light wobble and hiss", 0.0, 0.3, 0.35, 0.5, 0.5, 0.4, mix=70),
    row("Lo-Fi Hip-Hop", "Crackle, wobble and warm age for a lo-fi beat tape", 0.45, 0.35, 0.5, 0.5, 0.5, 0.25, mix=80),
    row("Dusty Sample", "A dusty record sample with crackle", 0.55, 0.15, 0.45, 0.5, 0.6, 0.15),
    row("Warm Vinyl Glow", "A light vinyl warmth with a little crackle", 0.25, 0.1, 0.3, 0.5, 0.5, 0.1, mix=60),
    row("Tape Wobble Only", "Only the wobble and flutter, nothing else", 0.0, 0.6, 0.0, 0.5, 0.5, 0.0),
    row("Crackle Only", "Only the vinyl crackle, nothing else", 0.7, 0.0, 0.0, 0.5, 0.5, 0.0),
    row("Gramophone", "A horn gramophone: narrow, old and crackling", 0.85, 0.35, 1.0, 0.5, 0.0, 0.2),
    row("Nostalgia Blend", "A gentle age blended with the clean vocal", 0.3, 0.3, 0.4, 0.5, 0.5, 0.2, mix=40),
    row("Broken Tape Deck", "A failing tape deck: heavy wobble and a dropping speed", 0.1, 1.0, 0.7, 0.35, 0.5, 0.5),
    row("Late Night AM", "A distant AM station late at night, with hiss", 0.2, 0.2, 0.9, 0.5, 0.0, 0.7),
    row("Thrift Store Record", "A scratched second-hand record", 0.8, 0.25, 0.55, 0.5, 0.5, 0.2),
    row("Soul 45", "A soul single with warm age and light crackle", 0.4, 0.15, 0.5, 0.5, 0.6, 0.15),
    row("Lo-Fi Ad-Lib", "A worn tape sound for ad-libs", 0.2, 0.45, 0.6, 0.5, 0.5, 0.3, mix=85),
    row("Dream Memory", "A soft, wobbling memory of a song", 0.15, 0.55, 0.45, 0.48, 0.7, 0.2, mix=60),
    row("Haunted Record", "A crackling record that drags slower", 0.75, 0.5, 0.75, 0.3, 0.3, 0.3),
    row("Subtle Tape Age", "A light touch of tape age", 0.0, 0.15, 0.25, 0.5, 0.5, 0.15, mix=50),
])

# [SECTION] Checks and output

# What the slot's preset stepper counts as the same values.
VALUE_TOLERANCE = 0.002
MIX_TOLERANCE = 0.6


def rounded(v):
    """A value as stored: four decimals."""
    return round(v + 0.0, 4)


def check(effects):
    problems = []
    if sorted(effects) != list(range(1, 33)):
        problems.append("effects must be kinds 1 to 32")
    for kind, (effect, rows) in effects.items():
        if len(rows) != 25:
            problems.append(f"{effect}: {len(rows)} presets, not 25")
        names = [r[0] for r in rows]
        if len(set(names)) != len(names):
            problems.append(f"{effect}: a name is used twice")
        for r in rows:
            values = [rounded(v) for v in r[2:8]]
            if any(not 0 <= v <= 1 for v in values) or not 0 <= r[8] <= 100:
                problems.append(f"{effect} / {r[0]}: a value out of range")
            if not r[1] or r[1].endswith(".") or '"' in r[1] or "\\" in r[1]:
                problems.append(f"{effect} / {r[0]}: description")
        for i, a in enumerate(rows):
            for b in rows[i + 1:]:
                near = all(abs(rounded(x) - rounded(y)) < VALUE_TOLERANCE for x, y in zip(a[2:8], b[2:8]))
                if near and abs(a[8] - b[8]) < MIX_TOLERANCE:
                    problems.append(f"{effect}: {a[0]} and {b[0]} are too close to tell apart")
    return problems


def number(v):
    text = f"{rounded(v):.4f}".rstrip("0").rstrip(".")
    return text + ("f" if "." in text else ".0f")


def generate():
    lines = [
        "// Generated by scripts/rack/gen_rack_presets.py: do not edit by hand; change the script",
        "// and run it again (a test fails when this file and the script disagree).",
        "// clang-format off",
        '#include "keld/presets/rack_presets.h"',
        "",
        "namespace keld {",
        "",
        "const std::array<RackPreset, RACK_PRESET_COUNT> RACK_PRESETS{{",
    ]
    for kind in sorted(EFFECTS):
        effect, rows = EFFECTS[kind]
        lines.append(f"    // {kind} {effect}")
        for r in rows:
            values = ", ".join(number(v) for v in r[2:8])
            lines.append(f'    {{{kind}, "{r[0]}", "{r[1]}", {{{values}}}, {number(r[8])}}},')
    lines += ["}};", "", "}  // namespace keld", ""]
    return "\n".join(lines)


def main(argv):
    return generator_main(argv, generate, __doc__, check(EFFECTS))


if __name__ == "__main__":
    sys.exit(main(sys.argv))
