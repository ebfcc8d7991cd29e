// Area filling and shading patterns.
//
// A shading pattern (angle, type, density, crossing) is chosen with shdpat
// or mypat. areaf draws a polygon's outline and hatches it with the current
// pattern. Every fill goes through one scan-line filler, gkwfa: it cuts the
// polygon with equally spaced horizontal lines and hands each inside
// segment to a line routine of the caller, which draws or skips it. The
// hatch fill rotates the polygon so that its hatch lines become horizontal
// (dareaf) and rotates every segment back (dlinef); filled glyphs are
// filled with vertical lines (shdfll, ffllin).
//
// The filler moves no values: vertices and crossings are ordered through
// 16-bit link arrays (gksort), and a vertex leaves the active list as soon
// as the scan lines have passed both of its edges, so one scan line costs
// the vertices it crosses, not the whole outline.
#include <cmath>
#include <initializer_list>
#include <new>

#include "core/blocks.h"
#include "core/kernel.h"

namespace {

// Codes of the predefined patterns 0..17: angle * 1000 + type * 100 +
// density * 10 + crossing.
const int kPatterns[18] = {0,     45150, 150450, 135150, 45450, 45151, 135210, 45451, 30140,
                           45211, 151,   45310,  70470,  45311, 451,   45210,  100,   550};

// Most values a 16-bit link list can number.
constexpr int kMaxLinked = 32767;

// Most scan lines of one pass of the filler across the clip window, and
// the most scanned beyond it on either side.
constexpr double kMaxScanLines = 32768.0;

// Most pattern elements that the dashed lines of one fill draw one by one;
// the lines beyond them are drawn solid. A dotted hatch of a whole page at
// the densest distance needs less than a third of them.
constexpr long long kMaxFillDashElements = 2000000;

// Bounds the dash walk for the lifetime of one fill.
struct FillDashBound {
  FillDashBound() { qqdlim(kMaxFillDashElements); }
  ~FillDashBound() { qqdlim(-1); }
  FillDashBound(const FillDashBound &) = delete;
  FillDashBound &operator=(const FillDashBound &) = delete;
};

// Crossing values of the hatch fill.
float g_cut[100];

// Ordinate of the last segment that dlinef received; a different ordinate
// starts a new hatch line for the grouped patterns.
float g_lastord = -1.0f;

// Entry i (1-based) of a link array.
inline short &entry(short *link, int i) { return link[i - 1]; }

// The range of scan-line ordinates, in the space of the polygon handed to
// the filler, that can reach the clip window when the line routine sends
// its segments to the pipeline. False when the routine is not known or the
// points are transformed after the line routine (3-D plane, affine page
// transform), so that the window cannot be judged here.
bool scan_window(LineRoutine line, double *lo, double *hi) {
  const Ivray &iv = g_ivray;
  if (iv.ipl3d == 1 || iv.ibtrf == 1) return false;
  double s = 0.0, c = 1.0, ox = 0.0, oy = 0.0;
  if (line == xline) {
    // page coordinates
  } else if (line == ffllin) {
    s = g_xvray.xhtsin;
    c = g_xvray.xhtcos;
  } else if (line == dlinef) {
    if (iv.nhatan != 0) {
      s = g_xvray.xhtsin;
      c = g_xvray.xhtcos;
    }
    ox = iv.nxorig;
    oy = iv.nyorig;
  } else {
    return false;
  }
  double x0, y0, x1, y1;
  if (iv.iclpcr == 1) {
    const double r = std::fabs(static_cast<double>(g_xvray.xclprd));
    x0 = std::fmax(0.0, g_xvray.xclpcx - r);
    x1 = std::fmin(static_cast<double>(iv.nxpage), g_xvray.xclpcx + r);
    y0 = std::fmax(0.0, g_xvray.yclpcy - r);
    y1 = std::fmin(static_cast<double>(iv.nypage), g_xvray.yclpcy + r);
  } else {
    x0 = iv.nclpwn[1];
    y0 = iv.nclpwn[2];
    x1 = iv.nclpwn[3];
    y1 = iv.nclpwn[4];
  }
  if (!(std::isfinite(x0) && std::isfinite(x1) && std::isfinite(y0) && std::isfinite(y1))) {
    return false;
  }
  const double xs[4] = {x0 - ox, x1 - ox, x1 - ox, x0 - ox};
  const double ys[4] = {y0 - oy, y0 - oy, y1 - oy, y1 - oy};
  *lo = *hi = s * xs[0] + c * ys[0];
  for (int i = 1; i < 4; ++i) {
    const double v = s * xs[i] + c * ys[i];
    *lo = std::fmin(*lo, v);
    *hi = std::fmax(*hi, v);
  }
  return true;
}

// Removes every run of equal values from the sorted crossing list, both
// values of each adjacent equal pair: a run of k equal values keeps k mod 2.
// Returns the number of values left.
int drop_equal_pairs(const float *cut, int m, short *link2) {
  int head = 0, tail = 0, left = 0;
  int i = entry(link2, m + 1);
  while (i != 0) {
    int run = 1;
    int j = entry(link2, i);
    while (j != 0 && cut[j - 1] == cut[i - 1]) {
      ++run;
      j = entry(link2, j);
    }
    if (run % 2 == 1) {
      if (tail == 0) {
        head = i;
      } else {
        entry(link2, tail) = static_cast<short>(i);
      }
      tail = i;
      ++left;
    }
    i = j;
  }
  if (tail != 0) entry(link2, tail) = 0;
  entry(link2, m + 1) = static_cast<short>(head);
  return left;
}

// Draws a segment of the hatch fill, rotated back to the polygon's place,
// with the current dash pattern.
void hatch_segment(float xs[2], float ys[2]) {
  if (g_ivray.nhatan != 0) trfro2(xs, ys, 2, -g_xvray.xhtsin, g_xvray.xhtcos);
  strtqq(xs[0], ys[0]);
  connqq(xs[1], ys[1]);
}

}  // namespace

// ---------------------------------------------------------------------------
// Shading patterns.
// ---------------------------------------------------------------------------

void mypat(int iang, int ityp, int idens, int icross) {
  chkini("mypat");
  int bad = jqqval(iang, 0, 179);
  bad |= jqqval(icross, 0, 1);
  bad |= jqqval(ityp, 0, 5);
  bad |= jqqval(idens, 0, 9);
  if (bad) return;
  Ivray &iv = g_ivray;
  iv.ishang = iang;
  iv.ishcrs = icross;
  iv.ishtyp = ityp;
  iv.ishdns = idens;
  g_cycles.nshpat = iang * 1000 + ityp * 100 + idens * 10 + icross;
  // Line distance and grouping by type; type 0 changes neither.
  switch (ityp) {
    case 1:
    case 5:
      g_xvray.xhatsp = static_cast<float>(5 * idens + 2);
      break;
    case 2:
      g_xvray.xhatsp = 20.0f;
      iv.nshlon = 2;
      iv.nshlof = idens + 1;
      break;
    case 3:
      g_xvray.xhatsp = 15.0f;
      iv.nshlon = 3;
      iv.nshlof = idens + 1;
      break;
    case 4:
      g_xvray.xhatsp = 1.0f;
      iv.nshlon = 8;
      iv.nshlof = 5 * idens + 5;
      break;
    default:
      break;
  }
}

void shdpat(int ipat) {
  chkini("shdpat");
  if (ipat < 0) {
    warni1(2, ipat);
    return;
  }
  const int code = ipat <= 17 ? kPatterns[ipat] : ipat;
  mypat(code / 1000, (code % 1000) / 100, (code % 100) / 10, code % 2);
  g_cycles.nshpat = ipat;
}

// ---------------------------------------------------------------------------
// Polygon outline and hatch fill.
// ---------------------------------------------------------------------------

void areaf(const int *nx, const int *ny, int n) {
  if (jqqlev(1, 3, "areaf") != 0) return;
  if (n < 1 || n > 32766) {
    warni1(2, n);
    return;
  }
  if (nx == nullptr || ny == nullptr) {
    warnin(2);
    return;
  }
  float *w = new (std::nothrow) float[2 * static_cast<size_t>(n)];
  if (w == nullptr) {
    warnin(53);
    return;
  }
  float *x = w, *y = w + n;
  for (int i = 0; i < n; ++i) {
    x[i] = static_cast<float>(nx[i]);
    y[i] = static_cast<float>(ny[i]);
  }
  if (g_ivray.iareol == 1) arealx(x, y, n);
  if (g_ivray.ishtyp != 0) dareaf(x, y, n);
  delete[] w;
}

void arealx(const float *x, const float *y, int n) {
  if (n < 1) return;
  strtqq(x[0], y[0]);
  for (int i = 1; i < n; ++i) connqq(x[i], y[i]);
  connqq(x[0], y[0]);
}

void dareaf(float *x, float *y, int n) {
  if (n < 1 || n > kMaxLinked) return;
  Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;
  // Vertex links (n + 20 entries) and crossing links (110 entries).
  short *link = new (std::nothrow) short[static_cast<size_t>(n) + 130];
  if (link == nullptr) {
    warnin(53);
    return;
  }
  iv.nhatan = iv.ishang;
  lintyp(iv.ishtyp == 5 ? 6 : 0);
  const int directions = iv.ishcrs == 1 ? 2 : 1;
  for (int d = 0; d < directions; ++d) {
    iv.nbrkst[1] = iv.nbrkst[2] = iv.nbrkst[3] = 0;
    if (iv.nhatan != 0) {
      const float a = static_cast<float>(iv.nhatan) * xv.xdegrd;
      xv.xhtsin = std::sin(a);
      xv.xhtcos = std::cos(a);
      trfro2(x, y, n, xv.xhtsin, xv.xhtcos);
    }
    gkwfa(n, x, y, xv.xhatsp, n + 20, link, 100, g_cut, 110, link + n + 20, dlinef);
    if (d == 0 && directions == 2) {
      if (iv.nhatan != 0) trfro2(x, y, n, -xv.xhtsin, xv.xhtcos);
      iv.nhatan = iv.ishang < 90 ? iv.ishang + 90 : iv.ishang - 90;
    }
  }
  if (iv.ishtyp == 5) lintyp(0);
  delete[] link;
}

void dlinef(float xs[2], float ys[2]) {
  Ivray &iv = g_ivray;
  if (iv.ishtyp < 2 || iv.ishtyp > 4) {
    hatch_segment(xs, ys);
    return;
  }
  // Groups of hatch lines: nshlon drawn, then nshlof left out.
  const bool new_line = ys[0] != g_lastord;
  g_lastord = ys[0];
  int32_t *b = iv.nbrkst;
  if (b[1] == 0) {
    hatch_segment(xs, ys);
    if (new_line && ++b[2] >= iv.nshlon) {
      b[2] = 0;
      b[1] = 1;
    }
  } else if (new_line && ++b[3] >= iv.nshlof) {
    b[3] = 0;
    b[1] = 0;
  }
}

// ---------------------------------------------------------------------------
// Filled glyphs.
// ---------------------------------------------------------------------------

void shdfll(int n) {
  if (g_ivray.ishdch == 0) return;
  if (n < 1 || n > 200) return;  // the outline holds 200 points
  g_xvray.xhtsin = 1.0f;
  g_xvray.xhtcos = 0.0f;
  float *x = &g_fonts.xshdpt[1];
  float *y = &g_fonts.yshdpt[1];
  trfro2(x, y, n, 1.0f, 0.0f);
  short link[210], link2[25];
  float cut[20];
  gkwfa(n, x, y, 2.0f, 210, link, 20, cut, 25, link2, ffllin);
}

void ffllin(float xs[2], float ys[2]) {
  trfro2(xs, ys, 2, -g_xvray.xhtsin, g_xvray.xhtcos);
  xmove(xs[0], ys[0]);
  xdraw(xs[1], ys[1]);
}

// ---------------------------------------------------------------------------
// The scan-line filler and its sort.
// ---------------------------------------------------------------------------

void gksort(const float *v, int n, short *link, int nlink) {
  if (n <= 0) {
    if (nlink >= 1) entry(link, 1) = 0;
    return;
  }
  // The list needs entries 1..n + 1, and its values must fit 16 bits.
  if (n > kMaxLinked || nlink < n + 1) return;
  // Start from the values in their order, then merge runs of doubling
  // length; on equal values the earlier run's value comes first.
  for (int i = 1; i < n; ++i) entry(link, i) = static_cast<short>(i + 1);
  entry(link, n) = 0;
  int head = 1;
  for (int size = 1;; size *= 2) {
    int p = head, tail = 0, merges = 0;
    head = 0;
    while (p != 0) {
      ++merges;
      int q = p, psize = 0;
      for (int i = 0; i < size && q != 0; ++i) {
        ++psize;
        q = entry(link, q);
      }
      int qsize = size;
      while (psize > 0 || (qsize > 0 && q != 0)) {
        int e;
        if (psize == 0) {
          e = q;
          q = entry(link, q);
          --qsize;
        } else if (qsize == 0 || q == 0 || !(v[q - 1] < v[p - 1])) {
          e = p;
          p = entry(link, p);
          --psize;
        } else {
          e = q;
          q = entry(link, q);
          --qsize;
        }
        if (tail == 0) {
          head = e;
        } else {
          entry(link, tail) = static_cast<short>(e);
        }
        tail = e;
      }
      p = q;
    }
    entry(link, tail) = 0;
    if (merges <= 1) break;
  }
  entry(link, n + 1) = static_cast<short>(head);
}

void gkwfa(int n, float *x, float *y, float dist, int nlink, short *link, int ncut, float *cut,
           int nlink2, short *link2, LineRoutine line) {
  if (n < 3 || !(dist > 0.0f) || !std::isfinite(dist) || line == nullptr) return;
  if (n > kMaxLinked || nlink < n + 1) return;
  // The crossings of one line must fit the crossing links.
  int maxcut = ncut;
  if (maxcut > nlink2 - 1) maxcut = nlink2 - 1;
  if (maxcut > kMaxLinked) maxcut = kMaxLinked;
  if (maxcut < 0) maxcut = 0;
  float ymin = y[0], ymax = y[0];
  for (int i = 0; i < n; ++i) {
    if (!std::isfinite(x[i]) || !std::isfinite(y[i])) return;
    ymin = std::fmin(ymin, y[i]);
    ymax = std::fmax(ymax, y[i]);
  }
  // Scan lines lie on multiples of the distance: the first at dist * k,
  // the last not above ymax + dist / 2.
  const double k = std::trunc(static_cast<double>(ymin) / dist - 0.5);
  const float y0 = static_cast<float>(dist * k);
  float ylast = ymax + 0.5f * dist;
  // Lines far from the clip window cannot be seen. A band of the page's
  // size around the window is still scanned, so that patterns whose state
  // runs from line to line (groups of lines, dotted lines) keep their
  // phase on every area of ordinary size; beyond it the lines are skipped,
  // keeping the alternation of directions. An area that would need more
  // than kMaxScanLines lines across the window (or across itself, when the
  // window cannot be judged) gets that many, spread evenly: so many lines
  // are denser than any device shows, and the area still looks filled.
  float ystart = y0;
  int skipped = 0;
  double wlo, whi;
  if (scan_window(line, &wlo, &whi)) {
    const double across = std::fmin(static_cast<double>(ylast), whi) - std::fmax(y0, wlo);
    if (across / dist > kMaxScanLines) dist = static_cast<float>(across / kMaxScanLines);
    const double band = static_cast<double>(g_ivray.nxpage) + g_ivray.nypage + 1.0 + dist;
    const double margin = std::fmin(band, kMaxScanLines * static_cast<double>(dist));
    const double lo = wlo - margin, hi = whi + margin;
    if (ylast > hi) ylast = static_cast<float>(hi);
    if (y0 < lo) {
      const double j = std::ceil((lo - y0) / dist);
      if (j < 1.0e9) {
        skipped = static_cast<int>(j);
        ystart = static_cast<float>(y0 + j * dist);
      } else {
        return;  // nothing of the polygon comes near the window
      }
    }
  } else if ((static_cast<double>(ylast) - y0) / dist > kMaxScanLines) {
    dist = static_cast<float>((static_cast<double>(ylast) - y0) / kMaxScanLines);
  }
  const FillDashBound bound;
  float xs[2], ys[2];
  int mmax = 0;
  for (int pass = 1; pass <= 5; ++pass) {
    gksort(y, n, link, nlink);
    int dir = (skipped % 2 == 0) ? 1 : 0;
    for (float yl = ystart; yl <= ylast; yl += dist) {
      dir = 1 - dir;
      // Crossings of the edges that span this line, from the active
      // vertices at or above it.
      int m = 0;
      int prev = n + 1;
      int v = entry(link, prev);
      while (v != 0 && y[v - 1] <= yl) {
        const int wa = v == 1 ? n : v - 1;
        const int wb = v == n ? 1 : v + 1;
        const bool a = y[wa - 1] > yl, b = y[wb - 1] > yl;
        if (!a && !b) {
          // Both edges are finished: the vertex leaves the list.
          entry(link, prev) = entry(link, v);
          v = entry(link, prev);
          continue;
        }
        for (int w : {wa, wb}) {
          if (y[w - 1] <= yl) continue;
          if (m >= maxcut) {
            warni1(26, maxcut + 1);
            return;
          }
          cut[m++] = x[v - 1] + (x[w - 1] - x[v - 1]) * (yl - y[v - 1]) / (y[w - 1] - y[v - 1]);
        }
        prev = v;
        v = entry(link, v);
      }
      if (m > 0) {
        gksort(cut, m, link2, nlink2);
        const int left = drop_equal_pairs(cut, m, link2);
        if (left > mmax) mmax = left;
        int pair = 0;
        int i = entry(link2, m + 1);
        while (i != 0) {
          const int j = entry(link2, i);
          if (j == 0) break;
          ++pair;
          if ((pass <= 4 && pair == pass) || (pass == 5 && pair >= 5)) {
            const bool back = pass <= 4 && dir == 1;
            xs[0] = back ? cut[j - 1] : cut[i - 1];
            xs[1] = back ? cut[i - 1] : cut[j - 1];
            ys[0] = ys[1] = yl;
            line(xs, ys);
          }
          if (pass <= 4 && pair >= pass) break;
          i = entry(link2, j);
        }
      }
      if (yl + dist == yl) break;  // the line would not advance
    }
    if (pass <= 4 && mmax <= 2 * pass) break;
  }
}
