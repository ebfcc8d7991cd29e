// Scaling, the user-to-plot transform, automatic scaling and the clip box of
// the axis system.
#include <cmath>
#include <limits>

#include "axis_fixture.h"

namespace {

// Adds a fixed axis system to the base fixture: origin at (300, 1800), 1000 units wide and 700
// high. Index 1 of the axis arrays is x and index 2 is y.
class Scaling : public AxisPlot {
 protected:
  void SetUp() override {
    AxisPlot::SetUp();
    Ivray &iv = g_ivray;
    iv.nxaxis = 300;
    iv.nyaxis = 1800;
    // A length of n units spans n - 1 steps, so x runs from 300 to 1299 and y from 1800 up the
    // page to 1101.
    iv.naxlen[1] = 1000;
    iv.naxlen[2] = 700;
  }
};

TEST_F(Scaling, LinearAxesMapTheirEndsOntoTheAxisEnds) {
  // Per axis the arguments are start, end, first label and step. Ten user units share 999 steps,
  // so 5 lies at 300 + 499.5 = 799.5.
  sxyscl(0, 10, 0, 2, 0, 5, 0, 1);
  EXPECT_EQ(nxposn(0.0f), 300);
  EXPECT_EQ(nxposn(10.0f), 1299);
  EXPECT_EQ(nxposn(5.0f), 800);  // 799.5 rounds up
  EXPECT_FLOAT_EQ(xposn(5.0f), 799.5f);
  EXPECT_EQ(nyposn(0.0f), 1800);
  EXPECT_EQ(nyposn(5.0f), 1101);  // larger values lie higher on the page
  EXPECT_FLOAT_EQ(yposn(2.5f), 1450.5f);
  EXPECT_FLOAT_EQ(g_xvray.xusmin, 0.0f);
  EXPECT_FLOAT_EQ(g_xvray.xusmax, 10.0f);
}

TEST_F(Scaling, ABackwardScalingRunsTheOtherWayWithOrderedUserLimits) {
  // The start 10 stays at the axis origin, while the stored user limits are put in ascending order
  // whatever the direction.
  sxyscl(10, 0, 10, -2, 5, 0, 5, -1);
  EXPECT_EQ(nxposn(10.0f), 300);
  EXPECT_EQ(nxposn(0.0f), 1299);
  EXPECT_EQ(nyposn(5.0f), 1800);
  EXPECT_FLOAT_EQ(g_xvray.xusmin, 0.0f);
  EXPECT_FLOAT_EQ(g_xvray.xusmax, 10.0f);
  EXPECT_FLOAT_EQ(g_xvray.yusmin, 0.0f);
  EXPECT_FLOAT_EQ(g_xvray.yusmax, 5.0f);
}

TEST_F(Scaling, LogarithmicAxesTakeExponentsAndGiveValueLimits) {
  // The flags must be set before sxyscl. Its limits are then exponents, while nxposn still takes
  // plain values: 100 has exponent 2, two thirds of the way from 0 to 3.
  g_ivray.ilogax[1] = 1;
  g_ivray.ilogax[2] = 1;
  sxyscl(0, 3, 0, 1, -1, 1, -1, 1);
  EXPECT_EQ(nxposn(1.0f), 300);
  EXPECT_EQ(nxposn(100.0f), 966);  // 300 + 2/3 * 999
  EXPECT_EQ(nxposn(1000.0f), 1299);
  // The value 1 has exponent 0, the middle of -1 to 1, so the exact position 1450.5 is rounded up
  // to 1451.
  EXPECT_EQ(nyposn(1.0f), 1800 - 349);  // 1800 - 349.5, rounded
  EXPECT_FLOAT_EQ(g_xvray.xusmin, 1.0f);
  EXPECT_FLOAT_EQ(g_xvray.xusmax, 1000.0f);
  EXPECT_FLOAT_EQ(g_xvray.yusmin, 0.1f);
  // With automatic scaling the user limits are the data limits.
  g_scales.iautos[1] = 1;
  // The scaling still runs from 1 to 1000; the stored user limits alone shrink to 3 and 700.
  g_scales.xautmn[1] = 3.0f;
  g_scales.xautmx[1] = 700.0f;
  sxyscl(0, 3, 0, 1, -1, 1, -1, 1);
  EXPECT_FLOAT_EQ(g_xvray.xusmin, 3.0f);
  EXPECT_FLOAT_EQ(g_xvray.xusmax, 700.0f);
}

TEST_F(Scaling, MovedOffsetsAreUsedByTheTransform) {
  sxyscl(0, 10, 0, 2, 0, 5, 0, 1);
  // Both axes start at 0, so the position of 0 is the offset itself. The transform has to read it
  // at call time and not keep 300 and 1800 from sxyscl.
  g_xvray.xscoff = 100.0f;
  g_xvray.yscoff = 1000.0f;
  EXPECT_EQ(nxposn(0.0f), 100);
  EXPECT_EQ(nyposn(0.0f), 1000);
}

TEST_F(Scaling, RoundedPositionsSaturateForNonFiniteAndHugeResults) {
  sxyscl(0, 10, 0, 2, 0, 5, 0, 1);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  EXPECT_EQ(nxposn(1e30f), 1000000000);
  EXPECT_EQ(nxposn(-1e30f), -1000000000);
  EXPECT_EQ(nxposn(inf), 1000000000);
  // The y factor is negative because larger values lie higher, so positive infinity saturates at
  // the lower bound. NaN has no sign to follow and gives the upper bound on both axes.
  EXPECT_EQ(nyposn(inf), -1000000000);
  EXPECT_EQ(nxposn(nan), 1000000000);
  EXPECT_EQ(nyposn(nan), 1000000000);
  // A zero range gives an infinite factor; the rounded form still returns.
  sxyscl(1, 1, 1, 1, 0, 5, 0, 1);
  // The value 2 lies above the start 1, and a positive difference times the infinite factor
  // saturates upwards.
  EXPECT_EQ(nxposn(2.0f), 1000000000);
}

TEST_F(Scaling, ArraysAreClampedAndNonpositiveLogValuesReplaced) {
  sxyscl(0, 10, 0, 2, 0, 5, 0, 1);
  // trfrel overwrites the arrays with plot coordinates. At 99.9 units per user unit 1e9 would land
  // near 1e11 and is cut to 1e6; in y the signs are exchanged.
  float x[3] = {0.0f, 1e9f, -1e9f};
  float y[3] = {5.0f, -1e9f, 1e9f};
  trfrel(x, y, 3);
  EXPECT_FLOAT_EQ(x[0], 300.0f);
  EXPECT_EQ(x[1], 1e6f);
  EXPECT_EQ(x[2], -1e6f);
  EXPECT_FLOAT_EQ(y[0], 1101.0f);
  EXPECT_EQ(y[1], 1e6f);
  EXPECT_EQ(y[2], -1e6f);

  g_ivray.ilogax[1] = 1;
  g_ivray.ilogax[2] = 1;
  sxyscl(-1, 2, -1, 1, -1, 2, -1, 1);
  // With the flag set, values of zero or less are replaced by ten to the power xneglg, here 0.1,
  // before the logarithm is taken.
  g_ivray.ineglg = 1;
  g_xvray.xneglg = -1.0f;
  float lx[2] = {0.0f, -5.0f};
  float ly[2] = {0.0f, 10.0f};
  trfrel(lx, ly, 2);
  EXPECT_FLOAT_EQ(lx[0], xposn(0.1f));  // the exponent -1
  EXPECT_FLOAT_EQ(lx[1], xposn(0.1f));
  EXPECT_FLOAT_EQ(ly[0], yposn(0.1f));
  EXPECT_FLOAT_EQ(ly[1], yposn(10.0f));
  // Without the replacement a nonpositive value lies at the far end below
  // the axis start.
  g_ivray.ineglg = 0;
  float nx[1] = {0.0f};
  float ny[1] = {-3.0f};
  trfrel(nx, ny, 1);
  // The logarithm has no finite value here, so the clamp decides: far left in x and, because y
  // runs downwards, far below in y.
  EXPECT_EQ(nx[0], -1e6f);
  EXPECT_EQ(ny[0], 1e6f);
}

TEST_F(Scaling, LinesInUserCoordinatesReachTheDeviceWithTheOriginShift) {
  sxyscl(0, 10, 0, 2, 0, 5, 0, 1);
  // The page origin is added on the way to the device, after the user transform: 300 + 10 = 310,
  // and 1800 - 20 = 1780.
  g_ivray.nxorig = 10;
  g_ivray.nyorig = -20;
  rlstrt(0.0f, 0.0f);
  rlconn(10.0f, 5.0f);
  rlconn(1e20f, 5.0f);  // clamped, then clipped at the page
  const std::vector<Pen> p = pens();
  ASSERT_GE(p.size(), 3u);
  EXPECT_FLOAT_EQ(p[0].x, 310.0f);
  EXPECT_FLOAT_EQ(p[0].y, 1780.0f);
  // Pen 3 moves without drawing and pen 2 draws.
  EXPECT_EQ(p[0].pen, 3);
  EXPECT_FLOAT_EQ(p[1].x, 1309.0f);
  EXPECT_FLOAT_EQ(p[1].y, 1081.0f);
  EXPECT_EQ(p[1].pen, 2);
  EXPECT_FLOAT_EQ(p.back().x, static_cast<float>(g_ivray.nxpage));
}

// ---------------------------------------------------------------------------
// Automatic scaling
// ---------------------------------------------------------------------------

struct AutoCase {
  const char *what;
  // Axis index, axis length in plot units, logarithmic flag and label kind, where kind 1 selects
  // time steps.
  int iax, len, log, kind;
  float dmin, dmax;
  // Expected start, end, first label and step. On a logarithmic axis these are exponents although
  // dmin and dmax are plain values.
  float a, e, org, step;
  int digits;  // -2: not checked (time mode)
};

// Inheriting from Scaling runs its SetUp before every case, so a case overrides just the axis it
// names.
class AutoScaling : public Scaling, public ::testing::WithParamInterface<AutoCase> {};

// gtest finds this by argument type and prints the description in place of the raw bytes of the
// struct.
void PrintTo(const AutoCase &c, std::ostream *os) { *os << c.what; }

TEST_P(AutoScaling, ChoosesLimitsFirstLabelAndStep) {
  const AutoCase &c = GetParam();
  Ivray &iv = g_ivray;
  iv.naxlen[c.iax] = c.len;
  iv.ilogax[c.iax] = c.log;
  iv.ilbknd[c.iax] = c.kind;
  g_scales.iautos[c.iax] = 1;
  g_scales.xautmn[c.iax] = c.dmin;
  g_scales.xautmx[c.iax] = c.dmax;
  // No case expects 99, so an output that gscale leaves unwritten is noticed.
  float a = 99, e = 99, o = 99, s = 99;
  gscale(&a, &e, &o, &s, c.iax);
  // The tolerance is relative for large values and never falls below 1e-5, so an expected 0 can
  // still be matched.
  EXPECT_NEAR(a, c.a, 1e-5f * std::max(1.0f, std::fabs(c.a))) << c.what;
  EXPECT_NEAR(e, c.e, 1e-5f * std::max(1.0f, std::fabs(c.e))) << c.what;
  EXPECT_NEAR(o, c.org, 1e-5f * std::max(1.0f, std::fabs(c.org))) << c.what;
  EXPECT_NEAR(s, c.step, 1e-5f * std::max(1.0f, std::fabs(c.step))) << c.what;
  if (c.digits != -2) {
    EXPECT_EQ(iv.ndigit[c.iax], c.digits) << c.what;
  }
}

// Data from 0 to 37 start from a step of 10 with leading digit 3. Halving gives about 6 intervals:
// 1400 / 6 = 233 passes the bound of 200 for x, 700 / 6 = 116 passes the bound of 100 for y, and
// 500 / 6 = 83 fails it, so that axis keeps 10. The first label is the first multiple of the step
// not below the start: -3.7 with step 2 gives -2, and 130 with step 60 gives 180.
INSTANTIATE_TEST_SUITE_P(
    Cases, AutoScaling,
    ::testing::Values(
        AutoCase{"digit 3 at 10, 1400/6 >= 200: halved", 1, 1400, 0, 0, 0, 37, 0, 37, 0, 5, -1},
        AutoCase{"digit 3 on a 700-unit y axis: 116 >= 100", 2, 700, 0, 0, 0, 37, 0, 37, 0, 5, -1},
        AutoCase{"digit 3 on a 500-unit y axis: whole decade", 2, 500, 0, 0, 0, 37, 0, 37, 0, 10,
                 -1},
        AutoCase{"digit 7 at 0.1, long axis", 1, 1400, 0, 0, 0.2f, 0.95f, 0.2f, 0.95f, 0.2f, 0.1f,
                 1},
        AutoCase{"digit 7 at 0.1, short axis: doubled", 1, 1000, 0, 0, 0.2f, 0.95f, 0.2f, 0.95f,
                 0.2f, 0.2f, 1},
        AutoCase{"digit 1, 1400/5 >= 200: fifth, negative start", 1, 1400, 0, 0, -3.7f, 12, -3.7f,
                 12, -2, 2, -1},
        AutoCase{"digit 1 below 1: fifth, one more digit", 1, 1400, 0, 0, 0.03f, 0.15f, 0.03f,
                 0.15f, 0.04f, 0.02f, 2},
        AutoCase{"digit 1, 900/5 < 200: half", 1, 900, 0, 0, 0, 1.5f, 0, 1.5f, 0, 0.5f, 1},
        AutoCase{"first label on a multiple is the start", 1, 1400, 0, 0, 20, 57, 20, 57, 20, 5,
                 -1},
        AutoCase{"decades: digit 3 keeps whole decades", 1, 1400, 1, 0, 1, 1000, 0, 3, 0, 1, -1},
        AutoCase{"decades: digit 1 at 10 on a long axis", 1, 1400, 1, 0, 1e-5f, 1e10f, -5, 10, -4,
                 2, -1},
        AutoCase{"time: 90 s gives 20 s steps", 1, 1400, 0, 1, 100, 190, 100, 190, 100, 20, -2},
        AutoCase{"time: 2 minutes in 1-minute steps, first multiple", 1, 1400, 0, 1, 130, 250, 130,
                 250, 180, 60, -2},
        AutoCase{"time: 3 days give 12-hour steps", 1, 1400, 0, 1, 0, 259200, 0, 259200, 0, 43200,
                 -2},
        AutoCase{"time: 30 hours give 4-hour steps", 1, 1400, 0, 1, 0, 108000, 0, 108000, 0, 14400,
                 -2},
        AutoCase{"time: 10 hours give 2-hour steps", 1, 1400, 0, 1, 0, 36000, 0, 36000, 0, 7200,
                 -2}));

TEST_F(Scaling, TimeScalingChoosesTheLabelForm) {
  Ivray &iv = g_ivray;
  iv.ilbknd[1] = 1;
  g_scales.iautos[1] = 1;
  g_scales.xautmn[1] = 0;
  g_scales.xautmx[1] = 90;
  float a, e, o, s;
  gscale(&a, &e, &o, &s, 1);
  // Besides the step, gscale also picks the time format from the range: 90 seconds give form 2,
  // and 259200 seconds, three days, give form 0.
  EXPECT_EQ(iv.itimfm, 2);
  g_scales.xautmx[1] = 259200;
  gscale(&a, &e, &o, &s, 1);
  EXPECT_EQ(iv.itimfm, 0);
}

TEST_F(Scaling, NoAutomaticScalingLeavesTheValues) {
  float a = 1, e = 2, o = 3, s = 4;
  // The data limits are set below but must be ignored while this flag is 0; all four arguments
  // keep what the caller put in.
  g_scales.iautos[1] = 0;
  g_scales.xautmn[1] = -100;
  g_scales.xautmx[1] = 100;
  gscale(&a, &e, &o, &s, 1);
  EXPECT_EQ(a, 1);
  EXPECT_EQ(e, 2);
  EXPECT_EQ(o, 3);
  EXPECT_EQ(s, 4);
}

TEST_F(Scaling, NonpositiveLogDataLimitsWarnAndAreReplaced) {
  Ivray &iv = g_ivray;
  iv.ilogax[1] = 1;
  iv.ilglab[1] = 2;
  g_scales.iautos[1] = 1;
  g_scales.xautmn[1] = 0;
  g_scales.xautmx[1] = 1000;
  float a, e, o, s;
  // The name given here is the one that ends the warning texts checked below.
  jqqlev(1, 3, "graf");
  gscale(&a, &e, &o, &s, 1);
  // The replacement 0.1 has exponent -1. It is also written back to the data limits, and the label
  // form 2 falls back to 1.
  EXPECT_FLOAT_EQ(a, -1.0f);
  EXPECT_FLOAT_EQ(e, 3.0f);
  EXPECT_FLOAT_EQ(g_scales.xautmn[1], 0.1f);
  EXPECT_EQ(iv.ilglab[1], 1);
  EXPECT_NE(
      messages().find("Warning  23: Non positive minimum for log scaling (set to 0.1) in graf"),
      std::string::npos);
  g_scales.xautmn[1] = 10;
  g_scales.xautmx[1] = -4;
  gscale(&a, &e, &o, &s, 1);
  // The replaced maximum 1.0 has exponent 0. The minimum 10 is valid and causes no second warning
  // of its kind.
  EXPECT_FLOAT_EQ(e, 0.0f);
  EXPECT_FLOAT_EQ(g_scales.xautmx[1], 1.0f);
  EXPECT_NE(
      messages().find("Warning  24: Non positive maximum for log scaling (set to 1.0) in graf"),
      std::string::npos);
}

TEST_F(Scaling, EmptyReversedAndNonFiniteDataRangesEnd) {
  const float inf = std::numeric_limits<float>::infinity();
  const float nan = std::numeric_limits<float>::quiet_NaN();
  // An empty range, a reversed one, infinite and NaN limits, and one close to the largest float,
  // where computing a step can easily overflow.
  const float lims[][2] = {{5, 5}, {10, -3}, {0, inf}, {nan, 1}, {-inf, inf}, {0, 3e38f}};
  g_scales.iautos[1] = 1;
  for (int kind = 0; kind <= 1; ++kind) {
    g_ivray.ilbknd[1] = kind;
    for (const auto &l : lims) {
      g_scales.xautmn[1] = l[0];
      g_scales.xautmx[1] = l[1];
      float a = 0, e = 0, o = 0, s = 0;
      gscale(&a, &e, &o, &s, 1);  // must return
      if (std::isfinite(l[0]) && std::isfinite(l[1])) {
        EXPECT_FLOAT_EQ(a, l[0]);
        EXPECT_FLOAT_EQ(e, l[1]);
        // The step must be positive even for an empty or reversed range, since a loop over labels
        // would not advance with a step of 0.
        EXPECT_TRUE(std::isfinite(s) && s > 0) << l[0] << " " << l[1];
      } else {
        // Bad limits are passed on rather than replaced, so at least one of the two remains
        // non-finite.
        EXPECT_FALSE(std::isfinite(a) && std::isfinite(e));
      }
    }
  }
}

// ---------------------------------------------------------------------------
// Clip box, clip circle and clipping to the axis system
// ---------------------------------------------------------------------------

TEST_F(Scaling, ClipBoxOnAFileDeviceLiesOneUnitInside) {
  Ivray &iv = g_ivray;
  // A margin of -1 shrinks the box by one unit on each side. Entries 1 to 4 are left, top, right
  // and bottom: 306, 1109, 1303 and 1806.
  iv.nclpbr = -1;
  iv.nxorig = 5;
  iv.nyorig = 7;
  setclp();
  EXPECT_EQ(iv.nclpax[1], 5 + 300 + 1);
  EXPECT_EQ(iv.nclpax[2], 7 + 1800 - 700 + 1 + 1);
  EXPECT_EQ(iv.nclpax[3], 5 + 300 + 1000 - 1 - 1);
  EXPECT_EQ(iv.nclpax[4], 7 + 1800 - 1);
  // The axis ends are kept without the page origin, unlike the box and the circle centre.
  EXPECT_EQ(iv.nxaxen, 1299);
  EXPECT_EQ(iv.nyaxen, 1101);
  EXPECT_FLOAT_EQ(g_xvray.xclpcx, 500.0f + 300 + 5);
  EXPECT_FLOAT_EQ(g_xvray.yclpcy, 1800 + 7 - 350.0f);
  // The circle takes half the shorter axis length, 350, less the margin of one unit.
  EXPECT_FLOAT_EQ(g_xvray.xclprd, 350.0f - 1);
}

TEST_F(Scaling, ClipBoxOnAWindowLiesOneDeviceUnitAndOnePlotUnitInside) {
  Ivray &iv = g_ivray;
  iv.idevic = 75;  // only the device code is read
  iv.nclpbr = -1;
  // 1 / 0.4 = 2.5 is rounded to 2, and with one further plot unit the box lies 3 units inside on
  // each side.
  g_xvray.xscale = 0.4f;  // one device unit = 2.5 plot units, rounded 2
  setclp();
  EXPECT_EQ(iv.nclpax[1], 300 + 3);
  EXPECT_EQ(iv.nclpax[3], 300 + 999 - 3);
  EXPECT_EQ(iv.nclpax[4], 1800 - 3);
  EXPECT_FLOAT_EQ(g_xvray.xclprd, 349.0f);  // the unreplaced margin
  // Puts the device code back, as no window was opened for the one used above.
  iv.idevic = 201;
}

TEST_F(Scaling, ClipBoxWithAWideMarginStaysOnThePage) {
  Ivray &iv = g_ivray;
  // The left edge would be 300 - 5000 = -4700 and is held at 0; the other three edges are held at
  // the page limits in the same way.
  iv.nclpbr = 5000;
  setclp();
  EXPECT_EQ(iv.nclpax[1], 0);
  EXPECT_EQ(iv.nclpax[2], 0);
  EXPECT_EQ(iv.nclpax[3], iv.nxpage);
  EXPECT_EQ(iv.nclpax[4], iv.nypage);
}

TEST_F(Scaling, ClippingToTheAxisSystemNarrowsAndRestores) {
  Ivray &iv = g_ivray;
  // Computes the box in nclpax that sclpax cuts with, so it has to run first.
  setclp();
  iv.nclpwn[1] = 400;  // a user window overlapping the axis system
  iv.nclpwn[2] = 0;
  iv.nclpwn[3] = 2000;
  iv.nclpwn[4] = 1500;
  // The result is the overlap of both windows: the user window keeps its left and bottom edges,
  // which lie inside the axis box, and the box supplies top and right.
  sclpax(0);
  EXPECT_EQ(iv.iclpcr, 0);
  EXPECT_EQ(iv.nclpwn[1], 400);
  EXPECT_EQ(iv.nclpwn[2], iv.nclpax[2]);
  EXPECT_EQ(iv.nclpwn[3], iv.nclpax[3]);
  EXPECT_EQ(iv.nclpwn[4], 1500);
  sclpax(1);
  EXPECT_EQ(iv.nclpwn[1], 400);
  EXPECT_EQ(iv.nclpwn[2], 0);
  EXPECT_EQ(iv.nclpwn[3], 2000);
  EXPECT_EQ(iv.nclpwn[4], 1500);

  // A restore with nothing saved gives the whole page.
  sclpax(1);
  EXPECT_EQ(iv.nclpwn[1], 0);
  EXPECT_EQ(iv.nclpwn[2], 0);
  EXPECT_EQ(iv.nclpwn[3], iv.nxpage);
  EXPECT_EQ(iv.nclpwn[4], iv.nypage);
}

TEST_F(Scaling, ClippingModesAndTheHeldWindow) {
  Ivray &iv = g_ivray;
  setclp();
  // Mode 1 does not clip and mode 2 clips to the circle. Mode 0 decides by the map: an azimuthal
  // code such as 31 together with the global flag takes the circle, and the other combinations
  // narrow to the box.
  struct Case {
    int mode, proj, global, circle;
    bool narrowed;
  } cases[] = {
      {1, 0, 0, 0, false}, {2, 0, 0, 1, false}, {0, 31, 1, 1, false},
      {0, 31, 0, 0, true}, {0, 10, 1, 0, true}, {0, 0, 0, 0, true},
  };
  for (const Case &c : cases) {
    iv.iclpmd = c.mode;
    iv.iprojc = c.proj;
    iv.imapgl = c.global;
    // Opens the window to the full page width, so that a left edge equal to nclpax[1] can only
    // come from narrowing.
    iv.nclpwn[1] = 0;
    iv.nclpwn[3] = iv.nxpage;
    sclpax(0);
    EXPECT_EQ(iv.iclpcr, c.circle) << c.mode << " " << c.proj << " " << c.global;
    EXPECT_EQ(iv.nclpwn[1] == iv.nclpax[1], c.narrowed) << c.mode << " " << c.proj;
    // Each narrowing is undone before the next case, otherwise the saved window would carry over.
    sclpax(1);
    EXPECT_EQ(iv.iclpcr, 0);
    EXPECT_EQ(iv.nclpwn[1], 0);
  }
  iv.iclpmd = 0;
  iv.iprojc = 0;
  iv.imapgl = 0;
  // Held narrowing: neither call changes anything.
  iv.iclpkp = 2;
  // 123 is neither a page edge nor a box edge, so any write by sclpax would show.
  iv.nclpwn[1] = 123;
  sclpax(0);
  EXPECT_EQ(iv.nclpwn[1], 123);
  sclpax(1);
  EXPECT_EQ(iv.nclpwn[1], 123);
  iv.iclpkp = 0;
}

TEST_F(Scaling, NarrowingFlushesThePendingLine) {
  strtqq(10, 10);
  connqq(20, 20);
  // The line is still held back here. sclpax must send it out before changing the window, or it
  // would be clipped to the new one; the move and the draw then make two entries.
  EXPECT_TRUE(g_pens.empty());
  setclp();
  sclpax(0);
  EXPECT_EQ(g_pens.size(), 2u);
  sclpax(1);
}

TEST(Swap, ExchangesTwoReals) {
  float a = 1.5f, b = -2.0f;
  fswapq(&a, &b);
  EXPECT_EQ(a, -2.0f);
  EXPECT_EQ(b, 1.5f);
}

}  // namespace
