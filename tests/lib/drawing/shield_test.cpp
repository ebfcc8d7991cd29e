// Shielding: the region store, the user routines, the cutter and the
// inside test, and a real PostScript plot judged by ghostscript.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "pens.h"
#include "tmpdir.h"

namespace {


void expect_pens(const std::vector<Pen> &want, float tol = 1e-3f) {
  ASSERT_EQ(g_pens.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(g_pens[i].pen, want[i].pen) << "point " << i;
    EXPECT_NEAR(g_pens[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(g_pens[i].y, want[i].y, tol) << "point " << i;
  }
}

// The records of the store as lists of words.
std::vector<std::vector<int>> records() {
  std::vector<std::vector<int>> out;
  const int16_t *s = g_control.ishbuf;
  int i = 1;
  while (i <= g_ivray.nshuse) {
    const int type = s[i] / 100;
    const int sizes[7] = {0, 6, 7, 5, 7, 7, 0};
    const int size = type == 6 ? 2 * s[i + 2] + 3 : sizes[type];
    if (size <= 0) break;
    out.emplace_back(s + i, s + i + size);
    i += size;
  }
  return out;
}

class Shield : public ::testing::Test {
 protected:
  void SetUp() override {
    plain_drawing();
    Ivray &iv = g_ivray;
    iv.ndshct = 1;
  }
  void TearDown() override {
    qqxtap(nullptr);
    g_ivray.nplpts = 0;
    g_ivray.nlevel = 0;
    g_ivray.nshreg = 0;
  }
  // Stores a record of the given type as the store's routines would.
  static void store(int type, std::vector<float> v, std::vector<float> w = {}) {
    const int n = type == 6 ? static_cast<int>(v.size()) : static_cast<int>(v.size());
    qqbl07(type, v.data(), w.empty() ? nullptr : w.data(), n);
  }
};

// ---------------------------------------------------------------------------
// The cutter
// ---------------------------------------------------------------------------

TEST_F(Shield, RectangleInterruptsTheSegments) {
  shlrec(100, 100, 101, 51);  // (100, 100) to (200, 150)
  struct Case {
    const char *what;
    float x1, y1, x2, y2;
    std::vector<Pen> want;  // after the start point, which the pen is at
  };
  const Case cases[] = {
      {"through", 50, 120, 250, 120, {{100, 120, 2}, {200, 120, 3}, {250, 120, 2}}},
      {"backwards", 250, 120, 50, 120, {{200, 120, 2}, {100, 120, 3}, {50, 120, 2}}},
      {"vertical", 150, 0, 150, 300, {{150, 100, 2}, {150, 150, 3}, {150, 300, 2}}},
      {"inside", 120, 110, 180, 140, {{180, 140, 3}}},
      {"along the border", 100, 100, 200, 100, {{200, 100, 3}}},
      {"missing", 0, 0, 300, 50, {{300, 50, 2}}},
      {"from inside out", 150, 120, 150, 400, {{150, 150, 3}, {150, 400, 2}}},
      {"diagonal through a corner region",
       50,
       50,
       250,
       250,
       {{100, 100, 2}, {150, 150, 3}, {250, 250, 2}}},
      {"a point inside", 150, 120, 150, 120, {{150, 120, 3}}},
      {"a point outside", 10, 10, 10, 10, {{10, 10, 2}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    g_pens.clear();
    qqbl01(c.x1, c.y1, c.x2, c.y2);
    expect_pens(c.want);
  }
}

TEST_F(Shield, EveryRegionTypeHidesItsInside) {
  struct Case {
    const char *what;
    int type;
    std::vector<float> v, w;
    std::vector<std::pair<float, float>> in, out;
  };
  const Case cases[] = {
      {"rectangle",
       1,
       {100, 100, 200, 150},
       {},
       {{100, 100}, {200, 150}, {150, 125}},
       {{99.9f, 120}, {150, 150.1f}}},
      // Turned by 90 degrees about (100, 100): it covers x 100..150 and
      // y 0..100 (upwards on the page).
      {"rotated rectangle",
       2,
       {100, 100, 200, 150, 1571},
       {},
       {{120, 50}, {149, 5}},
       {{150, 120}, {90, 50}, {160, 50}}},
      {"circle",
       3,
       {500, 500, 50},
       {},
       {{500, 500}, {535, 535}, {550, 500}},
       {{536, 536}, {551, 500}}},
      // Half-axes 100 and 20, turned by 90 degrees: tall and narrow.
      {"ellipse",
       4,
       {500, 500, 100, 20, 1571},
       {},
       {{500, 590}, {515, 500}},
       {{590, 500}, {500, 610}}},
      // Quarter from 0 to 90 degrees: up and to the right of the centre.
      {"pie",
       5,
       {500, 500, 100, 0, 1571},
       {},
       {{550, 450}, {500, 500}, {599, 499}},
       {{450, 450}, {550, 550}, {650, 400}}},
      // An L-shaped polygon.
      {"polygon",
       6,
       {0, 100, 100, 50, 50, 0},
       {0, 0, 50, 50, 100, 100},
       {{25, 75}, {75, 25}, {10, 10}},
       {{75, 75}, {150, 25}, {-1, 50}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    g_ivray.nshreg = 0;
    if (c.type == 6) {
      qqbl07(6, c.v.data(), c.w.data(), static_cast<int>(c.v.size()));
    } else {
      qqbl07(c.type, c.v.data(), nullptr, static_cast<int>(c.v.size()));
    }
    ASSERT_EQ(g_ivray.nshreg, 1);
    for (auto [x, y] : c.in) EXPECT_EQ(qqbl06(x, y), 3) << x << "," << y;
    for (auto [x, y] : c.out) EXPECT_EQ(qqbl06(x, y), 2) << x << "," << y;
    // A long segment through the region is cut: the pieces drawn are
    // exactly those whose midpoints lie outside.
    g_pens.clear();
    const float xa = c.in[0].first - 400, ya = c.in[0].second - 300;
    const float xb = c.in[0].first + 400, yb = c.in[0].second + 300;
    xjdraw(xa, ya, 3);
    qqbl01(xa, ya, xb, yb);
    bool hidden = false;
    for (size_t i = 1; i < g_pens.size(); ++i) {
      const float mx = 0.5f * (g_pens[i - 1].x + g_pens[i].x);
      const float my = 0.5f * (g_pens[i - 1].y + g_pens[i].y);
      EXPECT_EQ(g_pens[i].pen, qqbl06(mx, my));
      hidden |= g_pens[i].pen == 3;
    }
    EXPECT_TRUE(hidden);
    EXPECT_EQ(g_pens.back().x, xb);
    EXPECT_EQ(g_pens.back().y, yb);
  }
}

TEST_F(Shield, CircleCuttingDrawsUpToTheCircle) {
  store(3, {500, 500, 50});
  qqbl01(400, 500, 600, 500);
  expect_pens({{450, 500, 2}, {550, 500, 3}, {600, 500, 2}}, 1e-2f);
  g_pens.clear();
  qqbl01(480, 490, 520, 510);  // wholly inside: one move
  expect_pens({{520, 510, 3}});
}

TEST_F(Shield, PolygonEdgesCutOnlyWithinTheirSpan) {
  // A triangle; the segment passes below it, where the lines of two edges
  // meet it outside the edges: no cut, one draw.
  store(6, {0, 100, 50}, {0, 0, 50});
  qqbl01(-200, 80, 300, 80);
  expect_pens({{300, 80, 2}});
  // Through it: cut at the two slanted edges.
  g_pens.clear();
  qqbl01(-200, 20, 300, 20);
  expect_pens({{20, 20, 2}, {80, 20, 3}, {300, 20, 2}}, 1e-2f);
}

TEST_F(Shield, InactiveRegionsAreIgnored) {
  g_ivray.ishlow = 2;
  shlrec(100, 100, 101, 51);
  g_ivray.ishlow = 0;
  shield("SYMB", "NOVI");
  qqbl01(50, 120, 250, 120);
  expect_pens({{250, 120, 2}});
  shield("symb", "vis");
  g_pens.clear();
  qqbl01(50, 120, 250, 120);
  expect_pens({{100, 120, 2}, {200, 120, 3}, {250, 120, 2}});
}

TEST_F(Shield, TooManyCutPointsWarnAndDrawWithThoseFound) {
  MessageCapture msg;
  jqqlev(1, 3, "test");
  // A zigzag polygon of 498 points: the segment across it meets every
  // edge, more than the 304 cut points that a segment can hold.
  std::vector<float> x, y;
  for (int k = 0; k < 498; ++k) {
    x.push_back(5.0f * static_cast<float>(k));
    y.push_back(k % 2 == 0 ? 0.0f : 100.0f);
  }
  qqbl07(6, x.data(), y.data(), 498);
  ASSERT_EQ(g_ivray.nshreg, 1);
  const auto t0 = std::chrono::steady_clock::now();
  qqbl01(-10, 50, 2600, 50);
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(1));
  EXPECT_NE(msg.text().find("Warning  26: Too many intersections in test!"), std::string::npos);
  // Drawn up to where the cut points ran out, then on to the end.
  ASSERT_FALSE(g_pens.empty());
  EXPECT_EQ(g_pens.back().x, 2600.0f);
  EXPECT_GT(g_pens.size(), 300u);
}

// ---------------------------------------------------------------------------
// qqbldr and the first move of a polyline
// ---------------------------------------------------------------------------

TEST_F(Shield, QqbldrCutsFromTheLastPointItWasGiven) {
  qqbldr(50, 120, 3);  // no regions: straight to the device
  qqbldr(60, 120, 2);
  expect_pens({{50, 120, 3}, {60, 120, 2}});
  shlrec(100, 100, 101, 51);
  g_pens.clear();
  // The first move of a polyline tells the cutter where the pen is, so
  // the next draw is cut from there, not from the old point.
  qqbldr(150, 0, 3);
  qqbldr(150, 300, 2);
  expect_pens({{150, 0, 3}, {150, 100, 2}, {150, 150, 3}, {150, 300, 2}});
  g_pens.clear();
  qqbldr(250, 300, 2);  // on from (150, 300), outside the region
  expect_pens({{250, 300, 2}});
}

// ---------------------------------------------------------------------------
// The store and the user routines
// ---------------------------------------------------------------------------

TEST_F(Shield, RecordsCarryCodeNumberAndShiftedCorners) {
  g_ivray.nxorig = 10;
  g_ivray.nyorig = -5;
  shlrec(100, 200, 50, 20);
  g_ivray.ishlow = 1;
  shlrct(300, 400, 30, 10, 30.0f);
  g_ivray.ishlow = 0;
  EXPECT_EQ(records(), (std::vector<std::vector<int>>{{100, 1, 110, 195, 159, 214},
                                                      {210, 2, 310, 395, 339, 404, 524}}));
  EXPECT_EQ(g_ivray.nshreg, 2);
  EXPECT_EQ(g_ivray.nshuse, 13);
  EXPECT_EQ(g_ivray.nshusr, 1);
}

TEST_F(Shield, AnglesAreNormalised) {
  struct Case {
    float deg;
    int type, stored;
  };
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const Case cases[] = {
      {0.0005f, 1, 0}, {-0.0009f, 1, 0},  {30, 2, 524}, {390, 2, 524},
      {-330, 2, 524},  {-30, 2, 5760},    {nan, 1, 0},  {1.0e30f, 2, -1},
      {720, 2, 6283},  {359.9f, 2, 6281},  // 0.01745329 is a little below pi / 180
  };
  for (const Case &c : cases) {
    g_ivray.nshreg = 0;
    shlrct(0, 0, 10, 10, c.deg);
    const auto r = records();
    ASSERT_EQ(r.size(), 1u) << c.deg;
    EXPECT_EQ(r[0][0] / 100, c.type) << c.deg;
    if (c.type == 2 && c.stored >= 0) {
      EXPECT_NEAR(r[0][6], c.stored, 1) << c.deg;
    }
    if (c.type == 2) {
      EXPECT_GE(r[0][6], 0);
      EXPECT_LE(r[0][6], 6284);
    }
  }
  struct Rad {
    float in, out;
  };
  const Rad rads[] = {{1.0f, 1.0f},
                      {7.0f, 7.0f - 6.2831855f},
                      {-0.5f, 6.2831855f - 0.5f},
                      {-0.000005f, -0.000005f},
                      {nan, 0.0f}};
  for (const Rad &r : rads) EXPECT_NEAR(qqang2(r.in), r.out, 1e-5f) << r.in;
  EXPECT_NEAR(qqang1(180.0f), 3.1415922f, 1e-6f);
}

TEST_F(Shield, BadRegionsStoreNothing) {
  MessageCapture msg;
  struct Case {
    const char *what;
    int nx, ny, nw, nh, level, orig;
    const char *warning;
  };
  const Case cases[] = {
      {"zero width", 0, 0, 0, 10, 1, 0, "Warning   2: Incorrect parameter in shlrec!   (   0)"},
      {"negative height", 0, 0, 5, -4, 1, 0,
       "Warning   2: Incorrect parameter in shlrec!   (  -4)"},
      {"x beyond 16 bits", 40000, 0, 10, 10, 1, 0, "Warning   2: Incorrect parameter in shlrec!"},
      {"far corner beyond 16 bits", 32000, 0, 1000, 10, 1, 0,
       "Warning   2: Incorrect parameter in shlrec!"},
      {"shifted beyond 16 bits", 30000, 0, 10, 10, 1, 5000,
       "Warning   2: Incorrect parameter in shlrec!"},
      {"huge", 2147483647, -2147483647, 2147483647, 10, 1, 0,
       "Warning   2: Incorrect parameter in shlrec!"},
      {"wrong level", 0, 0, 10, 10, 0, 0, "Warning   3: Incorrect level in shlrec!"},
  };
  g_ivray.nframe = 1;
  for (const Case &c : cases) {
    g_ivray.nlevel = c.level;
    g_ivray.nxorig = c.orig;
    g_pens.clear();
    shlrec(c.nx, c.ny, c.nw, c.nh);
    qqstrk();
    EXPECT_EQ(g_ivray.nshreg, 0) << c.what;
    EXPECT_TRUE(g_pens.empty()) << c.what << ": no frame either";
    EXPECT_NE(msg.text().find(c.warning), std::string::npos) << c.what << "\n" << msg.text();
  }
  g_ivray.nlevel = 1;
  g_ivray.nxorig = 0;
  shlrct(0, 0, 10, 0, 45.0f);
  EXPECT_NE(msg.text().find("Warning   2: Incorrect parameter in shlrct!   (   0)"),
            std::string::npos);
  // A polygon needs 3 to 498 points.
  std::vector<float> v(499, 1.0f);
  qqbl07(6, v.data(), v.data(), 2);
  qqbl07(6, v.data(), v.data(), 499);
  EXPECT_EQ(g_ivray.nshreg, 0);
  // A coordinate of a record beyond 16 bits.
  const float big[3] = {100, 40000, 5};
  qqbl07(3, big, nullptr, 3);
  EXPECT_EQ(g_ivray.nshreg, 0);
}

TEST_F(Shield, StoreOverflowGivesWarning47) {
  MessageCapture msg;
  jqqlev(1, 3, "test");
  std::vector<float> x(200), y(200);
  for (int i = 0; i < 200; ++i) {
    x[i] = 100.0f * std::cos(i * 0.0314f);
    y[i] = 100.0f * std::sin(i * 0.0314f);
  }
  qqbl07(6, x.data(), y.data(), 200);
  qqbl07(6, x.data(), y.data(), 200);
  EXPECT_EQ(g_ivray.nshuse, 806);
  qqbl07(6, x.data(), y.data(), 200);
  EXPECT_NE(msg.text().find("Warning  47: Blanking buffer overflow in test!"), std::string::npos);
  EXPECT_EQ(g_ivray.nshreg, 2);
  EXPECT_EQ(g_ivray.nshuse, 806);
  // A rectangle still fits.
  shlrec(0, 0, 5, 5);
  EXPECT_EQ(g_ivray.nshreg, 3);
  EXPECT_EQ(g_ivray.nshuse, 812);
}

TEST_F(Shield, RunningNumberRestartsWhenTheStoreWasEmpty) {
  shlrec(0, 0, 5, 5);
  shlrec(0, 0, 5, 5);
  shlres(5);
  EXPECT_EQ(g_ivray.nshreg, 0);
  shlrec(10, 10, 5, 5);
  ASSERT_EQ(records().size(), 1u);
  EXPECT_EQ(records()[0][1], 1);
}

TEST_F(Shield, ShlresDeletesOnlyTheLastUserRegions) {
  MessageCapture msg;
  shlrec(1, 1, 5, 5);  // A
  g_ivray.ishlow = 1;
  shlrec(2, 2, 5, 5);  // T, a text region
  g_ivray.ishlow = 0;
  shlrec(3, 3, 5, 5);  // B
  shlrec(4, 4, 5, 5);  // C
  shlres(2);
  auto r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[0][2], 1);
  EXPECT_EQ(r[1][2], 2);
  EXPECT_EQ(r[1][0], 110);
  EXPECT_EQ(g_ivray.nshusr, 1);
  EXPECT_EQ(g_ivray.nshuse, 12);
  shlres(0);
  EXPECT_NE(msg.text().find("Warning   2: Incorrect parameter in shlres!   (   0)"),
            std::string::npos);
  shlres(10);  // more than there are: every user region goes
  r = records();
  ASSERT_EQ(r.size(), 1u);
  EXPECT_EQ(r[0][0], 110);
  EXPECT_EQ(g_ivray.nshusr, 0);
}

TEST_F(Shield, ShieldSwitchesAndDeletesByArea) {
  MessageCapture msg;
  shield("SYMB", "ON");
  shield("LEGE", "ON");
  EXPECT_EQ(g_control.ishaut[2], 1);
  EXPECT_EQ(g_control.ishaut[5], 1);
  shlrec(0, 0, 5, 5);  // user
  g_ivray.ishlow = 2;
  shlrec(1, 1, 5, 5);
  shlrec(2, 2, 5, 5);
  g_ivray.ishlow = 5;
  shlrec(3, 3, 5, 5);
  g_ivray.ishlow = 0;
  shield("SYMB", "NOVI");
  auto r = records();
  ASSERT_EQ(r.size(), 4u);
  EXPECT_EQ(r[0][0], 100);
  EXPECT_EQ(r[1][0], 121);
  EXPECT_EQ(r[2][0], 121);
  EXPECT_EQ(r[3][0], 150);
  shield("SYMB", "DELE");
  r = records();
  ASSERT_EQ(r.size(), 2u);
  EXPECT_EQ(r[1][0], 150);
  EXPECT_EQ(g_control.ishaut[2], 1);  // DELE keeps the switch
  shield("LEGE", "RESE");
  EXPECT_EQ(records().size(), 1u);
  EXPECT_EQ(g_control.ishaut[5], 0);
  EXPECT_EQ(g_ivray.nshreg, 1);
  EXPECT_EQ(g_ivray.nshuse, 6);
  shield("SYMB", "OFF");
  EXPECT_EQ(g_control.ishaut[2], 0);
  // Unknown keywords: warning 2, nothing changes.
  shield("TEXT", "ON");
  shield("MESS", "MAYBE");
  EXPECT_EQ(g_control.ishaut[1], 0);
  EXPECT_NE(msg.text().find("Warning   2: Incorrect parameter in shield!   (TEXT)"),
            std::string::npos);
  EXPECT_NE(msg.text().find("(MAYBE)"), std::string::npos);
}

TEST_F(Shield, FrameIsDrawnForUserRegionsOnlyAndIsNotHidden) {
  g_ivray.nframe = 1;
  g_ivray.ibtrf = 1;  // the frame is drawn without the page transform
  for (int i = 1; i <= 6; ++i) g_scales.xbtrf[i] = 0.0f;
  shlrec(100, 100, 50, 20);
  EXPECT_EQ(g_ivray.ibtrf, 1);  // restored
  g_ivray.ibtrf = 0;
  expect_pens({{100, 100, 3}, {149, 100, 2}, {149, 119, 2}, {100, 119, 2}, {100, 100, 2}});
  g_pens.clear();
  g_ivray.ishlow = 1;
  shlrec(300, 300, 50, 20);
  g_ivray.ishlow = 0;
  qqstrk();
  EXPECT_TRUE(g_pens.empty());
  EXPECT_EQ(g_ivray.nshreg, 2);
}

TEST_F(Shield, ChangesFlushTheLinesDrawnBefore) {
  // A line buffered before the region exists is drawn whole: the region
  // routine flushes it first (the stroker draws straight while no region
  // is stored).
  xmove(50, 120);
  xdraw(250, 120);
  shlrec(100, 100, 101, 51);
  expect_pens({{50, 120, 3}, {250, 120, 2}});
}

TEST_F(Shield, LinesThroughThePipelineAreInterrupted) {
  shlrec(100, 100, 101, 51);
  line(50, 120, 250, 120);
  qqstrk();
  expect_pens({{50, 120, 3}, {100, 120, 2}, {200, 120, 3}, {250, 120, 2}});
  // With hidden lines on as well, the first move of the polyline reaches
  // the cutter too, so the visible run is cut from the right point.
  g_pens.clear();
  dhline(0, 0, 0);
  g_ivray.ihlmod = 1;
  g_ivray.ihlupd = 1;
  g_ivray.ihlhor = 0;
  g_ivray.ihlclr = 0;
  line(150, 300, 150, 0);
  qqstrk();
  g_ivray.ihlmod = 0;
  dhline(0, 0, 999);
  ASSERT_FALSE(g_pens.empty());
  EXPECT_EQ(g_pens[0].pen, 3);
  EXPECT_EQ(g_pens[0].y, 300.0f);
  for (size_t i = 1; i < g_pens.size(); ++i) {
    if (g_pens[i].pen != 2) continue;
    // No drawn piece crosses the region.
    const float mid = 0.5f * (g_pens[i - 1].y + g_pens[i].y);
    EXPECT_FALSE(mid > 100.0f && mid < 150.0f) << i;
    EXPECT_EQ(g_pens[i].x, 150.0f);
  }
  EXPECT_EQ(g_pens.back().y, 0.0f);
}

TEST(Qqcut2, CrossingOfTwoLines) {
  struct Case {
    float xa[2], ya[2], xb[2], yb[2];
    int result;
    float x, y;
  };
  const Case cases[] = {
      {{0, 10}, {0, 10}, {0, 10}, {10, 0}, 1, 5, 5},
      {{3, 3}, {0, 10}, {0, 10}, {1, 1}, 1, 3, 1},         // a vertical
      {{0, 10}, {2, 2}, {7, 7}, {-5, 5}, 1, 7, 2},         // b vertical
      {{1, 1}, {0, 5}, {4, 4}, {0, 5}, 0, 0, 0},           // both vertical
      {{0, 10}, {0, 10}, {0, 10}, {1, 11.005f}, 0, 0, 0},  // nearly parallel
  };
  for (const Case &c : cases) {
    float x = -99, y = -99;
    EXPECT_EQ(qqcut2(c.xa, c.ya, c.xb, c.yb, &x, &y), c.result);
    if (c.result == 1) {
      EXPECT_NEAR(x, c.x, 1e-4f);
      EXPECT_NEAR(y, c.y, 1e-4f);
    }
  }
}

// ---------------------------------------------------------------------------
// A real PostScript plot
// ---------------------------------------------------------------------------

TEST(ShieldPostScript, CutLinesLeaveTheRegionBlank) {
  if (run_quiet("gs --version") != 0) FAIL() << "ghostscript (gs) is not installed";
  TempDir dir;
  page(2100, 2970);  // portrait: not turned
  metafl("POST");
  testing::internal::CaptureStdout();
  korini();
  // A region in the middle of the page and lines across the page through
  // the cutter: only the parts outside the region reach the file.
  shlrec(800, 1200, 500, 600);
  for (int y = 1000; y <= 2000; y += 10) {
    xjdraw(100, static_cast<float>(y), 3);
    qqbl01(100, static_cast<float>(y), 2000, static_cast<float>(y));
  }
  const std::string name = getfil();
  korfin();
  testing::internal::GetCapturedStdout();
  ASSERT_EQ(run_quiet("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage ./" + name), 0);
  // Crop to the region's inner part: nothing is drawn there. The whole
  // page holds drawing, which the bounding box shows.
  const std::string whole =
      run_output("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox ./" + name + " 2>&1");
  int x0, y0, x1, y1;
  ASSERT_EQ(std::sscanf(whole.c_str(), "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4)
      << whole;
  // The lines run from x 100 to 2000 and y 1000 to 2000 in page units;
  // the box gives the scale, and its shape shows the page is not turned.
  const double sx = (x1 - x0) / 1900.0, sy = (y1 - y0) / 1000.0;
  EXPECT_GT(sx, 0.2);  // the page is scaled to fit the paper
  EXPECT_LE(sx, 72.0 / 254.0 + 0.01);
  EXPECT_NEAR(sy, sx, 0.01);
  // The region's interior 820..1280 by 1220..1780 in points (PostScript y
  // grows upwards from the bottom of the page).
  const int cx0 = x0 + static_cast<int>((820 - 100) * sx);
  const int cx1 = x0 + static_cast<int>((1280 - 100) * sx);
  const int cy0 = y1 - static_cast<int>((1780 - 1000) * sy);
  const int cy1 = y1 - static_cast<int>((1220 - 1000) * sy);
  // At 72 dots per inch a pixel is a point.
  GreyImage img;
  ASSERT_TRUE(render_grey(name, 72, &img));
  const int h = img.h;
  auto dark = [&](int x, int y) { return img.dark(x, y); };
  // Pixel rows are counted from the top; the bounding box from the bottom.
  int inside = 0, outside = 0;
  for (int y = h - cy1; y < h - cy0; ++y) {
    for (int x = cx0; x < cx1; ++x) inside += dark(x, y);
  }
  // Left of the region, the same rows: lines every 10 units (2.8 points).
  const int lx0 = x0 + static_cast<int>(100 * sx), lx1 = x0 + static_cast<int>(600 * sx);
  for (int y = h - cy1; y < h - cy0; ++y) {
    for (int x = lx0; x < lx1; ++x) outside += dark(x, y);
  }
  EXPECT_EQ(inside, 0);
  EXPECT_GT(outside, (lx1 - lx0) * (cy1 - cy0) / 8);
}

}  // namespace
