#!/usr/bin/env python3
"""Checks PNGs of the visual panel under the section tabs (editor at scale 0.9; coordinates below
are PNG pixels of the panel as the section frame places it in the default window).

usage: visual_png.py eq both.png after.png | tone tone.png | dynamics a.png [b.png ...] |
       imager imager.png | doubler doubler.png | delay delay.png | reverb reverb.png |
       pitch tune.png | rack both.png after.png

eq: a +6 dB bell on EQ band 3 (160 Hz) with a live voice. In BOTH mode the LOWS columns of the
plot hold the boost bars (the LOWS colour at alpha 150), the opaque LOWS AFTER curve and the
light BEFORE curve; in AFTER mode the bars and the BEFORE curve are gone, the curve stays.
tone: Saturation 60 % Warm and a +6 dB tilt. The square holds the Highlight curve; the tone curve
cuts (strokes below its zero line) on the left and boosts (above it) on the right.
dynamics: a live voice on the DYNAMICS page; the transfer square holds the curve and, in at least
one of the PNGs (the voice pauses between phrases: a picture taken in a pause has no dot), the
Highlight level dot.
imager: a 220 Hz sine, the same on both sides. The vectorscope's dots (Accent 2) stand in one
vertical line on the square's centre; the MONO SAFETY marker (Accent 1: safe in mono) sits at the
meter's right end (+1), none along the rest of the meter.
doubler: DOUBLES 50 % with voices 1 and 2 on: their dots (Accent 1 and Accent 2) on the stage.
delay: a 1/4 echo at 40 % with 30 % feedback: the echo bars (Accent 2) and the voice marker.
reverb: the Plate's tail curve (Accent 3) over its filled sum, and the live strip (Highlight).
pitch: the TUNE tab's PITCH view after a few seconds of voice: the TUNED line (Accent 2) and the
SUNG line (Text at alpha 130) on the note grid.
rack: a Ring Mod in rack slot 1 with a live voice. RACK ACTIVITY lights slot 1's bar (Accent 1);
the RACK IN/OUT scope draws the BEFORE line (Text at alpha 110) and the AFTER line (Accent 2) in
BOTH mode, and only the AFTER line once AFTER was clicked (on the EQ tab, before RACK opened)."""
import sys

from check_png import read_rgb

EQ_LOWS = (293, 721, 414, 808)  # the plot's 100 - 400 Hz columns
TONE_SQUARE = (151, 600, 360, 815)
TONE_MID = 711  # the tone curve's zero line
TONE_LEFT, TONE_RIGHT = (508, 600), (690, 757)
DYN_SQUARE = (151, 636, 331, 815)
IMAGER_SQUARE = (145, 612, 365, 815)
IMAGER_MARKER_END, IMAGER_MARKER_REST = (545, 624, 572, 644), (358, 624, 540, 644)
DOUBLER_STAGE = (152, 685, 735, 812)
DELAY_PLOT = (150, 740, 740, 800)
REVERB_PLOT, REVERB_LIVE = (150, 655, 565, 815), (575, 655, 745, 815)
PITCH_PLOT = (165, 640, 745, 818)
RACK_SLOT_1, RACK_SCOPE = (150, 735, 222, 812), (640, 728, 905, 812)

# Theme colours of the default theme, and the loose tests that find them blended on the panel.
ACCENT_1 = lambda r, g, b: g > r + 60 and b > r + 60 and g > 90  # cyan
ACCENT_2 = lambda r, g, b: r >= 150 and g < 110 and b >= 100 and r > b  # pink
ACCENT_3 = lambda r, g, b: b >= 200 and 80 <= r <= 170 and g < 140  # violet
HIGHLIGHT = lambda r, g, b: r >= 80 and r > g + 10 and g > b + 10  # orange
GREY_LINE = lambda r, g, b: r >= 70 and abs(r - g) < 25 and 0 <= b - r < 60  # Text at low alpha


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


def pixels(rows, box, test):
    x0, y0, x1, y1 = box
    return [(x, y) for y in range(y0, y1) for x in range(x0, x1) if test(*rows[y][3 * x:3 * x + 3])]


def imager(path):
    _, _, rows = read_rgb(path)
    dots = pixels(rows, IMAGER_SQUARE, ACCENT_2)
    expect("VECTORSCOPE dots", len(dots), low=60)
    xs = sorted(x for x, _ in dots)
    ys = [y for _, y in dots]
    middle = xs[len(xs) // 2]
    expect("VECTORSCOPE dots more than 6 px off the line", sum(1 for x in xs if abs(x - middle) > 6), high=len(xs) // 20)
    expect("VECTORSCOPE line height", max(ys) - min(ys), low=100)
    x0, _, x1, _ = IMAGER_SQUARE
    expect("VECTORSCOPE line off the square's centre", abs(middle - (x0 + x1) // 2), high=25)
    expect("MONO SAFETY marker at +1", count(rows, IMAGER_MARKER_END, ACCENT_1), low=40)
    expect("MONO SAFETY marker elsewhere", count(rows, IMAGER_MARKER_REST, ACCENT_1), high=0)


def doubler(path):
    _, _, rows = read_rgb(path)
    expect("DOUBLER voice 1 dot", count(rows, DOUBLER_STAGE, ACCENT_1), low=40)
    expect("DOUBLER voice 2 and lead dots", count(rows, DOUBLER_STAGE, ACCENT_2), low=80)


def delay(path):
    _, _, rows = read_rgb(path)
    expect("DELAY echo bars", count(rows, DELAY_PLOT, ACCENT_2), low=100)
    expect("DELAY voice marker", count(rows, DELAY_PLOT, near((233, 230, 255), 30)), low=60)


def reverb(path):
    _, _, rows = read_rgb(path)
    expect("REVERB TAILS layer A curve", count(rows, REVERB_PLOT, ACCENT_3), low=300)
    expect("REVERB TAILS live strip", count(rows, REVERB_LIVE, HIGHLIGHT), low=200)


def pitch(path):
    _, _, rows = read_rgb(path)
    expect("PITCH TUNED line", count(rows, PITCH_PLOT, ACCENT_2), low=300)
    expect("PITCH SUNG line", count(rows, PITCH_PLOT, GREY_LINE), low=100)


def rack(both_path, after_path):
    _, _, both = read_rgb(both_path)
    _, _, after = read_rgb(after_path)
    for name, rows in (("BOTH", both), ("AFTER", after)):
        expect(f"{name}: RACK ACTIVITY slot 1 bar", count(rows, RACK_SLOT_1, ACCENT_1), low=1000)
        expect(f"{name}: RACK IN/OUT AFTER line", count(rows, RACK_SCOPE, ACCENT_2), low=300)
    expect("BOTH: RACK IN/OUT BEFORE line", count(both, RACK_SCOPE, GREY_LINE), low=150)
    expect("AFTER: no BEFORE line", count(after, RACK_SCOPE, GREY_LINE), high=10)


if __name__ == "__main__":
    checks = {"eq": eq, "tone": tone, "dynamics": dynamics, "imager": imager, "doubler": doubler,
              "delay": delay, "reverb": reverb, "pitch": pitch, "rack": rack}
    checks[sys.argv[1]](*sys.argv[2:])
