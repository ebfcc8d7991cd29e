#!/usr/bin/env bash
# Writes the seeds of the library's own readers from a normal build: image
# files of the in-memory raster and window dumps of windows at depths 24,
# 16 and 8 (each under a private Xvfb), TIFF files of the raster, and texts
# for the instruction alphabet. make_seeds.sh calls it; it runs on its own
# as well:
#   tests/fuzz/make_reader_seeds.sh build/normal
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: make_reader_seeds.sh BUILD_DIR}" && pwd)
seeds="$top/tests/fuzz/seeds"
work=$(mktemp -d)
xpid=
trap '[ -n "$xpid" ] && kill "$xpid"; rm -rf "$work"' EXIT
cd "$work"
cp "$top/data/device.dat" .
export KORVAL="$work"

cat > pictures.c <<'CEOF'
#include <stdlib.h>
#include <string.h>
#include "korval.h"

static void lines(void) {
  setclr(1);   line(0, 0, 2970, 2100);
  setclr(77);  line(0, 2100, 2970, 0);
  setclr(200); line(0, 1000, 2970, 1000);
  setclr(255); line(1500, 0, 1500, 2100);
}

/* A raster of w by h pixels in colour mode mode as an image file and as a
   TIFF file. */
static void raster(const char *img, const char *tif, int w, int h, const char *mode) {
  metafl("VIRT");
  clrmod(mode);
  winsiz(w, h);
  korini();
  unit(0);
  lines();
  rimage(img);
  rtiff(tif);
  korfin();
}

int main(int argc, char **argv) {
  korlog("none");
  if (argc > 2 && strcmp(argv[1], "window") == 0) {
    /* A window dump in colour mode NONE, then one in FULL; the process ends
       without the plot's end, whose wait needs a click. */
    metafl("XWIN");
    clrmod(argv[2]);
    winsiz(40, 30);
    korini();
    unit(0);
    lines();
    rimage("dump.img");
    exit(0);
  }
  raster("wide.img", "wide.tif", 24, 16, "none");
  raster("tall.img", "tall.tif", 13, 20, "full");
  return 0;
}
CEOF
cc -I"$top/include" pictures.c "$build/lib/libkorval.a" -lstdc++ -lm -lX11 -o pictures
./pictures >/dev/null

# Each seed begins with the option bytes of its target (image_fuzz.cpp,
# tiff_fuzz.cpp, instructions_fuzz.cpp).
seed() {
  mkdir -p "$(dirname "$seeds/$1")"
  { printf "$2"; cat "$3"; } > "$seeds/$1"
}
seed image/wide_same '\016\006' wide.img   # the raster of the file's size
seed image/wide_small '\0\0' wide.img
seed image/tall_large '\077\077' tall.img
seed tiff/wide '\007\0\0\0\0' wide.tif     # rows 24 wide on a 73 pixel raster
seed tiff/tall_window '\200\002\003\005\007' tall.tif
seed tiff/tall_small '\0\0\0\0\0' tall.tif

for depth in 24 16 8; do
  Xvfb -displayfd 3 -screen 0 "1280x1024x$depth" -nolisten tcp 3>display 2>/dev/null &
  xpid=$!
  for _ in $(seq 100); do [ -s display ] && break; sleep 0.1; done
  export DISPLAY=":$(cat display)"
  mkdir -p "$seeds/window_dump$depth"
  for mode in none full; do
    rm -f dump.img*
    ./pictures window "$mode" >/dev/null
    cp dump.img "$seeds/window_dump$depth/dump_$mode"
    [ "$depth" = 8 ] && seed "image/dump8_$mode" '\050\036' dump.img
  done
  cp wide.img "$seeds/window_dump$depth/raster_wide"
  kill "$xpid"
  wait "$xpid" 2>/dev/null || true
  xpid=
  rm -f display
done

# Texts: every instruction, numbers in their forms, Greek sections, a
# section left open, and numbers too large.
mkdir -p "$seeds/instructions"
printf '\001a{H0.5}b{HX}c{E}2{R}d{I}3{R}' > "$seeds/instructions/heights"
printf '\002x{A}y{A-2.5}z{C3}w{F2}v{T100}u{P1}t{G1}s{AX}' > "$seeds/instructions/moves"
printf '\003{U0.5}a{D}b{UX}c{K}d{K0.5}e{KX}f{L}g{LX}h{J}i{JX}j{V}k{VX}' > "$seeds/instructions/shifts"
printf '\004{M1}{M15}{M3.5}{O1}{O0.5}{OX}' > "$seeds/instructions/symbols"
printf '\361a<b>c{H2}<g>{A1e30}{T99999999999}{P25}{G0}{C-1}{H' > "$seeds/instructions/hostile"

# A dump whose colour-0 field lies far outside the pixels, blank-padded to
# 80 bytes, with its two pixels.
for depth in 24 16 8; do
  { printf '%-80s' '!Bitmap KORVAL X11  2 1 8 2 8 8 0 0 -1111111111'; printf '\005\310'; } \
    > "$seeds/window_dump$depth/far_colour0"
done
