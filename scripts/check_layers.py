#!/usr/bin/env python3
"""Checks every #include under src/ against the allowed folder edges in docs/layers.txt.

Prints each include that crosses to a folder its folder may not use (or names a denied header)
and exits 1; exits 0 when every edge is allowed. Usage: check_layers.py [repo root]
"""
import re
import sys
from pathlib import Path

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]')
MERGED = {"clap/ext": "clap", "vst3/abi": "vst3"}


def folder_of(path: str) -> str:
    """The layer folder of a path relative to src/ ("keld/stages/tuner/x.h" -> "keld/stages")."""
    parts = path.split("/")[:-1]
    if parts[:2] == ["keld", "editor"] and len(parts) > 2:
        return "/".join(parts[:3])
    if parts[:1] == ["keld"] and len(parts) > 1:
        return "/".join(parts[:2])
    name = "/".join(parts)
    return MERGED.get(name, name)


def read_table(file: Path):
    allowed, denied = {}, {}
    for number, line in enumerate(file.read_text().splitlines(), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        if line.startswith("deny "):
            name, _, headers = line[5:].partition(":")
            denied.setdefault(name.strip(), set()).update(headers.split())
            continue
        name, sep, uses = line.partition(":")
        if not sep:
            sys.exit(f"{file}:{number}: expected '<folder>: <folders>'")
        allowed[name.strip()] = set(uses.split())
    return allowed, denied


def main() -> int:
    root = Path(sys.argv[1] if len(sys.argv) > 1 else Path(__file__).resolve().parent.parent)
    allowed, denied = read_table(root / "docs" / "layers.txt")
    src = root / "src"
    faults = []
    for file in sorted(src.rglob("*")):
        if file.suffix not in (".h", ".cpp"):
            continue
        rel = file.relative_to(src).as_posix()
        # A file may have a line of its own (a module entry that joins a library and its editor).
        here = rel if rel in allowed else folder_of(rel)
        if here not in allowed:
            faults.append(f"src/{rel}: folder {here} has no line in docs/layers.txt")
            continue
        for number, line in enumerate(file.read_text(errors="replace").splitlines(), 1):
            match = INCLUDE.match(line)
            if not match:
                continue
            kind, target = match.groups()
            where = f"src/{rel}:{number}"
            if any(target == h.strip("<>") or target.endswith("/" + h) or target == h
                   for h in denied.get(here, ())):
                faults.append(f"{where}: {here} may not include <{target}>")
            if kind != '"' or not (src / target).is_file():
                continue
            there = folder_of(target)
            if there != here and there != folder_of(rel) and there not in allowed[here]:
                faults.append(f"{where}: {here} may not include {target} ({there})")
    for fault in faults:
        print(fault)
    return 1 if faults else 0


if __name__ == "__main__":
    sys.exit(main())
