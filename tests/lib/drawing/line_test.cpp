// Polyline pipeline: pen routines, point buffer, stroker and clipping.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "pens.h"
#include "tmpdir.h"

namespace {

using Seg = Stroke;

const float kNaN = std::numeric_limits<float>::quiet_NaN();
const float kInf = std::numeric_limits<float>::infinity();

void set_pattern(std::initializer_list<int> p) {
  int n = 0;
  for (int v : p) g_control.ndshln[++n] = v;
  g_ivray.ndshct = n;
  inityp();
}

class Pipeline : public ::testing::Test {
 protected:
  void SetUp() override {
    plain_drawing();
    set_pattern({1});
  }
  void TearDown() override {
    qqxtap(nullptr);
    g_ivray.nplpts = 0;
    g_ivray.nlevel = 0;
    set_pattern({1});
  }
  static void set_window(int x0, int y0, int x1, int y1) {
    g_ivray.nclpwn[1] = x0;
    g_ivray.nclpwn[2] = y0;
    g_ivray.nclpwn[3] = x1;
    g_ivray.nclpwn[4] = y1;
  }
  static void circle(float cx, float cy, float r) {
    g_ivray.iclpcr = 1;
    g_xvray.xclpcx = cx;
    g_xvray.yclpcy = cy;
    g_xvray.xclprd = r;
  }
};

void expect_pens(const std::vector<Pen> &want, float tol = 1e-3f) {
  ASSERT_EQ(g_pens.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(g_pens[i].pen, want[i].pen) << "point " << i;
    EXPECT_NEAR(g_pens[i].x, want[i].x, tol) << "point " << i;
    EXPECT_NEAR(g_pens[i].y, want[i].y, tol) << "point " << i;
  }
}

void expect_segments(const std::vector<Seg> &want, float tol = 1e-2f) {
  const std::vector<Seg> got = drawn();
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x1, want[i].x1, tol) << "segment " << i;
    EXPECT_NEAR(got[i].y1, want[i].y1, tol) << "segment " << i;
    EXPECT_NEAR(got[i].x2, want[i].x2, tol) << "segment " << i;
    EXPECT_NEAR(got[i].y2, want[i].y2, tol) << "segment " << i;
  }
}

// ---------------------------------------------------------------------------
// Buffer and stroker
// ---------------------------------------------------------------------------

TEST_F(Pipeline, FullBufferIsDrawnAndTheLineGoesOnWithoutAGap) {
  xmove(10.0f, 20.0f);
  for (int i = 1; i < 150; ++i) xdraw(10.0f + i, 20.0f + (i % 7));
  // 100 points have gone out; the hundredth stays as point 1.
  ASSERT_EQ(g_pens.size(), 100u);
  EXPECT_EQ(g_ivray.nplpts, 51);
  qqstrk();
  ASSERT_EQ(g_pens.size(), 151u);
  EXPECT_EQ(g_ivray.nplpts, 0);
  for (size_t i = 0; i < g_pens.size(); ++i) {
    const int want = (i == 0 || i == 100) ? 3 : 2;
    EXPECT_EQ(g_pens[i].pen, want) << i;
  }
  // The move restarts where the pen is: point 100 (index 99) again.
  EXPECT_EQ(g_pens[100].x, g_pens[99].x);
  EXPECT_EQ(g_pens[100].y, g_pens[99].y);
  EXPECT_FLOAT_EQ(g_pens[150].x, 159.0f);
  qqstrk();  // empty buffer: nothing more
  EXPECT_EQ(g_pens.size(), 151u);
}

TEST_F(Pipeline, DrawIntoAnEmptyBufferStartsThePolyline) {
  xdraw(5.0f, 6.0f);
  xdraw(7.0f, 8.0f);
  qqstrk();
  expect_pens({{5, 6, 3}, {7, 8, 2}});
}

TEST_F(Pipeline, AffineTransformAppliesToBufferedPoints) {
  g_ivray.ibtrf = 1;
  float *t = g_scales.xbtrf;
  t[1] = 0.0f, t[2] = 1.0f, t[3] = 10.0f;  // x' = y + 10
  t[4] = 2.0f, t[5] = 0.0f, t[6] = -5.0f;  // y' = 2x - 5
  float xs[2] = {3.0f, 4.0f}, ys[2] = {100.0f, 200.0f};
  xline(xs, ys);
  qqstrk();
  expect_pens({{110, 1, 3}, {210, 3, 2}});
}

TEST_F(Pipeline, PlaneProjectionMapsTheAxisSystemOntoThePlane) {
  Ivray &iv = g_ivray;
  iv.ipl3d = 1;
  iv.nxaxis = 100;
  iv.nyaxis = 1100;
  iv.naxlen[1] = 1001;
  iv.naxlen[2] = 501;
  iv.nxorig = 7;
  iv.nyorig = 3;
  float *p = g_scales.xpl3d;
  // Corner (1, 2, 0), x axis along (2, 0, 0), y axis along (0, 0, 4).
  const float plane[10] = {0, 1, 2, 0, 2, 0, 0, 0, 0, 4};
  for (int i = 1; i <= 9; ++i) p[i] = plane[i];
  float *m = g_scales.xpmat;
  const float mat[13] = {0, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 10};  // x X, y Z, D = Z + 10
  for (int i = 1; i <= 12; ++i) m[i] = mat[i];
  g_xvray.x3dscl = 100.0f;
  g_xvray.x3dcx = 1000.0f;
  g_xvray.y3dcy = 800.0f;
  // Corner, end of the x axis, top of the y axis (origin shift included).
  struct Case {
    float x, y, wx, wy;
  } cases[] = {
      {107, 1103, 1000 + 1 * 100 / 10.0f + 7, 800 + 3},
      {1107, 1103, 1000 + 3 * 100 / 10.0f + 7, 800 + 3},
      {107, 603, 1000 + 1 * 100 / 14.0f + 7, 800 - 4 * 100 / 14.0f + 3},
  };
  for (const Case &c : cases) {
    float x = c.x, y = c.y;
    proj3d(&x, &y);
    EXPECT_NEAR(x, c.wx, 1e-3f);
    EXPECT_NEAR(y, c.wy, 1e-3f);
  }
}

// ---------------------------------------------------------------------------
// Pen routines
// ---------------------------------------------------------------------------

TEST_F(Pipeline, SolidLineAddsTheOriginShift) {
  g_ivray.nxorig = 100;
  g_ivray.nyorig = 50;
  line(10, 20, 30, 40);
  EXPECT_TRUE(g_pens.empty());  // still in the buffer
  qqstrk();
  expect_pens({{110, 70, 3}, {130, 90, 2}});
  EXPECT_FLOAT_EQ(g_xvray.xpenx, 130.0f);
  EXPECT_FLOAT_EQ(g_xvray.ypeny, 90.0f);
}

TEST_F(Pipeline, LineAtLevelZeroWarnsAndDrawsNothing) {
  MessageCapture cap;
  g_ivray.nlevel = 0;
  line(10, 20, 30, 40);
  pagera();
  qqstrk();
  EXPECT_TRUE(g_pens.empty());
  EXPECT_EQ(cap.text(),
            " <<<< Warning   3: Incorrect level in line!   (   0)\n"
            " <<<< Warning   3: Incorrect level in pagera!   (   0)\n");
}

TEST_F(Pipeline, PageBorderIgnoresOriginShiftAndPattern) {
  g_ivray.nxorig = 100;
  g_ivray.nyorig = 100;
  set_pattern({10, 10});
  pagera();
  EXPECT_TRUE(g_pens.empty());
  qqstrk();
  expect_pens({{0, 0, 3}, {0, 2099, 2}, {2969, 2099, 2}, {2969, 0, 2}, {0, 0, 2}});
}

TEST_F(Pipeline, OffsetLineMovesLeftOfItsDirection) {
  g_xvray.xoffln = 5.0f;
  strtqq(0.0f, 100.0f);
  EXPECT_EQ(g_ivray.imvpnd, 1);
  EXPECT_EQ(g_ivray.nplpts, 0);  // the move is owed
  connqq(50.0f, 100.0f);
  EXPECT_EQ(g_ivray.imvpnd, 0);
  EXPECT_FLOAT_EQ(g_xvray.xpenx, 50.0f);
  EXPECT_FLOAT_EQ(g_xvray.ypeny, 100.0f);
  // Upwards on the page: the left side is towards smaller x.
  connqq(50.0f, 0.0f);
  qqstrk();
  expect_pens({{0, 95, 3}, {50, 95, 2}, {45, 100, 2}, {45, 0, 2}});
}

TEST_F(Pipeline, DashPhaseCarriesOverFromCallToCall) {
  set_pattern({10, 10});
  strtqq(0.0f, 0.0f);
  connqq(15.0f, 0.0f);
  connqq(30.0f, 0.0f);
  qqstrk();
  expect_segments({{0, 0, 10, 0}, {20, 0, 30, 0}});
  // 30 units into a pattern of 20: the gap has just begun.
  EXPECT_EQ(g_ivray.ndshix, 2);
  EXPECT_EQ(g_ivray.idshpn, 1);
  EXPECT_NEAR(g_xvray.xdshrm, 10.0f, 1e-4f);
}

TEST_F(Pipeline, DashedOffsetLineIsWalkedOnTheOffsetCopy) {
  set_pattern({10, 5});
  g_xvray.xoffln = -3.0f;
  strtqq(0.0f, 100.0f);
  connqq(30.0f, 100.0f);
  qqstrk();
  expect_segments({{0, 103, 10, 103}, {15, 103, 25, 103}, {30, 103, 30, 103}});
}

// The walk over the part of a segment far beyond the clip window is done
// arithmetically; what is drawn must be what the full walk would draw.
TEST_F(Pipeline, FarOutsideDashesKeepThePhase) {
  set_pattern({10, 10});
  struct Case {
    const char *what;
    std::vector<float> xs;  // points on y = 500
    std::vector<Seg> want;
  } cases[] = {
      {"start far left, phase 0 at the border",
       {-100000.0f, 50.0f},
       {{0, 500, 10, 500}, {20, 500, 30, 500}, {40, 500, 50, 500}}},
      {"start far left, phase 5 at the border",
       {-100005.0f, 50.0f},
       {{0, 500, 5, 500}, {15, 500, 25, 500}, {35, 500, 45, 500}}},
      {"a whole segment beyond, then on",
       {-1005.0f, -5.0f, 50.0f},
       {{0, 500, 5, 500}, {15, 500, 25, 500}, {35, 500, 45, 500}}},
      {"end far right", {2940.0f, 1.0e7f}, {{2940, 500, 2950, 500}, {2960, 500, 2969, 500}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    g_pens.clear();
    inityp();
    strtqq(c.xs[0], 500.0f);
    for (size_t i = 1; i < c.xs.size(); ++i) connqq(c.xs[i], 500.0f);
    qqstrk();
    expect_segments(c.want);
  }
}

TEST_F(Pipeline, EndlessDashedLinesFinish) {
  set_pattern({1, 1});
  const auto t0 = std::chrono::steady_clock::now();
  struct Case {
    float x1, y1, x2, y2;
  } cases[] = {
      {0, 100, 1.0e30f, 100},         {-1.0e30f, -1.0e30f, 1.0e30f, 1.0e30f},
      {100, 100, kInf, 100},          {100, 100, kNaN, 100},
      {kNaN, kNaN, 500, 500},         {-3.0e38f, 10, 3.0e38f, 10},
      {1.0e30f, 5, 1.0e30f, 1.0e30f},
  };
  for (const Case &c : cases) {
    strtqq(c.x1, c.y1);
    connqq(c.x2, c.y2);
    qqstrk();
  }
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(secs, 5.0);
  for (const Seg &s : drawn()) {
    EXPECT_TRUE(s.x1 >= 0 && s.x1 <= 2969 && s.x2 >= 0 && s.x2 <= 2969);
    EXPECT_TRUE(s.y1 >= 0 && s.y1 <= 2099 && s.y2 >= 0 && s.y2 <= 2099);
  }
  // The pattern state is still one that the walk can go on with.
  EXPECT_GE(g_ivray.ndshix, 1);
  EXPECT_LE(g_ivray.ndshix, 2);
  EXPECT_TRUE(g_xvray.xdshrm >= 0.0f && g_xvray.xdshrm <= 1.0f);
}

TEST_F(Pipeline, DashesTooFineToShowAreDrawnSolidWithTheirPhase) {
  // A visible part of a million elements: one solid piece, and the phase
  // afterwards is that of the whole walk. A part of some thousands of
  // elements is still dashed element by element.
  set_window(0, 0, 2000000000, 2099);
  set_pattern({1, 2});
  strtqq(0.0f, 100.0f);
  connqq(1.5e6f + 1.0f, 100.0f);  // 500000 periods and one unit on
  qqstrk();
  const std::vector<Seg> solid_part = drawn();
  ASSERT_EQ(solid_part.size(), 1u);
  EXPECT_EQ(solid_part[0].x1, 0.0f);
  EXPECT_EQ(solid_part[0].x2, 1.5e6f + 1.0f);
  // One unit into the period: the dash is used up, the gap of 2 is next.
  EXPECT_EQ(g_ivray.ndshix, 2);
  EXPECT_EQ(g_ivray.idshpn, 1);
  EXPECT_FLOAT_EQ(g_xvray.xdshrm, 2.0f);
  g_pens.clear();
  set_pattern({1, 2});
  strtqq(0.0f, 200.0f);
  connqq(14998.5f, 200.0f);  // 10000 elements, ending in a gap
  qqstrk();
  const std::vector<Seg> dashes = drawn();
  ASSERT_EQ(dashes.size(), 5000u);
  EXPECT_EQ(dashes[4999].x1, 14997.0f);
  EXPECT_EQ(dashes[4999].x2, 14998.0f);
}

TEST_F(Pipeline, ZeroLengthElementsFinish) {
  // A pattern with an element of length 0 still advances by its others;
  // one that would need more steps than the walk may take draws solid.
  set_pattern({0, 3});
  const auto t0 = std::chrono::steady_clock::now();
  strtqq(0.0f, 100.0f);
  connqq(2000.0f, 100.0f);
  strtqq(0.0f, 300.0f);
  connqq(1.0e9f, 300.0f);
  qqstrk();
  EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(5));
  EXPECT_FALSE(drawn().empty());
}

// A PostScript plot on the given page with one long dotted line across it
// and a short solid one after it: the time it took and the file's size.
struct LongLine {
  double seconds;
  size_t bytes;
  std::string text;
};

LongLine long_dotted_line(int nx, int ny) {
  jqqlev(0, 3, "setup");
  g_ivray.nlevel = 0;
  page(nx, ny);
  metafl("POST");
  setfil("long.ps");
  testing::internal::CaptureStdout();
  const auto t0 = std::chrono::steady_clock::now();
  korini();
  dotl();
  line(0, 0, nx - 1, ny - 1);
  solid();
  line(0, 0, nx - 1, 0);
  korfin();
  const double secs = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  testing::internal::GetCapturedStdout();
  page(2970, 2100);
  const std::string text = slurp("long.ps");
  return {secs, text.size(), text};
}

TEST(LinePlot, DottedLineOnTheLargestPageEndsWithABoundedFile) {
  int st = 0;
  run_command("command -v gs", &st);
  if (st != 0) FAIL() << "ghostscript (gs) is not installed";
  TempDir dir;
  struct Case {
    int nx, ny;
  } cases[] = {{2099, INT_MAX}, {INT_MAX, INT_MAX}, {INT_MAX, 3}};
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.nx) + " x " + std::to_string(c.ny));
    const LongLine r = long_dotted_line(c.nx, c.ny);
    EXPECT_LT(r.seconds, 10.0);
    EXPECT_LT(r.bytes, 4000000u);
    EXPECT_NE(r.text.find("showpage"), std::string::npos);
    const std::string out =
        run_command("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage ./long.ps", &st);
    EXPECT_EQ(st, 0) << out;
  }
}

TEST_F(Pipeline, PatternWithoutElementsDrawsSolid) {
  g_ivray.ndshct = 0;
  strtqq(0, 0);
  connqq(100, 0);
  g_ivray.ndshct = 3;  // three elements that sum to nothing
  g_control.ndshln[1] = g_control.ndshln[2] = g_control.ndshln[3] = 0;
  connqq(200, 0);
  qqstrk();
  expect_segments({{0, 0, 100, 0}, {100, 0, 200, 0}});
}

// ---------------------------------------------------------------------------
// Rectangle clipping
// ---------------------------------------------------------------------------

TEST_F(Pipeline, LeavingAndReenteringTheWindow) {
  set_window(100, 100, 200, 200);
  xmove(150, 150);
  xdraw(250, 150);
  xdraw(150, 160);
  xdraw(160, 170);
  qqstrk();
  expect_pens({{150, 150, 3}, {200, 150, 2}, {200, 155, 3}, {150, 160, 2}, {160, 170, 2}});
}

TEST_F(Pipeline, SegmentsAgainstTheRectangle) {
  set_window(100, 100, 200, 200);
  struct Case {
    const char *what;
    float x1, y1, x2, y2;
    std::vector<Pen> want;
  } cases[] = {
      {"inside", 120, 130, 180, 190, {{180, 190, 2}}},
      {"on the border", 100, 100, 200, 100, {{200, 100, 2}}},
      {"both left, however long", -1.0e30f, 0, 99.9f, 1.0e30f, {}},
      {"both below", 0, 201, 300, 1.0e20f, {}},
      {"crossing the whole window", 0, 150, 300, 150, {{100, 150, 3}, {200, 150, 2}}},
      {"past a corner", 50, 140, 140, 50, {}},
      {"touching a corner", 50, 150, 150, 50, {{100, 100, 3}, {100, 100, 2}}},
      {"diagonal through two sides", 50, 100, 250, 200, {{100, 125, 3}, {200, 175, 2}}},
      {"leaving at the top", 150, 150, 150, -1.0e30f, {{150, 100, 2}}},
      {"NaN end", 150, 150, kNaN, 150, {}},
      {"infinite end", 150, 150, kInf, 150, {}},
      {"huge ends across", -3.0e38f, 150, 3.0e38f, 150, {{100, 150, 3}, {200, 150, 2}}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    g_pens.clear();
    clip2d(c.x1, c.y1, c.x2, c.y2);
    expect_pens(c.want);
  }
}

TEST_F(Pipeline, NonFinitePointsAreOutsideEveryWindow) {
  for (int circ = 0; circ <= 1; ++circ) {
    if (circ) circle(500, 500, 400);
    EXPECT_EQ(jqqclp(kNaN, 500), 1);
    EXPECT_EQ(jqqclp(500, kNaN), 1);
    EXPECT_EQ(jqqclp(kInf, 500), 1);
    EXPECT_EQ(jqqclp(500, -kInf), 1);
    EXPECT_EQ(jqqclp(500, 500), 0);
  }
  g_ivray.iclpcr = 0;
  // The segments from and to the NaN point are dropped; the pen then has to
  // move to the start of the next visible segment.
  xmove(kNaN, 10);
  xdraw(10, 10);
  xdraw(20, 10);
  xdraw(kNaN, kNaN);
  xdraw(30, 10);
  xdraw(40, 10);
  qqstrk();
  expect_pens({{10, 10, 3}, {20, 10, 2}, {30, 10, 3}, {40, 10, 2}});
}

TEST_F(Pipeline, PointClassesAgainstARectangle) {
  struct Case {
    float x, y;
    int cx, cy, out;
  } cases[] = {
      {5, 5, 2, 2, 0},  {0, 10, 2, 2, 0}, {-1, 5, 1, 2, 1},  {11, 5, 3, 2, 1},
      {5, -1, 2, 1, 1}, {5, 11, 2, 3, 1}, {-1, 11, 1, 3, 2}, {kNaN, 5, 3, 2, 1},
  };
  for (const Case &c : cases) {
    int cx = 0, cy = 0;
    EXPECT_EQ(chkval(c.x, c.y, &cx, &cy, 0, 0, 10, 10), c.out) << c.x << "," << c.y;
    EXPECT_EQ(cx, c.cx);
    EXPECT_EQ(cy, c.cy);
  }
}

// ---------------------------------------------------------------------------
// Circle clipping
// ---------------------------------------------------------------------------

TEST_F(Pipeline, SegmentsAgainstTheCircle) {
  circle(500, 500, 100);
  struct Case {
    const char *what;
    float x1, y1, x2, y2;
    std::vector<Pen> want;
    float tol;
  } cases[] = {
      {"chord left to right", 300, 500, 700, 500, {{600, 500, 3}, {400, 500, 2}}, 1e-3f},
      {"chord right to left", 700, 500, 300, 500, {{600, 500, 3}, {400, 500, 2}}, 1e-3f},
      {"vertical chord", 500, 300, 500, 700, {{500, 600, 3}, {500, 400, 2}}, 1e-3f},
      {"line misses the circle", 300, 700, 700, 700, {}, 0},
      {"crossings beyond the ends", 300, 500, 350, 500, {}, 0},
      {"short with an end outside", 599.98f, 500, 600.05f, 500, {}, 0},
      {"inside to outside", 500, 500, 700, 500, {{600, 500, 2}}, 0.1f},
      {"outside to inside", 500, 300, 500, 500, {{500, 400, 3}, {500, 500, 2}}, 0.1f},
      {"inside", 450, 450, 550, 550, {{550, 550, 2}}, 1e-3f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.what);
    g_pens.clear();
    clip2d(c.x1, c.y1, c.x2, c.y2);
    expect_pens(c.want, c.tol);
  }
}

TEST_F(Pipeline, GlobalAzimuthalMapDropsChords) {
  circle(500, 500, 100);
  g_ivray.iprojc = 31;
  g_ivray.imapgl = 1;
  clip2d(300, 500, 700, 500);
  EXPECT_TRUE(g_pens.empty());
  g_ivray.imapgl = 0;
  clip2d(300, 500, 700, 500);
  EXPECT_EQ(g_pens.size(), 2u);
}

TEST_F(Pipeline, CircleReachingBeyondThePageStaysOnIt) {
  circle(50, 50, 100);
  xmove(-40, 50);
  xdraw(100, 50);
  qqstrk();
  expect_pens({{0, 50, 3}, {100, 50, 2}});
  EXPECT_EQ(jqqclp(-40, 50), 1);
  EXPECT_EQ(jqqclp(10, 50), 0);
}

TEST_F(Pipeline, CircleClippingOnlyWithModeOne) {
  g_xvray.xclpcx = 500;
  g_xvray.yclpcy = 500;
  g_xvray.xclprd = 10;
  g_ivray.iclpcr = 2;  // not a circle mode: the rectangle holds
  EXPECT_EQ(jqqclp(700, 700), 0);
  clip2d(300, 500, 700, 500);
  expect_pens({{700, 500, 2}});
}

// ---------------------------------------------------------------------------
// Geometric helpers
// ---------------------------------------------------------------------------

TEST(LineGeometry, CrossingsOfALineWithAnEllipse) {
  struct Case {
    float a, b, x1, y1, x2, y2;
    int n;
    float xs0, ys0, xs1, ys1;
  } cases[] = {
      {100, 100, -200, 0, 200, 0, 2, 100, 0, -100, 0},
      {100, 50, 0, -200, 0.05f, 200, 2, 0, 50, 0, -50},  // taken as vertical
      {100, 100, -200, 100, 200, 100, 1, 0, 100, 0, 100},
      {100, 100, -200, 150, 200, 150, 0, 0, 0, 0, 0},
      {100, 100, 150, -10, 150, 10, 0, 0, 0, 0, 0},
      {100, 100, -100, -100, 100, 100, 2, 70.7107f, 70.7107f, -70.7107f, -70.7107f},
  };
  for (const Case &c : cases) {
    float xs[2] = {0, 0}, ys[2] = {0, 0};
    ASSERT_EQ(cutcrc(c.a, c.b, c.x1, c.y1, c.x2, c.y2, xs, ys), c.n);
    if (c.n == 0) continue;
    EXPECT_NEAR(xs[0], c.xs0, 1e-3f);
    EXPECT_NEAR(ys[0], c.ys0, 1e-3f);
    EXPECT_NEAR(xs[1], c.xs1, 1e-3f);
    EXPECT_NEAR(ys[1], c.ys1, 1e-3f);
  }
}

TEST(LineGeometry, CutsAndAngles) {
  g_xvray.xeps = 1.0e-35f;
  EXPECT_FLOAT_EQ(xcut(0, 0, 10, 20, 5), 2.5f);
  EXPECT_FLOAT_EQ(ycut(0, 0, 10, 20, 5), 10.0f);
  EXPECT_FLOAT_EQ(xcut(3, 7, 9, 7, 100), 3.0f);  // horizontal line: x1
  EXPECT_FLOAT_EQ(ycut(3, 7, 3, 9, 100), 7.0f);  // vertical line: y1
  g_xvray.xeps = 0.0f;                           // before the defaults
  EXPECT_FLOAT_EQ(xcut(3, 7, 9, 7, 100), 3.0f);
  g_xvray.xeps = 1.0e-35f;
  EXPECT_FLOAT_EQ(qqatan(5, 1e-7f), 1.570796f);
  EXPECT_FLOAT_EQ(qqatan(0, 0), 1.570796f);
  EXPECT_FLOAT_EQ(qqatan(-5, -1e-6f), -1.570796f);
  EXPECT_FLOAT_EQ(qqatan(1, -1), static_cast<float>(std::atan2(1.0, -1.0)));
}

TEST(LineGeometry, PerspectiveAndAffineTransform) {
  float *m = g_scales.xpmat;
  const float mat[13] = {0, 1, 2, 3, 4, 5, 6, 7, 8, 0, 0, 2, 6};
  for (int i = 1; i <= 12; ++i) m[i] = mat[i];
  g_xvray.x3dscl = 10.0f;
  g_xvray.x3dcx = 100.0f;
  g_xvray.y3dcy = 200.0f;
  // (1, 1, 1): numerators 10 and 26, denominator 8.
  EXPECT_FLOAT_EQ(x3dabs(1, 1, 1), 10.0f * 10.0f / 8.0f + 100.0f);
  EXPECT_FLOAT_EQ(y3dabs(1, 1, 1), -26.0f * 10.0f / 8.0f + 200.0f);
  float *t = g_scales.xbtrf;
  const float tr[7] = {0, 1, 2, 3, 4, 5, 6};
  for (int i = 1; i <= 6; ++i) t[i] = tr[i];
  float x = 10, y = 20;
  btrf01(&x, &y);  // both from the old x and y
  EXPECT_FLOAT_EQ(x, 53.0f);
  EXPECT_FLOAT_EQ(y, 146.0f);
}

// ---------------------------------------------------------------------------
// Routing: hidden-line horizons, then shielding, then the device
// ---------------------------------------------------------------------------

class Routing : public Pipeline {
 protected:
  void SetUp() override {
    Pipeline::SetUp();
    g_ivray.nshuse = 0;
    g_ivray.ishlow = 0;
    g_ivray.nlnwid = 1;
  }
  void TearDown() override {
    g_ivray.ihlmod = 0;
    dhline(0, 0, 999);
    g_ivray.nshreg = 0;
    g_ivray.nshuse = 0;
    g_ivray.nshusr = 0;
    g_ivray.nlnwid = 1;
    Pipeline::TearDown();
  }
  // A shield rectangle, corners included.
  static void region(float x1, float y1, float x2, float y2) {
    const float v[4] = {x1, y1, x2, y2};
    qqbl07(1, v, nullptr, 4);
  }
  static void hidden_on() {
    g_ivray.ihlupd = 1;
    g_ivray.ihlhor = 0;
    g_ivray.ihlclr = 0;
    dhline(0, 0, 0);
    g_ivray.ihlmod = 1;
  }
  static void line2(float x1, float y1, float x2, float y2) {
    xmove(x1, y1);
    xdraw(x2, y2);
    qqstrk();
  }
};

// A drawn piece lies in the box (borders excluded) when its midpoint does.
bool crosses_box(const Seg &s, float x1, float y1, float x2, float y2) {
  const float mx = 0.5f * (s.x1 + s.x2), my = 0.5f * (s.y1 + s.y2);
  return mx > x1 && mx < x2 && my > y1 && my < y2;
}

TEST_F(Routing, ShieldRegionsInterruptLinesOnEveryRoute) {
  region(400, 400, 600, 600);
  struct Case {
    const char *name;
    int window_x0;  // a window left of the line start sends it through clip2d
    int hidden;
  } cases[] = {
      {"stroker", 0, 0}, {"clip2d", 200, 0}, {"horizons", 0, 1}, {"horizons, clip2d", 200, 1}};
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    set_window(c.window_x0, 0, 2969, 2099);
    if (c.hidden) hidden_on();
    g_pens.clear();
    line2(100, 500, 900, 500);
    const float x0 = static_cast<float>(std::max(c.window_x0, 100));
    expect_segments({{x0, 500, 400, 500}, {600, 500, 900, 500}}, 0.01f);
    // Across the region the pen only moves.
    for (const Seg &s : drawn()) EXPECT_FALSE(crosses_box(s, 400, 400, 600, 600));
    g_ivray.ihlmod = 0;
  }
}

TEST_F(Routing, HorizonsComeBeforeShielding) {
  region(400, 400, 600, 600);
  hidden_on();
  line2(100, 500, 900, 500);
  line2(100, 700, 900, 700);
  // Between the horizons: hidden, region or not.
  g_pens.clear();
  line2(150, 600, 850, 600);
  EXPECT_TRUE(drawn().empty());
  // Beyond them: drawn where no region is.
  g_pens.clear();
  line2(100, 450, 900, 450);
  expect_segments({{100, 450, 400, 450}, {600, 450, 900, 450}}, 0.01f);
}

TEST_F(Routing, NoStrayPieceFromTheEndOfTheLastLine) {
  // With horizons and a region, the shield-aware drawing continues from the
  // last point it knows. A new polyline must tell it where it starts, also
  // when the start is a crossing of the clip window.
  for (int window_x0 : {0, 150}) {
    SCOPED_TRACE(window_x0);
    set_window(window_x0, 0, 2969, 2099);
    region(400, 400, 600, 600);
    hidden_on();
    line2(100, 300, 900, 300);  // ends far right of the next line
    g_pens.clear();
    line2(100, 800, 300, 800);
    const float x0 = static_cast<float>(std::max(window_x0, 100));
    expect_segments({{x0, 800, 300, 800}}, 0.01f);
    g_ivray.ihlmod = 0;
    g_ivray.nshreg = 0;
    g_ivray.nshuse = 0;
  }
}

TEST_F(Routing, ThickOutlinesAreShieldedAndHidden) {
  g_ivray.nlnwid = 6;
  g_ivray.nlncap = 1;
  region(400, 400, 600, 600);
  g_pens.clear();
  line2(100, 500, 900, 500);
  ASSERT_GT(drawn().size(), 6u);
  for (const Seg &s : drawn()) EXPECT_FALSE(crosses_box(s, 400, 400, 600, 600));
  // Thick lines between the horizons leave nothing, outlines included.
  g_ivray.nlnwid = 1;
  hidden_on();
  line2(100, 300, 900, 300);
  line2(100, 700, 900, 700);
  g_ivray.nlnwid = 6;
  g_pens.clear();
  line2(150, 350, 850, 350);
  line2(150, 650, 850, 650);
  EXPECT_TRUE(drawn().empty());
}

// ---------------------------------------------------------------------------
// A whole PostScript plot, judged by ghostscript
// ---------------------------------------------------------------------------

// Makes a PostScript plot of the given drawing with the clip window x
// 500..1500, y 400..1200.
void postscript_plot(const char *file, void (*draw)()) {
  jqqlev(0, 3, "setup");
  g_ivray.nlevel = 0;
  metafl("POST");
  setfil(file);
  testing::internal::CaptureStdout();
  korini();
  g_ivray.nclpwn[1] = 500;
  g_ivray.nclpwn[2] = 400;
  g_ivray.nclpwn[3] = 1500;
  g_ivray.nclpwn[4] = 1200;
  draw();
  korfin();
  testing::internal::GetCapturedStdout();
}

// The bounding box that ghostscript finds for a file.
bool bounding_box(const char *file, float box[4]) {
  int st = 0;
  const std::string out =
      run_command(std::string("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox ./") + file, &st);
  const size_t at = out.find("%%HiResBoundingBox:");
  if (st != 0 || at == std::string::npos) return false;
  return std::sscanf(out.c_str() + at, "%%%%HiResBoundingBox: %f %f %f %f", &box[0], &box[1],
                     &box[2], &box[3]) == 4;
}

TEST(LinePlot, ClippedDashedLinesStayInTheWindowOfAPostScriptPage) {
  int st = 0;
  run_command("command -v gs", &st);
  if (st != 0) FAIL() << "ghostscript (gs) is not installed";
  TempDir dir;
  // The reference: the border of the clip window itself.
  postscript_plot("frame.ps", [] {
    xmove(500, 400);
    xdraw(1500, 400);
    xdraw(1500, 1200);
    xdraw(500, 1200);
    xdraw(500, 400);
  });
  postscript_plot("dashes.ps", [] {
    dash();
    for (int i = 0; i < 40; ++i) {
      strtqq(-1.0e6f, 300.0f + 25.0f * i);
      connqq(1.0e6f, 1300.0f - 25.0f * i);
    }
    solid();
    line(0, 0, 2969, 2099);
    line(1000, -1000000, 1000, 1000000);
  });
  const std::string out =
      run_command("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage ./dashes.ps", &st);
  EXPECT_EQ(st, 0) << out;
  float frame[4], lines[4];
  ASSERT_TRUE(bounding_box("frame.ps", frame));
  ASSERT_TRUE(bounding_box("dashes.ps", lines));
  const float slack = 0.5f;  // points
  EXPECT_GE(lines[0], frame[0] - slack);
  EXPECT_GE(lines[1], frame[1] - slack);
  EXPECT_LE(lines[2], frame[2] + slack);
  EXPECT_LE(lines[3], frame[3] + slack);
  // The lines reach across the window: the vertical line spans it in one
  // direction, the dashes in the other (up to one dash short).
  const float w = frame[2] - frame[0], h = frame[3] - frame[1];
  EXPECT_GT(lines[2] - lines[0], 0.95f * w);
  EXPECT_GT(lines[3] - lines[1], 0.95f * h);
}

}  // namespace
