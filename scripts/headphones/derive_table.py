#!/usr/bin/env python3
"""Builds ZT TARN's headphone table (src/tarn/headphone_models_table.cpp) from the data in
data/headphones/ and lists the rows left flat (data/headphones/flat_rows.txt); the project
README states how many rows are flat.

Inputs:
  models.tsv        the 645 rows in table order: brand, model
  fixed_rows.tsv    rows whose gains and source are given as they stand
  measurements.tsv  brand, model, AutoEq result folder, curve file under curves/
  curves/           AutoEq GraphicEQ results ("GraphicEQ: f g; f g; ..."), or, where only a
                    result's CSV is published, its frequency and equalization columns
                    ("... equalization.csv"), turned into the GraphicEQ curve AutoEq writes

A measured row's 61 gains are its curve interpolated on a log-frequency axis at 20 x 2^(i/6) Hz
(held flat beyond the curve's ends), clamped to -12 dB below and to +3 dB (indices 0-3 and
56-60) or +6 dB (elsewhere) above, rounded to 0.1 dB. Its source is "Rtings (AutoEq)" for
AutoEq's Rtings results, "Earbench (AutoEq)" for the AutoEq source holding most of the measured
rows, "Pragmatic Audio" otherwise. A row with no measurement is flat (all 0) and listed.

  derive_table.py          write both outputs
  derive_table.py --check  exit 1 when an output or the README's count differs from what would
                           be written
"""
import bisect
import math
import re
import sys
from collections import Counter
from decimal import ROUND_HALF_UP, Decimal
from pathlib import Path

ROOT = Path(__file__).resolve().parents[2]
DATA = ROOT / "data" / "headphones"
TABLE = ROOT / "src" / "tarn" / "headphone_models_table.cpp"
FLAT_LIST = DATA / "flat_rows.txt"
README = ROOT / "README.md"
README_COUNT = re.compile(r"\d+( of ZT TARN's \d+ headphone rows)")
POINTS = 61
RTINGS = "Rtings"


def read_tsv(path):
    rows = []
    for line in path.read_text(encoding="utf-8").splitlines():
        if line and not line.startswith("#"):
            rows.append(line.split("\t"))
    return rows


# AutoEq's result grid (20 x 1.01^k Hz up to 20 kHz) and its GraphicEQ: the equalization
# interpolated linearly over log-frequency at the whole-hertz points 20 x 1.0563^k, lowered so its
# highest point sits at -0.2 dB, the lowest point never above 0 dB, written to 0.1 dB.
RESULT_STEP = 1.01
GRAPHIC_STEP = 1.0563
GRAPHIC_HEADROOM = 0.2


def result_grid():
    n = int(math.log(20000 / 20) / math.log(RESULT_STEP)) + 1
    return [f"{20 * RESULT_STEP ** k:.2f}" for k in range(n)]


def graphic_eq_from_result(path):
    lines = path.read_text(encoding="utf-8").split()
    if lines[0] != "frequency,equalization":
        raise SystemExit(f"{path}: not a frequency,equalization extract")
    rows = [line.split(",") for line in lines[1:]]
    if [f for f, _ in rows] != result_grid():
        raise SystemExit(f"{path}: frequencies are not AutoEq's result grid")
    xs = [math.log10(float(f)) for f, _ in rows]
    ys = [float(g) for _, g in rows]
    count = math.ceil(math.log(20000 / 20) / math.log(GRAPHIC_STEP))
    freqs = sorted({int(20 * GRAPHIC_STEP ** k) for k in range(count)})
    gains = [interpolate(list(zip(xs, ys)), math.log10(f)) for f in freqs]
    top = max(gains)
    gains = [g - top - GRAPHIC_HEADROOM for g in gains]
    gains[0] = min(gains[0], 0.0)
    return "GraphicEQ: " + "; ".join(f"{f} {g:.1f}" for f, g in zip(freqs, gains))


def read_curve(path):
    if path.suffix == ".csv":
        text = graphic_eq_from_result(path)
    else:
        text = path.read_text(encoding="utf-8").strip()
    if not text.startswith("GraphicEQ:"):
        raise SystemExit(f"{path}: not a GraphicEQ result")
    points = []
    for pair in text[len("GraphicEQ:"):].split(";"):
        f, g = pair.split()
        points.append((math.log2(float(f)), float(g)))
    points.sort()
    return points


def interpolate(points, x):
    xs = [p[0] for p in points]
    if x <= xs[0]:
        return points[0][1]
    if x >= xs[-1]:
        return points[-1][1]
    i = bisect.bisect_right(xs, x)
    (x0, y0), (x1, y1) = points[i - 1], points[i]
    return y0 + (y1 - y0) * (x - x0) / (x1 - x0)


def upper_bound(i):
    return 3.0 if i <= 3 or i >= 56 else 6.0


def tenths(db):
    return int(Decimal(repr(db)).quantize(Decimal("0.1"), rounding=ROUND_HALF_UP) * 10)


def derive_gains(points):
    gains = []
    for i in range(POINTS):
        x = math.log2(20.0) + i / 6.0
        db = min(max(interpolate(points, x), -12.0), upper_bound(i))
        gains.append(tenths(db))
    return gains


def cpp_text(s):
    return '"' + s.replace("\\", "\\\\").replace('"', '\\"') + '"'


def build():
    models = read_tsv(DATA / "models.tsv")
    fixed = {(r[0], r[1]): (r[2], [tenths(float(v)) for v in r[3].split()]) for r in read_tsv(DATA / "fixed_rows.tsv")}
    measured = {(r[0], r[1]): (r[2], DATA / "curves" / r[3]) for r in read_tsv(DATA / "measurements.tsv")}
    unknown = set(measured) - {(r[0], r[1]) for r in models}
    if unknown:
        raise SystemExit(f"measurements.tsv names rows the table does not hold: {sorted(unknown)}")
    others = Counter(src for src, _ in measured.values() if src != RTINGS)
    majority = others.most_common(1)[0][0] if others else None

    lines, flat = [], []
    for brand, model in models:
        if (brand, model) in fixed:
            source, gains = fixed[(brand, model)]
        elif (brand, model) in measured:
            folder, curve = measured[(brand, model)]
            gains = derive_gains(read_curve(curve))
            source = "Rtings (AutoEq)" if folder == RTINGS else "Earbench (AutoEq)" if folder == majority else "Pragmatic Audio"
        else:
            source, gains = "Pragmatic Audio", [0] * POINTS
            flat.append(f"{brand}\t{model}")
        assert len(gains) == POINTS
        lines.append(f"    HeadphoneModel{{{cpp_text(brand)}, {cpp_text(model)}, {cpp_text(source)},\n"
                     f"                   {{{', '.join(str(g) for g in gains)}}}}},")
    table = (
        "// Generated by scripts/headphones/derive_table.py from data/headphones/: do not edit.\n"
        "// Gains derived from AutoEq results (MIT licence, see data/headphones/LICENSE-AutoEq).\n"
        '#include "tarn/headphone_models.h"\n\n'
        "namespace tarn {\n\n"
        "// clang-format off\n"
        "const std::array<HeadphoneModel, HEADPHONE_COUNT> HEADPHONE_MODELS{{\n"
        + "\n".join(lines) + "\n}};\n// clang-format on\n\n}  // namespace tarn\n")
    flat_text = ("# Rows with no public measurement found: flat gains (no correction).\n"
                 f"# {len(flat)} of {len(models)} rows.\n" + "".join(f + "\n" for f in flat))
    return table, flat_text, len(flat)


def readme_text(flat_count):
    text = README.read_text(encoding="utf-8")
    if not README_COUNT.search(text):
        raise SystemExit(f"{README} does not say how many headphone rows are flat")
    return README_COUNT.sub(lambda m: f"{flat_count}{m.group(1)}", text, count=1)


def extract_mismatches():
    """Where a result's CSV extract and its GraphicEQ file are both stored, the curve made from the
    extract must match the published one (within the 0.1 dB the CSV's two decimals allow)."""
    bad = []
    for extract in sorted((DATA / "curves").rglob("* equalization.csv")):
        published = extract.with_name(extract.name.replace(" equalization.csv", " GraphicEQ.txt"))
        if published.exists():
            made, known = read_curve(extract), read_curve(published)
            if len(made) != len(known) or any(abs(a[1] - b[1]) > 0.1 + 1e-9 for a, b in zip(made, known)):
                bad.append(extract)
    return bad


def main():
    mismatched = extract_mismatches()
    for p in mismatched:
        print(f"{p}: the curve made from it differs from the published GraphicEQ", file=sys.stderr)
    if mismatched:
        return 1
    table, flat_text, flat_count = build()
    outputs = ((TABLE, table), (FLAT_LIST, flat_text), (README, readme_text(flat_count)))
    if "--check" in sys.argv[1:]:
        stale = [p for p, t in outputs if not p.exists() or p.read_text(encoding="utf-8") != t]
        for p in stale:
            print(f"{p} is not what derive_table.py writes", file=sys.stderr)
        return 1 if stale else 0
    for p, t in outputs:
        if not p.exists() or p.read_text(encoding="utf-8") != t:
            p.write_text(t, encoding="utf-8")
    return 0


if __name__ == "__main__":
    sys.exit(main())
