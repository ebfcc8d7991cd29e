// Two-dimensional axis systems: graf and endgrf, the axis check, crossed
// axes, side levels, ticks, names, centring (judged by ghostscript's bbox
// device), colours and legend entries.
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>

#include <unistd.h>

#include "axis_fixture.h"

namespace {

// Default geometry on the DA4L page: corner (494, 1799), axes 1980 by 1400.
constexpr int kX0 = 494, kY0 = 1799, kX1 = 494 + 1980 - 1, kY1 = 1799 - 1400 + 1;

class Graf : public AxisPlot {
 protected:
  // Segments of the pen stream that run along a line x = c (vertical) or
  // y = c (horizontal) over at least min units.
  int lines_at(bool vertical, float c, float min) {
    int n = 0;
    for (const Stroke &s : drawn()) {
      if (vertical && s.x1 == c && s.x2 == c && std::fabs(s.y2 - s.y1) >= min) ++n;
      if (!vertical && s.y1 == c && s.y2 == c && std::fabs(s.x2 - s.x1) >= min) ++n;
    }
    return n;
  }
  void expect_warning(int n, const char *text) {
    char want[160];
    std::snprintf(want, sizeof want, " <<<< Warning %3d: %s in graf!", n, text);
    EXPECT_NE(messages().find(want), std::string::npos) << want << "\n" << messages();
  }
};

TEST_F(Graf, DrawsFourAxesWithLabelsOnTheLowerAndLeftSides) {
  ASSERT_EQ(g_ivray.nxaxis, kX0);
  ASSERT_EQ(g_ivray.nyaxis, kY0);
  g_ivray.nframe = 0;
  graf(0, 10, 0, 2, 0, 5, 0, 1);
  EXPECT_EQ(g_ivray.nlevel, 2);
  qqstrk();
  EXPECT_GE(lines_at(false, kY0, 1979), 1);
  EXPECT_GE(lines_at(false, kY1, 1979), 1);
  EXPECT_GE(lines_at(true, kX0, 1399), 1);
  EXPECT_GE(lines_at(true, kX1, 1399), 1);
  // Lower ticks: majors every 2, minors between, alternately drawn.
  int major = 0, minor = 0;
  for (const Stroke &s : drawn()) {
    if (s.x1 != s.x2) continue;
    const float lo = std::min(s.y1, s.y2), hi = std::max(s.y1, s.y2);
    if (lo == kY0 && hi == kY0 + 24) ++major;
    if (lo == kY0 && hi == kY0 + 16) ++minor;
  }
  EXPECT_EQ(major, 6);
  EXPECT_EQ(minor, 5);
  const Extent all = extent_of(pens());
  EXPECT_GE(all.y0, kY1 - 24);  // upper side: ticks only
  // Right side: ticks only; the last lower label "10.0" sticks out by half.
  EXPECT_LE(all.x1, kX1 + nlmess("10.0") / 2 + 2);
  EXPECT_GT(all.y1, kY0 + 48);  // lower labels
  EXPECT_LT(all.x0, kX0 - 48);  // left labels
  // No label collides with an axis or its ticks.
  EXPECT_TRUE(pens_in(kX0 + 100, kY0 + 25, kX1 - 100, kY0 + 47).empty());
  EXPECT_TRUE(pens_in(kX0 - 47, kY1 + 100, kX0 - 25, kY0 - 100).empty());
}

TEST_F(Graf, TicksAreDrawnForwardsAndBackwardsInTurn) {
  clear_pens();
  markx(0, 2, 0, 1, 201, 16, 24, 1, 100, 1000, 0, 0, 1);
  const std::vector<Pen> p = pens();
  ASSERT_EQ(p.size(), 6u);
  EXPECT_EQ(p[0].y, 1000.0f);  // forwards: from the axis
  EXPECT_EQ(p[1].y, 1024.0f);
  EXPECT_EQ(p[2].y, 1024.0f);  // backwards
  EXPECT_EQ(p[3].y, 1000.0f);
  EXPECT_EQ(p[4].x, 300.0f);
}

TEST_F(Graf, LogarithmicTicksMarkDecadesAndTheirMultiples) {
  auto ticks = [&](int nticks, float step, int ilogtc) {
    g_ivray.ilogtc = ilogtc;
    clear_pens();
    markx(0, 2, 0, step, 1001, 16, 24, nticks, 100, 1000, 1, 0, 1);
    qqstrk();
    std::vector<std::pair<int, int>> out;  // position, length
    for (const Stroke &s : drawn())
      out.push_back({static_cast<int>(s.x1), static_cast<int>(std::fabs(s.y2 - s.y1))});
    std::sort(out.begin(), out.end());
    return out;
  };
  const auto t = ticks(2, 1, 0);
  ASSERT_EQ(t.size(), 3u + 16u);
  int majors = 0;
  for (const auto &[pos, len] : t) {
    if (len == 24) {
      ++majors;
      EXPECT_EQ((pos - 100) % 500, 0) << pos;
    }
  }
  EXPECT_EQ(majors, 3);
  EXPECT_EQ(t[1], std::make_pair(100 + 151, 16));  // log10(2) * 500 = 150.5
  EXPECT_EQ(t[2], std::make_pair(100 + 239, 16));  // log10(3)
  // One tick per step: no decade subdivision.
  EXPECT_EQ(ticks(1, 1, 0).size(), 3u);
  // Two decades per label: whole decades only when the switch allows it.
  EXPECT_EQ(ticks(2, 2, 0).size(), 3u);   // step 1 decade, major every 2
  EXPECT_EQ(ticks(2, 2, 1).size(), 19u);  // decades with their multiples
  g_ivray.ilogtc = 0;
}

TEST_F(Graf, CentredTicksStraddleTheAxis) {
  clear_pens();
  markx(0, 1, 0, 1, 101, 16, 24, 2, 100, 1000, 0, 2, 2);
  qqstrk();
  const std::vector<Stroke> s = drawn();
  ASSERT_EQ(s.size(), 3u);
  EXPECT_EQ(std::min(s[0].x1, s[0].x2), 100 - 12);
  EXPECT_EQ(std::max(s[0].x1, s[0].x2), 100 + 12);
  EXPECT_EQ(std::min(s[1].x1, s[1].x2), 100 - 8);
  EXPECT_EQ(s[1].y1, 950.0f);  // y axis: upwards from ny
}

TEST_F(Graf, SecondGrafWarnsAndDrawsNothing) {
  graf(0, 10, 0, 2, 0, 5, 0, 1);
  clear_pens();
  graf(0, 20, 0, 5, 0, 5, 0, 1);
  EXPECT_TRUE(pens().empty());
  EXPECT_FLOAT_EQ(g_xvray.xscle, 10.0f);
  expect_warning(3, "Incorrect level");
  EXPECT_EQ(g_ivray.nlevel, 2);
}

struct Reject {
  const char *what;
  float v[8];
  int warning;
  const char *text;
  int level;  // after graf
};

class GrafChecks : public Graf, public ::testing::WithParamInterface<Reject> {};

void PrintTo(const Reject &r, std::ostream *os) { *os << r.what; }

constexpr float kInf = std::numeric_limits<float>::infinity();
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();

TEST_P(GrafChecks, WarnAndRejectOrDraw) {
  const Reject &r = GetParam();
  g_ivray.nxorig = 7;
  graf(r.v[0], r.v[1], r.v[2], r.v[3], r.v[4], r.v[5], r.v[6], r.v[7]);
  expect_warning(r.warning, r.text);
  EXPECT_EQ(g_ivray.nlevel, r.level);
  if (r.level == 1) {
    EXPECT_TRUE(pens().empty());
    EXPECT_EQ(g_ivray.nxorig, 7);
  } else {
    EXPECT_FALSE(pens().empty());
  }
}

INSTANTIATE_TEST_SUITE_P(
    Cases, GrafChecks,
    ::testing::Values(
        Reject{
            "equal limits", {5, 5, 5, 1, 0, 5, 0, 1}, 10, "Begin and end of scaling are equal", 1},
        Reject{"zero y step", {0, 10, 0, 2, 0, 5, 0, 0}, 9, "Step equal zero", 1},
        Reject{
            "first label outside", {0, 10, 12, 2, 0, 5, 0, 1}, 12, "Startlabel out of scaling", 2},
        Reject{"first label outside, backwards",
               {10, 0, -1, -2, 0, 5, 0, 1},
               12,
               "Startlabel out of scaling",
               2},
        Reject{"step against the direction",
               {0, 10, 0, -2, 0, 5, 0, 1},
               50,
               "Incorrect sign for step",
               2},
        Reject{"step against a backward scaling",
               {0, 10, 0, 2, 5, 0, 5, 1},
               50,
               "Incorrect sign for step",
               2},
        Reject{"infinite limit", {0, kInf, 0, 2, 0, 5, 0, 1}, 2, "Incorrect parameter", 1},
        Reject{"NaN step", {0, 10, 0, 2, 0, 5, 0, kNaN}, 2, "Incorrect parameter", 1},
        Reject{"NaN first label", {0, 10, kNaN, 2, 0, 5, 0, 1}, 2, "Incorrect parameter", 1},
        Reject{"range beyond float",
               {-3e38f, 3e38f, 0, 1e38f, 0, 5, 0, 1},
               2,
               "Incorrect parameter",
               1}));

TEST_F(Graf, HugeStepCountsEnd) {
  g_ivray.iunmsg = 0;
  const auto t0 = std::chrono::steady_clock::now();
  graf(0, 1e30f, 0, 1e20f, 0, 1, 0, 1e-30f);
  endgrf();
  g_ivray.ilogax[1] = 1;
  graf(-30, 30, -30, 1e-20f, 0, 1, 0, 1);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(s, 30.0);
  EXPECT_EQ(g_ivray.nlevel, 2);
}

TEST_F(Graf, AxisCheckWarnsForLengthAndPosition) {
  jqqlev(1, 3, "graf");
  g_ivray.nxorig = 10;
  g_ivray.nyorig = -5;
  EXPECT_EQ(erraxs(0, 1, 0, 1, 1, -20, 3), 1);
  expect_warning(11, "Axis length < 2");
  EXPECT_NE(messages().find("X coordinate out of page in graf!   ( -10)"), std::string::npos);
  EXPECT_NE(messages().find("Y coordinate out of page in graf!   (  -2)"), std::string::npos);
  EXPECT_EQ(erraxs(0, 1, 0, 1, 2, 0, 5), 0);
  // Every check runs: both rejections are reported.
  EXPECT_EQ(erraxs(1, 1, 1, 0, 2, 0, 5), 1);
  expect_warning(9, "Step equal zero");
  expect_warning(10, "Begin and end of scaling are equal");
}

TEST_F(Graf, CrossedAxesNeedTheOriginAndLinearScaling) {
  g_ivray.icross = 1;
  graf(1, 10, 1, 3, -5, 5, -5, 1);
  expect_warning(101, "No origin found for crossed axis system");
  EXPECT_EQ(g_ivray.nlevel, 1);
  EXPECT_FLOAT_EQ(g_xvray.xscla, 1.0f);  // the scaling was already stored
  graf(-5, 5, -5, 1, -10, -1, -10, 3);
  expect_warning(101, "No origin found for crossed axis system");
  EXPECT_EQ(g_ivray.nlevel, 1);
  // An origin on the edge of the ranges is inside them.
  clear_pens();
  graf(0, 10, 0, 2, 0, 5, 0, 1);
  EXPECT_EQ(g_ivray.nlevel, 2);
  EXPECT_EQ(g_ivray.nxcros, kX0);
  EXPECT_EQ(g_ivray.nycros, kY0);
  endgrf();
  clear_pens();
  g_ivray.ilogax[2] = 1;
  graf(-5, 5, -5, 1, 0, 2, 0, 1);
  expect_warning(101, "Crossed axis systems must have linear scaling");
  EXPECT_EQ(g_ivray.nlevel, 1);
  EXPECT_TRUE(pens().empty());
}

TEST_F(Graf, CrossedAxesMeetAtTheUserOriginWithTheNameOnThePositivePart) {
  g_ivray.icross = 1;
  std::strcpy(g_titles.cxname, "Distance");
  g_ivray.nframe = 1;
  graf(-5, 5, -5, 1, -5, 5, -5, 1);
  ASSERT_EQ(g_ivray.nlevel, 2);
  const int cx = g_ivray.nxcros, cy = g_ivray.nycros;
  EXPECT_EQ(cx, nxposn(0));
  EXPECT_EQ(cy, nyposn(0));
  EXPECT_EQ(cx, kX0 + 990);  // 494 + 989.5, rounded
  qqstrk();
  EXPECT_EQ(lines_at(false, static_cast<float>(cy), 1979), 1);
  EXPECT_EQ(lines_at(true, static_cast<float>(cx), 1399), 1);
  // No frame and no other axes.
  EXPECT_EQ(lines_at(false, kY0, 1000), 0);
  EXPECT_EQ(lines_at(true, kX1, 1000), 0);
  // The name lies below the labels, right of the crossing point.
  // (The y ticks reach 24 units left of the y axis.)
  const std::vector<Pen> name = pens_in(cx + 1, cy + 100, 3000, cy + 160);
  ASSERT_FALSE(name.empty());
  const Extent nb = extent_of(name);
  EXPECT_GT(nb.x0, cx);
  EXPECT_NEAR((nb.x0 + nb.x1) / 2, (cx + kX1) / 2.0f, 20.0f);
  // No label at the origin.
  EXPECT_TRUE(pens_in(cx + 2, cy + 30, cx + 20, cy + 90).empty());
  EXPECT_FALSE(pens_in(cx + 2 + 198, cy + 30, cx + 20 + 198, cy + 90).empty());  // label 1
}

TEST_F(Graf, AGivenCrossingPointMovesTheAxisSystem) {
  g_ivray.icross = 1;
  g_ivray.icrgiv = 1;
  g_ivray.nxcros = 1200;
  g_ivray.nycros = 1000;
  graf(-2, 8, -2, 2, -4, 6, -4, 2);
  ASSERT_EQ(g_ivray.nlevel, 2);
  EXPECT_EQ(g_ivray.nxaxis, 1200 - 395);      // trunc(-2 * 1979 / 10)
  EXPECT_EQ(g_ivray.nyaxis, 1000 + 560 - 1);  // trunc(1400 - 6 * 1399 / 10) - 1
  EXPECT_NEAR(xposn(0), 1200.0f, 1.0f);
  EXPECT_NEAR(yposn(0), 1000.0f, 1.0f);
}

struct SideCase {
  int level;
  float max_y;  // greatest y reached below the lower axis, roughly
  bool line;
};

TEST_F(Graf, SideLevelsDecideWhatASideDraws) {
  std::strcpy(g_titles.cxname, "Time");
  g_ivray.nframe = 0;
  const SideCase cases[] = {
      {0, kY0 + 20, false},                // nothing (the left labels reach below a little)
      {1, kY0 + 20, true},                 // the line
      {2, kY0 + 24, true},                 // and ticks
      {3, kY0 + 48 + 36 + 1, true},        // and labels
      {4, kY0 + 48 + 36 + 30 + 37, true},  // and the name
  };
  for (const SideCase &c : cases) {
    g_control.isetgr[1] = c.level;
    clear_pens();
    graf(0, 10, 0, 2, 0, 5, 0, 1);
    qqstrk();
    EXPECT_EQ(lines_at(false, kY0, 1979) > 0, c.line) << c.level;
    EXPECT_LE(extent_of(pens()).y1, c.max_y) << c.level;
    if (c.level >= 3) {
      EXPECT_GT(extent_of(pens()).y1, kY0 + 60) << c.level;
    }
    if (c.level == 4) {
      EXPECT_GT(extent_of(pens()).y1, kY0 + 48 + 36 + 30 + 20) << c.level;
    }
    endgrf();
    // The full settings are back after the side was drawn.
    EXPECT_STREQ(g_titles.cxname, "Time");
    EXPECT_EQ(g_ivray.ilabtp[1], 1);
    EXPECT_EQ(g_ivray.nticks[1], 2);
    EXPECT_EQ(g_ivray.iaxlin[1], 1);
  }
}

TEST_F(Graf, SideStoreReducesAndRestores) {
  std::strcpy(g_titles.cyname, "Height");
  g_control.isetgr[2] = 1;
  sgrafp(2, 0);
  EXPECT_STREQ(g_titles.cyname, "");
  EXPECT_EQ(g_ivray.ilabtp[2], 0);
  EXPECT_EQ(g_ivray.nticks[2], 0);
  EXPECT_EQ(g_ivray.iaxlin[2], 1);
  EXPECT_EQ(g_ivray.nticks[1], 2);  // the x settings are untouched
  sgrafp(2, 1);
  EXPECT_STREQ(g_titles.cyname, "Height");
  EXPECT_EQ(g_ivray.ilabtp[2], 1);
  EXPECT_EQ(g_ivray.nticks[2], 2);
  // A 60-character name survives the exchange whole.
  std::memset(g_titles.cyname, 'n', 60);
  g_titles.cyname[60] = '\0';
  g_control.isetgr[4] = 4;
  sgrafp(4, 0);
  EXPECT_EQ(std::strlen(g_titles.cyname), 60u);
  sgrafp(4, 1);
  EXPECT_EQ(std::strlen(g_titles.cyname), 60u);
}

TEST(Settic, SignsPointAwayFromTheAxisSystemOrIntoIt) {
  Ivray &iv = g_ivray;
  iv.ntkmin = 16;
  iv.ntkmaj = 24;
  for (int k = 1; k <= 3; ++k) {
    iv.nlbdis[k] = 24;
    iv.nnmdis[k] = 30;
  }
  struct Case {
    int side, pos, tick, dist;
  } cases[] = {{0, 0, 1, 1}, {1, 0, -1, -1}, {0, 1, -1, 1}, {1, 1, 1, -1}, {1, 2, -1, -1}};
  for (const Case &c : cases) {
    settic(c.side, c.pos);
    EXPECT_EQ(iv.ntkmin, 16 * c.tick) << c.side << c.pos;
    EXPECT_EQ(iv.ntkmaj, 24 * c.tick) << c.side << c.pos;
    for (int k = 1; k <= 3; ++k) {
      EXPECT_EQ(iv.nlbdis[k], 24 * c.dist);
      EXPECT_EQ(iv.nnmdis[k], 30 * c.dist);
    }
    settic(0, 0);
    EXPECT_EQ(iv.ntkmaj, 24);
    EXPECT_EQ(iv.nlbdis[2], 24);
  }
}

TEST(Swap, IntegersAndStrings) {
  int a = 1, b = 2;
  swapqq(&a, &b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  char s[61] = "left", t[61] = "a longer right text", tmp[64];
  sswapq(s, t, tmp);
  EXPECT_STREQ(s, "a longer right text");
  EXPECT_STREQ(t, "left");
}

TEST_F(Graf, TwoAxesOnlyLeaveOutTheUpperAndRightSides) {
  g_ivray.itwoax = 1;
  g_ivray.nframe = 0;
  graf(0, 10, 0, 2, 0, 5, 0, 1);
  qqstrk();
  EXPECT_EQ(lines_at(false, kY1, 1000), 0);
  EXPECT_EQ(lines_at(true, kX1, 1000), 0);
  EXPECT_GE(lines_at(false, kY0, 1979), 1);
  EXPECT_GT(extent_of(pens()).y0, kY1 - 20);  // only the top label "5" half over
}

TEST_F(Graf, NamesLieBeyondTheLabelsOnEverySide) {
  std::strcpy(g_titles.cxname, "X");
  std::strcpy(g_titles.cyname, "Y");
  for (int s = 1; s <= 4; ++s) g_control.isetgr[s] = 4;
  g_ivray.nframe = 0;
  graf(0, 10, 0, 2, 0, 5, 0, 1);
  qqstrk();
  // Labels are h = 36 high after 48 units of ticks and distance; the name
  // (36 high) follows 30 units further out.
  const int w = maxnuy(5, 0, 1, 2);
  const int ext = 48 + 36 + 30;
  EXPECT_FALSE(pens_in(kX0 + 900, kY0 + ext - 2, kX0 + 1100, kY0 + ext + 38).empty());  // lower
  EXPECT_FALSE(pens_in(kX0 + 900, kY1 - ext - 38, kX0 + 1100, kY1 - ext + 2).empty());  // upper
  EXPECT_FALSE(pens_in(kX0 - 48 - w - 30 - 38, kY0 - 800, kX0 - 48 - w - 28, kY0 - 600).empty());
  EXPECT_FALSE(pens_in(kX1 + 48 + w + 28, kY0 - 800, kX1 + 48 + w + 30 + 38, kY0 - 600).empty());
  // Between the labels and the names there is a clear gap.
  EXPECT_TRUE(pens_in(kX0 + 100, kY0 + 48 + 37, kX1 - 100, kY0 + ext - 3).empty());
  EXPECT_TRUE(pens_in(kX0 - 48 - w - 28, kY1 + 100, kX0 - 48 - w - 2, kY0 - 100).empty());
}

TEST_F(Graf, AxisColoursApplyToTheirElementsAndAreRestored) {
  int *c = g_control.iaxclr;
  c[1] = 2;  // x line
  c[2] = 3;  // x ticks
  c[3] = 4;  // x labels
  c[4] = 5;  // x name
  std::strcpy(g_titles.cxname, "Name");
  g_ivray.nframe = 0;
  const int before = g_ivray.icurcl;
  graf(0, 10, 0, 2, 0, 5, 0, 1);
  qqstrk();
  EXPECT_EQ(g_ivray.icurcl, before);
  bool line = false, ticks = false, labels = false, name = false;
  for (const Pen &p : pens()) {
    if (p.y == kY0 && p.x == kX1 && p.pen == 2 && p.colour == 2) line = true;
    if (p.y == kY0 + 24 && p.colour == 3) ticks = true;
    if (p.y > kY0 + 50 && p.y < kY0 + 84 && p.colour == 4) labels = true;
    if (p.y > kY0 + 120 && p.colour == 5) name = true;
    if (p.x < kX0 - 60 && p.y < kY0 - 30) {
      EXPECT_EQ(p.colour, before);  // the y axis keeps its colour
    }
  }
  EXPECT_TRUE(line);
  EXPECT_TRUE(ticks);
  EXPECT_TRUE(labels);
  EXPECT_TRUE(name);
}

TEST_F(Graf, NoDrawingStillOpensTheAxisSystem) {
  g_ivray.inogrf = 1;
  g_ivray.imapgl = 1;
  graf(0, 10, 0, 2, 0, 5, 0, 1);
  EXPECT_EQ(g_ivray.nlevel, 2);
  EXPECT_TRUE(pens().empty());
  EXPECT_EQ(g_ivray.nclpax[1], kX0 + 1);  // clip box computed
  EXPECT_EQ(g_ivray.imapgl, 0);           // an old map's clip circle is not used
}

TEST_F(Graf, EndgrfActsOnlyInsideAnAxisSystem) {
  Ivray &iv = g_ivray;
  iv.ncurve = 4;
  iv.nlegnd = 3;
  endgrf();  // level 1: nothing
  EXPECT_EQ(iv.ncurve, 4);
  graf(0, 10, 0, 2, 0, 5, 0, 1);
  iv.ncurve = 4;
  iv.nlegnd = 3;
  iv.ilegpd = 0;
  iv.iclpkp = 2;
  iv.nclpwn[1] = 500;
  endgrf();
  EXPECT_EQ(iv.nlevel, 1);
  EXPECT_EQ(iv.ncurve, 1);
  EXPECT_EQ(iv.nlegnd, 0);
  EXPECT_EQ(iv.ilegpd, 1);
  EXPECT_EQ(iv.iclpkp, 0);
  EXPECT_EQ(iv.nclpwn[1], 0);  // clipping restored (to the page)
  // Level 3 (a three-dimensional axis system) ends the same way.
  iv.nlevel = 3;
  iv.nlegnd = 2;
  endgrf();
  EXPECT_EQ(iv.nlevel, 1);
  EXPECT_EQ(iv.nlegnd, 0);
  korfin();
  EXPECT_EQ(iv.nlevel, 0);
  endgrf();
  EXPECT_EQ(iv.nlevel, 0);  // never raises level 0
  // Nor does graf, which needs level 1.
  graf(0, 10, 0, 2, 0, 5, 0, 1);
  EXPECT_EQ(iv.nlevel, 0);
  expect_warning(3, "Incorrect level");
}

TEST_F(Graf, LegendEntriesStoreTheCurveAttributes) {
  Ivray &iv = g_ivray;
  iv.ilntyp = 3;
  iv.nmrkin = 2;
  iv.nsymbl = 7;
  iv.nthkcv = 5;
  iv.icurcl = 9;
  iv.ishdcv = 1;
  g_cycles.nshpat = 12;
  slegnd(2);
  EXPECT_EQ(g_legend.ilglin[2], 3);
  EXPECT_EQ(g_legend.ilgsym[2], 7);
  EXPECT_EQ(g_legend.ilgthk[2], 5);
  EXPECT_EQ(g_legend.ilgclr[2], 9);
  EXPECT_EQ(g_legend.ilgpat[2], 12);
  EXPECT_EQ(iv.nlegnd, 2);
  iv.nmrkin = -1;  // markers only
  iv.ishdcv = 0;
  slegnd(30);
  EXPECT_EQ(g_legend.ilglin[30], -1);
  EXPECT_EQ(g_legend.ilgpat[30], -1);
  iv.nmrkin = 0;
  slegnd(1);
  EXPECT_EQ(g_legend.ilgsym[1], -1);
  EXPECT_EQ(iv.nlegnd, 30);
  // Entry 31 is not stored but counted.
  slegnd(31);
  EXPECT_EQ(iv.nlegnd, 31);
  iv.inoleg = 1;
  slegnd(32);
  EXPECT_EQ(iv.nlegnd, 31);
  iv.inoleg = 0;
}

TEST_F(Graf, FirstLegendEntryShieldsTheLegendBox) {
  Ivray &iv = g_ivray;
  g_control.ishaut[5] = 1;
  iv.nlegwd = 300;
  iv.nleght = 200;
  iv.ilgpos = 0;
  iv.nxlegp = 1000;
  iv.nylegp = 800;
  const int before = iv.nshreg;
  slegnd(2);  // only entry 1 shields
  EXPECT_EQ(iv.nshreg, before);
  slegnd(1);
  EXPECT_EQ(iv.nshreg, before + 1);
  EXPECT_EQ(iv.ishlow, 0);
  // The region hides a line through it.
  clear_pens();
  lineqq(900, 900, 1400, 900);
  qqstrk();
  const std::vector<Stroke> s = drawn();
  float inside = 0;
  for (const Stroke &k : s)
    if (std::min(k.x1, k.x2) >= 1001 && std::max(k.x1, k.x2) <= 1298) inside += 1;
  EXPECT_EQ(inside, 0);
  EXPECT_GE(s.size(), 2u);
  g_control.ishaut[5] = 0;
}

// ---------------------------------------------------------------------------
// Centring
// ---------------------------------------------------------------------------

TEST_F(Graf, CentringShiftsBySidesExtents) {
  Ivray &iv = g_ivray;
  std::strcpy(g_titles.cyname, "Y");
  iv.icentr = 1;
  iv.izbar = 1;
  iv.izbpos = 0;
  graf(0, 10, 0, 2, 0, 5, 0, 1);
  EXPECT_EQ(iv.icentr, 2);
  EXPECT_EQ(iv.izbar, 0);
  const int wy = maxnuy(5, 0, 1, 2);
  const int L = 24 + 24 + wy + 30 + 36, R = 24, D = 24 + 24 + 36, U = 24;
  EXPECT_EQ(iv.nxorig, (2969 - 1980 - L - R) / 2 + L - kX0);
  EXPECT_EQ(iv.nyorig, (2099 + 1400 + D + U) / 2 - D - kY0);
  // The next axis system keeps the shift.
  endgrf();
  iv.nxaxis = 100;
  graf(0, 10, 0, 2, 0, 5, 0, 1);
  EXPECT_EQ(iv.nxorig, (2969 - 1980 - L - R) / 2 + L - kX0);
}

TEST_F(Graf, CentringCountsTheTitleAndTwoAxes) {
  Ivray &iv = g_ivray;
  std::strcpy(g_titles.ctitle[2], "Title");
  std::strcpy(g_titles.ctitle[3], "Second");
  iv.itwoax = 1;
  newori();
  // Above: first non-empty line 2; the right side has no extent.
  const int U = static_cast<int>(1.5f * 2 * 36 + 3 * 36 - 1);
  const int L = 48 + maxnuy(g_xvray.yscle, g_xvray.ysclor, g_xvray.ysclst, 2);
  EXPECT_EQ(iv.nyorig, (2099 + 1400 + 84 + U) / 2 - 84 - kY0);
  EXPECT_EQ(iv.nxorig, (2969 - 1980 - L) / 2 + L - kX0);
  iv.ititps = 1;  // below: the last line, 3
  iv.ntitof = 10;
  newori();
  const int D = static_cast<int>(1.5f * 2 * 36 + 10 + 5 * 36 - 1);
  EXPECT_EQ(iv.nyorig, (2099 + 1400 + D) / 2 - D - kY0);
  // A bare axis system measures nothing.
  iv.inogrf = 2;
  newori();
  EXPECT_EQ(iv.nxorig, (2969 - 1980) / 2 - kX0);
  EXPECT_EQ(iv.nyorig, (2099 + 1400) / 2 - kY0);
}

// The PostScript bounding box of a plot, in points.
struct PsBox {
  double x0, y0, x1, y1;
};

PsBox ps_bbox(const std::string &name) {
  const std::string out =
      run_output("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox ./" + name + " 2>&1");
  PsBox b{0, 0, 0, 0};
  const size_t at = out.find("%%HiResBoundingBox:");
  EXPECT_NE(at, std::string::npos) << out;
  if (at != std::string::npos)
    std::sscanf(out.c_str() + at, "%%%%HiResBoundingBox: %lf %lf %lf %lf", &b.x0, &b.y0, &b.x1,
                &b.y1);
  return b;
}

class Centring : public ::testing::Test {
 protected:
  // A PostScript plot of one centred axis system; set() adjusts the blocks
  // after korini.
  template <typename F>
  PsBox plot(const char *name, F set) {
    metafl("POST");
    setfil(name);
    korini();
    set();
    g_ivray.icentr = 1;
    graf(0, 100, 0, 20, 0, 1000, 0, 200);
    endgrf();
    korfin();
    return ps_bbox(name);
  }
  TempDir dir_;
  MessageCapture msg_;
};

TEST_F(Centring, TheCentredAxisSystemIsSymmetricOnThePage) {
  // The page itself: two dots in opposite corners.
  metafl("POST");
  setfil("page.psc");
  korini();
  lineqq(0, 0, 1, 0);
  lineqq(g_ivray.nxpage - 1, g_ivray.nypage, g_ivray.nxpage, g_ivray.nypage);
  korfin();
  const PsBox page = ps_bbox("page.psc");
  ASSERT_GT(page.x1 - page.x0, 400);

  // Ticks alone on every side: the extents are equal, so the margins are.
  const PsBox ticks = plot("ticks.psc", [] {
    for (int s = 1; s <= 4; ++s) g_control.isetgr[s] = 2;
  });
  EXPECT_NEAR(ticks.x0 - page.x0, page.x1 - ticks.x1, 1.0);
  EXPECT_NEAR(ticks.y0 - page.y0, page.y1 - ticks.y1, 1.0);

  // Labels and names on two sides, ticks on the others: the shift balances
  // the extents (within the blank edges of the glyphs). The last x label
  // is left out, since a label centred on the axis end reaches beyond it,
  // which centring does not count.
  const PsBox full = plot("full.psc", [] {
    std::strcpy(g_titles.cxname, "Wavelength");
    std::strcpy(g_titles.cyname, "Intensity");
    g_ivray.iaxend[1] = 2;
  });
  EXPECT_NEAR(full.x0 - page.x0, page.x1 - full.x1, 4.0);
  EXPECT_NEAR(full.y0 - page.y0, page.y1 - full.y1, 4.0);
  // Without centring the same plot is visibly off centre.
  metafl("POST");
  setfil("plain.psc");
  korini();
  std::strcpy(g_titles.cxname, "Wavelength");
  std::strcpy(g_titles.cyname, "Intensity");
  graf(0, 100, 0, 20, 0, 1000, 0, 200);
  endgrf();
  korfin();
  const PsBox plain = ps_bbox("plain.psc");
  const double off_plain = std::fabs((plain.x0 - page.x0) - (page.x1 - plain.x1)) +
                           std::fabs((plain.y0 - page.y0) - (page.y1 - plain.y1));
  EXPECT_GT(off_plain, 10.0);
}

// Hostile calls: each must end in a warning or a defined result with the
// plot going on. An alarm ends the process should one of them hang.
class GrafHostile : public Graf {
 protected:
  void SetUp() override {
    Graf::SetUp();
    alarm(20);
  }
  void TearDown() override {
    alarm(0);
    Graf::TearDown();
  }
  // Texts placed off the page are reported with their start point: each one
  // lies near the clamp of a billion units, never at a wrapped-around or
  // converted-from-infinity coordinate (about two billion).
  void expect_defined_text_positions() {
    const std::string m = messages();
    int n = 0;
    for (size_t i = m.find("Startpoint ("); i != std::string::npos;
         i = m.find("Startpoint (", i + 1)) {
      int x = 0, y = 0;
      ASSERT_EQ(std::sscanf(m.c_str() + i, "Startpoint (%d/%d)", &x, &y), 2) << m.substr(i, 60);
      ASSERT_LT(std::abs(static_cast<long long>(x)), 1100000000LL) << m.substr(i, 60);
      ASSERT_LT(std::abs(static_cast<long long>(y)), 1100000000LL) << m.substr(i, 60);
      ++n;
    }
    EXPECT_GT(n, 0) << m;
  }
  // The plot goes on: the axis system can be ended and a sane one drawn.
  void expect_plot_goes_on() {
    endgrf();
    EXPECT_EQ(g_ivray.nlevel, 1);
    clear_pens();
    graf(0, 10, 0, 2, 0, 5, 0, 1);
    EXPECT_EQ(g_ivray.nlevel, 2);
    EXPECT_FALSE(pens().empty());
    endgrf();
  }
};

// Labels and names on every side, in both orientations, with a spacing
// so wide that the text widths saturate: every position stays defined.
class GrafHugeSpacing : public GrafHostile, public ::testing::WithParamInterface<int> {};

TEST_P(GrafHugeSpacing, KeepsLabelsAndNamesOnDefinedPositions) {
  for (int s = 1; s <= 4; ++s) g_control.isetgr[s] = 4;
  g_ivray.ilbori[1] = g_ivray.ilbori[2] = GetParam();
  std::strcpy(g_titles.cxname, "Wavelength");
  std::strcpy(g_titles.cyname, "Intensity");
  g_ivray.icentr = 1;
  chaspc(6.7e13f);
  graf(0, 10, 0, 2, 0, 5, 0, 1);
  EXPECT_EQ(g_ivray.nlevel, 2);
  expect_defined_text_positions();
  // The extents around the axis system are clamped alike on opposite sides,
  // so the centred system stays near the page.
  EXPECT_LE(std::abs(g_ivray.nxorig), g_ivray.nxpage);
  EXPECT_LE(std::abs(g_ivray.nyorig), g_ivray.nypage);
  chaspc(0);
  expect_plot_goes_on();
}

INSTANTIATE_TEST_SUITE_P(Orientations, GrafHugeSpacing, ::testing::Values(0, 1, 2));

TEST_F(GrafHostile, TinyStepOnAVastAxisReturns) {
  const auto t0 = std::chrono::steady_clock::now();
  graf(-180, 1.19e-14f, 1e38f, -1e10f, 1.29e-20f, 0, -1, 0.5f);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(s, 10.0);
  expect_warning(12, "Startlabel out of scaling");
  expect_warning(50, "Incorrect sign for step");
  EXPECT_EQ(g_ivray.nlevel, 2);
  expect_defined_text_positions();
  expect_plot_goes_on();
}

TEST_F(GrafHostile, LabelsAtInfinitePositionsAreClamped) {
  graf(-180, 0, -3.4e38f, 1e38f, -1e10f, 0, -1, 0.5f);
  expect_warning(12, "Startlabel out of scaling");
  EXPECT_EQ(g_ivray.nlevel, 2);
  expect_defined_text_positions();
  expect_plot_goes_on();
}

int g_tapped[3];
void count_label(const char *, int iax) {
  if (iax >= 1 && iax <= 2) ++g_tapped[iax];
}

// An axis with more label steps than plot units gets no labels: they could
// not be told apart, and formatting and drawing each one made a single
// call take half a minute. The other axis keeps its labels.
TEST_F(GrafHostile, AxesWithMoreLabelsThanPlotUnitsGetNone) {
  g_tapped[1] = g_tapped[2] = 0;
  qqltap(count_label);
  const int len = g_ivray.naxlen[1];
  const auto t0 = std::chrono::steady_clock::now();
  graf(0, static_cast<float>(4 * len), 0, 1, 0, 10, 0, 1);
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  qqltap(nullptr);
  EXPECT_LT(s, 2.0);
  EXPECT_EQ(g_tapped[1], 0);
  EXPECT_EQ(g_tapped[2], 11);
  expect_plot_goes_on();
}

}  // namespace
