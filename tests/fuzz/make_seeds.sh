#!/usr/bin/env bash
# Writes the seed files of the fuzz targets from a normal build: small plots
# that the library writes as VORMIX files, their conversions to CGM and HPGL
# by kordrv_nw, the shipped device.dat and colour tables and value lists.
# The seeds are committed; run this again after a change of the formats:
#   tests/fuzz/make_seeds.sh build/normal
set -euo pipefail
top=$(cd "$(dirname "$0")/../.." && pwd)
build=$(cd "${1:?usage: make_seeds.sh BUILD_DIR}" && pwd)
seeds="$top/tests/fuzz/seeds"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cd "$work"
cp "$top/data/device.dat" .
export KORVAL="$work"

cat > plots.c <<'CEOF'
#include <math.h>
#include "korval.h"

static void open_plot(const char *file, int w, int h) {
  page(w, h);
  setfil(file);
  korini();
  unit(0);
}

int main(void) {
  int i;
  korlog("none");
  /* Lines in low and high colour numbers, some of them cut at the border. */
  open_plot("lines.met", 600, 400);
  setclr(1);   line(10, 10, 590, 390);
  setclr(50);  line(10, 390, 590, 10);
  setclr(120); line(300, 200, 900, 200);
  setclr(255); line(-100, 300, 300, 300);
  setclr(0);   line(50, 50, 50, 350);
  korfin();
  /* A curve in dashed pieces: many pen changes. */
  open_plot("curve.met", 2970, 2100);
  lintyp(2);
  for (i = 0; i < 5; ++i) {
    line(200 + 150 * i, 1000 + (int)(300 * sin(i * 0.8)),
         350 + 150 * i, 1000 + (int)(300 * sin((i + 1) * 0.8)));
  }
  korfin();
  /* A tall page with a fan of colours. */
  open_plot("tall.met", 800, 1600);
  for (i = 0; i < 8; ++i) {
    setclr(30 * i + 10);
    line(100 * i, 0, 800 - 100 * i, 1600);
  }
  korfin();
  return 0;
}
CEOF
cc -I"$top/include" plots.c "$build/lib/libkorval.a" -lstdc++ -lm -lX11 -o plots
./plots
for f in lines curve tall; do
  "$build/tools/kordrv_nw" "$f.met" CGM >/dev/null
  "$build/tools/kordrv_nw" "$f.met" HPGL >/dev/null
  cp "$f.met" "$seeds/vormix/$f.met"
  cp "$f.cgm" "$seeds/cgm/$f.cgm"
  cp "$f.hpg" "$seeds/hpgl/$f.hpg"
done

cp "$top/data/device.dat" "$seeds/device/device.dat"
printf '%s\n' '! printers of a site' 'LASER' 'POST 2100 2970 50 50' 'lpr -Plaser %' \
  'lpr -r -Plaser %' '-' 'PLOT1 large plotter' 'HPGL 8000 6000' 'lp -d plot1 %' \
  'lp -d plot1 % && rm %' > "$seeds/device/site.dat"

printf '%s\n' '0.0 0.0 0.0' '1.0 0.0 0.0' '0.0 1.0 0.0' '0.0 0.0 1.0' '1.0 1.0 0.0' \
  '0.0 1.0 1.0' '1.0 0.0 1.0' '1.0 1.0 1.0' > "$seeds/colour_table/small.vlt"
awk 'BEGIN { for (i = 0; i < 256; ++i) printf "%.4f %.4f %.4f\n", i / 255, (255 - i) / 255, (i % 16) / 15 }' \
  > "$seeds/colour_table/grey256.vlt"

printf '1.5' > "$seeds/values/scale"
printf '800,600' > "$seeds/values/window"
printf '1e9' > "$seeds/values/pages"
printf -- '-0.0001,2,3.25e-3' > "$seeds/values/three"
