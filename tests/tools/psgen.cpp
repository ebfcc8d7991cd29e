// Test program: writes one of the PostScript page kinds that plotgen does
// not cover, on the device named by its second argument, into the file
// named by the optional third, and prints the name of the file that the
// library wrote.
//
//   psgen portrait DEVICE [FILE]  an upright page (DA4P): frame, a solid
//                                 block in the upper left, coloured lines,
//                                 filled boxes, sectors, markers and
//                                 stroke text
//   psgen psfont DEVICE [FILE]    an upright page of PostScript-font text
//                                 (upright and turned) and one line
//   psgen pages DEVICE [FILE]     three landscape pages that differ
//                                 visibly: page k holds a solid block and
//                                 a box in the k-th of three columns only,
//                                 so the extent of every page tells which
//                                 page it is
//
// Colours are chosen by number from the device's default table, as in
// plotgen.
#include <cstdio>
#include <cstring>
#include <string>

#include "core/kernel.h"
#include "text/text.h"

namespace {

void block(int x0, int y0, int x1, int y1, int colour) {
  const int bx[4] = {x0, x1, x1, x0};
  const int by[4] = {y0, y0, y1, y1};
  shdpat(16);
  setclr(colour);
  areaf(bx, by, 4);
  shdpat(0);
}

void frame(int w, int h) {
  setclr(255);
  solid();
  line(0, 0, w, 0);
  line(w, 0, w, h);
  line(w, h, 0, h);
  line(0, h, 0, 0);
}

void portrait() {
  frame(2098, 2968);
  block(120, 120, 800, 900, 200);
  for (int i = 0; i < 6; ++i) {
    setclr(30 + 40 * i);
    lintyp(i);
    line(1000 + 150 * i, 200, 1100 + 150 * i, 1100);
  }
  solid();
  recfll(1200, 1300, 600, 250, 249);
  recfll(200, 1300, 300, 500, 39);
  sector(1500, 2000, 0, 300, 0.0f, 130.0f, 250);
  sector(1500, 2000, 0, 300, 130.0f, 360.0f, 90);
  sector(600, 2100, 80, 220, 20.0f, 300.0f, 170);
  setclr(255);
  for (int s = 0; s < 10; ++s) dsymbl(s, 200 + 150 * s, 2450);
  setclr(140);
  height(80);
  messag("Upright 42", 200, 2650);
}

void psfont_page() {
  // No frame: the text and one line alone give the page's ink extent.
  setclr(255);
  line(150, 1500, 1900, 1500);
  psfont("Times-Roman");
  height(70);
  messag("Times-Roman on an upright page", 150, 200);
  psfont("Helvetica-Bold");
  height(90);
  messag("Helvetica 90", 150, 500);
  psfont("Courier");
  height(60);
  messag("Courier fixed MMMM iiii", 500, 900);
  angle(30);
  psfont("Times-Italic");
  height(70);
  messag("Turned text", 300, 2400);
  angle(0);
}

void pages() {
  for (int k = 0; k < 3; ++k) {
    if (k > 0) newpag();
    const int x = 150 + 950 * k;
    block(x, 200, x + 600, 800, 200);
    recfll(x, 1100, 500, 300, 249);
    setclr(255);
    line(x, 1600, x + 700, 1900);
    height(70);
    messag(("Page " + std::to_string(k + 1)).c_str(), x, 1500);
  }
}

}  // namespace

int main(int argc, char **argv) {
  if (argc < 3) {
    std::fprintf(stderr, "usage: psgen portrait|psfont|pages DEVICE [FILE]\n");
    return 2;
  }
  const std::string kind = argv[1];
  metafl(argv[2]);
  if (argc > 3) setfil(argv[3]);
  if (kind != "pages") setpag("DA4P");
  korini();
  if (kind == "portrait") {
    portrait();
  } else if (kind == "psfont") {
    psfont_page();
  } else if (kind == "pages") {
    pages();
  } else {
    std::fprintf(stderr, "psgen: unknown kind %s\n", argv[1]);
    return 2;
  }
  const std::string name = getfil();
  korfin();
  const char *written = "";
  const int complete = qqgout(&written);
  std::printf("%s\n", *written ? written : name.c_str());
  return complete ? 0 : 1;
}
