#!/usr/bin/env bash
# Writes the seed files of the fuzz targets from a normal build: small plots
# that the library writes as VORMIX files, their conversions to CGM and HPGL
# by kordrv_nw, small PostScript files of the library and image files in the
# image tools' layout, the shipped device.dat and colour tables and value
# lists.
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

# PostScript files: a landscape page with lines, a box, sectors and text in
# a PostScript font and the stroke font; two pages with a font set on the
# first; a portrait page; the black page of the colour device.
cat > psplots.c <<'CEOF'
#include "korval.h"

static void open_plot(const char *dev, const char *file, int w, int h) {
  page(w, h);
  metafl(dev);
  setfil(file);
  korini();
  unit(0);
}

static void shapes(int w, int h) {
  int i;
  for (i = 0; i < 6; ++i) {
    setclr(40 * i + 10);
    line(20 + 60 * i, 20, w - 20, h - 20 - 40 * i);
  }
  recfll(w / 2, h / 2, w / 5, h / 6, 90);
  sector(w / 4, h / 3, 0, h / 6, 30.0f, 300.0f, 150);
  sector(w / 4, 2 * h / 3, h / 12, h / 6, 0.0f, 90.0f, 220);
}

int main(void) {
  korlog("none");
  open_plot("POST", "lines.psc", 800, 600);
  shapes(800, 600);
  setclr(255);
  psfont("Times-Roman");
  height(30);
  messag("Ab", 100, 500);
  complx();
  messag("Z", 300, 500);
  korfin();
  open_plot("POST", "pages.psc", 600, 400);
  psfont("Helvetica");
  height(24);
  setclr(50);
  line(10, 10, 590, 390);
  messag("p1", 50, 50);
  newpag();
  setclr(200);
  line(10, 390, 590, 10);
  messag("p2", 50, 300);
  korfin();
  open_plot("POST", "port.psc", 500, 800);
  shapes(500, 800);
  korfin();
  open_plot("PSCL", "black.psc", 400, 300);
  setclr(255);
  line(10, 10, 390, 290);
  setclr(100);
  line(10, 290, 390, 10);
  korfin();
  return 0;
}
CEOF
cc -I"$top/include" psplots.c "$build/lib/libkorval.a" -lstdc++ -lm -lX11 -o psplots
./psplots

# The image tools' PostScript image files: grey (one byte a pixel) or colour
# (three), W by H pixels, turned when H < W, 80 digits a data line.
image_file() {
  awk -v kind="$1" -v W="$2" -v H="$3" 'BEGIN {
    s = H < W ? (793 / W < 552 / H ? 793 / W : 552 / H) : (552 / W < 793 / H ? 552 / W : 793 / H)
    pw = int(W * s + 0.5); ph = int(H * s + 0.5); turned = H < W
    print "%!PS-Adobe-2.0"
    if (turned) printf "%s %d %d %d %d\n", "%%BoundingBox: ", 20, 28, ph + 20, pw + 28
    else printf "%s %d %d %d %d\n", "%%BoundingBox: ", 20, 28, pw + 20, ph + 28
    printf "%s %4.1f\n", "%%Creator: KORVAL ", 6.3
    printf "%s %s , %s\n", "%%CreationDate:", "01.02.26", "12:00:00"
    print "%%EndComments"
    printf "/picstr %d string def\n", W
    if (turned) printf "gsave %d %d translate 90 rotate\n", ph + 20, 28
    else printf "gsave %d %d translate\n", 20, 28
    printf "%d %d scale %d %d %d [%d %d %d %d %d %d]\n", pw, ph, W, H, 8, W, 0, 0, -H, 0, H
    if (kind == "grey") print "{currentfile picstr readhexstring pop} image"
    else print "{currentfile picstr readhexstring pop} false 3\ncolorimage"
    n = 0; line = ""
    for (y = 0; y < H; ++y) for (x = 0; x < W; ++x) {
      if (kind == "grey") { v[0] = (40 * x + 90 * y) % 256; m = 1 }
      else { v[0] = (60 * x) % 256; v[1] = (100 * y) % 256; v[2] = x == y ? 255 : 30; m = 3 }
      for (k = 0; k < m; ++k) {
        if (length(line) + 2 > 80) { print line; line = "" }
        line = line sprintf("%02X", v[k])
      }
    }
    if (length(line) > 0) print line
    print "grestore showpage"
  }'
}
image_file grey 12 10 > grey.psc
image_file colour 10 12 > colour.psc

# Each seed begins with the option bytes of its target (see psc_fuzz.cpp and
# pscfil_fuzz.cpp).
seed() {
  printf "$2" > "$seeds/$1"
  cat "$3" >> "$seeds/$1"
}
mkdir -p "$seeds/psc" "$seeds/pscfil"
seed psc/lines '\0\0\0\0' lines.psc
seed psc/pages '\001\0\0\0' pages.psc          # from page 2
seed psc/port '\160\0\0\0' port.psc            # the grey table given
seed psc/black '\0\0\0\0' black.psc
seed psc/grey '\0\001\013\011' grey.psc       # a raster of the image size
seed psc/colour '\0\001\011\013' colour.psc
seed pscfil/pages '\002\0\0\0\0\0' pages.psc    # from page 2
seed pscfil/lines '\100\002\001\002\0\0' lines.psc  # S=0.5, an origin
seed pscfil/port '\220\0\0\0\062\106' port.psc   # one page, a printer page
seed pscfil/black '\020\0\0\0\0\0' black.psc    # one page
seed pscfil/grey '\0\0\0\0\0\0' grey.psc
seed pscfil/colour '\0\003\0\0\0\0' colour.psc  # S=2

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
