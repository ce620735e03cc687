#!/usr/bin/env python3
"""Gives the factory bank's audition report a loudness column: each preset's voiced RMS against
the median of the presets heard, in dB, flagged LOUD or QUIET outside +-3 dB. "Init", whose value
list is empty by definition (so its level is the defaults'), is marked "fixed" rather than
flagged; scripts/presets/level_bank.py sets the others' levels from such a report. The report is
rewritten in place (through a temporary file). Exit status 1 when a preset is flagged.

    loudness_column.py REPORT.tsv
"""

import os
import statistics
import sys
import tempfile

sys.dont_write_bytecode = True
WINDOW_DB = 3.0
FIXED = {"Init"}


def main(argv):
    if len(argv) != 2:
        print(__doc__, file=sys.stderr)
        return 2
    path = argv[1]
    with open(path, encoding="utf-8") as f:
        lines = f.read().splitlines()
    if not lines or not lines[0].startswith("verdict\tvoiced_rms\t"):
        print(f"{path}: not an audition report", file=sys.stderr)
        return 2
    if lines[0].split("\t")[2] == "loudness":
        print(f"{path}: already has a loudness column", file=sys.stderr)
        return 2
    rows = [line.split("\t") for line in lines[1:] if line.count("\t") >= 6]
    levels = [float(r[1]) for r in rows]
    if not levels:
        print(f"{path}: no presets in the report", file=sys.stderr)
        return 2
    median = statistics.median(levels)
    out, flagged = [], 0
    header = lines[0].split("\t")
    out.append("\t".join(header[:2] + ["loudness"] + header[2:]))
    for line in lines[1:]:
        r = line.split("\t")
        if line.count("\t") < 6:
            out.append(line)
            continue
        diff = float(r[1]) - median
        mark = ""
        if r[6] in FIXED:
            mark = " fixed"
        elif diff > WINDOW_DB:
            mark = " LOUD"
        elif diff < -WINDOW_DB:
            mark = " QUIET"
        flagged += mark in (" LOUD", " QUIET")
        out.append("\t".join(r[:2] + [f"{diff:+.1f} dB{mark}"] + r[2:]))
    out.append(f"median voiced RMS {median:.1f} dBFS; {flagged} preset(s) outside +-{WINDOW_DB:g} dB")
    folder = os.path.dirname(os.path.abspath(path))
    with tempfile.NamedTemporaryFile("w", encoding="utf-8", dir=folder, delete=False) as tmp:
        tmp.write("\n".join(out) + "\n")
    os.replace(tmp.name, path)
    print(out[-1])
    return 1 if flagged else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
