#!/usr/bin/env python3
"""The audition report's loudness column: a small report with a preset 4 dB over the median,
one 3.5 dB under it, one just inside, Init (fixed) far off and a failed render; the column is
inserted, the flags and the exit status follow the +-3 dB window, and a second run refuses."""
import subprocess
import sys
import tempfile
from pathlib import Path

script = Path(sys.argv[1])
HEADER = "verdict\tvoiced_rms\tpeak\tceiling\tat_ceiling\tcategory\tname\n"
ROWS = [("ok", -20.0, "HQ", "Middle"), ("ok", -16.0, "HQ", "Loud One"), ("ok", -23.5, "HQ", "Quiet One"),
        ("ok", -17.1, "HQ", "Just Inside"), ("ok", -40.0, "Utility", "Init"), ("ok", -20.5, "HQ", "Other"),
        ("CLIPS", -19.8, "HQ", "Clipper\t(stopped)")]
with tempfile.TemporaryDirectory() as folder:
    report = Path(folder) / "report.tsv"
    report.write_text(HEADER + "".join(f"{v}\t{r:.1f}\t-1.0\t-1.0\t0.0%\t{c}\t{n}\n" for v, r, c, n in ROWS)
                      + "7 preset(s) heard, 1 flagged\n")
    run = subprocess.run([sys.executable, script, report], capture_output=True, text=True)
    lines = report.read_text().splitlines()
    assert run.returncode == 1, run
    assert lines[0].startswith("verdict\tvoiced_rms\tloudness\tpeak\t"), lines[0]
    column = {line.split("\t")[7]: line.split("\t")[2] for line in lines[1:8]}
    want = {"Middle": "+0.0 dB", "Loud One": "+4.0 dB LOUD", "Quiet One": "-3.5 dB QUIET",
            "Just Inside": "+2.9 dB", "Init": "-20.0 dB fixed", "Other": "-0.5 dB", "Clipper": "+0.2 dB"}
    assert column == want, column
    assert lines[1:8][-1].endswith("\t(stopped)"), lines[7]
    assert lines[-1] == "median voiced RMS -20.0 dBFS; 2 preset(s) outside +-3 dB", lines[-1]
    assert subprocess.run([sys.executable, script, report], capture_output=True).returncode == 2
print("loudness column: ok")
