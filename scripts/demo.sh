#!/usr/bin/env bash
# Builds the library, the demo, the plot-file driver, the GIF converter and
# the text tool, runs the demo in build/demo, converts its VORMIX page with
# the driver and a GIF of its page with the GIF converter, lays out the
# README on PostScript pages, and renders the PostScript pages to PNG with
# ghostscript and the TIFF pages with PIL.
set -euo pipefail
top=$(cd "$(dirname "$0")/.." && pwd)
"$top/scripts/deps.sh"

build="$top/build/normal"
cmake -S "$top" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo >/dev/null
cmake --build "$build" --target korval_demo korval_demo_drawing korval_demo_axes korval_demo_maps \
  korval_glyphs kordrv_nw korgif koraps korhlp korman kordrv -j "$(nproc 2>/dev/null || echo 4)"

out="$top/build/demo"
rm -rf "$out"
mkdir -p "$out"
cd "$out"
export KORVAL="$out"
# The device records, for the programs that print and the front end's list.
cp "$top/data/device.dat" "$out/"
"$build/examples/korval_demo"
"$build/examples/korval_demo_drawing"
render() { gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=png16m -r100 -sOutputFile="$out/$2" "$out/$1"; }
render korval.psc korval.png
render korval_drawing.psc korval_drawing.png
# The VORMIX page of korval_demo converted by the plot-file driver to
# PostScript and to TIFF. The driver keeps each device's default colour
# table (grey on PostScript), so only the colours differ from korval.png.
"$build/tools/kordrv_nw" korval.met F=korval_met.psc POST
"$build/tools/kordrv_nw" korval.met F=korval_met.tif TIFF
render korval_met.psc korval_met.png
/usr/bin/python3 -c "from PIL import Image; Image.open('$out/korval_met.tif').convert('RGB').save('$out/korval_met_tif.png')"
# A linear and a logarithmic axis system with curves.
"$build/examples/korval_demo_axes"
render korval_axes.psc korval_axes.png
# Maps in a cylindrical, a conic and an azimuthal projection, one page each.
"$build/examples/korval_demo_maps"
render korval_maps.psc "maps%d.png"
# The TIFF page, converted with Python's imaging library (Debian's python3).
/usr/bin/python3 -c "from PIL import Image; Image.open('$out/korval.tif').convert('RGB').save('$out/korval_tif.png')"
# Glyph sheets of every alphabet, one page each, in a directory of their own.
mkdir -p "$out/glyphs"
(cd "$out/glyphs" && KORVAL="$out/glyphs" "$build/examples/korval_glyphs" >/dev/null)
gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=png16m -r100 -sOutputFile="$out/glyphs/glyphs%02d.png" \
  "$out/glyphs/korval.psc"
# The demo page as a GIF of 256 colours (PIL, from its PNG; not interlaced,
# which the PostScript route needs), converted back by the GIF converter to
# a colour PostScript image and to TIFF.
/usr/bin/python3 -c "from PIL import Image; Image.open('$out/korval.png').convert('RGB').quantize(256).save('$out/korval.gif', interlace=False)"
"$build/tools/korgif" korval.gif PSCL F=korval_gif.ps
"$build/tools/korgif" korval.gif TIFF F=korval_gif.tif
# The picture fills 552 points of the page's width: at 150 dpi each of its
# pixels covers more than one of the PNG, so that no thin line is dropped.
gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=png16m -r150 -sOutputFile="$out/korval_gif.png" \
  "$out/korval_gif.ps"
/usr/bin/python3 -c "from PIL import Image; Image.open('$out/korval_gif.tif').convert('RGB').save('$out/korval_gif_tif.png')"
# The project's README laid out on PostScript pages by the text tool, its
# first page rendered.
cp "$top/README.md" "$out/README.md"
(cd "$out" && KORVAL="$out" "$build/tools/koraps" README.md readme.ps >/dev/null)
gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=png16m -r100 -dFirstPage=1 -dLastPage=1 \
  -sOutputFile="$out/readme.png" "$out/readme.ps"
echo "Files in $out:"
find "$out" -type f | sort | sed 's/^/  /'
# On a machine with a display, the Motif programs can be tried (they are
# not started here).
if [ -n "${DISPLAY:-}" ] && xdpyinfo >/dev/null 2>&1; then
  echo "Documentation viewers: KORVAL=$top/data $build/xprog/korhlp and KORVAL=$top/data $build/xprog/korman"
  echo "Front end of the plot-file driver: (cd $out && KORVAL=$out PATH=$build/tools:\$PATH $build/xprog/kordrv)"
fi
