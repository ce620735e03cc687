#!/usr/bin/env python3
"""Checks PNGs of the visual panel under the section tabs (editor at scale 0.9; coordinates below
are PNG pixels of the panel as the section frame places it in the default window).

usage: visual_png.py eq both.png after.png | tone tone.png | dynamics a.png b.png

eq: a +6 dB bell on EQ band 3 (160 Hz) with a live voice. In BOTH mode the LOWS columns of the
plot hold the boost bars (the LOWS colour at alpha 150), the opaque LOWS AFTER curve and the
light BEFORE curve; in AFTER mode the bars and the BEFORE curve are gone, the curve stays.
tone: Saturation 60 % Warm and a +6 dB tilt. The square holds the Highlight curve; the tone curve
cuts (strokes below its zero line) on the left and boosts (above it) on the right.
dynamics: a live voice on the DYNAMICS page; the transfer square holds the curve and, in at least
one of two PNGs taken apart (the voice pauses between phrases), the Highlight level dot."""
import sys

from check_png import read_rgb

EQ_LOWS = (293, 721, 414, 808)  # the plot's 100 - 400 Hz columns
TONE_SQUARE = (151, 600, 360, 815)
TONE_MID = 711  # the tone curve's zero line
TONE_LEFT, TONE_RIGHT = (508, 600), (690, 757)
DYN_SQUARE = (151, 636, 331, 815)


def count(rows, box, test):
    x0, y0, x1, y1 = box
    return sum(1 for y in range(y0, y1) for x in range(x0, x1) if test(*rows[y][3 * x:3 * x + 3]))


def near(want, tol):
    return lambda r, g, b: all(abs(a - w) <= tol for a, w in zip((r, g, b), want))


def expect(what, n, low=None, high=None):
    ok = (low is None or n >= low) and (high is None or n <= high)
    print(f"{what}: {n} pixels")
    if not ok:
        sys.exit(f"FAILED: {what}: {n} pixels, expected {'at least ' + str(low) if low is not None else ''}"
                 f"{' at most ' + str(high) if high is not None else ''}")


def eq(both_path, after_path):
    bar = near((37, 90, 164), 12)
    curve = lambda r, g, b: r < 90 and 110 <= g <= 165 and b >= 215
    before = lambda r, g, b: r >= 80 and b >= 160 and abs(r - g) < 50
    _, _, both = read_rgb(both_path)
    _, _, after = read_rgb(after_path)
    # The curve's smoothed edges take the bar colour here and there; the bars add solid runs.
    bars_after = count(after, EQ_LOWS, bar)
    expect("AFTER: LOWS bar-coloured edges", bars_after)
    expect("BOTH: LOWS boost bars", count(both, EQ_LOWS, bar), low=bars_after * 3 // 2 + 15)
    expect("BOTH: LOWS AFTER curve", count(both, EQ_LOWS, curve), low=40)
    expect("BOTH: BEFORE curve", count(both, EQ_LOWS, before), low=10)
    expect("AFTER: LOWS AFTER curve", count(after, EQ_LOWS, curve), low=40)
    expect("AFTER: no BEFORE curve", count(after, EQ_LOWS, before), high=5)


def tone(path):
    _, _, rows = read_rgb(path)
    expect("SATURATION SHAPE curve", count(rows, TONE_SQUARE, near((240, 176, 64), 40)), low=100)
    cut = lambda r, g, b: b >= 70 and b > r + 30
    boost = lambda r, g, b: r >= 100 and r > b + 40
    (l0, l1), (r0, r1) = TONE_LEFT, TONE_RIGHT
    expect("TONE CURVE cut below the line on the left", count(rows, (l0, TONE_MID + 2, l1, TONE_MID + 50), cut), low=200)
    expect("TONE CURVE nothing above it on the left", count(rows, (l0, TONE_MID - 50, l1, TONE_MID - 2), cut), high=150)
    expect("TONE CURVE boost above the line on the right", count(rows, (r0, TONE_MID - 50, r1, TONE_MID - 2), boost), low=200)
    expect("TONE CURVE nothing below it on the right", count(rows, (r0, TONE_MID + 2, r1, TONE_MID + 50), boost), high=150)


def dynamics(*paths):
    curve = lambda r, g, b: r >= 200 and g < 120 and b >= 100  # Accent 2
    dot = near((240, 176, 64), 40)
    dots = []
    for path in paths:
        _, _, rows = read_rgb(path)
        expect(f"{path}: compressor curve", count(rows, DYN_SQUARE, curve), low=100)
        dots.append(count(rows, DYN_SQUARE, dot))
        print(f"{path}: level dot {dots[-1]} pixels")
    expect("level dot in the best PNG", max(dots), low=30)


if __name__ == "__main__":
    {"eq": eq, "tone": tone, "dynamics": dynamics}[sys.argv[1]](*sys.argv[2:])
