#!/usr/bin/env python3
"""Compares one rectangle of two PNGs the test host wrote: they must differ there, or be alike.

usage: compare_png.py a.png b.png X0 Y0 X1 Y1 differ|same"""
import sys

from check_png import read_rgb


def main():
    a_path, b_path = sys.argv[1], sys.argv[2]
    x0, y0, x1, y1 = (int(v) for v in sys.argv[3:7])
    want = sys.argv[7]
    _, _, a = read_rgb(a_path)
    _, _, b = read_rgb(b_path)
    changed = sum(1 for y in range(y0, y1) for x in range(x0, x1)
                  if a[y][3 * x:3 * x + 3] != b[y][3 * x:3 * x + 3])
    where = f"({x0}, {y0})-({x1}, {y1})"
    if (changed > 0) != (want == "differ"):
        sys.exit(f"{a_path} and {b_path}: {changed} pixels differ in {where}, expected them to {want}")
    print(f"{a_path} and {b_path}: {changed} pixels differ in {where}")


if __name__ == "__main__":
    main()
