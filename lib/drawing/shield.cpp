// Shielding: protected regions of the page that lines are interrupted in.
//
// The regions live in the store ishbuf of the control block, 1000 signed
// 16-bit words (1..1000), one record after the other:
//   code (type * 100 + owner * 10 + flag), running number, geometry
// with flag 0 active and 1 inactive, owner 0 for the user and 1..5 for the
// automatic areas MESS, SYMB, BARS, PIE and LEGE. The geometry is in plot
// coordinates with the origin shift, rounded; angles in thousandths of a
// radian:
//   1 rectangle          x1 y1 x2 y2 (corners, both included)
//   2 rotated rectangle  x1 y1 x2 y2 angle (turned about x1, y1)
//   3 circle             xc yc r
//   4 ellipse            xc yc a b angle
//   5 pie sector         xc yc r start end
//   6 polygon            n x1 y1 ... xn yn
// While a region is stored the stroker sends every visible segment through
// the cutter qqbl01, which splits it where it meets region boundaries and
// draws or skips each piece by its midpoint.
#include <algorithm>
#include <cmath>
#include <cstdint>

#include "core/blocks.h"
#include "core/kernel.h"

namespace {

constexpr int kStoreWords = 1000;
constexpr int kMaxCuts = 304;        // cut points of one segment
constexpr int kCutsPerRecord = 300;  // more before a record: stop collecting
constexpr float kPi = 3.14159274f;   // single-precision pi, when xpi is not set

// Running number of the records stored since the store was last empty.
int g_number = 0;
// Last point given to qqbldr.
float g_lastx = 0.0f, g_lasty = 0.0f;
// Modes saved by qqbl09.
int32_t g_saved_btrf = 0, g_saved_pl3d = 0;

inline int16_t *store() { return g_control.ishbuf; }  // words 1..1000

inline float two_pi() {
  const float p = g_xvray.xpi;
  return 2.0f * (p > 0.0f ? p : kPi);
}

// Words of a record of the given type with a fixed size (types 1..5), 0
// for any other type (polygons, type 6, have 2 n + 3 words).
int fixed_size(int type) {
  static const int kSizes[6] = {0, 6, 7, 5, 7, 7};
  return type >= 1 && type <= 5 ? kSizes[type] : 0;
}

// Size in words of the record at word i, or 0 when the store is damaged
// there (a record that would reach beyond the used words).
int record_size(int i) {
  const int16_t *s = store();
  const int type = s[i] / 100;
  int size = fixed_size(type);
  if (type == 6) {
    if (i + 2 > g_ivray.nshuse) return 0;
    size = 2 * s[i + 2] + 3;
  }
  if (size == 0) return 0;
  if (size < 3 || i + size - 1 > g_ivray.nshuse) return 0;
  return size;
}

// The used words, bounded by the store.
inline int used_words() { return std::clamp(g_ivray.nshuse, 0, kStoreWords); }

// True when the value rounds into a 16-bit word.
inline bool fits16(double v) { return std::isfinite(v) && v >= -32768.5 && v < 32767.5; }

// Removes the records for which drop(owner) holds, moving the rest
// together in their order; returns the records removed.
template <class Drop>
int compact(Drop drop) {
  int16_t *s = store();
  const int used = used_words();
  int out = 1, kept = 0, removed = 0;
  for (int i = 1; i <= used;) {
    const int size = record_size(i);
    if (size == 0) break;
    const int owner = (s[i] / 10) % 10;
    if (drop(owner)) {
      ++removed;
    } else {
      for (int k = 0; k < size; ++k) s[out + k] = s[i + k];
      out += size;
      ++kept;
    }
    i += size;
  }
  g_ivray.nshuse = out - 1;
  g_ivray.nshreg = kept;
  return removed;
}

// Cohen-Sutherland clipping of a segment against the rectangle, borders
// included. False when it misses; *m1 and *m2 tell which ends moved. The
// number of replacements is bounded, so rounding at a corner cannot make it
// run on.
bool clip_box(float &x1, float &y1, float &x2, float &y2, float bx0, float by0, float bx1,
              float by1, bool *m1, bool *m2) {
  auto cls = [](float v, float lo, float hi) { return v < lo ? 1 : (v <= hi ? 2 : 3); };
  for (int step = 0; step < 16; ++step) {
    const int cx1 = cls(x1, bx0, bx1), cy1 = cls(y1, by0, by1);
    const int cx2 = cls(x2, bx0, bx1), cy2 = cls(y2, by0, by1);
    const bool o1 = cx1 != 2 || cy1 != 2, o2 = cx2 != 2 || cy2 != 2;
    if (!o1 && !o2) return true;
    if ((cx1 == cx2 && cx1 != 2) || (cy1 == cy2 && cy1 != 2)) return false;
    float &px = o1 ? x1 : x2;
    float &py = o1 ? y1 : y2;
    const int cx = o1 ? cx1 : cx2, cy = o1 ? cy1 : cy2;
    *(o1 ? m1 : m2) = true;
    if (cx != 2) {
      const float bx = cx == 1 ? bx0 : bx1;
      py = ycut(x1, y1, x2, y2, bx);
      px = bx;
    } else {
      const float by = cy == 1 ? by0 : by1;
      px = xcut(x1, y1, x2, y2, by);
      py = by;
    }
  }
  return false;
}

// The cut points of one segment.
struct Cuts {
  float x[kMaxCuts];
  float y[kMaxCuts];
  int n = 0;
  bool full() const { return n >= kMaxCuts; }
  void add(float px, float py) {
    if (n < kMaxCuts) {
      x[n] = px;
      y[n] = py;
      ++n;
    }
  }
};

// Brings an angle to the smallest value at or above lo that differs from
// it by whole turns.
inline double raise_to(double a, double lo) {
  const double t = two_pi();
  if (a >= lo) return a;
  return a + t * std::ceil((lo - a) / t);
}

// Angle of a record word in radians.
inline float rad(int16_t w) { return static_cast<float>(w) / 1000.0f; }

// Result of a region's cutter: go on, the whole segment is hidden, or the
// cut list is full.
enum class Cut { kNone, kHidden, kFull };

// Rectangle in a frame of its own: the segment (u1, v1)-(u2, v2) against
// (0, 0)-(w, h) or the given box; cut points go through back().
template <class Back>
Cut cut_box(float u1, float v1, float u2, float v2, float bx0, float by0, float bx1, float by1,
            Cuts &cuts, Back back) {
  bool m1 = false, m2 = false;
  if (!clip_box(u1, v1, u2, v2, bx0, by0, bx1, by1, &m1, &m2)) return Cut::kNone;
  if (!m1 && !m2) return Cut::kHidden;
  if (m1) back(u1, v1, cuts);
  if (m2) back(u2, v2, cuts);
  return Cut::kNone;
}

// Adds the cut points of one record; kHidden when the whole segment lies
// inside it.
Cut cut_record(const int16_t *r, float x1, float y1, float x2, float y2, Cuts &cuts) {
  const int type = r[0] / 100;
  switch (type) {
    case 1:
      return cut_box(x1, y1, x2, y2, r[2], r[3], r[4], r[5], cuts,
                     [](float u, float v, Cuts &c) { c.add(u, v); });
    case 2: {
      const float ox = r[2], oy = r[3];
      const float a = rad(r[6]);
      const float s = std::sin(a), c = std::cos(a);
      float u[2] = {x1 - ox, x2 - ox}, v[2] = {y1 - oy, y2 - oy};
      trfro2(u, v, 2, s, c);
      return cut_box(u[0], v[0], u[1], v[1], 0.0f, 0.0f, static_cast<float>(r[4] - r[2]),
                     static_cast<float>(r[5] - r[3]), cuts, [=](float pu, float pv, Cuts &k) {
                       trfro2(&pu, &pv, 1, -s, c);
                       k.add(pu + ox, pv + oy);
                     });
    }
    case 3:
    case 4: {
      const float ox = r[2], oy = r[3];
      float ra, rb, s = 0.0f, c = 1.0f;
      if (type == 3) {
        ra = rb = r[4];
      } else {
        ra = r[4];
        rb = r[5];
        const float a = rad(r[6]);
        s = std::sin(a);
        c = std::cos(a);
      }
      if (ra == 0.0f || rb == 0.0f) return Cut::kNone;
      float u[2] = {x1 - ox, x2 - ox}, v[2] = {y1 - oy, y2 - oy};
      if (type == 4) trfro2(u, v, 2, s, c);
      auto inside = [&](float pu, float pv) {
        return (pu / ra) * (pu / ra) + (pv / rb) * (pv / rb) <= 1.0f;
      };
      if (inside(u[0], v[0]) && inside(u[1], v[1])) return Cut::kHidden;
      float xs[2], ys[2];
      const int k = cutcrc(ra, rb, u[0], v[0], u[1], v[1], xs, ys);
      for (int i = 0; i < k && i < 2; ++i) {
        float pu = xs[i], pv = ys[i];
        if (type == 4) trfro2(&pu, &pv, 1, -s, c);
        cuts.add(pu + ox, pv + oy);
      }
      return Cut::kNone;
    }
    case 5: {
      const float ox = r[2], oy = r[3], rr = r[4];
      const double start = rad(r[5]), end = rad(r[6]);
      const float u1 = x1 - ox, v1 = y1 - oy, u2 = x2 - ox, v2 = y2 - oy;
      if ((u1 > rr && u2 > rr) || (u1 < -rr && u2 < -rr) || (v1 > rr && v2 > rr) ||
          (v1 < -rr && v2 < -rr)) {
        return Cut::kNone;
      }
      float xs[2], ys[2];
      const int k = rr > 0.0f ? cutcrc(rr, rr, u1, v1, u2, v2, xs, ys) : 0;
      for (int i = 0; i < k && i < 2; ++i) {
        const double a = std::atan2(-static_cast<double>(ys[i]), static_cast<double>(xs[i]));
        if (raise_to(a, start) <= end) cuts.add(xs[i] + ox, ys[i] + oy);
      }
      const float sa[2] = {u1, u2}, sb[2] = {v1, v2};
      for (double ang : {start, end}) {
        const float la[2] = {0.0f, static_cast<float>(rr * std::cos(ang))};
        const float lb[2] = {0.0f, static_cast<float>(-rr * std::sin(ang))};
        float px, py;
        if (qqcut2(sa, sb, la, lb, &px, &py) != 0) cuts.add(px + ox, py + oy);
      }
      return Cut::kNone;
    }
    case 6: {
      const int n = r[2];
      const float sa[2] = {x1, x2}, sb[2] = {y1, y2};
      for (int i = 0; i < n; ++i) {
        // The edge from the vertex before i (the last for the first).
        const int j = i == 0 ? n - 1 : i - 1;
        const float ex[2] = {static_cast<float>(r[3 + 2 * j]), static_cast<float>(r[3 + 2 * i])};
        const float ey[2] = {static_cast<float>(r[4 + 2 * j]), static_cast<float>(r[4 + 2 * i])};
        float px, py;
        if (qqcut2(sa, sb, ex, ey, &px, &py) == 0) continue;
        // Only a crossing within the edge's own span cuts the segment.
        constexpr float tol = 0.001f;
        if (px < std::fmin(ex[0], ex[1]) - tol || px > std::fmax(ex[0], ex[1]) + tol ||
            py < std::fmin(ey[0], ey[1]) - tol || py > std::fmax(ey[0], ey[1]) + tol) {
          continue;
        }
        cuts.add(px, py);
        if (cuts.full()) return Cut::kFull;
      }
      return Cut::kNone;
    }
    default:
      return Cut::kNone;
  }
}

// Point-in-region test of one record.
bool inside_record(const int16_t *r, float x, float y) {
  switch (r[0] / 100) {
    case 1:
      return x >= r[2] && x <= r[4] && y >= r[3] && y <= r[5];
    case 2: {
      const float a = rad(r[6]);
      float u = x - r[2], v = y - r[3];
      trfro2(&u, &v, 1, std::sin(a), std::cos(a));
      return u >= 0.0f && u <= static_cast<float>(r[4] - r[2]) && v >= 0.0f &&
             v <= static_cast<float>(r[5] - r[3]);
    }
    case 3: {
      const float dx = x - r[2], dy = y - r[3], rr = r[4];
      return dx * dx + dy * dy <= rr * rr;
    }
    case 4: {
      const float ra = r[4], rb = r[5];
      if (ra == 0.0f || rb == 0.0f) return false;
      const float a = rad(r[6]);
      float u = x - r[2], v = y - r[3];
      trfro2(&u, &v, 1, std::sin(a), std::cos(a));
      return (u / ra) * (u / ra) + (v / rb) * (v / rb) <= 1.0f;
    }
    case 5: {
      const float dx = x - r[2], dy = r[3] - y, rr = r[4];
      if (!(dx * dx + dy * dy <= rr * rr)) return false;
      if (std::fabs(dx) <= 0.00001f && std::fabs(dy) <= 0.00001f) return true;
      const double a = std::atan2(static_cast<double>(dy), static_cast<double>(dx));
      return raise_to(a, rad(r[5])) <= rad(r[6]);
    }
    case 6: {
      const int n = r[2];
      float yt = y;
      if (std::fabs(yt - std::round(yt)) < 0.01f) yt += 0.1f;
      bool in = false;
      for (int i = 0; i < n; ++i) {
        const int j = i == 0 ? n - 1 : i - 1;
        const float xa = r[3 + 2 * j], ya = r[4 + 2 * j];
        const float xb = r[3 + 2 * i], yb = r[4 + 2 * i];
        if (std::fabs(ya - yb) <= 0.001f) continue;
        if ((ya <= yt && yt < yb) || (yb <= yt && yt < ya)) {
          const float xc = xa + (xb - xa) * (yt - ya) / (yb - ya);
          if (xc <= x) in = !in;
        }
      }
      return in;
    }
    default:
      return false;
  }
}

}  // namespace

// ---------------------------------------------------------------------------
// Angles and the line crossing.
// ---------------------------------------------------------------------------

float qqang1(float deg) { return deg * 0.01745329f; }

float qqang2(float rad) {
  if (!std::isfinite(rad)) return 0.0f;
  const float t = two_pi();
  float r = std::fmod(rad, t);
  if (r < -0.00001f) r += t;
  return r;
}

int qqcut2(const float xa[2], const float ya[2], const float xb[2], const float yb[2], float *x,
           float *y) {
  const bool va = xa[0] == xa[1], vb = xb[0] == xb[1];
  if (va && vb) return 0;
  if (va || vb) {
    const float *px = va ? xb : xa, *py = va ? yb : ya;
    const float xv = va ? xa[0] : xb[0];
    *x = xv;
    *y = py[0] + (py[1] - py[0]) / (px[1] - px[0]) * (xv - px[0]);
    return 1;
  }
  const float ma = (ya[1] - ya[0]) / (xa[1] - xa[0]);
  const float mb = (yb[1] - yb[0]) / (xb[1] - xb[0]);
  if (!(std::fabs(ma - mb) >= 0.001f)) return 0;
  const float ca = ya[0] - ma * xa[0], cb = yb[0] - mb * xb[0];
  *x = (ca - cb) / (mb - ma);
  *y = (mb * ca - ma * cb) / (mb - ma);
  return 1;
}

// ---------------------------------------------------------------------------
// The store.
// ---------------------------------------------------------------------------

void qqbl07(int type, const float *v, const float *w, int n) {
  Ivray &iv = g_ivray;
  int size = fixed_size(type);
  if (type == 6) {
    if (n < 3 || n > 498) {
      warni1(2, n);
      return;
    }
    size = 2 * n + 3;
  } else if (size == 0) {
    warni1(2, type);
    return;
  }
  const int values = type == 6 ? 2 * n : size - 2;
  // Every value must round into a 16-bit word, or no region is stored.
  for (int i = 0; i < values; ++i) {
    const float val = type == 6 ? (i % 2 == 0 ? v[i / 2] : w[i / 2]) : v[i];
    if (!fits16(val)) {
      warni1(2, nintqq(val));
      return;
    }
  }
  if (iv.nshreg == 0) {
    g_number = 0;
    iv.nshuse = 0;
    iv.nshusr = 0;
  }
  if (used_words() + size > kStoreWords) {
    warnin(47);
    return;
  }
  int16_t *s = store();
  int at = used_words() + 1;
  g_number = g_number >= 32767 ? 1 : g_number + 1;
  ++iv.nshreg;
  s[at++] = static_cast<int16_t>(type * 100 + iv.ishlow * 10);
  s[at++] = static_cast<int16_t>(g_number);
  if (iv.ishlow == 0) ++iv.nshusr;
  if (type == 6) {
    s[at++] = static_cast<int16_t>(n);
    for (int i = 0; i < n; ++i) {
      s[at++] = static_cast<int16_t>(nintqq(v[i]));
      s[at++] = static_cast<int16_t>(nintqq(w[i]));
    }
  } else {
    for (int i = 0; i < values; ++i) s[at++] = static_cast<int16_t>(nintqq(v[i]));
  }
  iv.nshuse = at - 1;
}

void shlrec(int nx, int ny, int nw, int nh) {
  if (jqqlev(1, 3, "shlrec") != 0) return;
  if (nw < 1 || nh < 1) {
    warni1(2, std::min(nw, nh));
    return;
  }
  const Ivray &iv = g_ivray;
  const double x1 = static_cast<double>(nx) + iv.nxorig, y1 = static_cast<double>(ny) + iv.nyorig;
  const float c[4] = {static_cast<float>(x1), static_cast<float>(y1),
                      static_cast<float>(x1 + nw - 1), static_cast<float>(y1 + nh - 1)};
  for (float v : c) {
    if (!fits16(v)) {
      warni1(2, nintqq(v));
      return;
    }
  }
  qqstrk();
  if (iv.nframe != 0 && iv.ishlow == 0) {
    qqbl09(1);
    dframe(nx, ny, nw, nh, iv.nframe, 0.0f);
    qqbl09(2);
  }
  qqbl07(1, c, nullptr, 4);
}

void shlrct(int nx, int ny, int nw, int nh, float angle) {
  if (jqqlev(1, 3, "shlrct") != 0) return;
  if (nw <= 0 || nh <= 0) {
    warni1(2, std::min(nw, nh));
    return;
  }
  if (!std::isfinite(angle)) angle = 0.0f;
  if (std::fabs(angle) < 0.001f) {
    shlrec(nx, ny, nw, nh);
    return;
  }
  const Ivray &iv = g_ivray;
  const double x1 = static_cast<double>(nx) + iv.nxorig, y1 = static_cast<double>(ny) + iv.nyorig;
  const float c[5] = {static_cast<float>(x1), static_cast<float>(y1),
                      static_cast<float>(x1 + nw - 1), static_cast<float>(y1 + nh - 1),
                      qqang2(qqang1(angle)) * 1000.0f};
  for (int i = 0; i < 4; ++i) {
    if (!fits16(c[i])) {
      warni1(2, nintqq(c[i]));
      return;
    }
  }
  qqstrk();
  if (iv.nframe != 0 && iv.ishlow == 0) {
    qqbl09(1);
    dframe(nx, ny, nw, nh, iv.nframe, angle);
    qqbl09(2);
  }
  qqbl07(2, c, nullptr, 5);
}

void shield(const char *carea, const char *cmode) {
  chkini("shield");
  const int area = jqqind("MESS+SYMB+BARS+PIE +LEGE", 5, carea ? carea : "");
  const int mode = jqqind("ON  +OFF +VIS +NOVI+DELE+RESE", 6, cmode ? cmode : "");
  if (area == 0 || mode == 0) return;
  qqstrk();
  if (mode == 1 || mode == 2 || mode == 6) g_control.ishaut[area] = mode == 1 ? 1 : 0;
  if (mode == 3 || mode == 4) {
    int16_t *s = store();
    const int used = used_words();
    for (int i = 1; i <= used;) {
      const int size = record_size(i);
      if (size == 0) break;
      if ((s[i] / 10) % 10 == area) s[i] = static_cast<int16_t>(s[i] / 10 * 10 + (mode == 4));
      i += size;
    }
  }
  if (mode == 5 || mode == 6) compact([area](int owner) { return owner == area; });
}

void shlres(int n) {
  chkini("shlres");
  if (n <= 0) {
    warni1(2, n);
    return;
  }
  qqstrk();
  Ivray &iv = g_ivray;
  const int keep = iv.nshusr - n;
  int count = 0;
  const int removed = compact([&](int owner) {
    if (owner != 0) return false;
    return ++count > keep;
  });
  iv.nshusr -= removed;
  if (iv.nshusr < 0) iv.nshusr = 0;
}

// ---------------------------------------------------------------------------
// Drawing under shielding.
// ---------------------------------------------------------------------------

int qqbl06(float x, float y) {
  const int16_t *s = store();
  const int used = used_words();
  for (int i = 1; i <= used;) {
    const int size = record_size(i);
    if (size == 0) break;
    if (s[i] % 10 == 0 && inside_record(s + i, x, y)) return 3;
    i += size;
  }
  return 2;
}

void qqbl01(float x1, float y1, float x2, float y2) {
  float cx = x1, cy = y1;
  if (!(std::fabs(x1 - x2) < 0.001f && std::fabs(y1 - y2) < 0.001f)) {
    Cuts cuts;
    const int16_t *s = store();
    const int used = used_words();
    for (int i = 1; i <= used;) {
      const int size = record_size(i);
      if (size == 0) break;
      if (cuts.n > kCutsPerRecord) {
        warnin(26);
        break;
      }
      if (s[i] % 10 == 0) {
        const Cut c = cut_record(s + i, x1, y1, x2, y2, cuts);
        if (c == Cut::kHidden) {
          xjdraw(x2, y2, 3);
          return;
        }
        if (c == Cut::kFull) {
          warnin(26);
          break;
        }
      }
      i += size;
    }
    // Keep the points strictly between the ends along the dominant axis and
    // order them in the direction of travel.
    const bool along_y = std::fabs(y2 - y1) >= std::fabs(x2 - x1);
    const float *key = along_y ? cuts.y : cuts.x;
    const float a = along_y ? y1 : x1, b = along_y ? y2 : x2;
    const float lo = std::fmin(a, b), hi = std::fmax(a, b);
    int order[kMaxCuts];
    int kept = 0;
    for (int i = 0; i < cuts.n; ++i) {
      if (key[i] > lo && key[i] < hi) order[kept++] = i;
    }
    if (b >= a) {
      std::stable_sort(order, order + kept, [&](int p, int q) { return key[p] < key[q]; });
    } else {
      std::stable_sort(order, order + kept, [&](int p, int q) { return key[p] > key[q]; });
    }
    for (int k = 0; k < kept; ++k) {
      const float px = cuts.x[order[k]], py = cuts.y[order[k]];
      if (!(std::fabs(px - cx) > 0.001f || std::fabs(py - cy) > 0.001f)) continue;
      xjdraw(px, py, qqbl06(0.5f * (cx + px), 0.5f * (cy + py)));
      cx = px;
      cy = py;
    }
  }
  xjdraw(x2, y2, qqbl06(0.5f * (cx + x2), 0.5f * (cy + y2)));
}

void qqbldr(float x, float y, int pen) {
  if (g_ivray.nshreg == 0 || pen != 2) {
    xjdraw(x, y, pen);
  } else {
    qqbl01(g_lastx, g_lasty, x, y);
  }
  g_lastx = x;
  g_lasty = y;
}

void qqbl09(int mode) {
  qqstrk();
  Ivray &iv = g_ivray;
  if (mode == 1) {
    g_saved_btrf = iv.ibtrf;
    g_saved_pl3d = iv.ipl3d;
    iv.ibtrf = 0;
    iv.ipl3d = 0;
  } else {
    iv.ibtrf = g_saved_btrf;
    iv.ipl3d = g_saved_pl3d;
  }
}
