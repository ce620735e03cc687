#!/usr/bin/env bash
# Runs a command on an X server of its own: Xvfb (with -noreset, so the server outlives
# clients that close), on the first free display number, which Xvfb itself picks and
# reports (-displayfd), so tests running side by side never collide. Mesa's software GL
# serves GLX. Usage: run_xvfb.sh command [args...]
#
# ZT_XVFB_SCREEN, when set, is the screen's WIDTHxHEIGHTxDEPTH (default 1920x1080x24): an
# editor at a large host scale needs a screen it fits on to be captured whole.
#
# ZT_GL_PRELOAD, when set, becomes the command's LD_PRELOAD (not Xvfb's): the sanitizer run
# keeps the GL driver loaded to the end, so LeakSanitizer can name what the driver keeps.
#
# The command never sees the real user folder: without APPDATA it gets one of its own for the
# run (a caller that made a temporary HOME of its own sets ZT_OWN_USER_FOLDER=1 to keep it). In
# that folder tour_at_start.txt says "off", since the tour's overlay would take every scripted
# click; ZT_TOUR_AT_START=on leaves the folder as it is, for the tour's own check.
set -euo pipefail

out=$(mktemp -d)
trap 'kill "${xvfb_pid:-}" 2>/dev/null || true; wait "${xvfb_pid:-}" 2>/dev/null || true; rm -rf "$out"' EXIT
mkfifo "$out/display"
Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "${ZT_XVFB_SCREEN:-1920x1080x24}" +extension GLX 3>"$out/display" 2>"$out/xvfb.log" &
xvfb_pid=$!
if ! read -r -t 20 number <"$out/display"; then
  echo "run_xvfb.sh: Xvfb did not start:" >&2
  cat "$out/xvfb.log" >&2
  exit 1
fi
export DISPLAY=":$number"
if [[ -z "${APPDATA:-}" && -z "${ZT_OWN_USER_FOLDER:-}" ]]; then
  export APPDATA="$out/appdata"
fi
if [[ "${ZT_TOUR_AT_START:-off}" == off ]]; then
  folder="${APPDATA:-$HOME/.config}"
  mkdir -p "$folder/Quillmoor/ZT KELD"
  printf off >"$folder/Quillmoor/ZT KELD/tour_at_start.txt"
fi
export LIBGL_ALWAYS_SOFTWARE=1
# Mesa keeps its shader cache under XDG_CACHE_HOME, else in the account's own ~/.cache whatever
# HOME says: in the run's folder, never in the user's home.
export XDG_CACHE_HOME="$out/cache"
if [[ -n "${ZT_GL_PRELOAD:-}" ]]; then
  LD_PRELOAD="$ZT_GL_PRELOAD" "$@"
else
  "$@"
fi
