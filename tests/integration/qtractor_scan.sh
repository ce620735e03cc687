#!/bin/sh
# Runs Debian qtractor's plug-in scanner on one built .clap and checks that it reports the
# plug-in by the name our own test host reads from the descriptor, and, when given, with the
# expected "<audio in:out>|<midi in:out>|<controls in:out>" fields.
#   qtractor_scan.sh <scanner> <zt-host> <plugin.clap> [<fields>]
# The scanner reads requests "<TYPE>:<file>" on stdin and answers, per plug-in found, a line
# "CLAP|<name>|<audio in:out>|<midi in:out>|<controls in:out>|<flags>|<file>|<index>|<id>".
set -eu
scanner=$1 host=$2 plugin=$3 fields=${4:-}

[ -x "$scanner" ] || { echo "qtractor's scanner $scanner is missing: install qtractor (scripts/setup-deps)"; exit 1; }
name=$("$host" info "$plugin" | sed -n 's/^  name: //p' | head -n 1)
[ -n "$name" ] || { echo "zt-host could not read the plug-in's name from $plugin"; exit 1; }

# The scanner is a Qt program: no display here.
out=$(printf 'CLAP:%s\n' "$plugin" | QT_QPA_PLATFORM=offscreen timeout 120 "$scanner")
echo "$out"
line=$(printf '%s\n' "$out" | grep -F "CLAP|$name|${fields:+$fields|}" | grep -F "|$plugin|" || true)
if [ -z "$line" ]; then
  echo "qtractor's scanner did not report \"$name\"${fields:+ with $fields} from $plugin"
  exit 1
fi
echo "qtractor's scanner reports \"$name\""
