#!/usr/bin/env python3
"""Checks that a PNG of the editor at another scale shows the same layout as one at scale 1:
both are averaged over a grid of cells and the cells compared, so text rasterised at another
size still matches while a drawing that fills only part of its window (or overflows it) does not.

usage: compare_scaled.py reference.png scaled.png [LIMIT]"""
import sys

from check_png import read_rgb

COLUMNS, ROWS = 48, 36


def cells(path):
    width, height, rows = read_rgb(path)
    # Pixel x falls in column x * COLUMNS // width: column k spans [starts[k], starts[k + 1]).
    starts = [-(-k * width // COLUMNS) for k in range(COLUMNS + 1)]
    sums = [[0, 0, 0, 0] for _ in range(COLUMNS * ROWS)]
    for y in range(height):
        row, cy = rows[y], y * ROWS // height
        for k in range(COLUMNS):
            x0, x1 = starts[k], starts[k + 1]
            cell = sums[cy * COLUMNS + k]
            for c in range(3):
                cell[c] += sum(row[3 * x0 + c:3 * x1:3])
            cell[3] += x1 - x0
    return [tuple(c[i] / c[3] for i in range(3)) for c in sums]


def main():
    reference, scaled = sys.argv[1], sys.argv[2]
    limit = float(sys.argv[3]) if len(sys.argv) > 3 else 6.0
    a, b = cells(reference), cells(scaled)
    difference = sum(abs(p - q) for u, v in zip(a, b) for p, q in zip(u, v)) / (3 * len(a))
    if difference > limit:
        sys.exit(f"{scaled}: its cells differ from {reference}'s by {difference:.1f} on average, "
                 f"more than {limit}: the drawing does not fill its window as at scale 1")
    print(f"{scaled}: its cells differ from {reference}'s by {difference:.1f} on average")


if __name__ == "__main__":
    main()
