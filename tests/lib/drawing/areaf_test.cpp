// Area filling: the scan-line filler and its sort, hatch fills of areaf,
// filled glyphs, and whole PostScript plots judged by ghostscript.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "pens.h"
#include "tmpdir.h"

namespace {

// Segments handed to a recording line routine.
struct Seg {
  float x1, x2, y;
};
std::vector<Seg> g_segs;
void take(float xs[2], float ys[2]) {
  EXPECT_EQ(ys[0], ys[1]);
  g_segs.push_back({xs[0], xs[1], ys[0]});
}
// A line routine that scribbles over the arrays it is given: the filler
// must not depend on them.
void scribble(float xs[2], float ys[2]) {
  take(xs, ys);
  xs[0] = xs[1] = ys[0] = ys[1] = -12345.0f;
}

using Line = Stroke;

class Fill : public ::testing::Test {
 protected:
  void SetUp() override {
    plain_drawing();
    g_ivray.iareol = 1;
    g_ivray.ishdch = 0;
    lintyp(0);
    shdpat(0);
    g_pens.clear();
    g_segs.clear();
  }
  void TearDown() override {
    qqxtap(nullptr);
    g_ivray.nplpts = 0;
    g_ivray.nlevel = 0;
  }
  // Runs the filler on a polygon with the recording line routine.
  static void fill(std::vector<float> x, std::vector<float> y, float dist, int ncut = 100,
                   void (*line)(float *, float *) = take) {
    const int n = static_cast<int>(x.size());
    std::vector<short> link(n + 20), link2(ncut + 10);
    std::vector<float> cut(ncut);
    gkwfa(n, x.data(), y.data(), dist, n + 20, link.data(), ncut, cut.data(), ncut + 10,
          link2.data(), line);
  }
};

// The link list of gksort as the order of the value numbers.
std::vector<int> sorted_order(const std::vector<float> &v) {
  const int n = static_cast<int>(v.size());
  std::vector<short> link(n + 1, -7);
  gksort(v.data(), n, link.data(), n + 1);
  std::vector<int> out;
  for (int i = link[n]; i != 0 && out.size() <= v.size(); i = link[i - 1]) out.push_back(i);
  return out;
}

// ---------------------------------------------------------------------------
// gksort
// ---------------------------------------------------------------------------

TEST(Gksort, OrdersStablyThroughTheLinkList) {
  struct Case {
    std::vector<float> v;
    std::vector<int> want;
  };
  const Case cases[] = {
      {{}, {}},
      {{5.0f}, {1}},
      {{3.0f, 1.0f, 2.0f}, {2, 3, 1}},
      {{1.0f, 2.0f, 3.0f, 4.0f}, {1, 2, 3, 4}},
      {{4.0f, 3.0f, 2.0f, 1.0f, 0.0f}, {5, 4, 3, 2, 1}},
      // Equal values keep their order.
      {{2.0f, 1.0f, 2.0f, 1.0f, 2.0f}, {2, 4, 1, 3, 5}},
      {{-1.0f, -1.0f, -1.0f}, {1, 2, 3}},
  };
  for (const Case &c : cases) EXPECT_EQ(sorted_order(c.v), c.want);
}

TEST(Gksort, AgreesWithAStableSortOnRandomValues) {
  std::mt19937 rng(7);
  for (int n : {2, 3, 7, 64, 100, 257, 1000, 32767}) {
    std::vector<float> v(n);
    for (float &f : v) f = static_cast<float>(rng() % 50) - 25.0f;
    std::vector<int> want(n);
    for (int i = 0; i < n; ++i) want[i] = i + 1;
    std::stable_sort(want.begin(), want.end(), [&](int a, int b) { return v[a - 1] < v[b - 1]; });
    EXPECT_EQ(sorted_order(v), want) << n;
  }
}

// ---------------------------------------------------------------------------
// gkwfa
// ---------------------------------------------------------------------------

TEST_F(Fill, ConvexPolygonIsOneSerpentinePassOnTheCommonGrid) {
  // The square 10..70 in y: lines on multiples of 20 from 0 to 80; the
  // line at 0 lies above the square, the one at 80 below it.
  fill({100, 200, 200, 100}, {10, 10, 70, 70}, 20.0f);
  ASSERT_EQ(g_segs.size(), 3u);
  const float ys[3] = {20.0f, 40.0f, 60.0f};
  for (size_t i = 0; i < 3; ++i) {
    EXPECT_EQ(g_segs[i].y, ys[i]);
    // The first line of the pass (at 0, empty) runs left to right, and
    // every line after it turns round: the line at 20 runs right to left.
    const bool ltr = i % 2 == 1;
    EXPECT_EQ(g_segs[i].x1, ltr ? 100.0f : 200.0f) << i;
    EXPECT_EQ(g_segs[i].x2, ltr ? 200.0f : 100.0f) << i;
  }
}

TEST_F(Fill, FirstAndLastScanLines) {
  struct Case {
    float ymin, ymax, dist;
    std::vector<float> lines;  // lines that meet the square
  };
  const Case cases[] = {
      // A line through the bottom edge has no crossing (no edge reaches
      // below it); a line through the top edge crosses the two sides.
      {10, 60, 20, {20, 40}},      {10, 70, 20, {20, 40, 60}},
      {-25, 5, 10, {-20, -10, 0}},  // k = trunc(-3) = -3: first line -30
      {0, 30, 10, {0, 10, 20}},    {0.5f, 3.5f, 2, {2}},
  };
  for (const Case &c : cases) {
    g_segs.clear();
    fill({0, 50, 50, 0}, {c.ymin, c.ymin, c.ymax, c.ymax}, c.dist);
    std::vector<float> got;
    for (const Seg &s : g_segs) got.push_back(s.y);
    EXPECT_EQ(got, c.lines) << c.ymin << ".." << c.ymax;
  }
}

TEST_F(Fill, ATipOnAScanLineGivesNoSegment) {
  // Diamond with its top vertex on the line y = 0: its two crossings there
  // are equal and are both removed; the bottom vertex at y = 40 ends both
  // edges, so that line has no crossings at all.
  fill({50, 100, 50, 0}, {0, 20, 40, 20}, 10.0f);
  std::vector<float> got;
  for (const Seg &s : g_segs) {
    got.push_back(s.y);
    EXPECT_LT(std::fabs(s.x2 - s.x1) - 1e-3f, 100.0f);
    EXPECT_GT(std::fabs(s.x2 - s.x1), 1.0f);  // never a zero-length piece
  }
  EXPECT_EQ(got, (std::vector<float>{10, 20, 30}));
}

TEST_F(Fill, ConcavePolygonIsFilledPairByPair) {
  // A U: two arms from y 0 to 100 joined at the bottom from 80 to 100.
  // Lines 0..70 cross four times; pass 1 gives every left piece (and the
  // bottom), pass 2 the right pieces.
  fill({0, 30, 30, 70, 70, 100, 100, 0}, {0, 0, 80, 80, 0, 0, 100, 100}, 10.0f);
  ASSERT_EQ(g_segs.size(), 18u);
  size_t i = 0;
  for (; i < 10; ++i) {
    const Seg &s = g_segs[i];
    EXPECT_EQ(s.y, 10.0f * static_cast<float>(i)) << i;
    const float lo = std::min(s.x1, s.x2), hi = std::max(s.x1, s.x2);
    EXPECT_EQ(lo, 0.0f);
    EXPECT_EQ(hi, s.y <= 70.0f ? 30.0f : 100.0f) << s.y;
    EXPECT_EQ(s.x1 < s.x2, i % 2 == 0) << "serpentine " << i;
  }
  for (; i < 18; ++i) {
    const Seg &s = g_segs[i];
    EXPECT_EQ(s.y, 10.0f * static_cast<float>(i - 10)) << i;
    EXPECT_EQ(std::min(s.x1, s.x2), 70.0f);
    EXPECT_EQ(std::max(s.x1, s.x2), 100.0f);
    EXPECT_EQ(s.x1 < s.x2, (i - 10) % 2 == 0) << "serpentine " << i;
  }
}

// A comb of t teeth 10 wide and 20 apart, hanging from a bar 0..10 down
// to 100: the line at 0 crosses twice, the lines 10..90 cross 2 t times.
void comb(int t, std::vector<float> *x, std::vector<float> *y) {
  x->assign({0});
  y->assign({0});
  for (int k = 0; k < t; ++k) {
    const float a = 20.0f * static_cast<float>(k);
    if (k > 0) {
      x->push_back(a);
      y->push_back(10);
    }
    x->insert(x->end(), {a, a + 10});
    y->insert(y->end(), {100, 100});
    if (k < t - 1) {
      x->push_back(a + 10);
      y->push_back(10);
    }
  }
  x->push_back(20.0f * static_cast<float>(t - 1) + 10);
  y->push_back(0);
}

TEST_F(Fill, FifthPassTakesEveryRemainingPairLeftToRight) {
  std::vector<float> x, y;
  comb(7, &x, &y);
  fill(x, y, 10.0f);
  // On the tooth lines (10..90) pair p is tooth p.
  ASSERT_EQ(g_segs.size(), 1u + 7u * 9u);
  EXPECT_EQ(g_segs[0].y, 0.0f);  // the bar
  std::vector<int> tooth_order;
  for (const Seg &s : g_segs) {
    if (s.y < 5.0f) continue;
    const float lo = std::min(s.x1, s.x2);
    const int tooth = static_cast<int>(std::lround(lo / 20.0f));
    EXPECT_FLOAT_EQ(std::max(s.x1, s.x2) - lo, 10.0f);
    if (tooth_order.empty() || tooth_order.back() != tooth) tooth_order.push_back(tooth);
    if (tooth >= 4) {
      EXPECT_LT(s.x1, s.x2) << "pass 5 runs left to right";
    }
  }
  // Passes 1..4 fill teeth 0..3 one after the other; pass 5 fills teeth
  // 4..6 line by line.
  ASSERT_GE(tooth_order.size(), 5u);
  EXPECT_EQ(std::vector<int>(tooth_order.begin(), tooth_order.begin() + 5),
            (std::vector<int>{0, 1, 2, 3, 4}));
  int drawn_on_line[7] = {};
  for (const Seg &s : g_segs) {
    if (s.y >= 5.0f) ++drawn_on_line[static_cast<int>(std::lround(std::min(s.x1, s.x2) / 20))];
  }
  for (int t = 0; t < 7; ++t) EXPECT_EQ(drawn_on_line[t], 9) << t;
}

TEST_F(Fill, FillCoversTheInsideByTheEvenOddRule) {
  // Random star-shaped polygons: on every scan line the handed segments
  // are exactly the inside of the polygon.
  std::mt19937 rng(11);
  for (int trial = 0; trial < 40; ++trial) {
    const int n = 3 + static_cast<int>(rng() % 40);
    std::vector<float> x(n), y(n);
    for (int i = 0; i < n; ++i) {
      const double a = 2.0 * M_PI * i / n;
      const double r = 50.0 + static_cast<double>(rng() % 400);
      x[i] = static_cast<float>(std::round(500.0 + r * std::cos(a)));
      y[i] = static_cast<float>(std::round(500.0 + r * std::sin(a)));
    }
    g_segs.clear();
    fill(x, y, 7.0f);
    std::map<float, std::vector<Seg>> by_line;
    for (const Seg &s : g_segs) by_line[s.y].push_back(s);
    for (float yl = -7.0f * 20; yl <= 1100.0f; yl += 7.0f) {
      const std::vector<Seg> &segs = by_line[yl];
      for (float xt = 0.5f; xt < 1000.0f; xt += 9.0f) {
        // Reference: even-odd crossings left of the point.
        bool in = false;
        for (int i = 0, j = n - 1; i < n; j = i++) {
          if ((y[i] > yl) != (y[j] > yl)) {
            const float xc = x[i] + (x[j] - x[i]) * (yl - y[i]) / (y[j] - y[i]);
            if (xc < xt) in = !in;
          }
        }
        bool covered = false;
        for (const Seg &s : segs) {
          if (xt > std::min(s.x1, s.x2) && xt < std::max(s.x1, s.x2)) {
            EXPECT_FALSE(covered) << "covered twice";
            covered = true;
          }
        }
        // Points within a hair of a crossing may go either way.
        bool near = false;
        for (const Seg &s : segs) {
          if (std::fabs(s.x1 - xt) < 0.01f || std::fabs(s.x2 - xt) < 0.01f) near = true;
        }
        if (!near) {
          ASSERT_EQ(covered, in) << "trial " << trial << " at " << xt << "," << yl;
        }
      }
    }
  }
}

TEST_F(Fill, TooManyCrossingsEndTheFillWithWarning26) {
  MessageCapture msg;
  jqqlev(1, 3, "test");
  std::vector<float> x, y;
  comb(3, &x, &y);  // six crossings on the tooth lines
  const int before = g_ivray.nwarns;
  fill(x, y, 10.0f, 4);
  EXPECT_EQ(g_ivray.nwarns, before + 1);
  EXPECT_NE(msg.text().find("Warning  26: Too many intersections in test!   (   5)"),
            std::string::npos)
      << msg.text();
  // The bar line (y = 0 crosses twice) was handed over before the stop.
  ASSERT_EQ(g_segs.size(), 1u);
  EXPECT_EQ(g_segs[0].y, 0.0f);
}

TEST_F(Fill, DegenerateInputsHandNothingOver) {
  struct Case {
    const char *what;
    std::vector<float> x, y;
    float dist;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const Case cases[] = {
      {"two points", {0, 10}, {0, 10}, 1.0f},
      {"zero distance", {0, 10, 10}, {0, 0, 10}, 0.0f},
      {"negative distance", {0, 10, 10}, {0, 0, 10}, -2.0f},
      {"NaN distance", {0, 10, 10}, {0, 0, 10}, nan},
      {"NaN vertex", {0, 10, nan}, {0, 0, 10}, 1.0f},
      {"infinite vertex", {0, 10, 10}, {0, inf, 10}, 1.0f},
      {"flat polygon", {0, 10, 20}, {5, 5, 5}, 1.0f},
  };
  for (const Case &c : cases) {
    g_segs.clear();
    fill(c.x, c.y, c.dist);
    EXPECT_TRUE(g_segs.empty()) << c.what;
  }
}

TEST_F(Fill, AreaOfTooManyScanLinesIsFilledWithABoundedNumber) {
  // At 1e8 a distance of 1 no longer changes a float, and the area would
  // need 2e7 lines: it gets a bounded number, spread over its whole height,
  // each across its width.
  const auto t0 = std::chrono::steady_clock::now();
  fill({0, 10, 10, 0}, {1.0e8f, 1.0e8f, 1.2e8f, 1.2e8f}, 1.0f);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(2));
  ASSERT_GE(g_segs.size(), 1000u);
  EXPECT_LE(g_segs.size(), 40000u);
  float lo = g_segs[0].y, hi = g_segs[0].y;
  for (const Seg &s : g_segs) {
    lo = std::min(lo, s.y);
    hi = std::max(hi, s.y);
    ASSERT_EQ(std::min(s.x1, s.x2), 0.0f) << s.y;
    ASSERT_EQ(std::max(s.x1, s.x2), 10.0f) << s.y;
  }
  EXPECT_LT(lo, 1.0001e8f);
  EXPECT_GT(hi, 1.1999e8f);
  // The lines still rise in order, with no gap wider than a few of them.
  for (size_t i = 1; i < g_segs.size(); ++i) {
    ASSERT_GT(g_segs[i].y, g_segs[i - 1].y) << i;
    ASSERT_LT(g_segs[i].y - g_segs[i - 1].y, 2000.0f) << i;
  }
}

TEST_F(Fill, HugeWindowIsFilledWithABoundedNumberOfLines) {
  // A page of the largest height: a full-page area at the densest distance
  // is filled across the window with a bounded number of lines.
  g_ivray.nxpage = 2098;
  g_ivray.nypage = 2147483646;
  g_ivray.nclpwn[1] = 0;
  g_ivray.nclpwn[2] = 0;
  g_ivray.nclpwn[3] = 2098;
  g_ivray.nclpwn[4] = 2147483646;
  const auto t0 = std::chrono::steady_clock::now();
  fill({0, 2098, 2098, 0}, {0, 0, 2.147483646e9f, 2.147483646e9f}, 1.0f, 100, xline);
  qqstrk();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  const std::vector<Line> lines = drawn();
  ASSERT_GE(lines.size(), 1000u);
  EXPECT_LE(lines.size(), 40000u);
  EXPECT_GT(lines.back().y1, 2.0e9f);
}

TEST_F(Fill, TheLineRoutineMayRewriteTheArrays) {
  fill({100, 200, 200, 100}, {10, 10, 70, 70}, 20.0f, 100, scribble);
  ASSERT_EQ(g_segs.size(), 3u);
  EXPECT_EQ(g_segs[2].y, 60.0f);
  EXPECT_EQ(g_segs[2].x1, 200.0f);
  EXPECT_EQ(g_segs[2].x2, 100.0f);
}

TEST_F(Fill, HugePolygonToTheDeviceIsScannedOnlyNearTheClipWindow) {
  // A polygon of a million pages filled through xline: only the lines near
  // the window are scanned, and the visible part is covered.
  g_ivray.nclpwn[1] = 100;
  g_ivray.nclpwn[2] = 200;
  g_ivray.nclpwn[3] = 300;
  g_ivray.nclpwn[4] = 400;
  std::vector<float> x = {-2.0e9f, 2.0e9f, 2.0e9f, -2.0e9f}, y = {-2.0e9f, -2.0e9f, 2.0e9f, 2.0e9f};
  const auto t0 = std::chrono::steady_clock::now();
  fill(x, y, 2.0f, 100, xline);
  qqstrk();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  const std::vector<Line> lines = drawn();
  // One drawn line every 2 units from 200 to 400, each across the window.
  ASSERT_EQ(lines.size(), 101u);
  for (size_t i = 0; i < lines.size(); ++i) {
    EXPECT_EQ(lines[i].y1, 200.0f + 2.0f * static_cast<float>(i));
    EXPECT_EQ(std::min(lines[i].x1, lines[i].x2), 100.0f);
    EXPECT_EQ(std::max(lines[i].x1, lines[i].x2), 300.0f);
  }
  // The alternation of directions is that of an unlimited scan: the line
  // at 200 is line (200 + 2e9) / 2 of the pass, counted from 0.
  const long long index = (200LL + 2000000000LL) / 2;
  EXPECT_EQ(lines[0].x1 < lines[0].x2, index % 2 == 0);
}

// ---------------------------------------------------------------------------
// areaf
// ---------------------------------------------------------------------------

TEST_F(Fill, AreafChecksLevelAndPointCount) {
  MessageCapture msg;
  const int x[3] = {0, 10, 10}, y[3] = {0, 0, 10};
  struct Case {
    int level, n;
    const char *warning;
  };
  const Case cases[] = {
      {1, 0, "Warning   2: Incorrect parameter in areaf!   (   0)"},
      {1, -3, "Warning   2: Incorrect parameter in areaf!   (  -3)"},
      {1, 32767, "Warning   2: Incorrect parameter in areaf!   (32767)"},
      {0, 3, "Warning   3: Incorrect level in areaf!   (   0)"},
  };
  for (const Case &c : cases) {
    g_ivray.nlevel = c.level;
    g_pens.clear();
    areaf(x, y, c.n);
    qqstrk();
    EXPECT_TRUE(g_pens.empty()) << c.n;
    EXPECT_NE(msg.text().find(c.warning), std::string::npos) << c.warning << "\n" << msg.text();
  }
}

TEST_F(Fill, AreafWithoutPatternDrawsTheClosedOutline) {
  g_ivray.nxorig = 5;
  const int x[3] = {100, 200, 150}, y[3] = {100, 100, 50};
  areaf(x, y, 3);
  qqstrk();
  ASSERT_EQ(g_pens.size(), 4u);
  const float want[4][2] = {{105, 100}, {205, 100}, {155, 50}, {105, 100}};
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(g_pens[i].pen, i == 0 ? 3 : 2);
    EXPECT_EQ(g_pens[i].x, want[i][0]);
    EXPECT_EQ(g_pens[i].y, want[i][1]);
  }
  // A single point is a closed outline too.
  g_pens.clear();
  areaf(x, y, 1);
  qqstrk();
  EXPECT_EQ(g_pens.size(), 2u);
}

TEST_F(Fill, AreafWithoutOutlineOnlyHatches) {
  g_ivray.iareol = 0;
  shdpat(16);
  const int x[4] = {100, 110, 110, 100}, y[4] = {100, 100, 110, 110};
  areaf(x, y, 4);
  qqstrk();
  for (const Line &l : drawn()) EXPECT_EQ(l.y1, l.y2);  // hatch lines only
  EXPECT_EQ(drawn().size(), 5u);                        // 100, 102, ..., 108
}

// The direction of the drawn hatch lines in degrees 0..180 (as if y grew
// upwards), and the distance of each line's support from the origin.
struct Hatch {
  double angle, offset;
};
std::vector<Hatch> hatches(const std::vector<Line> &lines) {
  std::vector<Hatch> out;
  for (const Line &l : lines) {
    double a = std::atan2(l.y1 - l.y2, l.x2 - l.x1) * 180.0 / M_PI;
    if (a < -0.01) a += 180.0;
    if (a >= 179.99) a -= 180.0;
    const double r = a * M_PI / 180.0;
    // Normal (-sin, -cos) in page coordinates.
    out.push_back({a, -std::sin(r) * l.x1 - std::cos(r) * l.y1});
  }
  return out;
}

TEST_F(Fill, HatchAnglesAndDistances) {
  struct Case {
    int pattern;
    std::vector<double> angles;
    double distance;
  };
  const Case cases[] = {
      {16, {0}, 2},        // code 100: solid lines 2 apart
      {1, {45}, 27},       // 45 degrees, 27 apart
      {3, {135}, 27},      //
      {8, {30}, 22},       //
      {5, {45, 135}, 27},  // crossed at 45: 45 and 135
      {10, {0, 90}, 27},   //
      {120151, {120, 30}, 27},
  };
  const int x[4] = {1000, 1400, 1400, 1000}, y[4] = {1000, 1000, 1400, 1400};
  for (const Case &c : cases) {
    g_pens.clear();
    g_ivray.iareol = 0;
    shdpat(c.pattern);
    areaf(x, y, 4);
    qqstrk();
    const std::vector<Hatch> h = hatches(drawn());
    ASSERT_FALSE(h.empty()) << c.pattern;
    size_t k = 0;
    for (double want : c.angles) {
      std::vector<double> offsets;
      for (; k < h.size() && std::fabs(h[k].angle - want) < 0.05; ++k)
        offsets.push_back(h[k].offset);
      ASSERT_GT(offsets.size(), 5u) << c.pattern << " at " << want;
      // Lines in serpentine order, the common grid: multiples of the distance.
      for (size_t i = 1; i < offsets.size(); ++i) {
        EXPECT_NEAR(std::fabs(offsets[i] - offsets[i - 1]), c.distance, 0.05) << c.pattern;
      }
      for (double o : offsets) {
        const double q = o / c.distance;
        EXPECT_NEAR(q, std::round(q), 0.01) << c.pattern;
      }
    }
    EXPECT_EQ(k, h.size()) << c.pattern << ": lines of another angle";
  }
}

TEST_F(Fill, HatchLinesAlternateDirection) {
  shdpat(1);
  g_ivray.iareol = 0;
  const int x[4] = {0, 100, 100, 0}, y[4] = {0, 0, 100, 100};
  areaf(x, y, 4);
  qqstrk();
  const std::vector<Line> l = drawn();
  ASSERT_GE(l.size(), 4u);
  for (size_t i = 1; i < l.size(); ++i) {
    const float d0 = l[i - 1].x2 - l[i - 1].x1, d1 = l[i].x2 - l[i].x1;
    EXPECT_LT(d0 * d1, 0.0f) << i;
  }
}

TEST_F(Fill, GroupedPatternsDrawAndLeaveOutWholeLines) {
  struct Case {
    int type, density;
    int on, off;
    float dist;
  };
  const Case cases[] = {
      {2, 1, 2, 2, 20}, {3, 0, 3, 1, 15}, {3, 4, 3, 5, 15}, {4, 0, 8, 5, 1}, {4, 1, 8, 10, 1}};
  const int x[4] = {0, 50, 50, 0}, y[4] = {0, 0, 600, 600};
  for (const Case &c : cases) {
    g_pens.clear();
    g_ivray.iareol = 0;
    mypat(0, c.type, c.density, 0);
    areaf(x, y, 4);
    qqstrk();
    std::vector<float> ys;
    for (const Line &l : drawn()) ys.push_back(l.y1);
    ASSERT_FALSE(ys.empty());
    // Scan line j (from the first) is drawn when j mod (on + off) < on.
    const float first = ys[0];
    std::vector<float> want;
    for (int j = 0; first + c.dist * static_cast<float>(j) < 600.0f; ++j) {
      if (j % (c.on + c.off) < c.on) want.push_back(first + c.dist * static_cast<float>(j));
    }
    EXPECT_EQ(ys, want) << "type " << c.type << " density " << c.density;
  }
}

TEST_F(Fill, DottedPatternLeavesTheSolidStyle) {
  const int user[2] = {30, 10};
  myline(user, 2);
  shdpat(17);  // 0 degrees, type 5: dotted lines 27 apart
  const int x[4] = {0, 200, 200, 0}, y[4] = {0, 0, 60, 60};
  g_ivray.iareol = 0;
  areaf(x, y, 4);
  qqstrk();
  EXPECT_EQ(g_ivray.ndshct, 1);  // solid afterwards
  // Hatch lines at 0, 27 and 54, each a row of dots 1 unit long, 20
  // apart (the phase runs on from line to line).
  const std::vector<Line> l = drawn();
  int dots = 0;
  for (const Line &s : l) {
    const float row = std::round(s.y1 / 27.0f);
    EXPECT_TRUE(row >= 0.0f && row <= 2.0f) << s.y1;
    EXPECT_NEAR(s.y1, 27.0f * row, 1e-3f);
    EXPECT_LE(std::fabs(s.x2 - s.x1), 1.001f);
    dots += std::fabs(std::fabs(s.x2 - s.x1) - 1.0f) < 1e-3f;
  }
  EXPECT_GE(dots, 27);  // about 200 / 21 per line
  // A later outline is solid.
  g_pens.clear();
  g_ivray.iareol = 1;
  shdpat(0);
  areaf(x, y, 4);
  qqstrk();
  EXPECT_EQ(drawn().size(), 4u);
}

TEST_F(Fill, DottedHatchOfAHugeAreaEndsAndCoversIt) {
  // Some ten thousand hatch lines of nearly thirty thousand dots each: the
  // first lines are dotted, the rest drawn solid, and the fill reaches the
  // far side of the area in bounded time.
  g_ivray.nxpage = g_ivray.nypage = 300000;
  g_ivray.nclpwn[3] = g_ivray.nclpwn[4] = 300000;
  shdpat(17);  // dotted lines 27 apart
  const int x[4] = {0, 300000, 300000, 0}, y[4] = {0, 0, 300000, 300000};
  g_ivray.iareol = 0;
  const auto t0 = std::chrono::steady_clock::now();
  areaf(x, y, 4);
  qqstrk();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(20));
  const std::vector<Line> l = drawn();
  EXPECT_LT(l.size(), 3000000u);
  size_t dots = 0, solid = 0;
  float top = 0.0f;
  for (const Line &s : l) {
    const float w = std::fabs(s.x2 - s.x1);
    dots += std::fabs(w - 1.0f) < 1e-3f;
    solid += w == 300000.0f;
    top = std::max(top, s.y1);
  }
  EXPECT_GT(dots, 100000u);
  EXPECT_GT(solid, 1000u);
  EXPECT_GT(top, 299900.0f);
  EXPECT_EQ(g_ivray.ndshct, 1);
  // The bound is the fill's own: a dotted line drawn after it is dotted.
  dotl();
  g_pens.clear();
  strtqq(0.0f, 10.0f);
  connqq(200000.0f, 10.0f);
  qqstrk();
  EXPECT_GT(drawn().size(), 9000u);
}

TEST_F(Fill, AnyFillLeavesTheSolidStyleInForce) {
  const int user[2] = {30, 10};
  myline(user, 2);
  shdpat(1);
  const int x[4] = {0, 100, 100, 0}, y[4] = {0, 0, 100, 100};
  areaf(x, y, 4);
  EXPECT_EQ(g_ivray.ndshct, 1);
  EXPECT_EQ(g_ivray.ilntyp, 0);
}

TEST_F(Fill, HatchFollowsTheOriginShiftAndIsClipped) {
  g_ivray.nxorig = 1000;
  g_ivray.nyorig = 500;
  g_ivray.iareol = 0;
  g_ivray.nclpwn[3] = 1050;  // clips the right half
  shdpat(16);
  const int x[4] = {0, 100, 100, 0}, y[4] = {0, 0, 10, 10};
  areaf(x, y, 4);
  qqstrk();
  const std::vector<Line> l = drawn();
  ASSERT_EQ(l.size(), 5u);
  for (const Line &s : l) {
    EXPECT_GE(s.y1, 500.0f);
    EXPECT_LE(s.y1, 508.0f);
    EXPECT_EQ(std::min(s.x1, s.x2), 1000.0f);
    EXPECT_EQ(std::max(s.x1, s.x2), 1050.0f);
  }
}

TEST_F(Fill, ManyCrossingsInAnAreaWarnAndKeepTheOutline) {
  MessageCapture msg;
  // A comb of 60 teeth crosses 120 times per line: more than the hatch's
  // 100 crossings.
  std::vector<float> fx, fy;
  comb(60, &fx, &fy);
  std::vector<int> x(fx.begin(), fx.end()), y(fy.begin(), fy.end());
  shdpat(16);
  areaf(x.data(), y.data(), static_cast<int>(x.size()));
  qqstrk();
  EXPECT_NE(msg.text().find("Warning  26: Too many intersections in"), std::string::npos);
  // The outline and the lines above the teeth are drawn.
  EXPECT_GT(drawn().size(), x.size());
  EXPECT_EQ(g_ivray.ndshct, 1);
}

// ---------------------------------------------------------------------------
// Filled glyphs
// ---------------------------------------------------------------------------

TEST_F(Fill, GlyphOutlineIsFilledWithVerticalLines) {
  const float px[4] = {10, 20, 20, 10}, py[4] = {100, 100, 130, 130};
  for (int i = 0; i < 4; ++i) {
    g_fonts.xshdpt[i + 1] = px[i];
    g_fonts.yshdpt[i + 1] = py[i];
  }
  shdfll(4);  // switched off: nothing, outline untouched
  qqstrk();
  EXPECT_TRUE(g_pens.empty());
  EXPECT_EQ(g_fonts.xshdpt[1], 10.0f);

  g_ivray.ishdch = 1;
  g_ivray.nxorig = 500;  // glyph outlines are page coordinates already
  shdfll(4);
  qqstrk();
  const std::vector<Line> l = drawn();
  ASSERT_EQ(l.size(), 5u);  // x = 10, 12, ..., 18
  for (size_t i = 0; i < l.size(); ++i) {
    EXPECT_NEAR(l[i].x1, 10.0f + 2.0f * static_cast<float>(i), 1e-4f);
    EXPECT_NEAR(l[i].x2, l[i].x1, 1e-4f);
    EXPECT_NEAR(std::min(l[i].y1, l[i].y2), 100.0f, 1e-4f);
    EXPECT_NEAR(std::max(l[i].y1, l[i].y2), 130.0f, 1e-4f);
  }
  // The outline is left rotated by 90 degrees: (x, y) -> (-y, x).
  EXPECT_EQ(g_fonts.xshdpt[1], -100.0f);
  EXPECT_EQ(g_fonts.yshdpt[1], 10.0f);
}

TEST_F(Fill, GlyphWithTooManyCrossingsStaysPartlyUnfilled) {
  MessageCapture msg;
  jqqlev(1, 3, "glyph");
  g_ivray.ishdch = 1;
  // A comb of 11 teeth on its side: 22 crossings on the vertical lines
  // through the teeth.
  std::vector<float> x, y;
  comb(11, &x, &y);
  for (size_t i = 0; i < x.size(); ++i) {
    g_fonts.xshdpt[i + 1] = y[i];
    g_fonts.yshdpt[i + 1] = x[i];
  }
  shdfll(static_cast<int>(x.size()));
  qqstrk();
  EXPECT_NE(msg.text().find("Warning  26: Too many intersections in glyph!   (  21)"),
            std::string::npos)
      << msg.text();
  // Out-of-range counts leave the outline alone.
  g_fonts.xshdpt[1] = 7.0f;
  shdfll(201);
  shdfll(0);
  EXPECT_EQ(g_fonts.xshdpt[1], 7.0f);
}

// ---------------------------------------------------------------------------
// Whole PostScript plots judged by ghostscript
// ---------------------------------------------------------------------------

using Gray = GreyImage;

// The page rendered at 40 dots per inch (empty when that fails).
Gray render(const std::string &ps) {
  Gray g;
  if (!render_grey(ps, 40, &g)) g = Gray();
  return g;
}

// Extents of the dark pixels.
struct Box {
  int x0, y0, x1, y1;
};
Box dark_box(const Gray &g) {
  Box b{g.w, g.h, -1, -1};
  for (int y = 0; y < g.h; ++y) {
    for (int x = 0; x < g.w; ++x) {
      if (g.dark(x, y)) {
        b.x0 = std::min(b.x0, x);
        b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x);
        b.y1 = std::max(b.y1, y);
      }
    }
  }
  return b;
}

class PostScriptFill : public ::testing::Test {
 protected:
  void SetUp() override {
    if (run_quiet("gs --version") != 0) FAIL() << "ghostscript (gs) is not installed";
  }
  // Plots the polygons with the pattern on a portrait page (not turned, so
  // that page x grows with the pixel column and page y with the row).
  static std::string plot(int pattern, const std::vector<std::vector<int>> &xs,
                          const std::vector<std::vector<int>> &ys) {
    page(2100, 2970);
    metafl("POST");
    testing::internal::CaptureStdout();
    korini();
    shdpat(pattern);
    for (size_t i = 0; i < xs.size(); ++i) {
      areaf(xs[i].data(), ys[i].data(), static_cast<int>(xs[i].size()));
    }
    const std::string name = getfil();
    korfin();
    testing::internal::GetCapturedStdout();
    return name;
  }
};

TEST_F(PostScriptFill, SolidPatternCoversTheUShapeAndLeavesItsNotch) {
  TempDir dir;
  const std::string name = plot(16, {{300, 900, 900, 1500, 1500, 1800, 1800, 300}},
                                {{300, 300, 2000, 2000, 300, 300, 2500, 2500}});
  ASSERT_EQ(run_quiet("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage ./" + name), 0);
  const Gray g = render(name);
  ASSERT_GT(g.w, 0);
  const Box b = dark_box(g);
  ASSERT_GT(b.x1, b.x0);
  // Page point (x, y) of the polygon's box 300..1800 by 300..2500 to pixels.
  auto at = [&](float x, float y) {
    const int px = b.x0 + static_cast<int>((x - 300.0f) / 1500.0f * (b.x1 - b.x0) + 0.5f);
    const int py = b.y0 + static_cast<int>((y - 300.0f) / 2200.0f * (b.y1 - b.y0) + 0.5f);
    return g.dark(px, py);
  };
  // The page is portrait: the box has the polygon's proportions.
  EXPECT_NEAR(static_cast<double>(b.y1 - b.y0) / (b.x1 - b.x0), 2200.0 / 1500.0, 0.05);
  int dark_arm = 0, total_arm = 0, dark_notch = 0, total_notch = 0;
  for (float y = 350; y < 2450; y += 37) {
    for (float x = 350; x < 1750; x += 29) {
      const bool arm = x < 850 || x > 1550 || y > 2050;
      const bool notch = x > 950 && x < 1450 && y < 1950;
      if (arm) {
        ++total_arm;
        dark_arm += at(x, y);
      } else if (notch) {
        ++total_notch;
        dark_notch += at(x, y);
      }
    }
  }
  EXPECT_EQ(dark_arm, total_arm);
  EXPECT_EQ(dark_notch, 0);
}

TEST_F(PostScriptFill, HatchedAreaIsStripedInsideAndBlankOutside) {
  TempDir dir;
  // Pattern 1: 45-degree lines 27 units apart; with a mark square far
  // away, the hatch's own extent shows on the page.
  const std::string name = plot(1, {{400, 1600, 1600, 400}, {100, 120, 120, 100}},
                                {{600, 600, 1800, 1800}, {100, 100, 120, 120}});
  const Gray g = render(name);
  ASSERT_GT(g.w, 0);
  const Box b = dark_box(g);
  // The box spans 100..1600 by 100..1800 in page units.
  auto pix = [&](float x, float y, int *px, int *py) {
    *px = b.x0 + static_cast<int>((x - 100.0f) / 1500.0f * (b.x1 - b.x0) + 0.5f);
    *py = b.y0 + static_cast<int>((y - 100.0f) / 1700.0f * (b.y1 - b.y0) + 0.5f);
  };
  int x0, y0, x1, y1;
  pix(450, 650, &x0, &y0);
  pix(1550, 1750, &x1, &y1);
  int dark = 0, total = 0;
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) {
      ++total;
      dark += g.dark(x, y);
    }
  }
  // Lines of 0.7 pt every 2.7 mm: well below half, well above nothing.
  EXPECT_GT(dark, total / 20);
  EXPECT_LT(dark, total / 2);
  // Nothing between the mark and the area.
  pix(200, 200, &x0, &y0);
  pix(380, 580, &x1, &y1);
  for (int y = y0; y <= y1; ++y) {
    for (int x = x0; x <= x1; ++x) ASSERT_FALSE(g.dark(x, y)) << x << "," << y;
  }
}

}  // namespace
