#!/usr/bin/env python3
"""Checks the MIXER page's PNGs (editor at scale 0.9, page in the middle area 144, 86 .. 1032, 920).

usage: mixer_png.py bands.png spectrum.png

bands.png: the INPUT and OUTPUT meters and at least three section meters are lit (coloured
segments), and the OUTPUT card's plot holds coloured BANDS bars. spectrum.png: the plot holds the
spectrogram's dark background and coloured cells."""
import sys

from check_png import read_rgb

SCALE = 0.9
PAGE = (144, 86, 1032, 920)
STRIPS = 16
STRIP_W = (PAGE[2] - PAGE[0] - 28 - 4 * (STRIPS - 1)) / STRIPS
TOP, BOTTOM = PAGE[1] + 48, PAGE[1] + 372
PLOT = (PAGE[0] + 28, PAGE[1] + 414, PAGE[2] - 28, PAGE[3] - 28)


def pixels(rows, rect):
    x0, y0, x1, y1 = (int(v * SCALE) for v in rect)
    for y in range(y0, y1):
        row = rows[y]
        for x in range(x0, x1):
            yield row[3 * x], row[3 * x + 1], row[3 * x + 2]


def colourful(p, spread=60):
    return max(p) - min(p) > spread


def main():
    _, _, bands = read_rgb(sys.argv[1])
    lit = []
    for k in range(STRIPS):
        x0 = PAGE[0] + 14 + k * (STRIP_W + 4)
        meter = (x0 + 5, TOP + 62, x0 + STRIP_W / 2 - 3, BOTTOM - 108)
        lit.append(sum(colourful(p) for p in pixels(bands, meter)) > 30)
    print(f"lit meters: {''.join('#' if m else '.' for m in lit)}")
    if not (lit[0] and lit[-1] and sum(lit[1:-1]) >= 3):
        sys.exit(f"{sys.argv[1]}: expected INPUT, OUTPUT and three section meters lit")
    bars = sum(colourful(p) for p in pixels(bands, PLOT))
    print(f"coloured pixels in the BANDS plot: {bars}")
    if bars < 2000:
        sys.exit(f"{sys.argv[1]}: no BANDS bars in the OUTPUT card")

    _, _, spectrum = read_rgb(sys.argv[2])
    background = sum(max(abs(a - b) for a, b in zip(p, (4, 4, 10))) <= 6 for p in pixels(spectrum, PLOT))
    cells = sum(colourful(p, 40) for p in pixels(spectrum, PLOT))
    print(f"spectrogram: {background} background pixels, {cells} coloured")
    if background < 1000 or cells < 2000:
        sys.exit(f"{sys.argv[2]}: no spectrogram in the OUTPUT card")


if __name__ == "__main__":
    main()
