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

# korgif's GIF files, each behind the five option bytes of gif_fuzz.cpp (the
# job, then a window): code sizes 2 to 7 from ImageMagick, PIL's codes of 8
# bits with a table of 256 colours, interlaced images of both, three images
# with local colour tables and extensions (PIL), a 87a file (ImageMagick),
# two images of gifbuild, the second one without a table of its own (the
# first one's local table stays in force), a file cut inside its data and
# one whose code table fills up.
/usr/bin/python3 - <<'PEOF'
from PIL import Image

def pal_image(w, h, ncol, f):
    im = Image.new("P", (w, h))
    pal = []
    for i in range(ncol):
        pal += [(37 * i) % 256, (255 - 11 * i) % 256, (90 + 53 * i) % 256]
    im.putpalette(pal)
    im.putdata([f(x, y) % ncol for y in range(h) for x in range(w)])
    return im

pal_image(18, 11, 8, lambda x, y: x + 2 * y).save("pil_8.gif", optimize=False, interlace=False)
pal_image(24, 24, 16, lambda x, y: x ^ y).save("pil_16i.gif", optimize=False, interlace=True)
pal_image(16, 16, 256, lambda x, y: x * 16 + y).save("pil_256.gif", optimize=False,
                                                     interlace=False)
frames = [pal_image(20, 16, n, lambda x, y, k=k: x + k * y) for k, n in ((1, 4), (2, 16), (3, 8))]
frames[0].save("pil_anim.gif", save_all=True, append_images=frames[1:], optimize=False,
               interlace=False, duration=100, loop=0, comment=b"three frames", disposal=1)
PEOF
for n in 2 4 8 16 32 64 128; do /usr/bin/convert pil_256.gif -colors "$n" +dither "im_$n.gif"; done
/usr/bin/convert -size 20x14 gradient:red-blue -colors 8 -interlace GIF im_inter.gif
/usr/bin/convert -size 16x10 pattern:checkerboard -colors 4 GIF87:im_87a.gif
{
  printf '%s\n' 'screen width 12' 'screen height 8' 'screen colors 4' 'screen background 0' \
    'screen map' 'rgb 000 000 000 is .' 'rgb 255 255 255 is #' 'rgb 255 000 000 is r' \
    'rgb 000 000 255 is b' 'end' 'comment' 'two images: a local table, then none' 'end'
  printf '%s\n' 'image' 'image left 0' 'image top 0' 'image map' 'rgb 000 000 000 is 0' \
    'rgb 200 020 020 is 1' 'rgb 020 200 020 is 2' 'rgb 020 020 200 is 3' 'rgb 200 200 020 is 4' \
    'rgb 020 200 200 is 5' 'rgb 200 020 200 is 6' 'rgb 250 250 250 is 7' 'end' 'image bits 12 by 8'
  for y in 0 1 2 3 4 5 6 7; do
    for x in 0 1 2 3 4 5 6 7 8 9 10 11; do printf '%d' $(((x + y) % 8)); done
    echo
  done
  # gifbuild takes key characters only from an image's own table: hex pairs.
  printf '%s\n' 'image' 'image left 2' 'image top 1' 'image bits 6 by 4 hex' '000102030201' \
    '010203020100' '020302010001' '030201000102'
} > two.txt
gifbuild two.txt > gb_two.gif
head -c 80 pil_8.gif > cut_8.gif
# Random pixels of four colours in codes that never clear the table: it fills
# up to 4096 entries and the codes go on with 12 bits.
/usr/bin/python3 - <<'PEOF'
import random
import struct

def lzw_no_clear(pixels, init):
    clear, end = 1 << init, (1 << init) + 1
    table = {bytes([i]): i for i in range(clear)}
    nxt, nbits = end + 1, init + 1
    out, acc, nacc = bytearray(), 0, 0

    def put(code):
        nonlocal acc, nacc
        acc |= code << nacc
        nacc += nbits
        while nacc >= 8:
            out.append(acc & 255)
            acc >>= 8
            nacc -= 8

    put(clear)
    w = b""
    for p in pixels:
        if w + bytes([p]) in table:
            w += bytes([p])
            continue
        put(table[w])
        if nxt < 4096:
            table[w + bytes([p])] = nxt
            nxt += 1
            if nxt > (1 << nbits) and nbits < 12:
                nbits += 1
        w = bytes([p])
    put(table[w])
    put(end)
    if nacc:
        out.append(acc & 255)
    return bytes(out)

random.seed(7)
w, h = 256, 96
data = lzw_no_clear([random.randrange(4) for _ in range(w * h)], 2)
gif = b"GIF89a" + struct.pack("<HHBBB", w, h, 0x81, 0, 0) + bytes([0, 0, 0, 255, 0, 0, 0, 255, 0, 0, 0, 255])
gif += b"," + struct.pack("<HHHHB", 0, 0, w, h, 0) + b"\x02"
for i in range(0, len(data), 255):
    gif += bytes([len(data[i:i + 255])]) + data[i:i + 255]
open("full_table.gif", "wb").write(gif + b"\x00;")
PEOF
# Jobs (byte 0): 0 TIFF, 1 PSCL, 2 POST, 3 -i, 5 PSCL, 6 GIFPS, 7 GIFTI; +8 a
# window from bytes 1-4, +16 F=out.x.
mkdir -p "$seeds/gif" "$seeds/imgdev"
seed gif/im_2 '\0\0\0\0\0' im_2.gif
seed gif/im_4 '\001\0\0\0\0' im_4.gif
seed gif/im_8 '\002\0\0\0\0' im_8.gif
seed gif/im_16 '\003\0\0\0\0' im_16.gif
seed gif/im_32 '\010\003\002\012\010' im_32.gif  # W=3,2,10,8
seed gif/im_64 '\021\0\0\0\0' im_64.gif
seed gif/im_128 '\006\0\0\0\0' im_128.gif
seed gif/pil_256 '\012\004\004\010\010' pil_256.gif  # W=4,4,8,8
seed gif/pil_16i '\0\0\0\0\0' pil_16i.gif
seed gif/im_inter '\007\0\0\0\0' im_inter.gif
seed gif/pil_anim '\001\0\0\0\0' pil_anim.gif
seed gif/pil_anim_w '\010\002\002\020\020' pil_anim.gif  # W=2,2,16,16
seed gif/im_87a '\027\0\0\0\0' im_87a.gif
seed gif/gb_two '\005\0\0\0\0' gb_two.gif
seed gif/cut_8 '\0\0\0\0\0' cut_8.gif
seed gif/full_table '\010\0\0\100\100' full_table.gif  # W=0,0,64,64

# The image tools' device resolution: a device name and an input name before
# device.dat; built-in names, records, an emulation that the image tools do
# not know and a name that no record has.
imgdev() { { printf '%s\n' "$2" "$3"; cat "$4"; } > "$seeds/imgdev/$1"; }
imgdev color COLOR pics/photo.new.gif "$top/data/device.dat"
imgdev ljet LJET photo "$top/data/device.dat"
imgdev tiff tiff dir/pic "$top/data/device.dat"
imgdev cons CONS pic.old "$top/data/device.dat"
imgdev none NOPE a.gif "$top/data/device.dat"
imgdev las LAS ']x/y.z.gif' "$seeds/device/site.dat"
imgdev laser laser '-x.gif' "$seeds/device/site.dat"

# kortif's TIFF reading: small TIFF files of the library's raster device
# after one byte of options (bits 0-1 the route PSCL, POST, IMAG or -I, bit 2
# a window, bits 3-5 its first column, bit 6 NOR).
cat > tiffs.c <<'CEOF'
#include "korval.h"

static void tiff(const char *file, int w, int h) {
  metafl("TIFF");
  winsiz(w, h);
  setfil(file);
  korini();
  unit(0);
  setclr(40);  line(0, 0, 2970, 2100);
  setclr(200); line(0, 2100, 2970, 0);
  korfin();
}

int main(void) {
  korlog("none");
  tiff("wide.tif", 24, 16);
  tiff("tall.tif", 12, 20);
  return 0;
}
CEOF
cc -I"$top/include" tiffs.c "$build/lib/libkorval.a" -lstdc++ -lm -lX11 -o tiffs
./tiffs >/dev/null
mkdir -p "$seeds/tif" "$seeds/movlist"
seed tif/wide_pscl '\0' wide.tif
seed tif/wide_post_window '\014' wide.tif  # W=1,1,5,3
seed tif/tall_imag '\002' tall.tif
seed tif/tall_info '\003' tall.tif
seed tif/wide_nor '\101' wide.tif

# kormov's list reader: lists of names, an empty line, a long line, no last
# line end.
printf 'f1.img\nf2.img\n\nf3.img\n' > "$seeds/movlist/short"
{ printf 'pics/%s.img\n' a b c; printf '%070d\n' 0; printf 'last.img'; } > "$seeds/movlist/long"
printf 'one.img\r\ntwo.img\r\n' > "$seeds/movlist/crlf"

# The library's own readers (image files, window dumps, TIFF, instructions).
"$top/tests/fuzz/make_reader_seeds.sh" "$build"
