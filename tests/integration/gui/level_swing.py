#!/usr/bin/env python3
"""Checks the level of a float WAV the test host wrote: steady over one stretch, swinging at a
given rate over a later one.

usage: level_swing.py out.wav STEADY_FROM STEADY_TO SWING_FROM SWING_TO HZ
Times in seconds. Steady: the level of 50 ms windows of the first channel stays within 0.5 dB.
Swinging: it spans more than 6 dB and crosses its middle upward HZ times a second (within 15 %, measured between the first and
the last crossing)."""
import math
import sys

from compare_wav import read_float_wav

RATE = 48000
WINDOW = 2400  # 50 ms: whole cycles of the 160 Hz test sine


def levels(samples, channels, start, end):
    first = [samples[i] for i in range(0, len(samples), channels)]
    out = []
    for w in range(int(start * RATE), int(end * RATE) - WINDOW + 1, WINDOW):
        power = sum(x * x for x in first[w:w + WINDOW]) / WINDOW
        out.append(10 * math.log10(max(power, 1e-20)))
    return out


def main():
    path = sys.argv[1]
    steady_from, steady_to, swing_from, swing_to, hz = map(float, sys.argv[2:7])
    channels, samples = read_float_wav(path)
    if len(samples) // channels < swing_to * RATE:
        sys.exit(f"{path}: {len(samples) // channels} frames, shorter than {swing_to} s")
    steady = levels(samples, channels, steady_from, steady_to)
    swing = levels(samples, channels, swing_from, swing_to)
    spread = max(steady) - min(steady)
    span = max(swing) - min(swing)
    middle = (max(swing) + min(swing)) / 2
    # The rate from the first to the last upward crossing of the middle, so that the stretch need
    # not hold whole cycles.
    ups = [i for i, (a, b) in enumerate(zip(swing, swing[1:])) if a < middle <= b]
    rate = (len(ups) - 1) / ((ups[-1] - ups[0]) * WINDOW / RATE) if len(ups) >= 2 else 0.0
    print(f"steady: {min(steady):.1f} .. {max(steady):.1f} dB; swinging: {min(swing):.1f} .. {max(swing):.1f} dB,"
          f" {rate:.2f} rises a second")
    if spread > 0.5:
        sys.exit(f"FAILED: the level moved by {spread:.2f} dB before the modulation")
    if span < 6:
        sys.exit(f"FAILED: the level swings by only {span:.2f} dB")
    if abs(rate - hz) > 0.15 * hz:
        sys.exit(f"FAILED: {rate:.2f} rises a second, expected {hz}")


if __name__ == "__main__":
    main()
