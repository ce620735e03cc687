#!/usr/bin/env python3
"""Checks that a float WAV the test host wrote is, sample for sample, the start of another.

usage: compare_wav.py part.wav whole.wav"""
import array
import struct
import sys


def read_float_wav(path):
    data = open(path, "rb").read()
    if data[:4] != b"RIFF" or data[8:12] != b"WAVE":
        sys.exit(f"{path}: not a WAV file")
    pos, channels, samples = 12, None, None
    while pos + 8 <= len(data):
        kind, size = data[pos:pos + 4], struct.unpack("<I", data[pos + 4:pos + 8])[0]
        body = data[pos + 8:pos + 8 + size]
        if kind == b"fmt ":
            fmt, channels = struct.unpack("<HH", body[:4])
            bits = struct.unpack("<H", body[14:16])[0]
            if bits != 32 or fmt not in (3, 0xFFFE):
                sys.exit(f"{path}: expected 32-bit float samples")
        elif kind == b"data":
            samples = array.array("f")
            samples.frombytes(body)
        pos += 8 + size + (size & 1)
    if channels is None or samples is None:
        sys.exit(f"{path}: no fmt or data chunk")
    return channels, samples


def main():
    part_path, whole_path = sys.argv[1], sys.argv[2]
    pc, part = read_float_wav(part_path)
    wc, whole = read_float_wav(whole_path)
    if pc != wc:
        sys.exit(f"{part_path}: {pc} channels, {whole_path}: {wc}")
    if len(part) == 0 or len(part) > len(whole):
        sys.exit(f"{part_path}: {len(part) // pc} frames, {whole_path}: {len(whole) // wc}")
    for i, (a, b) in enumerate(zip(part, whole)):
        if a != b:
            sys.exit(f"{part_path}: frame {i // pc} channel {i % pc} is {a}, {whole_path} has {b}")
    print(f"{part_path}: {len(part) // pc} frames equal to the start of {whole_path}")


if __name__ == "__main__":
    main()
