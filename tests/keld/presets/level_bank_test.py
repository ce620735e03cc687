#!/usr/bin/env python3
"""Levelling the bank from an audition report: the report read with and without its loudness
column (a failed render left out), the target in the middle of the presets without a level of
their own, each level moved by its distance from the target unless already near it, the output
range's limit reported."""
import sys
import tempfile
from pathlib import Path

sys.dont_write_bytecode = True
sys.path.insert(0, sys.argv[1])
import level_bank  # noqa: E402

ROWS = [("ok", -16.5, "Bare"), ("ok", -21.0, "Short"), ("ok", -25.0, "Quiet"), ("ok", -18.9, "Near"),
        ("ok", -9.0, "Loud"), ("CLIPS", -14.0, "Hot"), ("FAILED", -1000, "Broken\t(stopped)"),
        ("ok", -40.0, "Faint")]


def report(loudness):
    extra = "loudness\t" if loudness else ""
    text = f"verdict\tvoiced_rms\t{extra}peak\tceiling\tat_ceiling\tcategory\tname\n"
    extra = "+0.0 dB\t" if loudness else ""
    text += "".join(f"{v}\t{r}\t{extra}-3.0\t-1.0\t0.0%\tHQ\t{n}\n" for v, r, n in ROWS)
    return text + "8 preset(s) heard, 1 flagged\n"


with tempfile.TemporaryDirectory() as folder:
    plain, column = Path(folder) / "plain.tsv", Path(folder) / "column.tsv"
    plain.write_text(report(False))
    column.write_text(report(True))
    measured = level_bank.read_report(plain)
    assert level_bank.read_report(column) == measured, level_bank.read_report(column)
    assert "Broken" not in measured and measured["Hot"] == -14.0, measured
    (Path(folder) / "other.tsv").write_text("name\tlevel\n")
    try:
        level_bank.read_report(Path(folder) / "other.tsv")
        raise AssertionError("a file that is no report was read")
    except ValueError:
        pass

unlevelled = ["Bare", "Short"]
target = level_bank.target_of(measured, unlevelled, None)
assert target == -18.75, target
assert level_bank.target_of({"Quiet": -25.0}, unlevelled, -19.0) == -19.0
assert level_bank.target_of({"Quiet": -25.0, "Loud": -9.0}, unlevelled, None) == -17.0

levels, stuck = level_bank.new_levels({"Quiet": 1.0, "Near": 2.0, "Short": 0.5}, measured, unlevelled, target)
want = {"Quiet": 7.2, "Near": 2.0, "Loud": -9.8, "Hot": -4.8, "Faint": 12.0}
assert levels == want, levels
assert stuck == ["Faint"], stuck
print("level bank: ok")
