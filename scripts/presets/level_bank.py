#!/usr/bin/env python3
"""Levels the factory bank: moves each preset's output level ("out") so that its voiced loudness in
an audition report lands on a common target, writes the levels to scripts/presets/bank_levels.py
and writes the bank again (src/keld/presets/factory_bank_data.cpp).

    level_bank.py REPORT.tsv

REPORT.tsv is a report of scripts/presets/audition-bank (with or without its loudness column), or
of `zt-host audition --preset ...` for a few presets. The presets that carry no level of their own
(one per category, whose list is already as short as the category allows) keep their loudness;
the target is the middle of theirs, so that with the rest on the target, and the bank's median with
them, they all lie inside the report's window. A report without them keeps the target the levels
were made for. A preset already within TOLERANCE_DB of the target keeps its level, so levelling
again changes only what moved. The output stage's clipper and limiter make a change smaller than
asked near the top: build, audition and level again until audition-bank passes.
"""

import os
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True
HERE = Path(__file__).resolve().parent
sys.path.insert(0, str(HERE))
from bank_levels import LEVELS, TARGET_DBFS  # noqa: E402
from gen_factory_bank import unlevelled_names  # noqa: E402
from loudness_column import WINDOW_DB  # noqa: E402
from param_ranges import RANGES  # noqa: E402

TOLERANCE_DB = 0.5
BANK = HERE.parents[1] / "src/keld/presets/factory_bank_data.cpp"


def read_report(path):
    """name -> voiced RMS (dBFS) of each render that finished."""
    lines = Path(path).read_text(encoding="utf-8").splitlines()
    header = lines[0].split("\t") if lines else []
    if not header or header[0] != "verdict" or "voiced_rms" not in header or "name" not in header:
        raise ValueError(f"{path}: not an audition report")
    rms, name = header.index("voiced_rms"), header.index("name")
    levels = {}
    for line in lines[1:]:
        row = line.split("\t")
        if len(row) <= name:
            continue  # the summary lines
        if row[0] in ("FAILED", "NON-FINITE", "SILENT"):
            print(f"{row[name]}: {row[0]}, not levelled", file=sys.stderr)
            continue
        levels[row[name]] = float(row[rms])
    return levels


def target_of(measured, unlevelled, old_target):
    """The middle of the unlevelled presets' loudness, or the old target when the report lacks one
    of them (or, with none at all, the report's median)."""
    if all(n in measured for n in unlevelled) and unlevelled:
        fixed = [measured[n] for n in unlevelled]
        return round((min(fixed) + max(fixed)) / 2, 2)
    if old_target is not None:
        return old_target
    return round(statistics.median(measured.values()), 2)


def new_levels(levels, measured, unlevelled, target):
    """The levels moved toward the target, and the presets the output range stops short of it."""
    _, lo, hi, _ = RANGES["out"]
    out, stuck = dict(levels), []
    for name, rms in measured.items():
        if name in unlevelled or abs(rms - target) <= TOLERANCE_DB:
            continue
        want = levels.get(name, 0.0) + target - rms
        out[name] = round(min(max(want, lo), hi), 1)
        if out[name] != round(want, 1):
            stuck.append(name)
    for name in unlevelled:
        out.pop(name, None)
    return out, stuck


def write_levels(path, target, levels):
    text = [
        '"""The factory presets\' output levels ("out", dB) and the loudness they aim at: written by',
        'scripts/presets/level_bank.py from an audition of the bank; do not edit by hand. A preset not',
        'listed keeps 0 dB."""', "",
        f"TARGET_DBFS = {target!r}", "", "LEVELS = {"]
    text += [f"    {name!r}: {levels[name]!r}," for name in sorted(levels)]
    text += ["}", ""]
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", dir=path.parent, delete=False) as tmp:
        tmp.write("\n".join(text))
    os.chmod(tmp.name, 0o644)  # a source file, not the temporary file's private mode
    os.replace(tmp.name, path)


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    try:
        measured = read_report(argv[1])
    except (OSError, ValueError) as e:
        print(e, file=sys.stderr)
        return 2
    unlevelled = unlevelled_names()
    target = target_of(measured, unlevelled, TARGET_DBFS)
    levels, stuck = new_levels(LEVELS, measured, unlevelled, target)
    moved = sorted(n for n in levels if levels[n] != LEVELS.get(n))
    write_levels(HERE / "bank_levels.py", target, levels)
    subprocess.run([sys.executable, HERE / "gen_factory_bank.py", BANK], check=True)

    print(f"target {target:.2f} dBFS; {len(moved)} level(s) moved")
    status = 0
    for name in unlevelled:
        if name in measured:
            diff = measured[name] - target
            inside = abs(diff) <= WINDOW_DB
            print(f"  no level of its own: {name} {measured[name]:.1f} dBFS ({diff:+.1f} dB)"
                  + ("" if inside else " OUTSIDE the window"))
            status |= not inside
    for name in stuck:
        print(f"  {name}: the output level stops at {levels[name]:+.1f} dB", file=sys.stderr)
    return 1 if status or stuck else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
