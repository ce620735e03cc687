#!/usr/bin/env python3
"""Checks a PITCH EDIT take rendered before and after its note was moved up two semitones.

usage: take_pitch.py before.wav after.wav melody.mid

Both WAVs hold the same take of a 220 Hz tone (A3, MIDI 57): before.wav must sound at A3, after.wav
two semitones higher at three points along the note's first 15 s (within 20 cents), and the
melody's only note must be 59."""
import math
import struct
import sys

from compare_wav import read_float_wav


def mono(path):
    channels, samples = read_float_wav(path)
    return [sum(samples[i:i + channels]) / channels for i in range(0, len(samples), channels)]


def semitones(x, rate=48000, lo=80.0, hi=1000.0):
    """The pitch of a stretch as a MIDI note number: the first autocorrelation peak within 10 % of
    the highest, refined by a parabola through its neighbours."""
    n = len(x)
    corr = {}
    for lag in range(int(rate / hi), int(rate / lo) + 2):
        a, b = x[:n - lag], x[lag:]
        energy = math.sqrt(sum(v * v for v in a) * sum(v * v for v in b)) or 1.0
        corr[lag] = sum(p * q for p, q in zip(a, b)) / energy
    top = max(corr.values())
    lags = sorted(corr)
    for lag in lags[1:-1]:
        y0, y1, y2 = corr[lag - 1], corr[lag], corr[lag + 1]
        if y1 >= 0.9 * top and y1 >= y0 and y1 >= y2:
            bend = y0 - 2 * y1 + y2
            period = lag + (0.5 * (y0 - y2) / bend if bend else 0.0)
            return 69 + 12 * math.log2(rate / period / 440)
    return float("nan")


def vlq(data, pos):
    value = 0
    while True:
        byte = data[pos]
        pos += 1
        value = (value << 7) | (byte & 0x7F)
        if byte < 0x80:
            return value, pos


def midi_notes(path):
    data = open(path, "rb").read()
    if data[:4] != b"MThd" or data[14:18] != b"MTrk":
        sys.exit(f"{path}: not a one-track MIDI file")
    pos, end, notes = 22, 22 + struct.unpack(">I", data[18:22])[0], []
    while pos < end:
        _, pos = vlq(data, pos)
        status = data[pos]
        if status == 0xFF:
            length, pos = vlq(data, pos + 2)
            pos += length
        elif status & 0xF0 in (0x80, 0x90):
            if status & 0xF0 == 0x90 and data[pos + 2] > 0:
                notes.append(data[pos + 1])
            pos += 3
        else:
            sys.exit(f"{path}: unexpected event {status:#x}")
    return notes


before, after = mono(sys.argv[1]), mono(sys.argv[2])
if len(before) != len(after) or len(before) < 48000:
    sys.exit(f"renders of {len(before)} and {len(after)} frames")
# The drag moves the note as the roll shows it, bars 1 to 9 (16 s at 120 BPM): a take captured on a
# slow machine runs past them, so only its first 15 s are measured.
span = min(len(before), 15 * 48000)
for share in (0.25, 0.5, 0.75):
    at = int(share * span)
    was, now = semitones(before[at - 2048:at + 2048]), semitones(after[at - 2048:at + 2048])
    print(f"at {at / 48000:.1f} s: {was:.3f} before, {now:.3f} after")
    if not abs(was - 57) <= 0.2 or not abs(now - was - 2) <= 0.2:
        sys.exit("the moved note is not two semitones higher")
notes = midi_notes(sys.argv[3])
print(f"melody notes: {notes}")
if notes != [59]:
    sys.exit("the melody's note is not 59")
