#!/usr/bin/env python3
"""Checks one pixel of a PNG the test host wrote of its window.

usage: check_pixel.py file.png X Y RRGGBB [TOLERANCE]"""
import sys

from check_png import read_rgb


def main():
    path, x, y, want = sys.argv[1], int(sys.argv[2]), int(sys.argv[3]), bytes.fromhex(sys.argv[4])
    tolerance = int(sys.argv[5]) if len(sys.argv) > 5 else 0
    _, _, rows = read_rgb(path)
    got = rows[y][3 * x:3 * x + 3]
    if any(abs(a - b) > tolerance for a, b in zip(got, want)):
        sys.exit(f"{path}: pixel ({x}, {y}) is #{got.hex()}, expected #{want.hex()} within {tolerance}")
    print(f"{path}: pixel ({x}, {y}) is #{got.hex()}")


if __name__ == "__main__":
    main()
