// Thick lines: the outline strokes that the stroker adds round a polyline
// whose line width nlnwid is above 1, and the round caps (qqlcap).
//
// After the centre line, the polyline is surrounded by closed outlines at
// growing half-widths (1.5, 3, 4.5, ... units, the last at half the width).
// An open polyline's outline runs along its left side forward and along its
// right side backward, with flat, square (extended by the half-width) or
// round caps at the ends; a closed polyline (last point within half a unit
// of the first) gets two rings and no caps. Joins are mitred when the line
// join nlnjon is 0 and the mitre stays within xmitre times the width, else
// bevelled. Every stroke goes through clip2d, so outlines are clipped,
// hidden and shielded like thin lines. Segments of zero length have no
// direction and are left out.
#include <cmath>

#include "core/blocks.h"
#include "core/kernel.h"

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kTwoPi = 6.28319f;

// Widths beyond this draw as this wide: outlines cost the square of the
// width, and no page is so large.
constexpr int kMaxWidth = 32767;
// Arc points of one round cap at most (a radius far beyond any page).
constexpr int kMaxArcPoints = 100000;
// The polyline buffer of the stroker holds 100 points.
constexpr int kMaxPoints = 100;

struct Pt {
  float x, y;
};

// Direction of a segment: angle a as if y grew upwards, sn = sin a and
// cs = cos a; the unit direction on the page is (cs, -sn).
struct Dir {
  float a, sn, cs;
};

// The outline parameters of one pass.
struct Outline {
  float d;  // half-width
  float e;  // extension of square caps (0 for other caps)
  float w;  // line width
  bool round;
  bool sharp;  // joins may be mitred
  float mitre;
};

// The point where the outline being drawn has arrived.
Pt g_cur;

Dir direction(Pt p, Pt q) {
  const float a = qqatan(p.y - q.y, q.x - p.x);
  return {a, std::sin(a), std::cos(a)};
}

// The point at distance d to the left of p.
inline Pt left(Pt p, float d, const Dir &s) { return {p.x - d * s.sn, p.y - d * s.cs}; }
// p moved by e along the direction.
inline Pt along(Pt p, float e, const Dir &s) { return {p.x + e * s.cs, p.y - e * s.sn}; }

// Starts the outline at p: a move when p lies inside the clip area. With
// hidden lines and shielding both on, the move goes through the shield
// cutter, which so learns where the pen is.
void move_to(Pt p) {
  g_cur = p;
  if (jqqclp(p.x, p.y) != 0) return;
  if (g_ivray.ihlmod == 1 && g_ivray.nshreg != 0) {
    qqbldr(p.x, p.y, 3);
  } else {
    xjdraw(p.x, p.y, 3);
  }
}

// One outline stroke from where the outline is to p, clipped and routed.
void stroke_to(Pt p) {
  if (p.x == g_cur.x && p.y == g_cur.y) return;
  clip2d(g_cur.x, g_cur.y, p.x, p.y);
  g_cur = p;
}

// The join at pj between the offset lines of the segment before it (from
// pa) and after it (to pb). A sharp join yields one point: the crossing of
// the offset lines, or the start of the next offset segment when they are
// parallel. A bevel yields two: the end of the previous offset segment and
// the start of the next one. Returns true for a sharp join.
bool join(Pt pa, Pt pj, Pt pb, const Dir &prev, const Dir &next, const Outline &o, Pt *p1, Pt *p2) {
  float t = kPi - prev.a + next.a;
  if (t < 0.0f) t += kTwoPi;
  if (t > kTwoPi) t -= kTwoPi;
  const float h = t <= kPi ? t / 2.0f : kPi - t / 2.0f;   // half the inner angle
  const float len = h == 0.0f ? o.w : o.w / std::sin(h);  // mitre length
  const Pt a0 = left(pa, o.d, prev), a1 = left(pj, o.d, prev);
  const Pt b0 = left(pj, o.d, next), b1 = left(pb, o.d, next);
  if (o.sharp && o.mitre * o.w >= len) {
    const float xa[2] = {a0.x, a1.x}, ya[2] = {a0.y, a1.y};
    const float xb[2] = {b0.x, b1.x}, yb[2] = {b0.y, b1.y};
    float cx, cy;
    *p1 = qqcut2(xa, ya, xb, yb, &cx, &cy) != 0 ? Pt{cx, cy} : b0;
    return true;
  }
  *p1 = a1;
  *p2 = b0;
  return false;
}

// Draws the joins at the inner points p[1..n-2], each from the outline's
// current point.
void inner_joins(const Pt *p, const Dir *s, int n, const Outline &o) {
  for (int j = 1; j + 1 < n; ++j) {
    Pt p1, p2;
    const bool sharp = join(p[j - 1], p[j], p[j + 1], s[j - 1], s[j], o, &p1, &p2);
    stroke_to(p1);
    if (!sharp) stroke_to(p2);
  }
}

// One side of an open polyline p[0..n-1] (n >= 2): the left side in the
// direction of the points, with the cap at the end point. The first side
// begins with a move, the second with a stroke from where the first ended.
// Returns the start point of the side.
Pt open_side(const Pt *p, int n, const Outline &o, bool first) {
  Dir s[kMaxPoints];
  for (int j = 0; j + 1 < n; ++j) s[j] = direction(p[j], p[j + 1]);
  const Pt start = left(along(p[0], -o.e, s[0]), o.d, s[0]);
  if (first) {
    move_to(start);
  } else {
    stroke_to(start);
  }
  inner_joins(p, s, n, o);
  const Dir &last = s[n - 2];
  stroke_to(left(along(p[n - 1], o.e, last), o.d, last));
  if (o.round) qqlcap(p[n - 1].x, p[n - 1].y, o.d, last.a, &g_cur.x, &g_cur.y);
  return start;
}

// One ring of a closed polyline q[0..m-1] (m >= 2, the closing segment
// from q[m-1] back to q[0]): it begins with a move to the join at q[0] and
// closes back to it.
void ring(const Pt *q, int m, const Outline &o) {
  Pt p[kMaxPoints + 2];
  Dir s[kMaxPoints + 1];
  // The ring as an open line q[m-1], q[0], ..., q[m-1], q[0]: its inner
  // points are all the joins, the one at q[0] first.
  p[0] = q[m - 1];
  for (int j = 0; j < m; ++j) p[j + 1] = q[j];
  p[m + 1] = q[0];
  for (int j = 0; j <= m; ++j) s[j] = direction(p[j], p[j + 1]);
  Pt p1, p2;
  const bool sharp = join(p[0], p[1], p[2], s[0], s[1], o, &p1, &p2);
  move_to(p1);
  if (!sharp) stroke_to(p2);
  // The joins at q[1..m-1], then the closing segment back to the begin.
  inner_joins(p + 1, s + 1, m + 1, o);
  stroke_to(p1);
}

// The points without repeats (segments of zero length).
int distinct(const float *x, const float *y, int n, Pt *out) {
  int k = 0;
  for (int i = 0; i < n; ++i) {
    const Pt p{x[i], y[i]};
    if (k > 0 && p.x == out[k - 1].x && p.y == out[k - 1].y) continue;
    out[k++] = p;
  }
  return k;
}

// The ring of a closed line p[0..n-1]: its points without the last, and
// without those at its end that repeat the first.
int ring_points(const Pt *p, int n, Pt *q) {
  int m = n - 1;
  for (int j = 0; j < m; ++j) q[j] = p[j];
  while (m > 1 && q[m - 1].x == q[0].x && q[m - 1].y == q[0].y) --m;
  return m;
}

}  // namespace

void qqlcap(float cx, float cy, float r, float a, float *px, float *py) {
  const float count = std::trunc(kPi * r / 2.5f);
  if (!(count > 2.0f)) return;
  const int n = count > static_cast<float>(kMaxArcPoints) ? kMaxArcPoints : static_cast<int>(count);
  const float step = kPi / static_cast<float>(n + 1);
  float x = *px, y = *py;
  for (int i = 1; i <= n; ++i) {
    const float b = a + kPi / 2.0f - static_cast<float>(i) * step;
    const float qx = cx + r * std::cos(b);
    const float qy = cy - r * std::sin(b);
    clip2d(x, y, qx, qy);
    x = qx;
    y = qy;
  }
  *px = x;
  *py = y;
}

void thick_outlines(const float *x, const float *y, int n) {
  const Ivray &iv = g_ivray;
  if (n > kMaxPoints) n = kMaxPoints;
  Pt p[kMaxPoints], r[kMaxPoints];
  const int np = distinct(x, y, n, p);
  if (np < 2) return;
  for (int i = 0; i < np; ++i) r[i] = p[np - 1 - i];

  const int w = iv.nlnwid > kMaxWidth ? kMaxWidth : iv.nlnwid;
  const int count = (w + 1) / 3;
  const bool closed =
      np > 2 && std::fabs(p[0].x - p[np - 1].x) < 0.5f && std::fabs(p[0].y - p[np - 1].y) < 0.5f;
  Pt qf[kMaxPoints], qb[kMaxPoints];
  int mf = 0, mb = 0;
  if (closed) {
    mf = ring_points(p, np, qf);
    mb = ring_points(r, np, qb);
  }
  Outline o;
  o.w = static_cast<float>(w);
  o.round = iv.nlncap == 1;
  o.sharp = iv.nlnjon == 0;
  o.mitre = g_xvray.xmitre;
  for (int k = 1; k <= count; ++k) {
    o.d = k == count ? o.w / 2.0f : 1.5f * static_cast<float>(k);
    o.e = iv.nlncap == 2 ? o.d : 0.0f;
    if (closed) {
      ring(qf, mf, o);
      ring(qb, mb, o);
    } else {
      const Pt start = open_side(p, np, o, true);
      open_side(r, np, o, false);
      stroke_to(start);
    }
  }
}
