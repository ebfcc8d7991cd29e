#!/usr/bin/env bash
# Installation test: installs the build into a temporary prefix, builds a
# small C program with "pkg-config --cflags --libs korval" from that prefix
# only, runs it with KORVAL naming the installed share/korval, lets
# ghostscript judge its PostScript, and converts its VORMIX file with the
# installed kordrv_nw.
#   install_test.sh CMAKE BUILD_DIR SOURCE_DIR LIBDIR [EXTRA_CC_FLAGS...]
set -euo pipefail
cmake=$1 build=$2 src=$3 libdir=$4
shift 4
extra=("$@")  # e.g. the sanitizer flags of a sanitizer build

tmp=$(mktemp -d /tmp/korval-install-XXXXXX)
trap 'rm -rf "$tmp"' EXIT
prefix=$tmp/prefix
fail() { echo "FAIL: $*" >&2; exit 1; }

"$cmake" --install "$build" --prefix "$prefix" >"$tmp/install.log" ||
  { cat "$tmp/install.log"; fail "cmake --install"; }

# The layout: programs, library, header, pkg-config file, data/ as shipped.
for f in bin/kordrv_nw "$libdir/libkorval.a" include/korval.h "$libdir/pkgconfig/korval.pc"; do
  [ -f "$prefix/$f" ] || fail "$f is not installed"
done
[ -x "$prefix/bin/kordrv_nw" ] || fail "bin/kordrv_nw is not executable"
diff -r "$src/data" "$prefix/share/korval" || fail "share/korval differs from data/"

export PKG_CONFIG_PATH=$prefix/$libdir/pkgconfig
flags=$(pkg-config --cflags --libs korval) || fail "pkg-config does not know korval"
datadir=$(pkg-config --variable=datadir korval)
[ "$(cd "$datadir" && pwd -P)" = "$(cd "$prefix/share/korval" && pwd -P)" ] ||
  fail "datadir of korval.pc is $datadir, not the prefix's share/korval"
case "$flags" in *"$build"*|*"$src"*) fail "pkg-config points into the build: $flags" ;; esac

mkdir "$tmp/run"
cd "$tmp/run"
cat > plot.c <<'CEOF'
/* A diagonal line on a PostScript page, then the same on the default
 * device, the VORMIX metafile. */
#include <stdio.h>
#include "korval.h"

static void draw(void) {
  setclr(255);
  line(100, 100, 2800, 2000);
}

int main(void) {
  metafl("POST");
  setfil("line.ps");
  korini();
  draw();
  korfin();
  metafl("VORM");
  setfil("line.met");
  korini();
  draw();
  korfin();
  return 0;
}
CEOF
# shellcheck disable=SC2086  # pkg-config's output is a list of words
cc -std=c99 -Wall -Werror -o plot plot.c $flags "${extra[@]}" || fail "cc with pkg-config's flags"

export KORVAL=$prefix/share/korval
./plot >plot.log 2>&1 || { cat plot.log; fail "the program ended with status $?"; }
[ -s line.ps ] || fail "no PostScript file"
[ -s line.met ] || fail "no VORMIX file"

# ghostscript renders the page and finds the line's extent on it.
bbox() {
  gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox "$1" 2>&1 | awk '/^%%BoundingBox:/ { print $4 - $2, $5 - $3 }'
}
gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage line.ps || fail "gs cannot render line.ps"
read -r w h <<<"$(bbox line.ps)" || true
[ "${w:-0}" -gt 300 ] && [ "${h:-0}" -gt 200 ] || fail "line.ps shows no line (box ${w:-?} x ${h:-?})"

# The installed kordrv_nw reads its help from the installed device.dat and
# converts the VORMIX file into PostScript that shows the same line.
"$prefix/bin/kordrv_nw" -NW >help.log 2>&1 </dev/null || fail "kordrv_nw -NW"
grep -q "kordrv_nw" help.log || { cat help.log; fail "no help text from share/korval/device.dat"; }
"$prefix/bin/kordrv_nw" line.met POST F=conv.ps >conv.log 2>&1 ||
  { cat conv.log; fail "kordrv_nw line.met POST"; }
[ -s conv.ps ] || { cat conv.log; fail "kordrv_nw wrote no conv.ps"; }
gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage conv.ps || fail "gs cannot render conv.ps"
read -r cw ch <<<"$(bbox conv.ps)" || true
[ "${cw:-0}" -gt 300 ] && [ "${ch:-0}" -gt 200 ] || fail "conv.ps shows no line (box ${cw:-?} x ${ch:-?})"
echo "installed, linked with pkg-config, rendered: line.ps ${w}x${h}, conv.ps ${cw}x${ch}"
