// Thick lines: the outline strokes and the round caps, on the pen stream
// and on a PostScript page rendered by ghostscript.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cctype>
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


struct P {
  float x, y;
};

class Thick : public ::testing::Test {
 protected:
  void SetUp() override {
    plain_drawing();
    Ivray &iv = g_ivray;
    iv.ndshct = 1;
    iv.nlncap = 0;  // flat
    iv.nlnjon = 2;  // bevel
    g_xvray.xmitre = 2.0f;
  }
  void TearDown() override {
    qqxtap(nullptr);
    g_ivray.nplpts = 0;
    g_ivray.nlnwid = 1;
    g_ivray.nlevel = 0;
  }
  static void window(int x0, int y0, int x1, int y1) {
    g_ivray.nclpwn[1] = x0;
    g_ivray.nclpwn[2] = y0;
    g_ivray.nclpwn[3] = x1;
    g_ivray.nclpwn[4] = y1;
  }
  // Strokes a polyline through the buffer and returns the pens that follow
  // the centre line (the outlines).
  static std::vector<Pen> outlines(const std::vector<P> &pts) {
    g_pens.clear();
    xmove(pts[0].x, pts[0].y);
    for (size_t i = 1; i < pts.size(); ++i) xdraw(pts[i].x, pts[i].y);
    qqstrk();
    EXPECT_GE(g_pens.size(), pts.size());
    return std::vector<Pen>(g_pens.begin() + static_cast<long>(pts.size()), g_pens.end());
  }
};

void expect_stream(const std::vector<Pen> &got, const std::vector<Pen> &want, float tol = 2e-3f) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(got[i].pen, want[i].pen) << "point " << i;
    EXPECT_NEAR(got[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(got[i].y, want[i].y, tol) << "point " << i;
  }
}

// The rectangle outline of the segment (100, 500)-(300, 500) at half-width
// d, extended by e at both ends: move to the upper left corner (the left
// side of an eastward line is up on the page), round it clockwise.
std::vector<Pen> rectangle(float d, float e) {
  return {{100 - e, 500 - d, 3},
          {300 + e, 500 - d, 2},
          {300 + e, 500 + d, 2},
          {100 - e, 500 + d, 2},
          {100 - e, 500 - d, 2}};
}

// ---------------------------------------------------------------------------
// Outline count, half-widths and caps of a single segment
// ---------------------------------------------------------------------------

struct WidthCase {
  int width;
  int cap;
  std::vector<float> halves;
};

TEST_F(Thick, OutlinesOfASingleSegment) {
  const WidthCase cases[] = {
      {2, 0, {1.0f}},               // one outline at w/2
      {3, 0, {1.5f}},               //
      {4, 0, {2.0f}},               // (w + 1)/3 = 1
      {5, 0, {1.5f, 2.5f}},         // the last at w/2
      {10, 0, {1.5f, 3.0f, 5.0f}},  // m = 3
      {4, 2, {2.0f}},               // square caps: extended by d
      {10, 2, {1.5f, 3.0f, 5.0f}},  //
      {3, 1, {1.5f}},               // round, but too small for arc points
      {7, 3, {1.5f, 3.5f}},         // any other cap is flat
  };
  for (const WidthCase &c : cases) {
    SCOPED_TRACE(testing::Message() << "width " << c.width << " cap " << c.cap);
    g_ivray.nlnwid = c.width;
    g_ivray.nlncap = c.cap;
    std::vector<Pen> want;
    for (float d : c.halves) {
      for (const Pen &p : rectangle(d, c.cap == 2 ? d : 0.0f)) want.push_back(p);
    }
    expect_stream(outlines({{100, 500}, {300, 500}}), want);
  }
}

TEST_F(Thick, ThinLinesGetNoOutlines) {
  for (int w : {1, 0, -5}) {
    g_ivray.nlnwid = w;
    EXPECT_TRUE(outlines({{100, 500}, {300, 500}}).empty()) << w;
  }
}

TEST_F(Thick, RoundCapsAreArcsRoundTheEnds) {
  g_ivray.nlnwid = 10;
  g_ivray.nlncap = 1;
  const std::vector<Pen> got = outlines({{100, 500}, {300, 500}});
  // d = 1.5: no arc points; d = 3: 3 per cap (3 pi / 2.5 = 3.77); d = 5: 6.
  ASSERT_EQ(got.size(), 5u + (5u + 6u) + (5u + 12u));
  const std::vector<Pen> last(got.begin() + 16, got.end());
  const float d = 5.0f;
  // C1, C2, six arc points round (300, 500), C3, C4, six round (100, 500), C1.
  EXPECT_EQ(last[0].pen, 3);
  EXPECT_NEAR(last[0].x, 100, 1e-3);
  EXPECT_NEAR(last[0].y, 500 - d, 1e-3);
  EXPECT_NEAR(last[1].x, 300, 1e-3);
  EXPECT_NEAR(last[1].y, 500 - d, 1e-3);
  float prev = -1e9f;
  for (int i = 2; i < 8; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(last[i].pen, 2);
    EXPECT_NEAR(std::hypot(last[i].x - 300, last[i].y - 500), d, 1e-3);
    EXPECT_GT(last[i].x, 300.0f);  // beyond the end, in front of the line
    EXPECT_GT(last[i].y, prev);    // clockwise on the page: from top to bottom
    prev = last[i].y;
  }
  EXPECT_NEAR(last[8].x, 300, 1e-3);
  EXPECT_NEAR(last[8].y, 500 + d, 1e-3);
  EXPECT_NEAR(last[9].x, 100, 1e-3);
  EXPECT_NEAR(last[9].y, 500 + d, 1e-3);
  prev = 1e9f;
  for (int i = 10; i < 16; ++i) {
    SCOPED_TRACE(i);
    EXPECT_NEAR(std::hypot(last[i].x - 100, last[i].y - 500), d, 1e-3);
    EXPECT_LT(last[i].x, 100.0f);
    EXPECT_LT(last[i].y, prev);
    prev = last[i].y;
  }
  EXPECT_NEAR(last[16].x, 100, 1e-3);
  EXPECT_NEAR(last[16].y, 500 - d, 1e-3);
  // The first arc point lies one step of pi/7 round from C2.
  EXPECT_NEAR(last[2].x, 300 + d * std::sin(3.1415927f / 7), 1e-3);
  EXPECT_NEAR(last[2].y, 500 - d * std::cos(3.1415927f / 7), 1e-3);
}

TEST(ThickCap, ArcPointCountsAndTheReturnedPoint) {
  jqqlev(0, 3, "setup");
  g_ivray.idevic = 701;
  g_ivray.iclpcr = 0;
  g_ivray.ihlmod = 0;
  g_ivray.nshreg = 0;
  g_ivray.nclpwn[1] = 0;
  g_ivray.nclpwn[2] = 0;
  g_ivray.nclpwn[3] = 2969;
  g_ivray.nclpwn[4] = 2099;
  g_pens.clear();
  qqxtap(record);
  const struct {
    float r;
    size_t points;
  } cases[] = {{2.0f, 0},   {2.5f, 3},  {5.0f, 6},
               {10.0f, 12}, {-5.0f, 0}, {std::numeric_limits<float>::quiet_NaN(), 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.r);
    g_pens.clear();
    // Direction 90 degrees (upwards on the page): the arc starts on the left
    // (smaller x) and runs over the top.
    float px = 1000 - c.r, py = 1000;
    qqlcap(1000, 1000, c.r, 1.570796f, &px, &py);
    ASSERT_EQ(g_pens.size(), c.points);
    if (c.points == 0) {
      if (c.r == c.r) {
        EXPECT_EQ(px, 1000 - c.r);
      }
      continue;
    }
    EXPECT_EQ(px, g_pens.back().x);
    EXPECT_EQ(py, g_pens.back().y);
    for (const Pen &p : g_pens) {
      EXPECT_EQ(p.pen, 2);
      EXPECT_LT(p.y, 1000.0f);  // all in front of the centre
      EXPECT_NEAR(std::hypot(p.x - 1000, p.y - 1000), c.r, 1e-3);
    }
    EXPECT_LT(g_pens.front().x, 1000.0f);
    EXPECT_GT(g_pens.back().x, 1000.0f);
  }
  qqxtap(nullptr);
}

// ---------------------------------------------------------------------------
// Joins
// ---------------------------------------------------------------------------

TEST_F(Thick, RightAngledCornerIsMitredWhenSharpJoinsAreAsked) {
  g_ivray.nlnwid = 6;  // outlines at 1.5 and 3
  g_ivray.nlnjon = 0;
  // East, then south (down the page): the left side is the outer one.
  const std::vector<Pen> got = outlines({{100, 100}, {300, 100}, {300, 300}});
  std::vector<Pen> want;
  for (float d : {1.5f, 3.0f}) {
    const std::vector<Pen> one = {{100, 100 - d, 3}, {300 + d, 100 - d, 2}, {300 + d, 300, 2},
                                  {300 - d, 300, 2}, {300 - d, 100 + d, 2}, {100, 100 + d, 2},
                                  {100, 100 - d, 2}};
    want.insert(want.end(), one.begin(), one.end());
  }
  expect_stream(got, want);
}

TEST_F(Thick, BevelsAndTheMitreLimit) {
  // A 150-degree turn to the left: the mitre of width 6 would be
  // 6 / sin 15 degrees = 23.2 long.
  const float c150 = std::cos(150 * 3.1415927f / 180), s150 = std::sin(150 * 3.1415927f / 180);
  const std::vector<P> sharp_turn = {{100, 500}, {300, 500}, {300 + 100 * c150, 500 - 100 * s150}};
  const std::vector<P> right_angle = {{100, 100}, {300, 100}, {300, 300}};
  const struct {
    const char *name;
    const std::vector<P> *pts;
    int join;
    float mitre;
    bool mitred;
  } cases[] = {
      {"right angle, bevel joins", &right_angle, 2, 2.0f, false},
      {"150 degrees, sharp joins", &sharp_turn, 0, 2.0f, false},  // 23.2 > 12
      {"150 degrees, limit 4", &sharp_turn, 0, 4.0f, true},       // 23.2 <= 24
      {"right angle, limit 1", &right_angle, 0, 1.0f, false},     // 8.49 > 6
  };
  g_ivray.nlnwid = 6;
  for (const auto &c : cases) {
    SCOPED_TRACE(c.name);
    g_ivray.nlnjon = c.join;
    g_xvray.xmitre = c.mitre;
    const std::vector<Pen> got = outlines(*c.pts);
    // One outline of 1 + 1 + joins + 1 + 1 + joins + 1 pens: a mitre is one
    // point per side, a bevel two.
    const size_t per = c.mitred ? 7u : 9u;
    ASSERT_EQ(got.size(), 2 * per);
    // The first outline (d = 1.5): after the start, the left side's join.
    const P b = (*c.pts)[1];
    const P a0 = (*c.pts)[0], a2 = (*c.pts)[2];
    const float len1 = std::hypot(b.x - a0.x, b.y - a0.y);
    const float len2 = std::hypot(a2.x - b.x, a2.y - b.y);
    // Unit directions and left normals (left of (ux, uy) on the page is
    // (uy, -ux)).
    const float ux = (b.x - a0.x) / len1, uy = (b.y - a0.y) / len1;
    const float vx = (a2.x - b.x) / len2, vy = (a2.y - b.y) / len2;
    const float d = 1.5f;
    const P end_prev{b.x + d * uy, b.y - d * ux};
    const P start_next{b.x + d * vy, b.y - d * vx};
    if (c.mitred) {
      // The crossing lies on both offset lines.
      const P m{got[1].x, got[1].y};
      EXPECT_NEAR((m.x - end_prev.x) * uy - (m.y - end_prev.y) * ux, 0.0f, 1e-2);
      EXPECT_NEAR((m.x - start_next.x) * vy - (m.y - start_next.y) * vx, 0.0f, 1e-2);
    } else {
      EXPECT_NEAR(got[1].x, end_prev.x, 1e-3);
      EXPECT_NEAR(got[1].y, end_prev.y, 1e-3);
      EXPECT_NEAR(got[2].x, start_next.x, 1e-3);
      EXPECT_NEAR(got[2].y, start_next.y, 1e-3);
    }
  }
}

TEST_F(Thick, ClosedSquareGetsTwoRingsPerOutlineAndNoCaps) {
  g_ivray.nlnwid = 6;
  g_ivray.nlncap = 2;  // square caps would extend an open line
  g_ivray.nlnjon = 0;
  const std::vector<P> square = {{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100, 100}};
  std::vector<Pen> want;
  for (float d : {1.5f, 3.0f}) {
    // The outer ring (the left side of a clockwise square on the page)...
    const std::vector<Pen> outer = {{100 - d, 100 - d, 3},
                                    {300 + d, 100 - d, 2},
                                    {300 + d, 300 + d, 2},
                                    {100 - d, 300 + d, 2},
                                    {100 - d, 100 - d, 2}};
    // ...and the inner one, backwards, from the join at the last point.
    const std::vector<Pen> inner = {{100 + d, 100 + d, 3},
                                    {100 + d, 300 - d, 2},
                                    {300 - d, 300 - d, 2},
                                    {300 - d, 100 + d, 2},
                                    {100 + d, 100 + d, 2}};
    want.insert(want.end(), outer.begin(), outer.end());
    want.insert(want.end(), inner.begin(), inner.end());
  }
  expect_stream(outlines(square), want, 1e-2f);
}

TEST_F(Thick, NearlyClosedLineWithBevelsIsRingedFromTheClosingSegment) {
  g_ivray.nlnwid = 4;  // one outline at 2
  g_ivray.nlnjon = 2;
  // The last point is 0.3 off the first: closed.
  const std::vector<Pen> got =
      outlines({{100, 100}, {300, 100}, {300, 300}, {100, 300}, {100.3f, 100.2f}});
  // Two rings of: move, stroke, three bevels of two, close.
  ASSERT_EQ(got.size(), 2u * 9u);
  EXPECT_EQ(got[0].pen, 3);
  EXPECT_EQ(got[9].pen, 3);
  for (int r = 0; r < 2; ++r) {
    for (int i = 1; i < 9; ++i) EXPECT_EQ(got[9 * r + i].pen, 2);
    EXPECT_EQ(got[9 * r].x, got[9 * r + 8].x);
    EXPECT_EQ(got[9 * r].y, got[9 * r + 8].y);
  }
  // The outer ring begins at the end of the closing segment's offset, left
  // of the northward segment into (100, 100): two units to the west.
  EXPECT_NEAR(got[0].x, 98.0f, 0.05f);
  EXPECT_NEAR(got[0].y, 100.0f, 0.5f);
  // No point lies beyond the half-width: rings get no caps.
  for (const Pen &p : got) {
    EXPECT_GE(p.x, 98.0f - 0.05f);
    EXPECT_LE(p.x, 302.0f + 0.05f);
    EXPECT_GE(p.y, 98.0f - 0.05f);
    EXPECT_LE(p.y, 302.0f + 0.05f);
  }
}

// ---------------------------------------------------------------------------
// Degenerate input, clipping and the buffer
// ---------------------------------------------------------------------------

TEST_F(Thick, ZeroLengthSegmentsAreLeftOut) {
  g_ivray.nlnwid = 6;
  g_ivray.nlnjon = 0;
  g_ivray.nlncap = 1;
  const std::vector<Pen> plain = outlines({{100, 100}, {300, 100}, {300, 300}});
  const std::vector<Pen> repeated =
      outlines({{100, 100}, {100, 100}, {300, 100}, {300, 100}, {300, 300}, {300, 300}});
  expect_stream(repeated, plain, 0.0f);
  // A line that never leaves its point has no direction: no outline.
  EXPECT_TRUE(outlines({{500, 500}, {500, 500}, {500, 500}}).empty());
  for (const Pen &p : g_pens) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

TEST_F(Thick, NonFinitePointsNeverReachTheDevice) {
  g_ivray.nlnwid = 8;
  g_ivray.nlncap = 1;
  g_ivray.nlnjon = 0;
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  outlines({{100, 100}, {nan, 200}, {300, 300}, {inf, -inf}, {400, 100}});
  for (const Pen &p : g_pens) {
    EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y)) << p.x << " " << p.y;
  }
}

TEST_F(Thick, OutlineStrokesAreClipped) {
  window(200, 0, 2969, 2099);
  g_ivray.nlnwid = 10;
  g_ivray.nlncap = 1;
  // From outside the window (x 100) into it: no corner or arc point outside
  // the window reaches the device, and every outline enters with a move on
  // the border.
  const std::vector<Pen> got = outlines({{100, 500}, {300, 500}});
  ASSERT_FALSE(got.empty());
  int moves = 0;
  for (const Pen &p : got) {
    EXPECT_GE(p.x, 200.0f - 1e-3f);
    if (p.pen == 3) {
      ++moves;
      EXPECT_NEAR(p.x, 200.0f, 1e-3);
    }
  }
  // Each of the three outlines leaves and enters the window once.
  EXPECT_EQ(moves, 3);
  // With the window on the right end instead, the round cap there is cut.
  window(0, 0, 302, 2099);
  for (const Pen &p : outlines({{100, 500}, {300, 500}})) EXPECT_LE(p.x, 302.0f + 1e-3f);
}

TEST_F(Thick, EachBufferLoadIsOutlinedWithItsOwnCaps) {
  g_ivray.nlnwid = 4;  // one outline, d = 2
  g_ivray.nlncap = 2;
  g_pens.clear();
  xmove(100, 500);
  for (int i = 1; i < 150; ++i) xdraw(100.0f + 10.0f * i, 500);
  qqstrk();
  // Two pieces: the centre line and one outline each. The first outline
  // starts 2 units before the line start, the second 2 before point 100.
  std::vector<Pen> starts;
  for (const Pen &p : g_pens) {
    if (p.pen == 3) starts.push_back(p);
  }
  ASSERT_EQ(starts.size(), 4u);
  EXPECT_NEAR(starts[1].x, 98.0f, 1e-3);
  EXPECT_NEAR(starts[1].y, 498.0f, 1e-3);
  EXPECT_NEAR(starts[2].x, 1090.0f, 1e-3);  // the second centre line
  EXPECT_NEAR(starts[3].x, 1088.0f, 1e-3);
  EXPECT_NEAR(starts[3].y, 498.0f, 1e-3);
}

TEST_F(Thick, AbsurdWidthsFinish) {
  g_ivray.nlncap = 0;
  const auto t0 = std::chrono::steady_clock::now();
  for (int w : {2147483647, 1000000}) {
    g_ivray.nlnwid = w;
    outlines({{100, 500}, {300, 500}, {400, 700}});
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(s, 20.0);
  for (const Pen &p : g_pens) EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y));
}

// ---------------------------------------------------------------------------
// A thick line on a PostScript page, rendered by ghostscript
// ---------------------------------------------------------------------------

// A grey image read from a binary PGM file.
using Grey = GreyImage;

// Plots the drawing on a PostScript page and renders it at 254 dots per
// inch: one pixel is 0.1 mm, one plot unit at scaling factor 1.
bool render(const char *name, void (*draw)(), Grey *img) {
  jqqlev(0, 3, "setup");
  g_ivray.nlevel = 0;
  metafl("POST");
  setfil(name);
  testing::internal::CaptureStdout();
  korini();
  draw();
  korfin();
  testing::internal::GetCapturedStdout();
  std::string out;
  const bool ok = render_grey(name, 254, img, &out);
  EXPECT_TRUE(ok) << out;
  return ok;
}

// The widest run of dark pixels across a straight band (at a quarter, half
// and three quarters of its length), the white pixels inside those runs,
// and the length of the band. The landscape page is turned on paper, so
// the band may run either way in the image.
void band_across(const Grey &g, int *run, int *holes, int *length) {
  int x0 = g.w, x1 = -1, y0 = g.h, y1 = -1;
  for (int y = 0; y < g.h; ++y) {
    for (int x = 0; x < g.w; ++x) {
      if (!g.dark(x, y)) continue;
      x0 = std::min(x0, x);
      x1 = std::max(x1, x);
      y0 = std::min(y0, y);
      y1 = std::max(y1, y);
    }
  }
  *run = 0;
  *holes = 0;
  *length = 0;
  if (x1 < 0) return;
  const bool along_x = (x1 - x0) > (y1 - y0);
  *length = along_x ? x1 - x0 + 1 : y1 - y0 + 1;
  // Across the band at its middle and at a quarter of its length.
  for (double f : {0.25, 0.5, 0.75}) {
    int first = -1, last = -1;
    const int n = along_x ? g.h : g.w;
    const int at =
        along_x ? x0 + static_cast<int>(f * (x1 - x0)) : y0 + static_cast<int>(f * (y1 - y0));
    for (int i = 0; i < n; ++i) {
      if (along_x ? g.dark(at, i) : g.dark(i, at)) {
        if (first < 0) first = i;
        last = i;
      }
    }
    if (first < 0) continue;
    *run = std::max(*run, last - first + 1);
    for (int i = first; i <= last; ++i) {
      if (!(along_x ? g.dark(at, i) : g.dark(i, at))) ++*holes;
    }
  }
}

TEST(ThickPlot, AThickLineCoversItsWidthOnPaper) {
  int st = 0;
  run_command("command -v gs", &st);
  if (st != 0) FAIL() << "ghostscript (gs) is not installed";
  TempDir dir;
  Grey thin, thick, wide;
  ASSERT_TRUE(render(
      "thin.ps", [] { lineqq(500, 1000, 2500, 1000); }, &thin));
  ASSERT_TRUE(render(
      "thick.ps",
      [] {
        g_ivray.nlnwid = 40;
        g_ivray.nlncap = 0;
        lineqq(500, 1000, 2500, 1000);
      },
      &thick));
  ASSERT_TRUE(render(
      "wide.ps",
      [] {
        g_ivray.nlnwid = 100;
        g_ivray.nlncap = 1;
        g_ivray.nlnjon = 0;
        xmove(500, 1000);
        xdraw(1500, 1000);
        xdraw(2500, 1000);
      },
      &wide));
  int run = 0, holes = 0, length = 0;
  band_across(thin, &run, &holes, &length);
  const int pen = run;  // the device's own stroke width, about 2.5 units
  EXPECT_GT(pen, 0);
  EXPECT_LT(pen, 6);
  // The page is scaled down onto the paper: pixels per plot unit, from the
  // thin line 2000 units long.
  const double f = (length - pen) / 2000.0;
  EXPECT_GT(f, 0.8);
  EXPECT_LT(f, 1.1);
  band_across(thick, &run, &holes, &length);
  EXPECT_NEAR(run, 40 * f + pen, 2.5);
  EXPECT_EQ(holes, 0);
  EXPECT_NEAR(length, 2000 * f + pen, 2.5);  // flat caps
  band_across(wide, &run, &holes, &length);
  EXPECT_NEAR(run, 100 * f + pen, 2.5);
  EXPECT_EQ(holes, 0);
  EXPECT_NEAR(length, 2100 * f + pen, 2.5);  // round caps of radius 50
  EXPECT_EQ(run_command("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage ./wide.ps", &st), "");
  EXPECT_EQ(st, 0);
}

}  // namespace
