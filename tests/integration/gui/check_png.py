#!/usr/bin/env python3
"""Checks a PNG the test host wrote of its window: its size, and that the editor drew into it
(more than one colour, and most pixels other than the host window's own fill).

usage: check_png.py file.png WIDTH HEIGHT"""
import struct
import sys
import zlib
from itertools import accumulate

HOST_FILL = (0x30, 0x30, 0x30)
BYTE = (255).__and__


def add_bytes(x, y):
    """x + y byte by byte, modulo 256, as whole-row integer arithmetic (no carry crosses a byte)."""
    n = len(x)
    low, high = int.from_bytes(b"\x7f" * n, "big"), int.from_bytes(b"\x80" * n, "big")
    a, b = int.from_bytes(x, "big"), int.from_bytes(y, "big")
    return (((a & low) + (b & low)) ^ ((a ^ b) & high)).to_bytes(n, "big")


def unfilter_slow(kind, line, prev):
    """The average and Paeth filters, whose bytes each depend on the one reconstructed before."""
    for i in range(len(line)):
        a = line[i - 3] if i >= 3 else 0
        b, c = prev[i], prev[i - 3] if i >= 3 else 0
        if kind == 3:
            line[i] = (line[i] + (a + b) // 2) & 255
        else:
            p = a + b - c
            pa, pb, pc = abs(p - a), abs(p - b), abs(p - c)
            line[i] = (line[i] + (a if pa <= pb and pa <= pc else b if pb <= pc else c)) & 255
    return line


def read_rgb(path):
    data = open(path, "rb").read()
    if data[:8] != b"\x89PNG\r\n\x1a\n":
        sys.exit(f"{path}: not a PNG")
    pos, idat, header = 8, b"", None
    while pos < len(data):
        length, kind = struct.unpack(">I4s", data[pos:pos + 8])
        body = data[pos + 8:pos + 8 + length]
        if kind == b"IHDR":
            header = struct.unpack(">IIBBBBB", body)
        elif kind == b"IDAT":
            idat += body
        pos += 12 + length
    width, height, depth, colour = header[:4]
    if depth != 8 or colour != 2:
        sys.exit(f"{path}: expected 8-bit RGB, got depth {depth} colour type {colour}")
    raw, stride, rows, prev = zlib.decompress(idat), width * 3, [], bytes(width * 3)
    for y in range(height):
        kind, line = raw[y * (stride + 1)], raw[y * (stride + 1) + 1:(y + 1) * (stride + 1)]
        if kind == 2:
            line = add_bytes(line, prev)
        elif kind == 1:
            # Each channel is a running sum along the row.
            out = bytearray(stride)
            for c in range(3):
                out[c::3] = bytes(map(BYTE, accumulate(line[c::3])))
            line = bytes(out)
        elif kind in (3, 4):
            line = bytes(unfilter_slow(kind, bytearray(line), prev))
        rows.append(line)
        prev = line
    return width, height, rows


def main():
    path, want_w, want_h = sys.argv[1], int(sys.argv[2]), int(sys.argv[3])
    width, height, rows = read_rgb(path)
    if (width, height) != (want_w, want_h):
        sys.exit(f"{path}: {width} x {height}, expected {want_w} x {want_h}")
    colours, fill = set(), 0
    for row in rows:
        pixels = list(zip(row[0::3], row[1::3], row[2::3]))
        colours.update(pixels)
        fill += pixels.count(HOST_FILL)
    if len(colours) < 2:
        sys.exit(f"{path}: blank, one colour {colours.pop()}")
    if fill > width * height // 2:
        sys.exit(f"{path}: {fill} of {width * height} pixels are the host's fill: the editor did not draw")
    print(f"{path}: {width} x {height}, {len(colours)} colours, {fill} host-fill pixels")


if __name__ == "__main__":
    main()
