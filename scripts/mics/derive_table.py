#!/usr/bin/env python3
"""Builds ZT KELD's microphone table (src/keld/records/mic_models_table.cpp) from data/mics/.

Inputs:
  models.tsv      the 939 rows in table order: brand, model (row numbers are stored in presets
                  and host state, so the order never changes)
  character.tsv   rules giving each row its type, class and pickup patterns (see its header)
  fixed_rows.tsv  rows whose response text is given as it stands: brand, model, response

There are no measurements here, so a row's response is its class curve: the class's filter
points summed on the 31-point third-octave grid (RBJ peaks and slope-1 shelves designed at
48 kHz), written one character per point as base64 index round((dB + 16) x 2), clamped to the
alphabet (-16 .. +15.5 dB in 0.5 dB steps). A row offering several patterns gets one variant per
pattern, named by it; every variant keeps the row's response, since a class curve carries
nothing pattern-specific and the pattern's own effect, the proximity bass, comes from its
pattern factor. Specifications (sensitivity, self-noise, maximum SPL, impedance) are unknown
(NaN) for every row: nothing here is known for certain.

  derive_table.py          write the table
  derive_table.py --check  exit 1 when the table differs from what would be written
"""
import cmath
import math
import re
import subprocess
import sys
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DATA = ROOT / "data" / "mics"
TABLE = ROOT / "src" / "keld" / "records" / "mic_models_table.cpp"
ROWS = 939
GRID = [20, 25, 31.5, 40, 50, 63, 80, 100, 125, 160, 200, 250, 315, 400, 500, 630, 800, 1000, 1250, 1600,
        2000, 2500, 3150, 4000, 5000, 6300, 8000, 10000, 12500, 16000, 20000]
ALPHABET = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/"
DESIGN_RATE = 48000.0
LOW, PEAK, HIGH = 0, 1, 2

# The class table's filter points: (kind, Hz, dB, q). Same as MIC_CLASSES in mic_curves.cpp; the
# database test checks every row against the C++ curves.
U87 = [(LOW, 60, -1, 0.7), (PEAK, 3000, 0.5, 0.8), (PEAK, 9000, 2.5, 0.8)]
C12 = [(LOW, 150, 1, 0.7), (PEAK, 3000, 1, 0.8), (PEAK, 12000, 4, 0.7)]
U47 = [(LOW, 120, 2, 0.7), (PEAK, 5000, 1.5, 0.8), (HIGH, 12000, -1.5, 0.7)]
E251 = [(LOW, 120, -1, 0.7), (PEAK, 4000, 2.5, 0.8), (PEAK, 12000, 2, 0.7)]
TLM103 = [(PEAK, 8000, 3.5, 0.9)]
C414 = [(PEAK, 3000, 1, 0.8), (PEAK, 10000, 3, 0.8)]
SM7B = [(LOW, 200, 1.5, 0.7), (PEAK, 4000, 1, 0.8), (HIGH, 8000, -4, 0.7)]
RE20 = [(LOW, 150, 1, 0.7), (PEAK, 1500, -1, 0.8), (HIGH, 7000, -3, 0.7)]
SM58 = [(LOW, 150, 2, 0.7), (PEAK, 5000, 4, 1.0), (HIGH, 10000, -6, 0.7)]
SM57 = [(LOW, 150, -3, 0.7), (PEAK, 6000, 5, 1.0), (HIGH, 11000, -5, 0.7)]
CLASSES = [
    [],
    [(LOW, 150, 1, 0.7), (PEAK, 4000, 0.5, 0.8), (PEAK, 10000, 2.5, 0.8)],
    [(LOW, 150, 1.5, 0.7), (PEAK, 3000, 1, 0.8), (PEAK, 12000, 3.5, 0.7)],
    [(LOW, 200, 1, 0.7), (PEAK, 7000, 5, 1.5), (HIGH, 13000, 1, 0.7)],
    [(LOW, 120, -1.5, 0.7), (PEAK, 10000, 1.5, 0.8), (HIGH, 14000, 1, 0.7)],
    [(LOW, 150, -1.5, 0.7), (PEAK, 5000, 3, 1.0), (HIGH, 12000, 1.5, 0.7)],
    [(LOW, 150, -3, 0.7), (PEAK, 5000, 4, 1.2), (HIGH, 12000, 2, 0.7)],
    SM58,
    [(LOW, 150, 2.5, 0.7), (PEAK, 4500, 4, 1.0), (HIGH, 10000, -5, 0.7)],
    SM57,
    SM7B,
    [(LOW, 80, 4, 0.7), (PEAK, 400, -5, 1.0), (PEAK, 4000, 5, 1.0)],
    [(LOW, 150, 2, 0.7), (HIGH, 6000, -6, 0.7)],
    [(LOW, 150, -3, 0.7), (HIGH, 8000, 3, 0.7)],
    [(LOW, 200, -3, 0.7), (PEAK, 4000, 3, 1.0), (HIGH, 12000, 2, 0.7)],
    [(LOW, 150, -4, 0.7), (PEAK, 5000, 3, 1.0), (HIGH, 12000, 2, 0.7)],
    [(LOW, 150, -2, 0.7), (PEAK, 4000, 2, 1.0)],
    U87, C12, U47,
    [(LOW, 100, 1.5, 0.7), (PEAK, 5000, 1.5, 0.8), (HIGH, 12000, -1, 0.7)],
    E251, TLM103, C414, SM7B, RE20, SM58, SM57,
    [(LOW, 150, 1, 0.7), (PEAK, 4000, 1, 0.8), (PEAK, 10000, 2, 0.8)],
]
assert len(CLASSES) == 29


def biquad(kind, freq, gain, q):
    f = min(max(freq, 10.0), 0.45 * DESIGN_RATE)
    w = 2 * math.pi * f / DESIGN_RATE
    a = 10 ** (gain / 40)
    c, s = math.cos(w), math.sin(w)
    if kind == PEAK:
        alpha = s / (2 * q)
        return (1 + alpha * a, -2 * c, 1 - alpha * a), (1 + alpha / a, -2 * c, 1 - alpha / a)
    k = 2 * math.sqrt(a) * (s / 2 * math.sqrt(2))
    if kind == LOW:
        return ((a * ((a + 1) - (a - 1) * c + k), 2 * a * ((a - 1) - (a + 1) * c), a * ((a + 1) - (a - 1) * c - k)),
                ((a + 1) + (a - 1) * c + k, -2 * ((a - 1) + (a + 1) * c), (a + 1) + (a - 1) * c - k))
    return ((a * ((a + 1) + (a - 1) * c + k), -2 * a * ((a - 1) + (a + 1) * c), a * ((a + 1) + (a - 1) * c - k)),
            ((a + 1) - (a - 1) * c + k, 2 * ((a - 1) - (a + 1) * c), (a + 1) - (a - 1) * c - k))


def power_db(b, a, hz):
    z = cmath.exp(-1j * 2 * math.pi * min(hz, 21000) / DESIGN_RATE)
    num = abs(b[0] + b[1] * z + b[2] * z * z) ** 2
    den = max(abs(a[0] + a[1] * z + a[2] * z * z) ** 2, 1e-20)
    return 10 * math.log10(max(num / den, 1e-20))


def class_curve(points):
    curve = [0.0] * len(GRID)
    for p in points:
        b, a = biquad(*p)
        for i, hz in enumerate(GRID):
            curve[i] += power_db(b, a, hz)
    return curve


def encode(curve):
    return "".join(ALPHABET[min(max(int(math.floor((db + 16) * 2 + 0.5)), 0), 63)] for db in curve)


def read_tsv(path):
    return [line.split("\t") for line in path.read_text(encoding="utf-8").splitlines()
            if line and not line.startswith("#")]


def c_text(text):
    return '"' + text.replace("\\", "\\\\").replace('"', '\\"') + '"sv'


def build():
    models = read_tsv(DATA / "models.tsv")
    if len(models) != ROWS:
        sys.exit(f"models.tsv holds {len(models)} rows, not {ROWS}")
    rules = [(re.compile(b), re.compile(m), int(t), int(c), "" if p == "-" else p)
             for b, m, t, c, p in read_tsv(DATA / "character.tsv")]
    fixed = {(b, m): r for b, m, r in read_tsv(DATA / "fixed_rows.tsv")}
    responses = [encode(class_curve(points)) for points in CLASSES]

    lines = ["// Written by scripts/mics/derive_table.py from data/mics/: edit those, then run the script.",
             "// Responses are class curves and specifications unknown until measurements are added.",
             "", "#include <limits>", "", '#include "keld/records/mic_models.h"', "", "namespace keld {", "",
             "// Literal lengths keep the constant evaluation short enough for every compiler.",
             "using namespace std::string_view_literals;", "", "namespace {", "",
             "constexpr float UNKNOWN = std::numeric_limits<float>::quiet_NaN();",
             "constexpr MicSpec UNKNOWN_SPEC{UNKNOWN, UNKNOWN, UNKNOWN, UNKNOWN};",
             "// Every response here is a class curve: no row carries a measurement yet.",
             "constexpr bool NOT_MEASURED = false;", ""]
    variants, rows = [], []
    for brand, model in models:
        matched = [r for r in rules if r[0].fullmatch(brand) and r[1].fullmatch(model)]
        if not matched:
            sys.exit(f"no rule for {brand} {model}")
        _, _, kind, cls, polar = matched[-1]
        response = fixed.get((brand, model), responses[cls])
        patterns = polar.split(" / ") if " / " in polar else []
        first = len(variants)
        variants += [(p, response) for p in patterns]
        rows.append((brand, model, polar, kind, cls, response, first, len(patterns)))

    lines.append(f"constexpr std::array<MicVariant, {len(variants)}> VARIANTS{{{{")
    lines += [f"    MicVariant{{{c_text(n)}, {c_text(r)}}}," for n, r in variants]
    lines += ["}};", "", "}  // namespace", "",
              "constinit const std::array<MicModel, MIC_MODEL_COUNT> MIC_MODEL_ROWS{{"]
    for brand, model, polar, kind, cls, response, first, count in rows:
        span = f"std::span(VARIANTS).subspan({first}, {count})" if count else "{}"
        lines.append(f"    MicModel{{{c_text(brand)}, {c_text(model)}, {c_text(polar)}, {kind}, {cls}, "
                     f"{c_text(response)}, {span}, UNKNOWN_SPEC, NOT_MEASURED}},")
    lines += ["}};", "", "}  // namespace keld", ""]
    # Laid out as scripts/format would lay it out.
    text = subprocess.run(["clang-format-14", f"--assume-filename={TABLE}"], input="\n".join(lines), text=True,
                          capture_output=True, check=True, cwd=ROOT).stdout
    return text, rows, variants


def main():
    text, rows, variants = build()
    if "--check" in sys.argv[1:]:
        if not TABLE.exists() or TABLE.read_text(encoding="utf-8") != text:
            sys.exit(f"{TABLE.relative_to(ROOT)} is out of date: run scripts/mics/derive_table.py")
        return
    TABLE.write_text(text, encoding="utf-8")
    kinds = [sum(1 for r in rows if r[3] == k) for k in range(3)]
    print(f"{len(rows)} rows ({kinds[0]} condensers, {kinds[1]} dynamics, {kinds[2]} ribbons), "
          f"{sum(1 for r in rows if r[7])} with {len(variants)} variants")


if __name__ == "__main__":
    main()
