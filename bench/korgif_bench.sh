#!/usr/bin/env bash
# Usage: bench/korgif_bench.sh BUILD_DIR [RUNS]  (a Release build with -DKORVAL_BENCH=ON; builds nothing)
#
# Speed of the GIF converter: a non-interlaced GIF of 4000 by 3000 pixels
# (a Mandelbrot picture with noise, quantised by PIL to 256 colours) is
# (a) converted by korgif to TIFF with the window W=0,0,2000,1500 (the raster
#     device takes at most 2000 by 2000 pixels; the whole image is still
#     decoded),
# (b) converted by gif_slurp, the same job on giflib and libtiff: DGifSlurp
#     decodes all pixels, and the same window is written as an uncompressed
#     palette TIFF file,
# (c) converted by korgif to a colour PostScript image file (PSCL), alone.
# The whole process is timed with /usr/bin/time -v, RUNS times (default 5),
# and the median counts; (a) and (b) must give the same pixels. The ratio
# (a)/(b) is reported; exit status 1 when a step fails.
set -euo pipefail

. "$(dirname "$0")/bench_lib.sh"
bench_start korgif korval_bench_gif_slurp korgif "$@"
slurp=$gen

/usr/bin/python3 - <<'PEOF'
from PIL import Image, ImageChops

size = (4000, 3000)
fractal = Image.effect_mandelbrot(size, (-2.2, -1.2, 1.0, 1.2), 100)
noise = Image.effect_noise(size, 24)
gradient = Image.linear_gradient("L").resize(size)
rgb = Image.merge("RGB", (fractal, ImageChops.add(fractal, noise, 2.0, 0),
                          ImageChops.blend(gradient, noise, 0.3)))
rgb.quantize(256).save("big.gif", interlace=False, optimize=False)
PEOF
echo "input: big.gif, 4000 by 3000 pixels, 256 colours, $(stat -c %s big.gif) bytes"

# Times a command RUNS times; the output file (removed before each run) must
# be written. The median seconds go to $median.
bench() {
  local label=$1 out=$2 times=() r
  shift 2
  for ((r = 1; r <= runs; r++)); do
    rm -f "$out"
    if ! /usr/bin/time -v -o run.time "$@" >run.out 2>&1 || [[ ! -s $out ]]; then
      echo "$0: $label failed or wrote no $out:" >&2
      cat run.out run.time >&2
      exit 1
    fi
    times+=("$(elapsed run.time)")
  done
  echo "$label, seconds of $runs runs: ${times[*]}"
  echo "  output $(stat -c %s "$out") bytes; $(resources run.time)"
  median=$(printf '%s\n' "${times[@]}" | median)
}

bench "(a) korgif big.gif TIFF W=0,0,2000,1500" big.tif "$drv" big.gif TIFF W=0,0,2000,1500
ta=$median
if ! grep -q "The 'TIFF' file 'big.tif' is created!" run.out; then
  echo "$0: korgif did not report big.tif:" >&2
  cat run.out >&2
  exit 1
fi
bench "(b) gif_slurp (giflib, libtiff)" slurp.tif "$slurp" big.gif slurp.tif 0 0 2000 1500
tb=$median
/usr/bin/python3 - <<'PEOF'
import sys
from PIL import Image
a = Image.open("big.tif").convert("RGB")
b = Image.open("slurp.tif").convert("RGB")
if a.size != (2000, 1500) or a.size != b.size or a.tobytes() != b.tobytes():
    sys.exit("korgif_bench: big.tif and slurp.tif differ: %s %s" % (a.size, b.size))
PEOF
bench "(c) korgif big.gif PSCL" big.ps "$drv" big.gif PSCL
tc=$median
rm -f big.ps

# /usr/bin/time reports hundredths of a second: a run shorter than that
# counts as 0.01 s.
awk -v ta="$ta" -v tb="$tb" -v tc="$tc" 'BEGIN {
  if (ta < 0.01) ta = 0.01
  if (tb < 0.01) tb = 0.01
  if (tc < 0.01) tc = 0.01
  printf "(a) korgif TIFF, window 2000x1500:  median %.2f s\n", ta
  printf "(b) gif_slurp, the same job:       median %.2f s\n", tb
  printf "ratio (a)/(b): %.2f\n", ta / tb
  printf "(c) korgif PSCL, whole image:      median %.2f s\n", tc
}'
