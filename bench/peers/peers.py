#!/usr/bin/env python3
"""ZT KELD's typical vocal chain beside a chain of open-source LV2 peers doing the same jobs.

Usage: bench/peers/peers.py [--build build/release] [--core N] [--rounds 3] [--tone PCT]

The peers (pitch, 16-band equalizer, compressor, de-esser, saturator, delay, reverb, limiter)
each run under lv2bench for 60 s at 48 kHz in 512-sample blocks; their chain's real-time factor
is 60 s over the sum of their times. ZT KELD renders 60 s of stereo noise through the test host
(zt-host render, the default port configuration, stems connected as a host connects them) with
the typical chain switched on by parameter changes at sample 0; its real-time factor is 60 s
over the CPU time its audio thread spent inside process. Both run pinned to one core, in
alternating order round by round (A B, B A, A B, ...). Prints each round and the medians; the
ratio is the median of the rounds' ratios, each taken within one round.

--tone PCT adds the tone section with its saturation at PCT %.

Installs nothing: scripts/setup-deps lists the peer packages (lilv-utils, x42-plugins,
lsp-plugins-lv2, calf-plugins) among those for benchmarks only. A benchmark, not a test: the
numbers move with the machine's load.
"""

import argparse
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
from pathlib import Path

RATE = 48000
BLOCK = 512
SECONDS = 60

PEERS = [
    "http://gareus.org/oss/lv2/fat1",
    "http://lsp-plug.in/plugins/lv2/para_equalizer_x16_stereo",
    "http://lsp-plug.in/plugins/lv2/compressor_stereo",
    "http://calf.sourceforge.net/plugins/Deesser",
    "http://calf.sourceforge.net/plugins/Saturator",
    "http://lsp-plug.in/plugins/lv2/art_delay_stereo",
    "http://calf.sourceforge.net/plugins/Reverb",
    "http://lsp-plug.in/plugins/lv2/limiter_stereo",
]

# The typical vocal chain, in the plug-in's own value texts: cleanup, four EQ bands moved,
# compressor at -24 dB (0.52 of its -50 .. 0 dB range), de-esser 40 %, tune in C major, space with
# delay and reverb at 20 %, the limiter; tone, FX, imager, doubler, rack and harmony off.
# bench/chain/chain_bench.cpp (argument 2) sets the same chain: keep the two alike.
TYPICAL = [
    ("c_on", "On"), ("eq_on", "On"),
    ("on_2", "On"), ("f_2", "180 Hz"), ("g_2", "-3.0 dB"),
    ("on_3", "On"), ("f_3", "450 Hz"), ("g_3", "-2.0 dB"),
    ("on_4", "On"), ("f_4", "3000 Hz"), ("g_4", "+2.0 dB"),
    ("on_5", "On"), ("f_5", "10000 Hz"), ("g_5", "+3.0 dB"),
    ("d_on", "On"), ("thr", "-24.0 dB"),
    ("ds_on", "On"), ("deess", "40%"),
    ("t_on", "On"), ("key", "C"), ("scale", "Major"),
    ("s_on", "On"), ("dly_on", "On"), ("dly", "20%"), ("rev_on", "On"), ("rev", "20%"), ("dbl_on", "Off"),
    ("lon", "On"),
    ("e_on", "Off"), ("f_on", "Off"), ("i_on", "Off"), ("rk_on", "Off"), ("h_on", "Off"),
]


def pinned(core: int, command: list[str]) -> list[str]:
    return ["taskset", "-c", str(core), *command]


def peers_seconds(core: int) -> float:
    """CPU seconds the peer chain takes for the whole length."""
    total = 0.0
    for uri in PEERS:
        out = subprocess.run(pinned(core, ["lv2bench", "-b", str(BLOCK), "-n", str(RATE * SECONDS), uri]),
                             capture_output=True, text=True, check=True).stdout
        match = re.search(r"^([0-9.eE+-]+)\s+" + re.escape(uri) + r"\s*$", out, re.M)
        if not match:
            sys.exit(f"lv2bench printed no time for {uri} (is its package installed?):\n{out}")
        total += float(match.group(1))
    return total


def keld_seconds(core: int, host: Path, plugin: Path, tone: float | None, scratch: Path) -> float:
    """CPU seconds ZT KELD's audio thread spends inside process for the whole length."""
    settings = list(TYPICAL)
    if tone is not None:
        settings = [s for s in settings if s[0] != "e_on"] + [("e_on", "On"), ("drive", f"{tone:g}%")]
    command = [str(host), "render", str(plugin), "--signal", "noise", "--seconds", str(SECONDS),
               "--rate", str(RATE), "--block", str(BLOCK), "--out", str(scratch / "keld.wav")]
    for key, value in settings:
        command += ["--set", f"{key}={value}@0"]
    out = subprocess.run(pinned(core, command), capture_output=True, text=True)
    match = re.search(r"^process thread CPU: ([0-9.]+) s", out.stdout, re.M)
    if out.returncode != 0 or not match:
        sys.exit(f"zt-host render failed:\n{out.stdout}{out.stderr}")
    return float(match.group(1))


def main() -> int:
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--build", type=Path, default=Path("build/release"))
    parser.add_argument("--core", type=int, default=1, help="the one core both run on")
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--tone", type=float, default=None, help="tone saturation in percent")
    args = parser.parse_args()

    host, plugin = args.build / "tools" / "zt-host", args.build / "zt_keld.clap"
    for need in (host, plugin):
        if not need.exists():
            sys.exit(f"{need}: not built")
    for program in ("lv2bench", "taskset"):
        if not shutil.which(program):
            sys.exit(f"{program}: not installed (scripts/setup-deps lists the benchmark packages)")

    peer_rtf, keld_rtf, ratios = [], [], []
    with tempfile.TemporaryDirectory() as scratch:
        for r in range(args.rounds):
            # Alternate which side goes first, so that a load that grows or fades weighs on both.
            if r % 2 == 0:
                p = peers_seconds(args.core)
                k = keld_seconds(args.core, host, plugin, args.tone, Path(scratch))
            else:
                k = keld_seconds(args.core, host, plugin, args.tone, Path(scratch))
                p = peers_seconds(args.core)
            peer_rtf.append(SECONDS / p)
            keld_rtf.append(SECONDS / k)
            ratios.append(keld_rtf[-1] / peer_rtf[-1])
            print(f"round {r + 1}: peers {peer_rtf[-1]:.1f}x real time ({p:.3f} s), "
                  f"ZT KELD {keld_rtf[-1]:.1f}x ({k:.3f} s), ratio {ratios[-1]:.2f}", flush=True)
    print(f"median: peers {statistics.median(peer_rtf):.1f}x, ZT KELD {statistics.median(keld_rtf):.1f}x, "
          f"ZT KELD / peers {statistics.median(ratios):.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
