// Test program: writes one fixed plot on the device named by its first
// argument (a keyword of metafl: VORM, CGM, HPGL, POST, PSCL, TIFF, IMAG,
// TEKT, XWIN, ...), into the file named by the optional second argument,
// and prints the name of the file that the library wrote.
//
// The plot holds what the plot-file driver has to carry over: lines in
// several colours and line styles, solid and hatched areas, filled boxes,
// sectors, marker symbols and stroke-font text. A frame runs along the page
// border so that every reader finds the whole page in its first pass. The
// picture is deliberately lopsided (a large solid block in the upper left,
// text in the lower half) so that a turned or mirrored conversion cannot
// pass for the original. The colour table is the device's default one, as
// the driver leaves it, and colours are chosen by number, since a colour
// name finds its number in the current table.
#include <cmath>
#include <cstdio>
#include <string>

#include "core/kernel.h"

namespace {

void frame() {
  setclr(255);
  solid();
  line(0, 0, 2969, 0);
  line(2969, 0, 2969, 2099);
  line(2969, 2099, 0, 2099);
  line(0, 2099, 0, 0);
}

void lines() {
  for (int i = 0; i < 8; ++i) {
    setclr(20 + 30 * i);
    lintyp(i);
    line(1300 + 180 * i, 200, 1500 + 180 * i, 900);
  }
  solid();
}

void areas() {
  // A solid block in the upper left corner.
  const int bx[4] = {120, 900, 900, 120};
  const int by[4] = {120, 120, 700, 700};
  shdpat(16);
  setclr(200);
  areaf(bx, by, 4);
  // A hatched triangle and a cross-hatched quadrangle.
  const int tx[3] = {1100, 1400, 1100};
  const int ty[3] = {1000, 1400, 1400};
  shdpat(3);
  setclr(60);
  areaf(tx, ty, 3);
  const int qx[4] = {1500, 1900, 1800, 1500};
  const int qy[4] = {1000, 1050, 1400, 1350};
  shdpat(12);
  setclr(120);
  areaf(qx, qy, 4);
  shdpat(0);
}

void boxes() {
  // The Tektronix devices fill boxes with a dot pattern chosen by the colour
  // number modulo 10, where 0 leaves the box empty and 9 fills it.
  recfll(2600, 150, 250, 150, 39);
  recfll(2600, 400, 250, 300, 249);
}

void sectors() {
  sector(400, 1100, 0, 220, 0.0f, 130.0f, 250);
  sector(400, 1100, 0, 220, 130.0f, 360.0f, 90);
  sector(2500, 1250, 80, 200, 20.0f, 300.0f, 170);
}

void markers() {
  setclr(255);
  for (int s = 0; s < 12; ++s) dsymbl(s, 1100 + 140 * s, 1650);
}

void text() {
  setclr(140);
  height(80);
  messag("KORVAL 2.5", 200, 1800);
  setclr(255);
  height(50);
  messag("Plot 42", 2200, 1900);
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: plotgen DEVICE [FILE]\n");
    return 2;
  }
  metafl(argv[1]);
  if (argc > 2) setfil(argv[2]);
  korini();
  frame();
  lines();
  areas();
  boxes();
  sectors();
  markers();
  text();
  const std::string name = getfil();
  unit(0);
  korfin();
  const char *written = "";
  const int complete = qqgout(&written);
  std::printf("%s\n", *written ? written : name.c_str());
  return complete ? 0 : 1;
}
