#!/bin/sh
# Fails when a shipped binary needs a shared library a user's desktop may lack: only the C and C++
# run-times (with glibc's own loader), X11, GLX / OpenGL and libcurl are expected on every machine.
#   shipped_libraries.sh <binary>...
set -eu
allowed='^(ld-linux-x86-64|libc|libm|libstdc\+\+|libgcc_s|libX11|libGLX|libOpenGL|libcurl)\.so(\.[0-9]+)*$'
status=0
for binary in "$@"; do
  [ -f "$binary" ] || { echo "$binary is missing"; status=1; continue; }
  needed=$(readelf -d "$binary" | sed -n 's/.*(NEEDED).*\[\(.*\)\]/\1/p')
  [ -n "$needed" ] || { echo "readelf found no NEEDED entry in $binary"; status=1; continue; }
  for lib in $needed; do
    if ! printf '%s\n' "$lib" | grep -Eq "$allowed"; then
      echo "$binary needs $lib, which a user's machine may not have"
      status=1
    fi
  done
done
[ $status -ne 0 ] || echo "every shipped binary needs only the allowed libraries"
exit $status
