// The polyline pipeline: pen routines, the point buffer, the stroker and
// the clipping helpers.
//
// strtqq/connqq take plot coordinates, add the origin shift, walk the dash
// pattern and apply the parallel offset of curves. xmove/xdraw take page
// coordinates, apply the 3-D plane projection and the affine page transform
// when those modes are on, and collect one polyline in a buffer of 100
// points. qqstrk empties the buffer: every segment is tested against the
// clip rectangle (or circle), clipped by clip2d where needed, and routed
// through the hidden-line horizons (dhline.cpp), else the shield cutter,
// else straight to the device dispatcher, with pen code 3 (move) or 2
// (draw); thick lines then get their outline strokes (line_thick.cpp). The
// pipeline never sends pen code 999.
//
// NaN and infinite coordinates count as outside every clip window: they are
// never drawn and never reach a loop bound or an integer conversion.
#include <cmath>
#include <utility>

#include "core/blocks.h"
#include "core/kernel.h"

namespace {

constexpr int kBufferSize = 100;

// Set when clip2d dropped a segment for a NaN or infinite coordinate: the
// device pen is then not at the start of the next segment, which must begin
// with a move even when it lies inside.
bool g_pen_lost = false;

// The polyline buffer, points 1..100 (element 0 unused).
float xplray[kBufferSize + 1];
float yplray[kBufferSize + 1];

// Stores a page point into the buffer slot n, projected and transformed.
inline void store_point(int n, float x, float y) {
  if (g_ivray.ipl3d == 1) proj3d(&x, &y);
  if (g_ivray.ibtrf == 1) btrf01(&x, &y);
  xplray[n] = x;
  yplray[n] = y;
}

// True when the clip circle (not the rectangle) is in force.
inline bool circle_clip() { return g_ivray.iclpcr == 1; }

// Point test against the clip rectangle, borders inside; NaN is outside.
inline bool outside_rect(float x, float y) {
  const int32_t *w = g_ivray.nclpwn;
  return !(x >= static_cast<float>(w[1]) && x <= static_cast<float>(w[3]) &&
           y >= static_cast<float>(w[2]) && y <= static_cast<float>(w[4]));
}

// Point test against the page; the result of circle clipping stays on it.
inline bool outside_page(float x, float y) {
  return !(x >= 0.0f && x <= static_cast<float>(g_ivray.nxpage) && y >= 0.0f &&
           y <= static_cast<float>(g_ivray.nypage));
}

inline bool outside_circle(float x, float y) {
  const double dx = static_cast<double>(x) - g_xvray.xclpcx;
  const double dy = static_cast<double>(y) - g_xvray.yclpcy;
  const double r = g_xvray.xclprd;
  return !(dx * dx + dy * dy <= r * r);
}

// 1 when the point lies outside the clip area (see jqqclp).
inline int point_out(float x, float y) {
  if (circle_clip()) return (outside_circle(x, y) || outside_page(x, y)) ? 1 : 0;
  return outside_rect(x, y) ? 1 : 0;
}

inline bool finite4(float a, float b, float c, float d) {
  return std::isfinite(a) && std::isfinite(b) && std::isfinite(c) && std::isfinite(d);
}

// Sends a visible segment, whose start the device pen is already at, on
// its way. This is the one routing point of the stroker and of clip2d: the
// hidden-line horizons (ihlmod = 1) take the segment first, and hand what
// they leave visible to the shield-aware drawing routine; else the shield
// cutter (nshreg not 0); otherwise it goes straight to the device.
inline void route_segment(float x1, float y1, float x2, float y2) {
  const Ivray &iv = g_ivray;
  if (iv.ihlmod == 1) {
    dhline(x1, y1, 3);
    dhline(x2, y2, 2);
  } else if (iv.nshreg == 0) {
    xjdraw(x2, y2, 2);
  } else {
    qqbl01(x1, y1, x2, y2);
  }
}

// A move of the stroker. With hidden lines and shielding both on, it goes
// through the shield-aware routine, which so learns where the pen is: the
// first visible piece of the horizons is then cut from the right point.
inline void route_move(float x, float y) {
  const Ivray &iv = g_ivray;
  if (iv.ihlmod == 1 && iv.nshreg != 0) {
    qqbldr(x, y, 3);
  } else {
    xjdraw(x, y, 3);
  }
}

// The segments p1-p2 .. p(last-1)-p(last) of the buffer, with out the clip
// state of p1 (see qqstrk). Direct is the common case: no horizons and no
// shield regions, so every inside segment goes straight to the device.
template <bool Direct>
void stroke_points(int last, int out) {
  for (int i = 2; i <= last; ++i) {
    if (out == 0) out = point_out(xplray[i], yplray[i]);
    if (out == 0) {
      if constexpr (Direct) {
        xjdraw(xplray[i], yplray[i], 2);
      } else {
        route_segment(xplray[i - 1], yplray[i - 1], xplray[i], yplray[i]);
      }
    } else {
      clip2d(xplray[i - 1], yplray[i - 1], xplray[i], yplray[i]);
    }
  }
}

// Cohen-Sutherland clipping of a segment against a rectangle, borders
// inside. On return the segment is the visible part; *moved is set when the
// first point was replaced. False when nothing is visible. The crossings are
// computed on the already shortened segment. The number of replacements is
// bounded, so rounding at a corner can never make the loop run on.
bool clip_rect(float &x1, float &y1, float &x2, float &y2, int x0, int y0, int xe, int ye,
               bool *moved) {
  for (int step = 0; step < 16; ++step) {
    int cx1, cy1, cx2, cy2;
    const int o1 = chkval(x1, y1, &cx1, &cy1, x0, y0, xe, ye);
    const int o2 = chkval(x2, y2, &cx2, &cy2, x0, y0, xe, ye);
    if (o1 == 0 && o2 == 0) return true;
    if ((cx1 == cx2 && cx1 != 2) || (cy1 == cy2 && cy1 != 2)) return false;
    const bool first = o1 != 0;
    float &px = first ? x1 : x2;
    float &py = first ? y1 : y2;
    const int cx = first ? cx1 : cx2;
    const int cy = first ? cy1 : cy2;
    if (first) *moved = true;
    if (cx != 2) {
      const float bx = static_cast<float>(cx == 1 ? x0 : xe);
      py = ycut(x1, y1, x2, y2, bx);
      px = bx;
    } else {
      const float by = static_cast<float>(cy == 1 ? y0 : ye);
      px = xcut(x1, y1, x2, y2, by);
      py = by;
    }
  }
  return false;
}

// Bisection between an inner point (inside the circle) and an outer point,
// both relative to the centre, for the crossing with the circle of radius r.
// The inner point is replaced when the midpoint lies inside (at most 20
// halvings; a midpoint within 0.1 of the circle ends the search).
void bisect_circle(float ix, float iy, float ox, float oy, float r, float *mx, float *my) {
  float x = 0.5f * (ix + ox), y = 0.5f * (iy + oy);
  for (int i = 0; i < 20; ++i) {
    x = 0.5f * (ix + ox);
    y = 0.5f * (iy + oy);
    const float d = std::sqrt(x * x + y * y);
    if (std::fabs(d - r) < 0.1f) break;
    if (d > r) {
      ox = x;
      oy = y;
    } else {
      ix = x;
      iy = y;
    }
  }
  *mx = x;
  *my = y;
}

// Circle clipping. Returns false when nothing is visible; *moved is set
// when the visible part starts elsewhere than at the first point.
bool clip_circle(float &x1, float &y1, float &x2, float &y2, bool *moved) {
  const float cx = g_xvray.xclpcx, cy = g_xvray.yclpcy, r = g_xvray.xclprd;
  const float ax = x1 - cx, ay = y1 - cy, bx = x2 - cx, by = y2 - cy;
  const bool in1 = !outside_circle(x1, y1);
  const bool in2 = !outside_circle(x2, y2);
  if (in1 && in2) return true;
  if (std::fabs(x1 - x2) + std::fabs(y1 - y2) < 0.1f) return false;
  if (!in1 && !in2) {
    const int p = g_ivray.iprojc;
    if (p >= 30 && p <= 39 && g_ivray.imapgl == 1) return false;
    float xs[2], ys[2];
    if (cutcrc(r, r, ax, ay, bx, by, xs, ys) < 2) return false;
    const float xlo = std::fmin(ax, bx), xhi = std::fmax(ax, bx);
    const float ylo = std::fmin(ay, by), yhi = std::fmax(ay, by);
    for (int i = 0; i < 2; ++i) {
      if (!(xs[i] >= xlo && xs[i] <= xhi && ys[i] >= ylo && ys[i] <= yhi)) return false;
    }
    x1 = cx + xs[0];
    y1 = cy + ys[0];
    x2 = cx + xs[1];
    y2 = cy + ys[1];
    *moved = true;
    return true;
  }
  float mx, my;
  if (in1) {
    bisect_circle(ax, ay, bx, by, r, &mx, &my);
    x2 = cx + mx;
    y2 = cy + my;
  } else {
    bisect_circle(bx, by, ax, ay, r, &mx, &my);
    x1 = cx + mx;
    y1 = cy + my;
    *moved = true;
  }
  return true;
}

// ---------------------------------------------------------------------------
// Dash walk helpers.
// ---------------------------------------------------------------------------

// Length of one period of the pattern's state: one pass through the
// elements, or two when the count is odd (the pen state flips on every
// element). 0 when the pattern cannot be walked (no positive total, a
// negative or non-finite element): such a pattern draws solid.
double dash_period(int n) {
  double sum = 0.0;
  for (int i = 1; i <= n; ++i) {
    const int v = g_control.ndshln[i];
    if (v < 0) return 0.0;
    sum += v;
  }
  if (!(sum > 0.0)) return 0.0;
  return (n % 2 == 0) ? sum : 2.0 * sum;
}

inline void next_element(int n) {
  Ivray &iv = g_ivray;
  iv.ndshix = iv.ndshix >= n ? 1 : iv.ndshix + 1;
  iv.idshpn = 1 - iv.idshpn;
  g_xvray.xdshrm = static_cast<float>(g_control.ndshln[iv.ndshix]);
}

// Advances the dash state by the distance d without drawing.
void skip_phase(double d, double period, int n) {
  if (!(d > 0.0)) return;
  d = std::fmod(d, period);
  // Less than one period is left: at most 2 n + 1 element changes.
  while (d >= g_xvray.xdshrm) {
    d -= g_xvray.xdshrm;
    next_element(n);
  }
  g_xvray.xdshrm = static_cast<float>(g_xvray.xdshrm - d);
}

// The window in which the dash walk emits points: the clip rectangle, or
// for circle clipping the circle's box within the page.
void dash_window(double *x0, double *y0, double *x1, double *y1) {
  if (circle_clip()) {
    const double r = std::fabs(static_cast<double>(g_xvray.xclprd));
    *x0 = std::fmax(0.0, g_xvray.xclpcx - r);
    *x1 = std::fmin(static_cast<double>(g_ivray.nxpage), g_xvray.xclpcx + r);
    *y0 = std::fmax(0.0, g_xvray.yclpcy - r);
    *y1 = std::fmin(static_cast<double>(g_ivray.nypage), g_xvray.yclpcy + r);
  } else {
    *x0 = g_ivray.nclpwn[1];
    *y0 = g_ivray.nclpwn[2];
    *x1 = g_ivray.nclpwn[3];
    *y1 = g_ivray.nclpwn[4];
  }
}

// Parameter range [t0, t1] of the segment p + t (q - p), t in 0..1, that
// lies in the box. False when the segment misses the box.
bool segment_in_box(double px, double py, double qx, double qy, double x0, double y0, double x1,
                    double y1, double *t0, double *t1) {
  double lo = 0.0, hi = 1.0;
  const double d[2] = {qx - px, qy - py};
  const double p[2] = {px, py};
  const double bl[2] = {x0, y0};
  const double bh[2] = {x1, y1};
  for (int a = 0; a < 2; ++a) {
    if (d[a] == 0.0) {
      if (p[a] < bl[a] || p[a] > bh[a]) return false;
      continue;
    }
    double ta = (bl[a] - p[a]) / d[a];
    double tb = (bh[a] - p[a]) / d[a];
    if (ta > tb) std::swap(ta, tb);
    lo = std::fmax(lo, ta);
    hi = std::fmin(hi, tb);
    if (lo > hi) return false;
  }
  *t0 = lo;
  *t1 = hi;
  return true;
}

// Pattern elements of one period of the pattern's state (see dash_period).
inline int period_elements(int n) { return n % 2 == 0 ? n : 2 * n; }

// Most pattern elements that the dash walk draws along the visible part of
// one segment. More elements than this along one line are finer than any
// device shows: a page of that size is scaled down so far that the dashes
// run together, and the part is drawn solid instead.
constexpr double kMaxDashElements = 32768.0;

// Elements that the dash walk may still draw one by one (qqdlim); negative
// when there is no such bound.
long long g_dash_budget = -1;

// The dash state, to go back to before the phase is advanced arithmetically.
struct DashState {
  int32_t ndshix, idshpn;
  float xdshrm;
};

DashState save_dash() { return {g_ivray.ndshix, g_ivray.idshpn, g_xvray.xdshrm}; }

void restore_dash(const DashState &d) {
  g_ivray.ndshix = d.ndshix;
  g_ivray.idshpn = d.idshpn;
  g_xvray.xdshrm = d.xdshrm;
}

// Walks whole pattern elements along the direction (cs, -sn) from the pen
// position while at least the rest of the current element fits in *rest:
// each element ends with a draw (pen down) or a move (gap). *rest keeps the
// length left over. False when the walk stopped after cap elements: a rest
// so large that single precision no longer counts it down by the elements.
bool walk_elements(float *rest, float sn, float cs, int n, double cap) {
  Xvray &xv = g_xvray;
  double count = 0.0;
  while (*rest >= xv.xdshrm) {
    if (count >= cap) return false;
    count += 1.0;
    xv.xpenx += cs * xv.xdshrm;
    xv.ypeny -= sn * xv.xdshrm;
    if (g_ivray.idshpn == 0) {
      xdraw(xv.xpenx, xv.ypeny);
    } else {
      xmove(xv.xpenx, xv.ypeny);
    }
    *rest -= xv.xdshrm;
    next_element(n);
  }
  return true;
}

// The segment from (px, py) to (X, Y), of length len, whose part between the
// parameters t0 and t1 is too finely dashed to show: that part is drawn
// solid from where the pen stands (the start of the part when the walk has
// not begun), the rest is moved over, and the pattern's phase is the one
// that the whole walk from the state at the start would leave.
void solid_part(double px, double py, float X, float Y, double len, double t0, double t1,
                const DashState &start, int n, double period, bool walked) {
  const double dx = X - px, dy = Y - py;
  if (!walked && t0 > 0.0) {
    xmove(static_cast<float>(px + t0 * dx), static_cast<float>(py + t0 * dy));
  }
  if (t1 < 1.0) {
    xdraw(static_cast<float>(px + t1 * dx), static_cast<float>(py + t1 * dy));
    xmove(X, Y);
  } else {
    xdraw(X, Y);
  }
  restore_dash(start);
  skip_phase(len, period, n);
}

// The dash walk from the pen position (xpenx, ypeny) to (X, Y), of length
// len along the direction (cs, -sn). Only the part of the segment within one
// pattern length of the clip window is walked point by point; the parts
// beyond it advance the phase arithmetically and emit only a move, so a
// segment of any length costs a bounded number of steps. A visible part of
// more than kMaxDashElements elements is drawn solid.
void dash_walk(float X, float Y, float flen, float sn, float cs, int n, double period) {
  Xvray &xv = g_xvray;
  const double px = xv.xpenx, py = xv.ypeny;
  if (!finite4(X, Y, xv.xpenx, xv.ypeny)) {
    // No length to walk: the pen jumps, the phase stays.
    xmove(X, Y);
    return;
  }
  // A length beyond the float range (ends near the largest floats) is
  // taken in double.
  const double len = std::isfinite(flen) ? flen : std::hypot(X - px, Y - py);
  const DashState start = save_dash();
  double t0 = 0.0, t1 = 1.0;
  if (g_ivray.ipl3d != 1 && g_ivray.ibtrf != 1) {
    double wx0, wy0, wx1, wy1;
    dash_window(&wx0, &wy0, &wx1, &wy1);
    const double m = period;  // at least one pattern length
    if (!segment_in_box(px, py, X, Y, wx0 - m, wy0 - m, wx1 + m, wy1 + m, &t0, &t1)) {
      skip_phase(len, period, n);
      xmove(X, Y);
      return;
    }
  }
  // With transformed points the window cannot be judged, and the whole
  // segment counts as visible.
  const double s0 = t0 * len, s1 = t1 * len;
  const double elements = (s1 - s0) / period * period_elements(n);
  const bool bounded = g_dash_budget >= 0;
  if (!(elements <= kMaxDashElements) ||
      (bounded && elements > static_cast<double>(g_dash_budget))) {
    solid_part(px, py, X, Y, len, t0, t1, start, n, period, false);
    return;
  }
  // The estimate may be short by the elements that the phase at either end
  // of the part begins or ends in.
  const double slack = 2.0 * period_elements(n) + 2.0;
  const double cap = kMaxDashElements + slack;
  if (bounded) {
    const double used = elements + slack;
    g_dash_budget = used >= static_cast<double>(g_dash_budget)
                        ? 0
                        : g_dash_budget - static_cast<long long>(used);
  }
  if (t0 <= 0.0 && t1 >= 1.0) {
    float rest = static_cast<float>(len);
    if (!walk_elements(&rest, sn, cs, n, cap)) {
      solid_part(px, py, X, Y, len, t0, t1, start, n, period, true);
      return;
    }
    if (g_ivray.idshpn == 0) {
      xdraw(X, Y);
    } else {
      xmove(X, Y);
    }
    xv.xdshrm -= rest;
    return;
  }
  const double dx = X - px, dy = Y - py;
  if (t0 > 0.0) {
    skip_phase(s0, period, n);
    xv.xpenx = static_cast<float>(px + t0 * dx);
    xv.ypeny = static_cast<float>(py + t0 * dy);
    xmove(xv.xpenx, xv.ypeny);
  }
  float rest = static_cast<float>(s1 - s0);
  if (!walk_elements(&rest, sn, cs, n, cap)) {
    solid_part(px, py, X, Y, len, t0, t1, start, n, period, true);
    return;
  }
  if (t1 < 1.0) {
    if (g_ivray.idshpn == 0) {
      xdraw(static_cast<float>(px + t1 * dx), static_cast<float>(py + t1 * dy));
    }
    xv.xdshrm -= rest;
    skip_phase(len - s1, period, n);
    xmove(X, Y);
  } else {
    if (g_ivray.idshpn == 0) {
      xdraw(X, Y);
    } else {
      xmove(X, Y);
    }
    xv.xdshrm -= rest;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Pen routines.
// ---------------------------------------------------------------------------

void qqdlim(long long n) { g_dash_budget = n < 0 ? -1 : n; }

void strtqq(float x, float y) {
  Xvray &xv = g_xvray;
  const float px = x + static_cast<float>(g_ivray.nxorig);
  const float py = y + static_cast<float>(g_ivray.nyorig);
  xv.xpenx = px;
  xv.ypeny = py;
  if (xv.xoffln == 0.0f) {
    xmove(px, py);
  } else {
    g_ivray.imvpnd = 1;
  }
}

void connqq(float x, float y) {
  Ivray &iv = g_ivray;
  Xvray &xv = g_xvray;
  float X = x + static_cast<float>(iv.nxorig);
  float Y = y + static_cast<float>(iv.nyorig);
  const float o = xv.xoffln;
  int n = iv.ndshct;
  // Solid lines without offset: straight into the buffer. A pattern of no
  // elements draws solid too.
  if (n <= 1 && o == 0.0f) {
    xv.xpenx = X;
    xv.ypeny = Y;
    xdraw(X, Y);
    return;
  }
  if (n > 10) n = 10;
  double period = 0.0;
  if (n > 1) {
    period = dash_period(n);
    if (period > 0.0) {
      // A state that no pattern routine can leave behind restarts the
      // pattern instead of being walked.
      if (iv.ndshix < 1 || iv.ndshix > n || !(xv.xdshrm >= 0.0f) || !std::isfinite(xv.xdshrm) ||
          (iv.idshpn != 0 && iv.idshpn != 1)) {
        iv.ndshix = 1;
        iv.idshpn = 0;
        xv.xdshrm = static_cast<float>(g_control.ndshln[1]);
      }
    } else {
      n = 1;
    }
  }
  const float a = qqatan(xv.ypeny - Y, X - xv.xpenx);
  const float sn = std::sin(a), cs = std::cos(a);
  const float len = (Y == xv.ypeny) ? std::fabs(X - xv.xpenx) : std::fabs((xv.ypeny - Y) / sn);
  if (o != 0.0f) {
    X -= o * sn;
    Y -= o * cs;
    xv.xpenx -= o * sn;
    xv.ypeny -= o * cs;
    if (iv.imvpnd == 1) {
      xmove(xv.xpenx, xv.ypeny);
      iv.imvpnd = 0;
    } else if (n <= 1 || iv.idshpn == 0) {
      // Joins the previous offset segment to this one.
      xdraw(xv.xpenx, xv.ypeny);
    } else {
      xmove(xv.xpenx, xv.ypeny);
    }
  }
  if (n <= 1) {
    xdraw(X, Y);
  } else {
    dash_walk(X, Y, len, sn, cs, n, period);
  }
  // The pen stays at the end point without the offset.
  xv.xpenx = X + o * sn;
  xv.ypeny = Y + o * cs;
}

// ---------------------------------------------------------------------------
// Point buffer and stroker.
// ---------------------------------------------------------------------------

void xmove(float x, float y) {
  qqstrk();
  store_point(1, x, y);
  g_ivray.nplpts = 1;
}

void xdraw(float x, float y) {
  Ivray &iv = g_ivray;
  int n = iv.nplpts;
  if (n < 0 || n >= kBufferSize) n = 0;  // never index outside the buffer
  ++n;
  store_point(n, x, y);
  iv.nplpts = n;
  if (n == kBufferSize) {
    qqstrk();
    xplray[1] = xplray[kBufferSize];
    yplray[1] = yplray[kBufferSize];
    iv.nplpts = 1;
  }
}

void qqstrk() {
  Ivray &iv = g_ivray;
  const int n = iv.nplpts;
  if (n <= 0) return;
  const int last = n > kBufferSize ? kBufferSize : n;
  const int out = point_out(xplray[1], yplray[1]);
  g_pen_lost = false;
  if (out == 0) route_move(xplray[1], yplray[1]);
  if (iv.ihlmod != 1 && iv.nshreg == 0) {
    stroke_points<true>(last, out);
  } else {
    stroke_points<false>(last, out);
  }
  // Thick lines: the outline strokes round the centre line.
  if (iv.nlnwid > 1) thick_outlines(&xplray[1], &yplray[1], last);
  iv.nplpts = 0;
}

void xline(float xs[2], float ys[2]) {
  xmove(xs[0], ys[0]);
  xdraw(xs[1], ys[1]);
}

void line(int nx1, int ny1, int nx2, int ny2) {
  if (jqqlev(1, 3, "line") != 0) return;
  lineqq(nx1, ny1, nx2, ny2);
}

void lineqq(int nx1, int ny1, int nx2, int ny2) {
  strtqq(static_cast<float>(nx1), static_cast<float>(ny1));
  connqq(static_cast<float>(nx2), static_cast<float>(ny2));
}

void pagera() {
  if (jqqlev(1, 3, "pagera") != 0) return;
  const float xp = static_cast<float>(g_ivray.nxpage);
  const float yp = static_cast<float>(g_ivray.nypage);
  xmove(0.0f, 0.0f);
  xdraw(0.0f, yp);
  xdraw(xp, yp);
  xdraw(xp, 0.0f);
  xdraw(0.0f, 0.0f);
}

// ---------------------------------------------------------------------------
// Clipping.
// ---------------------------------------------------------------------------

void clip2d(float x1, float y1, float x2, float y2) {
  if (!finite4(x1, y1, x2, y2)) {
    g_pen_lost = true;
    return;
  }
  bool moved = false;
  if (circle_clip()) {
    if (!clip_circle(x1, y1, x2, y2, &moved)) return;
    // The circle may reach beyond the page; what is drawn stays on it.
    if (!clip_rect(x1, y1, x2, y2, 0, 0, g_ivray.nxpage, g_ivray.nypage, &moved)) return;
  } else {
    const int32_t *w = g_ivray.nclpwn;
    if (!clip_rect(x1, y1, x2, y2, w[1], w[2], w[3], w[4], &moved)) return;
  }
  if (moved || g_pen_lost) route_move(x1, y1);
  g_pen_lost = false;
  route_segment(x1, y1, x2, y2);
}

int jqqclp(float x, float y) { return point_out(x, y); }

int chkval(float x, float y, int *cx, int *cy, int x0, int y0, int x1, int y1) {
  // A NaN coordinate is classed above the upper bound: outside.
  auto cls = [](float v, int lo, int hi) {
    if (v < static_cast<float>(lo)) return 1;
    if (v <= static_cast<float>(hi)) return 2;
    return 3;
  };
  *cx = cls(x, x0, x1);
  *cy = cls(y, y0, y1);
  return (*cx != 2 ? 1 : 0) + (*cy != 2 ? 1 : 0);
}

int cutcrc(float a, float b, float x1, float y1, float x2, float y2, float xs[2], float ys[2]) {
  const double A = a, B = b, X1 = x1, Y1 = y1, X2 = x2, Y2 = y2;
  if (std::fabs(X1 - X2) < 0.1) {
    const double d = B * B * (1.0 - X1 * X1 / (A * A));
    if (!(d >= 0.0)) return 0;
    const double r = std::sqrt(d);
    xs[0] = xs[1] = x1;
    ys[0] = static_cast<float>(r);
    ys[1] = static_cast<float>(-r);
    return d == 0.0 ? 1 : 2;
  }
  const double k = (Y2 - Y1) / (X2 - X1);
  const double c = Y1 - k * X1;
  const double nn = k * k * A * A + B * B;
  const double p = k * A * A * c / nn;
  const double q = (c * c * A * A - A * A * B * B) / nn;
  const double d = p * p - q;
  if (!(d >= 0.0)) return 0;
  const double r = std::sqrt(d);
  const double u0 = -p + r, u1 = -p - r;
  xs[0] = static_cast<float>(u0);
  xs[1] = static_cast<float>(u1);
  ys[0] = static_cast<float>(k * u0 + c);
  ys[1] = static_cast<float>(k * u1 + c);
  return d == 0.0 ? 1 : 2;
}

float xcut(float x1, float y1, float x2, float y2, float y) {
  const double dy = static_cast<double>(y2) - y1;
  if (std::fabs(dy) < g_xvray.xeps || dy == 0.0) return x1;
  return static_cast<float>(x1 +
                            (static_cast<double>(y) - y1) * (static_cast<double>(x2) - x1) / dy);
}

float ycut(float x1, float y1, float x2, float y2, float x) {
  const double dx = static_cast<double>(x2) - x1;
  if (std::fabs(dx) < g_xvray.xeps || dx == 0.0) return y1;
  return static_cast<float>(y1 +
                            (static_cast<double>(x) - x1) * (static_cast<double>(y2) - y1) / dx);
}

float qqatan(float dy, float dx) {
  if (std::fabs(dx) <= 1.0e-6f) return dy >= 0.0f ? 1.570796f : -1.570796f;
  return static_cast<float>(std::atan2(static_cast<double>(dy), static_cast<double>(dx)));
}

// ---------------------------------------------------------------------------
// 3-D plane projection and the affine page transform.
// ---------------------------------------------------------------------------

void proj3d(float *x, float *y) {
  const Ivray &iv = g_ivray;
  const float *p = g_scales.xpl3d;
  const float u = (*x - static_cast<float>(iv.nxaxis) - static_cast<float>(iv.nxorig)) /
                  static_cast<float>(iv.naxlen[1] - 1);
  const float v = (static_cast<float>(iv.nyaxis) + static_cast<float>(iv.nyorig) - *y) /
                  static_cast<float>(iv.naxlen[2] - 1);
  const float X = p[1] + u * p[4] + v * p[7];
  const float Y = p[2] + u * p[5] + v * p[8];
  const float Z = p[3] + u * p[6] + v * p[9];
  *x = x3dabs(X, Y, Z) + static_cast<float>(iv.nxorig);
  *y = y3dabs(X, Y, Z) + static_cast<float>(iv.nyorig);
}

float x3dabs(float x, float y, float z) {
  const float *m = g_scales.xpmat;
  const float d = m[9] * x + m[10] * y + m[11] * z + m[12];
  return (m[1] * x + m[2] * y + m[3] * z + m[4]) * g_xvray.x3dscl / d + g_xvray.x3dcx;
}

float y3dabs(float x, float y, float z) {
  const float *m = g_scales.xpmat;
  const float d = m[9] * x + m[10] * y + m[11] * z + m[12];
  return -(m[5] * x + m[6] * y + m[7] * z + m[8]) * g_xvray.x3dscl / d + g_xvray.y3dcy;
}

void btrf01(float *x, float *y) {
  const float *t = g_scales.xbtrf;
  const float xo = *x, yo = *y;
  *x = t[1] * xo + t[2] * yo + t[3];
  *y = t[4] * xo + t[5] * yo + t[6];
}
