#!/bin/sh
# host_scale_check.sh zt-host plugin.clap outdir WIDTHxHEIGHT SCALE:WIDTHxHEIGHT...: opens the
# editor at host scale 1 and then at each SCALE, on a screen large enough for the largest, and
# checks at each that the size reported to the host, the editor's own window and the PNG are all
# WIDTH x HEIGHT pixels, and that the PNG shows the same layout as at scale 1 (the whole editor,
# no margins, nothing cut off).
set -eu
here=$(dirname "$0")
host=$1 plugin=$2 out=$3 reference=$4
shift 4
mkdir -p "$out"
export ZT_XVFB_SCREEN="${ZT_XVFB_SCREEN:-2560x2048x24}"

# zt-host prints "gui: W x H pixels" (the reported size) and "editor window: W x H pixels".
check_run() {
  scale=$1 size=$2 png=$3
  width=${size%x*} height=${size#*x}
  log="$out/scale_$scale.log"
  rm -f "$png"
  "$here/run_xvfb.sh" "$host" gui "$plugin" --scale "$scale" --frames 10 --png "$png" >"$log" 2>&1 || {
    cat "$log"
    exit 1
  }
  for line in "gui: $width x $height pixels" "editor window: $width x $height pixels"; do
    if ! grep -qx "$line" "$log"; then
      echo "scale $scale: expected \"$line\"; zt-host said:"
      cat "$log"
      exit 1
    fi
  done
  python3 "$here/check_png.py" "$png" "$width" "$height"
}

check_run 1 "$reference" "$out/scale_1.png"
for pair in "$@"; do
  scale=${pair%%:*}
  check_run "$scale" "${pair#*:}" "$out/scale_$scale.png"
  python3 "$here/compare_scaled.py" "$out/scale_1.png" "$out/scale_$scale.png"
done
