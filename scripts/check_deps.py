#!/usr/bin/env python3
"""Checks that scripts/setup-deps installs every Debian package the build and the tests use.

Usage: scripts/check_deps.py <source folder> <build folder>

What is used: every file under /usr or /lib that the build folder's Ninja and CTest files name
(libraries, CMake package files, fonts, the hosts' scanners) or that a compiled source included (Ninja's dependency log), and the
programs the tests run. Each file's package (dpkg -S) must be one setup-deps lists or one those
pull in through their dependencies; a package that is only there by chance (installed for
something else) is reported, since a fresh machine would lack it.
"""

import re
import shutil
import subprocess
import sys
from pathlib import Path

# Programs the build, the tests and scripts run besides the compilers CMake records (the linker
# that -fuse-ld names).
TEST_PROGRAMS = ["ld.lld", "Xvfb", "xauth", "python3", "clang-16", "clang++-16", "clang-format-14", "openssl"]

SYSTEM_ROOTS = ("/usr/", "/lib/", "/lib64/")


def listed_packages(source: Path) -> list[str]:
    text = (source / "scripts" / "setup-deps").read_text()
    block = re.search(r"PACKAGES=\((.*?)\)", text, re.S)
    if not block:
        sys.exit("scripts/setup-deps: no PACKAGES=( ... ) list")
    return block.group(1).split()


def used_files(build: Path) -> set[str]:
    files: set[str] = set()
    # The Ninja files name libraries, CMake package files and fonts; the CTest files the
    # programs the tests run by path (the hosts' plug-in scanners).
    for listing in [*build.glob("*.ninja"), *build.rglob("CTestTestfile.cmake")]:
        files.update(re.findall(r"(?<![\w.])(/(?:usr|lib|lib64)/[^\s:$\"';)]+)", listing.read_text()))
    deps = subprocess.run(["ninja", "-C", str(build), "-t", "deps"], capture_output=True, text=True,
                          check=True).stdout
    files.update(line.strip() for line in deps.splitlines() if line.strip().startswith(SYSTEM_ROOTS))
    for program in TEST_PROGRAMS:
        found = shutil.which(program)
        if found:
            files.add(found)
    return files


def owners(files: set[str]) -> dict[str, str]:
    """Package of each file a package owns (others are generated or the build's own)."""
    owner: dict[str, str] = {}
    existing = sorted(f for f in files if Path(f).exists() and not Path(f).is_dir())
    # A link's own package first (libfoo-dev owns libfoo.so), then its target's.
    resolved = {f: str(Path(f).resolve()) for f in existing}
    query = sorted(set(existing) | set(resolved.values()))
    found: dict[str, str] = {}
    for start in range(0, len(query), 500):
        out = subprocess.run(["dpkg", "-S", *query[start:start + 500]], capture_output=True, text=True).stdout
        for line in out.splitlines():
            packages, _, path = line.partition(": ")
            if "," not in packages:  # a path several packages share says nothing
                found[path] = packages.split(":")[0]
    for f in existing:
        package = found.get(f) or found.get(resolved[f])
        if package:
            owner[f] = package
    return owner


def dependency_closure(packages: list[str]) -> set[str]:
    out = subprocess.run(
        ["apt-cache", "depends", "--recurse", "--no-recommends", "--no-suggests", "--no-conflicts",
         "--no-breaks", "--no-replaces", "--no-enhances", *packages],
        capture_output=True, text=True, check=True).stdout
    closure = set(packages)
    for line in out.splitlines():
        if not line.startswith(" "):
            closure.add(line.strip().split(":")[0])
        else:
            match = re.match(r"\s+\|?(?:Pre)?Depends: <?([^>\s:]+)", line)
            if match:
                closure.add(match.group(1))
    return closure


def main() -> int:
    if len(sys.argv) != 3:
        sys.exit(__doc__)
    source, build = Path(sys.argv[1]), Path(sys.argv[2])
    listed = listed_packages(source)
    closure = dependency_closure(listed)
    owner = owners(used_files(build))
    missing: dict[str, list[str]] = {}
    for path, package in owner.items():
        if package not in closure:
            missing.setdefault(package, []).append(path)
    for package, paths in sorted(missing.items()):
        print(f"{package}: used ({sorted(paths)[0]}) but neither listed in scripts/setup-deps nor "
              f"pulled in by a listed package")
    missing_programs = [p for p in TEST_PROGRAMS if not shutil.which(p)]
    for program in missing_programs:
        print(f"{program}: the tests run it, but it is not installed")
    if missing or missing_programs:
        return 1
    print(f"setup-deps covers every package used: {len(set(owner.values()))} packages")
    return 0


if __name__ == "__main__":
    sys.exit(main())
