// The KORVAL axis-system demo: one PostScript page, korval_axes.psc, with a
// linear and a logarithmic axis system and curves drawn in user
// coordinates. The curves, marks and notes go through the user routines of
// korval.h (rlstrt and rlconn, nxposn and nyposn). Axis geometry, names and
// label forms have no user routines of their own, so this program sets
// those fields of the parameter blocks.
#include <cmath>
#include <cstring>

#include "core/blocks.h"
#include "korval.h"

namespace {

// A curve of n + 1 points of f over [a, b] in user coordinates. The curves
// of this page lie inside their axis systems; rlstrt and rlconn do not clip
// at the axes (curvmp does).
template <typename F>
void curve(float a, float b, int n, F f) {
  for (int i = 0; i <= n; ++i) {
    const float x = a + (b - a) * static_cast<float>(i) / static_cast<float>(n);
    if (i == 0) {
      rlstrt(x, f(x));
    } else {
      rlconn(x, f(x));
    }
  }
}

void place(int nx, int ny, int w, int h) {
  g_ivray.nxaxis = nx;
  g_ivray.nyaxis = ny;
  g_ivray.naxlen[1] = w;
  g_ivray.naxlen[2] = h;
}

void linear_system() {
  place(300, 1750, 1050, 1250);
  std::strcpy(g_titles.cxname, "Time in seconds");
  std::strcpy(g_titles.cyname, "Amplitude");
  g_ivray.ndigit[1] = -1;
  g_ivray.ndigit[2] = 1;
  graf(0, 20, 0, 4, -1, 1, -1, 0.5f);
  color("RED");
  curve(0, 20, 400, [](float t) { return std::exp(-t / 8) * std::cos(t); });
  color("BLUE");
  dash();
  curve(0, 20, 400, [](float t) { return 0.8f * std::sin(t / 2) * std::exp(-t / 30); });
  solid();
  color("FORE");
  // The zero line, in user coordinates.
  dot();
  curve(0, 20, 1, [](float) { return 0.0f; });
  solid();
  endgrf();
}

void logarithmic_system() {
  place(1750, 1750, 1050, 1250);
  std::strcpy(g_titles.cxname, "Frequency in Hz");
  std::strcpy(g_titles.cyname, "Gain");
  for (int a = 1; a <= 2; ++a) {
    g_ivray.ilogax[a] = 1;
    g_ivray.ilglab[a] = 1;  // "10" with the exponent raised
    g_ivray.ndigit[a] = -1;
  }
  graf(0, 4, 0, 1, -2, 2, -2, 1);
  // A low-pass response and its asymptote.
  color("RED");
  curve(1, 10000, 2000, [](float f) { return 50.0f / std::sqrt(1.0f + (f / 200) * (f / 200)); });
  color("GREE");
  dash();
  curve(200, 10000, 1, [](float f) { return 50.0f * 200.0f / f; });
  solid();
  color("FORE");
  // The corner frequency: a dotted line down to the x axis and a note
  // beside it, placed at the plot coordinates of user values.
  dot();
  rlstrt(200, 0.01f);
  rlconn(200, 50);
  solid();
  height(30);
  messag("200 Hz", nxposn(200) + 15, nyposn(0.02f) - 30);
  height(36);
  endgrf();
}

}  // namespace

int main() {
  metafl("PSCL");
  setfil("korval_axes.psc");
  korini();
  height(36);
  messag("Linear and logarithmic axis systems", 1000, 120);
  linear_system();
  logarithmic_system();
  korfin();
  return 0;
}
