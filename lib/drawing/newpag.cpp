// Routines that act on the whole device: a new page, a filled rectangle and
// a filled pie or ring sector. Sectors use the sector commands of PostScript
// and PRESCRIBE; every other device gets the sector as a polygon of 1-degree
// steps, hatched densely by the scan-line filler.
#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include "core/blocks.h"
#include "core/kernel.h"
#include "devices/window.h"

namespace {

// PRESCRIBE fill patterns 1..9 of sectors, 8 rows each (pattern 0 unused).
const int kArcPatterns[10][8] = {
    {0, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 0, 0, 0, 0, 0, 0},
    {1, 0, 0, 0, 16, 0, 0, 0},
    {1, 0, 0, 4, 0, 0, 32, 0},
    {1, 16, 0, 0, 2, 32, 0, 0},
    {1, 8, 64, 0, 4, 0, 16, 128},
    {1, 8, 64, 2, 16, 128, 4, 32},
    {85, 0, 170, 0, 85, 0, 170, 0},
    {85, 170, 85, 170, 85, 170, 85, 170},
    {255, 255, 255, 255, 255, 255, 255, 255},
};

// The sector outline of the polygon route: the outer arc of at most 362
// points and the inner arc of at most 362, or the centre.
constexpr int kOutline = 800;
float g_sx[kOutline], g_sy[kOutline];

// The largest offset a CGM page may start at, in plot units, so that the
// page still ends inside the VDC extent of 65534 device units.
bool cgm_page_fits(float offset, int extent) {
  return offset <= 32700.0f && (offset + static_cast<float>(extent)) * g_xvray.xscale <= 65534.0f;
}

int mod_pos(int c, int m) { return ((c % m) + m) % m; }

// The first and last coordinate of a box side from its start v and length
// n, kept within one unit beyond the clip bounds lo..hi less the origin
// shift: an empty side stays empty, and a side that reaches beyond the
// window is cut where the window's own clipping cuts it. False when the
// values so bounded still do not fit an int (an origin shift near the end
// of the int range).
bool box_span(int v, int n, int lo, int hi, int orig, int *first, int *last) {
  const long long min = static_cast<long long>(lo) - orig - 1;
  const long long max = static_cast<long long>(hi) - orig + 1;
  const long long a = std::clamp(static_cast<long long>(v), min, max);
  const long long b = std::clamp(static_cast<long long>(v) + n - 1, min, max);
  if (a < INT_MIN || a > INT_MAX || b < INT_MIN || b > INT_MAX) return false;
  *first = static_cast<int>(a);
  *last = static_cast<int>(b);
  return true;
}

void send(const char *s, int n) { qqsbuf(s, n); }

// v + 0.5 truncated toward zero (in single precision), held inside the int
// range; NaN gives 0.
int trunc_half(float v) { return trunc_int(static_cast<double>(v + 0.5f)); }

// Appends the arc points at radius r from angle a0 towards a1 in steps of
// one degree (forward when step > 0), then the exact end point. The steps
// accumulate as the angles do, but never more than one full turn.
int arc_points(int n, float cx, float cy, float r, float from, float to, float step) {
  float a = from;
  for (int k = 0; k <= 361 && n < kOutline - 1; ++k) {
    if (step > 0 ? !(a <= to) : !(a >= to)) break;
    g_sx[n] = cx + r * std::cos(a);
    g_sy[n] = cy - r * std::sin(a);
    ++n;
    const float next = a + step;
    if (next == a) break;  // an angle too large for another step
    a = next;
  }
  g_sx[n] = cx + r * std::cos(to);
  g_sy[n] = cy - r * std::sin(to);
  return n + 1;
}

}  // namespace

void newpag() {
  if (jqqlev(1, 1, "newpag") != 0) return;
  qqstrk();
  Ivray &iv = g_ivray;
  const int dev = iv.idevic;
  if (is_window(dev)) {
    qqwnpg();  // the window waits for a mouse button
    erase();
  } else if (dev >= 101 && dev <= 150) {
    erase();
  } else if (is_cgm(dev)) {
    // The pages lie side by side in one picture.
    const int extent = iv.ipgmod == 1 ? iv.nypage : iv.nxpage;
    const float offset = g_xvray.xpgoff + (static_cast<float>(extent) + 100.0f);
    if (cgm_page_fits(offset, extent)) {
      g_xvray.xpgoff = offset;
    } else {
      warnin(39);
    }
  } else if (is_prescribe(dev)) {
    send("PAGE;", 5);
  } else if (is_postscript(dev)) {
    drwpsc(0.0f, 0.0f, 999);
    qpsbuf("copypage ", 9);
    if (dev == 502 && iv.iscren != 2) {
      recfll(0, 0, iv.nxpage + 1, iv.nypage + 1, 0);
    } else {
      qpsbuf("erasepage ", 10);
    }
    setclr(iv.icurcl);
  }
}

void recfll(int nx, int ny, int nw, int nh, int ncol) {
  if (jqqlev(1, 3, "recfll") != 0) return;
  const Ivray &iv = g_ivray;
  const int colour = iv.icurcl;
  // The far corner is formed in 64 bits, and both corners are brought into
  // one unit beyond the clip window (origin shift taken off), where dbox
  // still clips the same box: no corner overflows an int there.
  int x1, x2, y1, y2;
  const bool fit = box_span(nx, nw, iv.nclpwn[1], iv.nclpwn[3], iv.nxorig, &x1, &x2) &&
                   box_span(ny, nh, iv.nclpwn[2], iv.nclpwn[4], iv.nyorig, &y1, &y2);
  if (fit) {
    dbox(x1, y1, x2, y2, ncol);
  } else {
    qqstrk();  // nothing of the box can be shown; the lines before it stay first
  }
  setclr(colour);
}

void sector(int nx, int ny, int nr1, int nr2, float alpha, float beta, int ncol) {
  if (jqqlev(1, 3, "sector") != 0) return;
  if (nr2 < 1) {
    warni1(51, nr2);
    if (nr1 < 0) warni1(1, nr1);
    return;
  }
  if (nr1 < 0) {
    warni1(1, nr1);
    return;
  }
  if (!std::isfinite(alpha) || !std::isfinite(beta)) {
    warnin(2);
    return;
  }
  if (beta - alpha < g_xvray.xeps) {
    warnin(8);
    return;
  }
  if (nr2 < nr1) {
    warnin(7);
    return;
  }
  Ivray &iv = g_ivray;
  // The centre in double: a centre near the end of the int range does not
  // overflow with the origin shift.
  const float cx = static_cast<float>(static_cast<double>(nx) + iv.nxorig);
  const float cy = static_cast<float>(static_cast<double>(ny) + iv.nyorig);
  const int dev = iv.idevic;
  if (is_prescribe(dev)) {
    kdarc(nx, ny, nr2, nr1, beta, alpha, mod_pos(ncol, 10));
    return;
  }
  if (is_postscript(dev)) {
    const float s = g_xvray.xscale;
    int r, g, b;
    gbyt03(g_cycles.ivltab[mod_pos(ncol, 256)], &r, &g, &b);
    char cmd[160];
    int len;
    if (iv.nypage >= iv.nxpage || iv.ipgmod == 2) {
      len = std::snprintf(cmd, sizeof cmd, "%5d %5d %5d %5d %8.2f %8.2f %3d %3d %3d sec ",
                          nintqq(s * cx), nintqq(s * (static_cast<float>(iv.nypage) - cy)),
                          nintqq(s * static_cast<float>(nr1)), nintqq(s * static_cast<float>(nr2)),
                          static_cast<double>(alpha), static_cast<double>(beta), r, g, b);
    } else {
      len = std::snprintf(cmd, sizeof cmd, "%5d %5d %5d %5d %8.2f %8.2f %3d %3d %3d sec ",
                          nintqq(s * cy), nintqq(s * cx), nintqq(s * static_cast<float>(nr1)),
                          nintqq(s * static_cast<float>(nr2)), static_cast<double>(alpha + 90.0f),
                          static_cast<double>(beta + 90.0f), r, g, b);
    }
    qpsbuf(cmd, len < static_cast<int>(sizeof cmd) ? len : static_cast<int>(sizeof cmd) - 1);
    return;
  }
  // The polygon route: at most one full turn.
  const float deg = g_xvray.xdegrd;
  const float a0 = alpha * deg;
  const float a1 = (beta - alpha > 360.0f ? alpha + 360.0f : beta) * deg;
  int n = arc_points(0, cx, cy, static_cast<float>(nr2), a0, a1, deg);
  if (nr1 > 0) {
    n = arc_points(n, cx, cy, static_cast<float>(nr1), a1, a0, -deg);
  } else {
    g_sx[n] = cx;
    g_sy[n] = cy;
    ++n;
  }
  const int colour = iv.icurcl;
  setclr(ncol < 0 ? mod_pos(ncol, 256) : ncol);
  short link[820], link2[20];
  float cut[10];
  gkwfa(n, g_sx, g_sy, 2.0f, 820, link, 10, cut, 20, link2, xline);
  setclr(colour);
}

void kdarc(int nx, int ny, int nr2, int nr1, float beta, float alpha, int ipat) {
  if (ipat <= 0 || ipat > 9) return;
  const float s = g_xvray.xscale;
  const int x = trunc_half(static_cast<float>(static_cast<double>(nx) + g_ivray.nxorig) * s);
  const int y = trunc_half(static_cast<float>(static_cast<double>(ny) + g_ivray.nyorig) * s);
  const int r1 = trunc_half(static_cast<float>(nr1) * s);
  const int r2 = trunc_half(static_cast<float>(nr2) * s);
  const int *p = kArcPatterns[ipat];
  char buf[96];
  send(buf, std::snprintf(buf, sizeof buf, "MAP %4d,%4d; ", x, y));
  send(buf, std::snprintf(buf, sizeof buf, "FPAT %3d,%3d,%3d,%3d,%3d,%3d,%3d,%3d; ", p[0], p[1],
                          p[2], p[3], p[4], p[5], p[6], p[7]));
  send(buf, std::snprintf(buf, sizeof buf, "ARC %4d,%4d,%4d,%4d;", r1, r2, nintqq(90.0f - beta),
                          nintqq(90.0f - alpha)));
}
