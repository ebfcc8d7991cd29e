// The KORVAL drawing demo: one PostScript page of hatched and filled areas
// in the 18 shading patterns, the 22 marker symbols, a shielded region that
// interrupts the lines crossing it, thick lines with their caps and joins,
// and pie and ring sectors. Marker symbols and line widths have no user
// routine of their own (curves and texts set them), so this program reaches
// them through the library's internal interface.
#include <cmath>
#include <cstdio>
#include <string>

#include "core/blocks.h"
#include "core/kernel.h"

namespace {

void areas() {
  // Squares hatched with the patterns 0..17, two rows of nine.
  for (int p = 0; p < 18; ++p) {
    const int x = 150 + (p % 9) * 300, y = 150 + (p / 9) * 300;
    const int nx[4] = {x, x + 240, x + 240, x};
    const int ny[4] = {y, y, y + 240, y + 240};
    shdpat(p);
    setclr(p == 16 ? 30 : 50 + 11 * p);
    areaf(nx, ny, 4);
  }
  // A concave star, filled solid.
  shdpat(16);
  setclr(200);
  int sx[10], sy[10];
  for (int i = 0; i < 10; ++i) {
    const float r = i % 2 ? 60.0f : 150.0f;
    const float a = 3.14159265f * (0.5f + 0.2f * static_cast<float>(i));
    sx[i] = static_cast<int>(2650 + r * std::cos(a));
    sy[i] = static_cast<int>(1250 - r * std::sin(a));
  }
  areaf(sx, sy, 10);
  shdpat(0);
}

void markers() {
  color("FORE");
  for (int s = 0; s < 22; ++s) dsymbl(s, 200 + 120 * s, 900);
}

void shielded() {
  // A region in the middle of a fan of lines: the lines stop at its border.
  color("BLUE");
  shlrec(900, 1150, 500, 200);
  for (int i = 0; i <= 20; ++i) line(700 + 45 * i, 1050, 1600 - 45 * i, 1450);
  shlres(1);
}

void thick_lines() {
  // Line widths 3, 9 and 15 with square, round and flat caps; a zig-zag
  // with sharp and bevelled joins.
  const int caps[3] = {2, 1, 0};
  for (int i = 0; i < 3; ++i) {
    g_ivray.nlnwid = 3 + 6 * i;
    g_ivray.nlncap = caps[i];
    setclr(40 + 80 * i);
    line(1900, 1100 + 100 * i, 2300, 1100 + 100 * i);
  }
  for (int j = 0; j < 2; ++j) {
    g_ivray.nlnwid = 12;
    g_ivray.nlnjon = j;  // 0 sharp, else bevel
    setclr(230);
    strtqq(1900, 1500 + 150 * j);
    for (int k = 1; k <= 6; ++k) connqq(1900 + 70 * k, (k % 2 ? 1420 : 1500) + 150 * j);
    qqstrk();
  }
  g_ivray.nlnwid = 1;
  g_ivray.nlncap = 2;
  g_ivray.nlnjon = 2;
}

void sectors() {
  sector(500, 1800, 0, 200, 0.0f, 120.0f, 254);
  sector(500, 1800, 0, 200, 120.0f, 250.0f, 138);
  sector(500, 1800, 0, 200, 250.0f, 360.0f, 30);
  sector(1100, 1800, 100, 220, 30.0f, 330.0f, 192);
}

}  // namespace

int main() {
  metafl("POST");
  setfil("korval_drawing.psc");
  korini();
  setvlt("RAIN");
  pagera();
  areas();
  markers();
  shielded();
  thick_lines();
  sectors();
  const std::string name = getfil();
  korfin();
  std::printf("Wrote %s (PostScript)\n", name.c_str());
  return 0;
}
