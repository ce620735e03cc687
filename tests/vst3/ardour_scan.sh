#!/bin/sh
# Runs Debian Ardour's VST3 scanner on one bundle and checks that it lists the class with the
# name, vendor and class id our own test host reads from the factory.
#   ardour_scan.sh <scanner> <zt-vst3-host> <bundle.vst3> <work dir>
# The scanner writes an XML cache entry
#   <VST3Info uid="<16 bytes in hex, in memory order>" name="..." vendor="..." .../>
# under $HOME/.cache/ardour7/vst and prints it with --verbose.
set -eu
scanner=$1 host=$2 bundle=$3 dir=$4

[ -x "$scanner" ] || { echo "Ardour's scanner $scanner is missing: install ardour (scripts/setup-deps)"; exit 1; }
list=$("$host" list "$bundle")
name=$(printf '%s\n' "$list" | sed -n 's/^    name: //p' | head -n 1)
vendor=$(printf '%s\n' "$list" | sed -n 's/^    vendor: //p' | head -n 1)
bytes=$(printf '%s\n' "$list" | sed -n 's/^    bytes: //p' | head -n 1)
[ -n "$name" ] && [ -n "$bytes" ] || { echo "zt-vst3-host could not read the class from $bundle"; exit 1; }

rm -rf "$dir"
mkdir -p "$dir"
status=0
out=$(HOME="$dir" timeout 120 "$scanner" -v -f "$bundle" 2>&1) || status=$?
echo "$out"
[ "$status" -eq 0 ] || { echo "Ardour's scanner failed on $bundle (exit status $status)"; exit 1; }
line=$(printf '%s\n' "$out" | grep -F "<VST3Info uid=\"$bytes\" name=\"$name\" vendor=\"$vendor\"" || true)
if [ -z "$line" ]; then
  echo "Ardour's scanner did not list \"$name\" by \"$vendor\" with class id bytes $bytes"
  exit 1
fi
echo "Ardour's scanner lists \"$name\" by \"$vendor\", class id bytes $bytes"
