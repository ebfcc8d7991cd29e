// Two-dimensional axis systems: graf draws the lower, left, upper and right
// axes with their lines, ticks, labels and names (or two crossed axes), the
// frame, and moves the library to level 2; endgrf ends the axis system.
//
// The side levels of isetgr reduce what each side draws (sgrafp), settic
// gives tick lengths and distances the sign of their side, newori centres
// the axis system with everything around it on the page, and slegnd keeps
// the line attributes of each curve for a legend.
#include <cmath>
#include <cstring>

#include "axes/axis.h"
#include "core/blocks.h"
#include "core/kernel.h"
#include "text/text.h"

namespace {

constexpr int kTickLoopMax = 100000;  // ticks of one axis at most

// Side store of sgrafp: the settings that are not in force.
struct SideStore {
  int32_t line;
  int32_t ticks;
  int32_t labtp;
  char name[64];
};
// There is one slot only, so a side must be restored before the next one is reduced.
SideStore g_side;

// Flips after each rvline and is not reset per axis, so successive ticks run back and forth
// whichever axis they belong to.
int g_rvflag = 0;  // direction of the next rvline

// Loop index bound from a real count, safe for the integer conversion.
int bounded_index(double v) {
  // Converting NaN or an out-of-range real to int is undefined in C++. NaN becomes 0 here, and the
  // two comparisons also catch the infinities.
  if (std::isnan(v)) return 0;
  if (v > kTickLoopMax) return kTickLoopMax;
  if (v < -kTickLoopMax) return -kTickLoopMax;
  return static_cast<int>(std::trunc(v));
}

int iabs(int v) { return v < 0 ? -v : v; }

// Colour switch for one element of an axis; returns whether it switched.
bool axis_colour(int c) {
  // -1 means the element has no colour of its own. The caller restores the saved colour only when
  // this returns true.
  if (c == -1) return false;
  setclr(c);
  return true;
}

// Tick of length ln starting at pstart across the axis at position pos.
void tick(bool xaxis, int pos, int pstart, int ln) {
  if (xaxis) {
    rvline(pos, pstart, pos, pstart + ln);
  } else {
    rvline(pstart, pos, pstart + ln, pos);
  }
}

// Extent of ticks and labels beyond the axis line for centring.
int tick_extent(int nticks, int itcpos, int level) {
  // Only ticks drawn outwards (itcpos 0, full length) or centred on the line (2, half) need room;
  // inward ticks need none. The absolute value makes the result independent of the signs settic
  // left.
  if (nticks <= 0 || level <= 1) return 0;
  if (itcpos == 0) return iabs(g_ivray.ntkmaj);
  if (itcpos == 2) return iabs(g_ivray.ntkmaj) / 2;
  return 0;
}

bool has_text(const char *s) { return trmlen(s) > 0; }

// Line of the title that decides the title's extent (0 when none).
int title_line() {
  int t = 0;
  for (int k = 1; k <= 4; ++k) {
    if (!has_text(g_titles.ctitle[k])) continue;
    t = k;
    if (g_ivray.ititps == 0) break;
  }
  return t;
}

}  // namespace

void swapqq(int *a, int *b) {
  const int t = *a;
  *a = *b;
  *b = t;
}

// Swaps at most the first 60 characters of each string, so a, b and tmp each need room for 61
// bytes.
void sswapq(char *a, char *b, char *tmp) {
  const size_t la = strnlen(a, 60);
  std::memcpy(tmp, a, la);
  tmp[la] = '\0';
  const size_t lb = strnlen(b, 60);
  std::memmove(a, b, lb);
  a[lb] = '\0';
  std::memcpy(b, tmp, la + 1);
}

// Returns 1 when no axis can be scaled from these values. An origin outside the limits, a step of
// the wrong sign or a negative position only gives a warning.
int erraxs(float a, float e, float org, float step, int len, int nx, int ny) {
  const Ivray &iv = g_ivray;
  const float eps = g_xvray.xeps;
  // Two finite limits can still have an infinite difference, so e - a is tested as well. The early
  // return keeps the comparisons below free of NaN.
  if (!std::isfinite(a) || !std::isfinite(e) || !std::isfinite(org) || !std::isfinite(step) ||
      !std::isfinite(e - a)) {
    warnin(2);
    return 1;
  }
  int reject = 0;
  if (std::fabs(e - a) < eps) {
    warnin(10);
    reject = 1;
  }
  if (std::fabs(step) < eps) {
    warnin(9);
    reject = 1;
  }
  if (len <= 1) {
    warnin(11);
    reject = 1;
  }
  if (static_cast<long long>(nx) + iv.nxorig < 0) warni1(4, nx + iv.nxorig);
  if (static_cast<long long>(ny) + iv.nyorig < 0) warni1(5, ny + iv.nyorig);
  if (a < e) {
    if (org < a || org > e) warnin(12);
    if (step < 0.0f) warnin(50);
  } else {
    if (org > a || org < e) warnin(12);
    if (step > 0.0f) warnin(50);
  }
  return reject;
}

// Plot y grows downwards, so side 1 (upper or left) gets negative values and side 0 positive ones.
// Starting from absolute values makes repeated calls harmless.
void settic(int side, int itcpos) {
  Ivray &iv = g_ivray;
  int c = side == 1 ? -1 : 1;
  for (int k = 1; k <= 3; ++k) {
    iv.nlbdis[k] = c * iabs(iv.nlbdis[k]);
    iv.nnmdis[k] = c * iabs(iv.nnmdis[k]);
  }
  // Inward ticks point against the labels: for side 1 with itcpos 1 the label distances are
  // negative and the tick lengths positive.
  if (itcpos == 1) c = -c;
  iv.ntkmin = c * iabs(iv.ntkmin);
  iv.ntkmaj = c * iabs(iv.ntkmaj);
}

// With restore 0 the reduced settings go into g_side and are swapped with those in force, so
// g_side then holds the originals; a call with restore 1 swaps them back. The name is changed in
// place in g_titles, so a pointer to it sees the reduced text.
void sgrafp(int side, int restore) {
  if (side < 1 || side > 4) return;
  Ivray &iv = g_ivray;
  const int a = (side == 1 || side == 3) ? 1 : 2;
  char *name = a == 1 ? g_titles.cxname : g_titles.cyname;
  if (restore == 0) {
    g_side.line = iv.iaxlin[a];
    g_side.ticks = iv.nticks[a];
    g_side.labtp = iv.ilabtp[a];
    const size_t n = strnlen(name, 60);
    std::memcpy(g_side.name, name, n);
    g_side.name[n] = '\0';
    const int level = g_control.isetgr[side];
    // The levels build on each other: 4 keeps everything, 3 drops the name, 2 also the labels, 1
    // also the ticks, and 0 leaves nothing.
    if (level <= 3) g_side.name[0] = '\0';
    if (level <= 2) g_side.labtp = 0;
    if (level <= 1) g_side.ticks = 0;
    if (level == 0) g_side.line = 0;
  }
  swapqq(&g_side.line, &iv.iaxlin[a]);
  swapqq(&g_side.ticks, &iv.nticks[a]);
  swapqq(&g_side.labtp, &iv.ilabtp[a]);
  char tmp[64];
  sswapq(g_side.name, name, tmp);
}

void rvline(int nx1, int ny1, int nx2, int ny2) {
  if (g_rvflag == 0) {
    lineqq(nx1, ny1, nx2, ny2);
  } else {
    lineqq(nx2, ny2, nx1, ny1);
  }
  g_rvflag = 1 - g_rvflag;
}

// Major ticks fall on multiples of step from org, with nticks - 1 minor ticks between them. A
// logarithmic axis with whole-numbered origin and step instead gets a major tick at each decade
// and minor ticks at 2 to 9 times it.
void markx(float a, float e, float org, float step, int len, int ntkmin, int ntkmaj, int nticks,
           int nx, int ny, int ilog, int itcpos, int iax) {
  if (nticks <= 0) return;
  const bool xaxis = iax == 1;
  double s = step;
  int t = nticks;
  bool decades = false;
  if (ilog == 1 && nticks > 1) {
    // With ilogtc set, any whole step qualifies for decade ticks; otherwise is stays 1 and only
    // steps of 1 or -1 do.
    const double is = g_ivray.ilogtc != 0 ? std::trunc(s >= 0 ? s + 0.5 : s - 0.5) : 1.0;
    const double oi = std::trunc(org >= 0 ? org + 0.5 : org - 0.5);
    if ((std::fabs(s - is) < 1e-4 || std::fabs(s + is) < 1e-4) && std::fabs(org - oi) < 1e-4) {
      decades = true;
      s = s < 0.0 ? -1.0 : 1.0;
      t = 1;
    }
  }
  const double d = s / t;
  // Written as a negated comparison so that NaN leaves here together with zero.
  if (!(std::fabs(d) > 0.0)) return;
  const double fx = static_cast<double>(len - 1) / (static_cast<double>(e) - a);
  const double oa = static_cast<double>(org) - a;
  // Steps are counted from the origin to both ends. The 1e-4 saves an end tick that rounding would
  // lose, such as 3.99999 steps being cut to 3.
  const int i0 = bounded_index(oa / d + 1e-4);
  const int i1 = bounded_index((static_cast<double>(e) - org) / d + 1e-4);
  const int p = xaxis ? ny : nx;
  // A centred tick starts half its length before the line: with length 24 at 1000 it runs from 988
  // to 1012.
  const int pm = itcpos == 2 ? p - ntkmin / 2 : p;
  const int pM = itcpos == 2 ? p - ntkmaj / 2 : p;
  for (int k = -i0, count = 0; k <= i1 && count <= kTickLoopMax; ++k, ++count) {
    const double off = oa * fx + fx * k * d;
    const int pos = xaxis ? bounded_coord(nx + 0.5 + off) : bounded_coord(ny + 0.5 - off);
    // k is 0 at the origin, so multiples of t are major on both sides of it. With step 10 and two
    // ticks, d is 5 and odd k are minor.
    if (k % t == 0) {
      tick(xaxis, pos, pM, ntkmaj);
    } else {
      tick(xaxis, pos, pm, ntkmin);
    }
  }
  if (!decades) return;
  // One extra decade at each end covers the partial decades. On an axis from 0.5 to 2.5 with
  // origin 1, the ticks at log10(4) to log10(9) belong to decade 0, which lies before the axis.
  const int j0 = bounded_index(oa / s + 1e-4 + 1.0);
  const int j1 = bounded_index((static_cast<double>(e) - org) / s + 1e-4 + 1.0);
  const float lo = a < e ? a : e;
  const float hi = a < e ? e : a;
  for (int j = -j0, count = 0; j <= j1 && count <= kTickLoopMax; ++j, ++count) {
    const float v = std::pow(10.0f, static_cast<float>(org + s * j));
    for (int m = 2; m <= 9; ++m) {
      const float l = std::log10(static_cast<float>(m) * v);
      if (!(l >= lo && l <= hi)) continue;
      const double off = (static_cast<double>(l) - a) * fx;
      const int r = bounded_coord(std::trunc(off >= 0 ? off + 0.5 : off - 0.5));
      tick(xaxis, xaxis ? nx + r : ny - r, pm, ntkmin);
    }
  }
}

void namex(const char *name, int len, int side, int nx, int ny, int lablen, int iax) {
  if (name == nullptr || trmlen(name) == 0) return;
  Ivray &iv = g_ivray;
  const bool xaxis = iax == 1;
  long long dist = xaxis ? iv.nnmdis[1] : iv.nnmdis[2];
  // The distances carry the sign settic gave them, so the sum leads away from the axis on either
  // side. This needs settic to have run for the same side.
  if (iv.nticks[iax] != 0) {
    if (iv.itcpos[iax] == 0) dist += iv.ntkmaj;
    if (iv.itcpos[iax] == 2) dist += iv.ntkmaj / 2;
  }
  if (iv.ilabtp[iax] != 0) dist += iv.nlbdis[iax];
  const int hn = iv.nnmhgt;
  const int old = iv.nchhgt;
  // nlmess has to measure at the height of the name, so the label height is replaced for the call
  // and put back.
  height(hn);
  const int width = nlmess(name);
  height(old);
  long long off = 0;
  // off is the free space before the name: for length 1000 and width 200 it is 400 when centred,
  // 800 when set to the end, and 0 otherwise.
  if (iv.inmjus[iax] == 0) off = (static_cast<long long>(len) - width) / 2;
  if (iv.inmjus[iax] == 2) off = static_cast<long long>(len) - width;
  long long x, y;
  int ang;
  if (xaxis) {
    ang = 0;
    x = nx + off;
    y = side == 0 ? ny + dist + lablen : ny + dist - hn - lablen;
  } else if (side == 0 && iv.ivrdir == 0) {
    ang = 270;
    x = nx + dist + hn + lablen;
    // At 270 degrees the name reads downwards, so it starts from the upper end of the axis; the 90
    // degree cases start from the lower end.
    y = ny - static_cast<long long>(len) + off + 1;
  } else if (side == 0) {
    ang = 90;
    x = nx + dist + lablen;
    y = ny - off;
  } else {
    ang = 90;
    x = nx + dist - hn - lablen;
    y = ny - off;
  }
  dtext(name, coord_sum(x), coord_sum(y), ang, hn);
}

void daxis(float a, float e, float org, float step, int len, const char *name, int side, int nx,
           int ny, int ilog, int iax) {
  if (iax < 1 || iax > 3) return;
  Ivray &iv = g_ivray;
  const int *clr = g_control.iaxclr + 4 * (iax - 1);  // clr[1..4]: line, ticks, labels, name
  const int saved = iv.icurcl;
  settic(side, iv.itcpos[iax]);
  if (iv.iaxlin[iax] != 0) {
    const bool sw = axis_colour(clr[1]);
    if (iax == 1) {
      lineqq(nx, ny, nx + len - 1, ny);
    } else {
      lineqq(nx, ny, nx, ny - len + 1);
    }
    if (sw) setclr(saved);
  }
  bool sw = axis_colour(clr[2]);
  markx(a, e, org, step, len, iv.ntkmin, iv.ntkmaj, iv.nticks[iax], nx, ny, ilog, iv.itcpos[iax],
        iax);
  if (sw) setclr(saved);
  sw = axis_colour(clr[3]);
  // The returned label extent is passed to namex, so the labels must be handled before the name.
  const int w = labelx(a, e, org, step, len, side, nx, ny, ilog, iax);
  if (sw) setclr(saved);
  sw = axis_colour(clr[4]);
  // On crossed axes the name is set along the part beyond the crossing only. With the axis
  // starting at 200, the crossing at 700 and length 1001, 501 units remain.
  if (iv.icross == 1) {
    if (iax == 1) {
      len -= iv.nxcros - iv.nxaxis;
    } else {
      len -= iv.nyaxis - iv.nycros;
    }
    nx = iv.nxcros;
    ny = iv.nycros;
  }
  namex(name, len, side, nx, ny, w, iax);
  if (sw) setclr(saved);
  // Leaves all distances and tick lengths positive for whatever uses them next.
  settic(0, 0);
}

void newori() {
  Ivray &iv = g_ivray;
  const Xvray &xv = g_xvray;
  int L = 0, R = 0, D = 0, U = 0;
  if (iv.inogrf != 2) {
    // Horizontal x labels need the text height and upright ones their greatest width; for the y
    // axis below it is the other way round.
    const int wx = iv.ilbori[1] == 0 ? iv.nchhgt : maxnuy(xv.xscle, xv.xsclor, xv.xsclst, 1);
    const int wy = iv.ilbori[2] != 0 ? iv.nchhgt : maxnuy(xv.yscle, xv.ysclor, xv.ysclst, 2);
    const bool xname = has_text(g_titles.cxname);
    const bool yname = has_text(g_titles.cyname);
    auto extent = [&](int side, int a, int w, bool named) {
      const int level = g_control.isetgr[side];
      long long ext = tick_extent(iv.nticks[a], iv.itcpos[a], level);
      if (iv.ilabtp[a] > 0 && level > 2) ext += static_cast<long long>(iabs(iv.nlbdis[a])) + w;
      if (named && level == 4) ext += static_cast<long long>(iabs(iv.nnmdis[a])) + iv.nnmhgt;
      return coord_sum(ext);
    };
    D = extent(1, 1, wx, xname);
    U = extent(3, 1, wx, xname);
    L = extent(4, 2, wy, yname);
    R = extent(2, 2, wy, yname);
    if (iv.itwoax != 0) {
      U = 0;
      R = 0;
    }
    const int t = title_line();
    if (t > 0) {
      const float h = static_cast<float>(iv.ntithg != 0 ? iv.ntithg : iv.nchhgt);
      if (iv.ititps == 0) {
        U = bounded_coord(xv.xlnspc * static_cast<float>(4 - t) * h +
                          static_cast<float>(iv.ntitof) + 3.0f * h - 1.0f);
      } else {
        D = bounded_coord(xv.xlnspc * static_cast<float>(t - 1) * h +
                          static_cast<float>(iv.ntitof) + 5.0f * h - 1.0f);
      }
    }
    if (iv.izbpos == 1 && iv.izbar == 1) {
      long long r = static_cast<long long>(iv.nzbex1) + iv.nzbex2 + iv.nzbex3 +
                    tick_extent(iv.nticks[3], iv.itcpos[3], 2);
      if (iv.ilabtp[3] == 1)
        r += static_cast<long long>(iabs(iv.nlbdis[3])) +
             maxnuy(xv.zscl[2], xv.zscl[3], xv.zscl[4], 2);
      if (has_text(g_titles.czname)) r += static_cast<long long>(iabs(iv.nnmdis[3])) + iv.nnmhgt;
      R = coord_sum(r);
    }
  }
  const long long lx = L, rx = R, dy = D, uy = U;
  // Splits the free space equally. With page 2970, axis length 2000, extents 200 and 50 and nxaxis
  // 300, the origin is 260, which leaves 360 on both sides.
  iv.nxorig = coord_sum((iv.nxpage - iv.naxlen[1] - lx - rx) / 2 + lx - iv.nxaxis);
  iv.nyorig = coord_sum((iv.nypage + iv.naxlen[2] + dy + uy) / 2 - dy - iv.nyaxis);
}

void slegnd(int n) {
  Ivray &iv = g_ivray;
  if (n == 1 && g_control.ishaut[5] == 1) {
    iv.ishlow = 5;
    if (iv.ilgpos == 0) {
      shlrec(iv.nxlegp, iv.nylegp, iv.nlegwd, iv.nleght);
    } else {
      const float off = g_xvray.xlegof * static_cast<float>(iv.nchhgt);
      shlrec(bounded_coord(static_cast<double>(iv.nxaxen) - iv.nlegwd - off),
             bounded_coord(static_cast<double>(off) + iv.nyaxen), iv.nlegwd, iv.nleght);
    }
    iv.ishlow = 0;
  }
  if (iv.inoleg == 1) return;
  if (n >= 1 && n <= 30) {
    // A negative nmrkin means symbols without a line, 0 a line without symbols, and a positive
    // value both; -1 marks the part that is absent.
    g_legend.ilglin[n] = iv.nmrkin < 0 ? -1 : iv.ilntyp;
    g_legend.ilgsym[n] = iv.nmrkin != 0 ? iv.nsymbl : -1;
    g_legend.ilgthk[n] = iv.nthkcv;
    g_legend.ilgclr[n] = iv.icurcl;
    g_legend.ilgpat[n] = iv.ishdcv != 0 ? g_cycles.nshpat : -1;
  }
  // Curves beyond 30 have no stored attributes but still raise the count, so nlegnd can exceed the
  // filled entries.
  if (iv.nlegnd < n) iv.nlegnd = n;
}

void graf(float xa, float xe, float xorg, float xstp, float ya, float ye, float yorg, float ystp) {
  if (jqqlev(1, 1, "graf") != 0) return;
  Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;
  // The level is raised before the checks, so every rejecting return below has to set it back to
  // 1.
  iv.nlevel = 2;
  gscale(&xa, &xe, &xorg, &xstp, 1);
  gscale(&ya, &ye, &yorg, &ystp, 2);
  // Both axes are checked before either result is used, so one call reports the warnings of both.
  const int bx = erraxs(xa, xe, xorg, xstp, 2, 1 - iv.nxorig, 1 - iv.nyorig);
  const int by = erraxs(ya, ye, yorg, ystp, 2, 1 - iv.nxorig, 1 - iv.nyorig);
  if (bx != 0 || by != 0) {
    iv.nlevel = 1;
    return;
  }
  const bool crossed = iv.icross == 1;
  if (crossed && (iv.ilogax[1] == 1 || iv.ilogax[2] == 1)) {
    qqserr("Crossed axis systems must have linear scaling");
    warnin(101);
    iv.nlevel = 1;
    return;
  }
  // A map before may have left its clip circle switched on.
  iv.imapgl = 0;
  sxyscl(xa, xe, xorg, xstp, ya, ye, yorg, ystp);
  if (crossed) {
    const float eps = xv.xeps;
    if (xv.xusmin - eps > 0.0f || xv.xusmax + eps < 0.0f || xv.yusmin - eps > 0.0f ||
        xv.yusmax + eps < 0.0f) {
      qqserr("No origin found for crossed axis system");
      warnin(101);
      iv.nlevel = 1;
      return;
    }
    // With a given crossing point the axes are moved until zero falls on it: for -50 to 50 and
    // length 1001, nxaxis becomes nxcros - 500. The offsets from sxyscl are then outdated and set
    // again. Otherwise the crossing is read from the scaling.
    if (iv.icrgiv == 1) {
      const double lx = iv.naxlen[1] - 1, ly = iv.naxlen[2] - 1;
      iv.nxaxis = bounded_coord(xa * lx / (static_cast<double>(xe) - xa)) + iv.nxcros;
      iv.nyaxis =
          bounded_coord(iv.naxlen[2] - ye * ly / (static_cast<double>(ye) - ya)) - 1 + iv.nycros;
      xv.xscoff = static_cast<float>(iv.nxaxis);
      xv.yscoff = static_cast<float>(iv.nyaxis);
    } else {
      iv.nxcros = nxposn(0.0f);
      iv.nycros = nyposn(0.0f);
    }
  }
  // newori uses the final axis position and the label scaling, so it follows sxyscl and the
  // crossing step. Setting icentr to 2 keeps a later call from centring again.
  if (iv.icentr == 1 && iv.ipl3d != 1) {
    newori();
    iv.icentr = 2;
    iv.izbar = 0;
  }
  setclp();
  // Scaling, origin, clipping and level 2 are already in force here; only the drawing is left out.
  if (iv.inogrf != 0) return;
  const int la = iv.naxlen[1], lb = iv.naxlen[2];
  if (crossed) {
    sgrafp(1, 0);
    daxis(xa, xe, xorg, xstp, la, g_titles.cxname, 0, iv.nxaxis, iv.nycros, iv.ilogax[1], 1);
    sgrafp(1, 1);
    sgrafp(4, 0);
    daxis(ya, ye, yorg, ystp, lb, g_titles.cyname, 1, iv.nxcros, iv.nyaxis, iv.ilogax[2], 2);
    sgrafp(4, 1);
    return;
  }
  sgrafp(1, 0);
  daxis(xa, xe, xorg, xstp, la, g_titles.cxname, 0, iv.nxaxis, iv.nyaxis, iv.ilogax[1], 1);
  sgrafp(1, 1);
  sgrafp(4, 0);
  daxis(ya, ye, yorg, ystp, lb, g_titles.cyname, 1, iv.nxaxis, iv.nyaxis, iv.ilogax[2], 2);
  sgrafp(4, 1);
  if (iv.itwoax == 0) {
    sgrafp(3, 0);
    // An axis length counts both end points, hence the + 1: from 1800 with length 1001 the upper
    // axis lies at 800.
    daxis(xa, xe, xorg, xstp, la, g_titles.cxname, 1, iv.nxaxis, iv.nyaxis - lb + 1, iv.ilogax[1],
          1);
    sgrafp(3, 1);
    sgrafp(2, 0);
    daxis(ya, ye, yorg, ystp, lb, g_titles.cyname, 0, iv.nxaxis + la - 1, iv.nyaxis, iv.ilogax[2],
          2);
    sgrafp(2, 1);
  }
  if (iv.nframe != 0) dframe(iv.nxaxis, iv.nyaxis - lb + 1, la, lb, iv.nframe, 0.0f);
}

void endgrf() {
  Ivray &iv = g_ivray;
  if (iv.nlevel != 2 && iv.nlevel != 3) return;
  if (iv.iclpkp == 2) {
    iv.iclpkp = 0;
    sclpax(1);
  }
  // Clears the legend count and restarts curve numbering at 1, so the next axis system fills the
  // legend entries from the start.
  iv.nlegnd = 0;
  iv.ncurve = 1;
  iv.nlevel = 1;
  resatt();
  sendbf();
}
