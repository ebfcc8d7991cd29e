// Map axis systems and map curves: limit checks, scaling and centring of
// each family, the circular frame, map axes at the cut points, curves with
// subdivision, azimuthal clipping, markers, parallel copies, attribute
// cycling and the curve counter, levels and warnings. Ghostscript judges a
// PostScript page of maps.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "axes/axis.h"
#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "axes/map.h"
#include "pens.h"
#include "tmpdir.h"

namespace {

const float kDeg = 0.0174532924f;

class MapPlot : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::make_unique<TempDir>();
    metafl("VORM");
    korini();
    msg_ = std::make_unique<MessageCapture>();
    Ivray &iv = g_ivray;
    iv.nxaxis = 500;
    iv.nyaxis = 1700;
    iv.naxlen[1] = 2001;
    iv.naxlen[2] = 1201;
    g_pens.clear();
    qqxtap(record);
  }
  void TearDown() override {
    qqxtap(nullptr);
    msg_.reset();
    if (g_ivray.nlevel >= 2) endgrf();
    if (g_ivray.nlevel != 0) korfin();
    dir_.reset();
  }
  std::string messages() { return msg_->text(); }
  // The recorded pens, with the pending polyline flushed.
  std::vector<Pen> pens() {
    qqstrk();
    return g_pens;
  }
  void clear() {
    qqstrk();
    g_pens.clear();
  }
  std::unique_ptr<TempDir> dir_;
  std::unique_ptr<MessageCapture> msg_;
};

float dist(float x, float y, float cx, float cy) { return std::hypot(x - cx, y - cy); }

// ----- limits and levels ---------------------------------------------------

TEST_F(MapPlot, LimitsAreCheckedPerFamily) {
  const float nan = std::nanf("");
  const struct {
    const char *key;
    float xa, xe, ya, ye;
    int warning;  // 0 accepted
  } cases[] = {
      {"CYLI", -180, 180, -180, 90, 0}, {"CYLI", -540, 540, -180.1f, 180.1f, 0},
      {"CYLI", -541, 0, 0, 10, 2},      {"MERC", -180, 180, -85, 85, 0},
      {"MERC", -180, 180, -90, 90, 2},  // beyond 85.1
      {"EQUA", -180, 180, -90, 90, 0},  {"EQUA", -180, 180, -91, 90, 2},
      {"AITO", -180, 180, -90, 90, 0},  {"HAMM", -190, 180, -90, 90, 2},
      {"CONF", -20, 40, 20, 60, 0},     {"ALBE", -20, 40, -60, -20, 0},  // southern
      {"CONI", -20, 40, -10, 40, 2},                                     // crosses the equator
      {"CONI", -20, 40, -0.1f, 40, 0},  {"CONF", -181, 40, 20, 60, 2},
      {"STER", -180, 180, -90, 90, 0},  // global: not checked
      {"ORTH", -500, 500, -90, 90, 0},  {"LAMB", -60, 60, 10, 70, 0},
      {"AZIM", -100, 100, 10, 70, 2},  // more than 180.1 degrees wide
      {"GNOM", -30, 30, 10, 99, 0},    // 89 wide: regional, centre latitude 54.5
      {"GNOM", -30, 30, 150, 200, 2},  // centre latitude beyond 90.1
      {"MERC", 10, 10, 0, 20, 52},     // not increasing
      {"AITO", 0, 20, 30, 30, 52},      {"CYLI", nan, 20, 0, 30, 2},
      {"STER", 0, 20, 0, INFINITY, 2},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.xa) + " " + std::to_string(c.ye));
    projct(c.key);
    const int before = g_ivray.nwarns;
    const size_t at = messages().size();
    grafmp(c.xa, c.xe, c.xa, 10, c.ya, c.ye, c.ya, 10);
    const std::string text = messages().substr(at);
    const int level = g_ivray.nlevel;
    if (level == 2) endgrf();
    if (c.warning == 0) {
      EXPECT_EQ(level, 2);
    } else {
      EXPECT_EQ(level, 1);
      EXPECT_EQ(g_ivray.nwarns, before + 1);
      char want[64];
      std::snprintf(want, sizeof want, "Warning %3d", c.warning);
      EXPECT_NE(text.find(want), std::string::npos) << text;
      EXPECT_NE(text.find("grafmp"), std::string::npos) << text;
    }
  }
}

TEST_F(MapPlot, NotIncreasingLimitsPrintTheHiddenlineText) {
  projct("MERC");
  grafmp(0, 0, 0, 10, 0, 20, 0, 10);
  EXPECT_NE(messages().find("<<<< Warning  52: Hiddenline overflow in grafmp!"), std::string::npos)
      << messages();
  EXPECT_TRUE(pens().empty());
}

TEST_F(MapPlot, LevelsAndAxisChecks) {
  projct("MERC");
  grafmp(-180, 180, -180, 0, -80, 80, -80, 20);  // step 0: warning 9
  EXPECT_EQ(g_ivray.nlevel, 1);
  EXPECT_NE(messages().find("Warning   9"), std::string::npos);
  grafmp(-180, 180, -180, 60, -80, 80, -80, 20);
  EXPECT_EQ(g_ivray.nlevel, 2);
  const float fac = g_xvray.yscfac;
  grafmp(-90, 90, -90, 30, -60, 60, -60, 20);  // a second map without endgrf
  EXPECT_NE(messages().find("Warning   3"), std::string::npos);
  EXPECT_EQ(g_xvray.yscfac, fac);
  endgrf();
  EXPECT_EQ(g_ivray.nlevel, 1);
  float x[2] = {0, 10}, y[2] = {0, 0};
  curvmp(x, y, 2);  // level 1
  EXPECT_NE(messages().find("in curvmp"), std::string::npos);
}

// ----- scaling -------------------------------------------------------------

TEST_F(MapPlot, CylindricalMapsFillTheAxisSystem) {
  const Ivray &iv = g_ivray;
  for (const char *key : {"MERC", "EQUA", "EXAC"}) {
    SCOPED_TRACE(key);
    projct(key);
    grafmp(-120, 60, -120, 30, -60, 80, -60, 20);
    ASSERT_EQ(iv.nlevel, 2);
    float xp, yp;
    pos2pt(-30, -60, &xp, &yp);  // the centre meridian at the lower limit
    EXPECT_NEAR(xp, iv.nxaxis + iv.naxlen[1] / 2.0f, 1e-2);
    EXPECT_NEAR(yp, iv.nyaxis, 1e-2);
    pos2pt(-30, 80, &xp, &yp);
    EXPECT_NEAR(yp, iv.nyaxis - iv.naxlen[2] + 1, 1e-2);
    EXPECT_EQ(iv.imapgl, 0);
    endgrf();
  }
}

TEST_F(MapPlot, ConicParallelsAndHemisphere) {
  const struct {
    float ya, ye, p1, p2;
    int south;
  } cases[] = {{20, 60, 30, 50, 0}, {-60, -20, -50, -30, 1}, {0, 80, 20, 60, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.ya);
    projct("ALBE");
    grafmp(-40, 40, -40, 20, c.ya, c.ye, c.ya, 10);
    ASSERT_EQ(g_ivray.nlevel, 2);
    EXPECT_EQ(g_ivray.isouth, c.south);
    EXPECT_EQ(g_ivray.iparst, 2);  // constants computed for two parallels
    EXPECT_NEAR(g_xvray.xpar1, poldis(c.p1) * kDeg, 1e-5);
    EXPECT_NEAR(g_xvray.xpar2, poldis(c.p2) * kDeg, 1e-5);
    // The centre meridian spans the height of the axis system (the
    // projection's origin lies at half the axis length), the lower limit
    // on the lower axis line, also on a southern map.
    float xp, yp;
    pos2pt(0, c.ya, &xp, &yp);
    EXPECT_NEAR(yp, g_ivray.nyaxis - 0.5f, 0.05);
    EXPECT_NEAR(xp, g_ivray.nxaxis + g_ivray.naxlen[1] / 2.0f, 0.05);
    pos2pt(0, c.ye, &xp, &yp);
    EXPECT_NEAR(yp, g_ivray.nyaxis - g_ivray.naxlen[2] + 0.5f, 0.05);
    endgrf();
  }
}

TEST_F(MapPlot, RegionalAzimuthalMapIsCentredOnItsLimits) {
  projct("LAMB");
  grafmp(-20, 40, -20, 10, 30, 70, 30, 10);
  ASSERT_EQ(g_ivray.nlevel, 2);
  EXPECT_FLOAT_EQ(g_xvray.xmapcn, 10);
  EXPECT_FLOAT_EQ(g_xvray.ymapcn, 50);
  EXPECT_EQ(g_ivray.imapgl, 0);
  float xp, yp, xq, yq;
  pos2pt(10, 50, &xp, &yp);
  EXPECT_NEAR(xp, g_ivray.nxaxis + g_ivray.naxlen[1] / 2.0f, 1e-2);
  EXPECT_NEAR(yp, g_ivray.nyaxis - g_ivray.naxlen[2] / 2.0f, 1e-2);
  // The latitude range along the centre meridian fills the height.
  pos2pt(10, 30, &xp, &yp);
  pos2pt(10, 70, &xq, &yq);
  EXPECT_NEAR(yp - yq, g_ivray.naxlen[2] - 1, 0.05);
}

// A point at the clip angle from the centre lands on the radius (m - 1) / 2
// of the global map: the scale divides by the full projected diameter.
TEST_F(MapPlot, GlobalAzimuthalScaleAndClipCircle) {
  const struct {
    const char *key;
    float xazang;
    float angle;  // the angle the scale uses (degrees)
  } cases[] = {
      {"GNOM", 1.5707964f, 85},    {"GNOM", 1.0f, 1.0f / kDeg}, {"ORTH", 1.5707964f, 90},
      {"STER", 1.5707964f, 90},    {"STER", 2.5f, 2.5f / kDeg}, {"AZIM", 1.5707964f, 90},
      {"AZIM", 3.0f, 3.0f / kDeg}, {"LAMB", 1.5707964f, 90},    {"LAMB", 2.0f, 2.0f / kDeg}};
  const Ivray &iv = g_ivray;
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.xazang));
    projct(c.key);
    g_xvray.xazang = c.xazang;
    g_xvray.xmapcn = 20;
    g_xvray.ymapcn = 0;
    grafmp(-180, 180, -180, 30, -90, 90, -90, 30);
    ASSERT_EQ(iv.nlevel, 2);
    EXPECT_EQ(iv.imapgl, 1);
    EXPECT_FLOAT_EQ(g_xvray.xmapcn, 20);  // the centre set before is kept
    const int m = std::min(iv.naxlen[1], iv.naxlen[2]);
    const float cx = iv.nxaxis + iv.naxlen[1] / 2.0f, cy = iv.nyaxis - iv.naxlen[2] / 2.0f;
    float xp, yp;
    pos2pt(20, c.angle, &xp, &yp);  // due north at the angle
    EXPECT_NEAR(dist(xp, yp, cx, cy), (m - 1) / 2.0f, 0.05);
    EXPECT_NEAR(xp, cx, 0.05);
    EXPECT_LT(yp, cy);
    EXPECT_NEAR(g_xvray.xclpcx, cx + iv.nxorig, 0.5);
    EXPECT_NEAR(g_xvray.yclpcy, cy + iv.nyorig, 0.5);
    EXPECT_NEAR(g_xvray.xclprd, m / 2.0f + iv.nclpbr, 0.5);
    endgrf();
  }
  g_xvray.xazang = 1.5707964f;
  g_xvray.xmapcn = 0;
}

// ----- frames and axes -----------------------------------------------------

TEST_F(MapPlot, GlobalAzimuthalMapHasOnlyACircularFrame) {
  const Ivray &iv = g_ivray;
  for (int nframe : {1, 3, -2}) {
    SCOPED_TRACE(nframe);
    projct("STER");
    g_ivray.nframe = nframe;
    clear();
    grafmp(-180, 180, -180, 30, -90, 90, -90, 30);
    ASSERT_EQ(iv.nlevel, 2);
    EXPECT_EQ(iv.inogrf, 0);  // given back
    const std::vector<Pen> p = pens();
    ASSERT_FALSE(p.empty());
    const float cx = nintqq(g_xvray.xscoff), cy = nintqq(g_xvray.yscoff);
    const int r = std::min(iv.naxlen[1], iv.naxlen[2]) / 2;
    std::vector<int> radii;
    for (const Pen &q : p) {
      const int ri = nintqq(dist(q.x, q.y, cx + iv.nxorig, cy + iv.nyorig));
      if (std::find(radii.begin(), radii.end(), ri) == radii.end()) radii.push_back(ri);
    }
    std::sort(radii.begin(), radii.end());
    std::vector<int> want;
    for (int i = 0; i < std::abs(nframe); ++i) want.push_back(nframe > 0 ? r + i : r - i);
    std::sort(want.begin(), want.end());
    EXPECT_EQ(radii, want);
    endgrf();
  }
  g_ivray.nframe = 1;
}

TEST_F(MapPlot, EllipticalMapDrawsNoAxesAndNoFrame) {
  projct("AITO");
  clear();
  grafmp(-180, 180, -180, 60, -90, 90, -90, 30);
  ASSERT_EQ(g_ivray.nlevel, 2);
  EXPECT_EQ(g_ivray.imapgl, 1);
  EXPECT_TRUE(pens().empty());
}

TEST_F(MapPlot, LinearMapDrawsFourAxesAndAFrame) {
  projct("CYLI");
  clear();
  grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
  ASSERT_EQ(g_ivray.nlevel, 2);
  // Every axis line, tick and the frame lie on the page at the corners of
  // the axis system (or outside it by the tick length and labels).
  const std::vector<Pen> p = pens();
  ASSERT_GT(p.size(), 20u);
  const Ivray &iv = g_ivray;
  const float x0 = iv.nxaxis + iv.nxorig, x1 = x0 + iv.naxlen[1] - 1;
  const float y1 = iv.nyaxis + iv.nyorig, y0 = y1 - iv.naxlen[2] + 1;
  bool lower = false, upper = false, left = false, right = false;
  for (const Stroke &s : drawn()) {
    if (s.y1 == y1 && s.y2 == y1 && std::fabs(s.x2 - s.x1) > 1000) lower = true;
    if (s.y1 == y0 && s.y2 == y0 && std::fabs(s.x2 - s.x1) > 1000) upper = true;
    if (s.x1 == x0 && s.x2 == x0 && std::fabs(s.y2 - s.y1) > 1000) left = true;
    if (s.x1 == x1 && s.x2 == x1 && std::fabs(s.y2 - s.y1) > 1000) right = true;
  }
  EXPECT_TRUE(lower && upper && left && right);
}

// The tick positions of projected maps are where the meridians and
// parallels cut the axis lines.
TEST_F(MapPlot, TicksSitAtTheCutPoints) {
  projct("CONF");
  g_ivray.nticks[1] = g_ivray.nticks[2] = 1;
  grafmp(-40, 40, -40, 20, 20, 60, 20, 10);
  ASSERT_EQ(g_ivray.nlevel, 2);
  const Ivray &iv = g_ivray;
  const int ny = iv.nyaxis;
  // Meridians: the lower axis line is cut by the meridian at the point
  // where its projection crosses the line.
  for (float lon : {-40.0f, -20.0f, 0.0f, 20.0f, 40.0f}) {
    int nx = -1;
    const int found = xcutmp(lon, ny, &nx);
    float xa, ya, xb, yb;
    pos2pt(lon, 19, &xa, &ya);
    pos2pt(lon, 25, &xb, &yb);
    const bool crosses = (ya - ny) * (yb - ny) <= 0;
    if (crosses) {
      ASSERT_EQ(found, 1) << lon;
      EXPECT_NEAR(nx, xcut(xa, ya, xb, yb, static_cast<float>(ny)), 1.5) << lon;
    }
  }
  int nx = 0;
  EXPECT_EQ(xcutmp(170, ny, &nx), 0);  // far outside the axis
  // Parallels on the left axis line: 60 lies beyond its top.
  int nyc = 0;
  EXPECT_EQ(ycutmp(60.5f, iv.nxaxis, &nyc), 0);
  ASSERT_EQ(ycutmp(30, iv.nxaxis, &nyc), 1);
  EXPECT_LT(nyc, iv.nyaxis);
  EXPECT_GT(nyc, iv.nyaxen);
  // The ticks of the lower axis: short vertical strokes starting at ny.
  clear();
  settic(0, 0);
  mrkxmp(-40, 40, -40, 20, iv.naxlen[1], iv.ntkmin, iv.ntkmaj, 1, iv.nxaxis, ny, 0, 1);
  std::vector<float> xs;
  qqstrk();
  for (const Stroke &s : drawn()) {
    if (s.x1 == s.x2) xs.push_back(s.x1 - iv.nxorig);
  }
  std::vector<float> want;
  for (float lon = -40; lon <= 40; lon += 20) {
    int p = 0;
    if (xcutmp(lon, ny, &p) != 0) want.push_back(static_cast<float>(p));
  }
  std::sort(xs.begin(), xs.end());
  EXPECT_EQ(xs, want);
  EXPECT_GE(want.size(), 3u);
}

// Labels of projected maps stand at the cut points; a meridian that does
// not cut the axis line gets no label.
TEST_F(MapPlot, LabelsOnlyWhereMeridiansCutTheAxis) {
  projct("CONF");
  grafmp(-40, 40, -40, 20, 20, 60, 20, 10);
  ASSERT_EQ(g_ivray.nlevel, 2);
  const Ivray &iv = g_ivray;
  std::vector<int> cuts;
  for (float lon = -40; lon <= 40; lon += 20) {
    int p = 0;
    if (xcutmp(lon, iv.nyaxis, &p) != 0) cuts.push_back(p);
  }
  ASSERT_EQ(cuts.size(), 3u);  // -20, 0 and 20; -40 and 40 leave through the sides
  settic(0, 0);
  clear();
  const int w = labxmp(-40, 40, -40, 20, iv.naxlen[1], 0, iv.nxaxis, iv.nyaxis, 1);
  EXPECT_EQ(w, iv.nchhgt);
  const std::vector<Pen> p = pens();
  ASSERT_FALSE(p.empty());
  float x0 = 1e9f, x1 = -1e9f;
  for (const Pen &q : p) {
    x0 = std::min(x0, q.x - iv.nxorig);
    x1 = std::max(x1, q.x - iv.nxorig);
    EXPECT_GT(q.y - iv.nyorig, iv.nyaxis);  // below the lower axis line
  }
  // Centred texts round the first and the last cut, nothing beyond.
  EXPECT_NEAR((x0 + x1) / 2, (cuts.front() + cuts.back()) / 2.0f, 40);
  EXPECT_LT(cuts.front() - x0, 4 * iv.nchhgt);
  EXPECT_LT(x1 - cuts.back(), 4 * iv.nchhgt);
  EXPECT_GT(x0, cuts.front() - 4 * iv.nchhgt);
}

TEST_F(MapPlot, LinearTicksAndLabelsOnPlainMaps) {
  projct("CYLI");
  grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
  const Ivray &iv = g_ivray;
  clear();
  settic(0, 0);
  mrkxmp(-180, 180, -180, 90, iv.naxlen[1], 10, 20, 2, iv.nxaxis, iv.nyaxis, 0, 1);
  std::vector<float> major, minor;
  qqstrk();
  for (const Stroke &s : drawn()) {
    (std::fabs(s.y2 - s.y1) > 15 ? major : minor).push_back(s.x1 - iv.nxorig);
  }
  std::sort(major.begin(), major.end());
  std::sort(minor.begin(), minor.end());
  EXPECT_EQ(major, (std::vector<float>{500, 1000, 1500, 2000, 2500}));
  EXPECT_EQ(minor, (std::vector<float>{750, 1250, 1750, 2250}));
  // Labels: off with type 0, else drawn below the axis with width h.
  g_ivray.ilabtp[1] = 0;
  EXPECT_EQ(labxmp(-180, 180, -180, 90, iv.naxlen[1], 0, iv.nxaxis, iv.nyaxis, 1), 0);
  g_ivray.ilabtp[1] = 1;
  clear();
  EXPECT_EQ(labxmp(-180, 180, -180, 90, iv.naxlen[1], 0, iv.nxaxis, iv.nyaxis, 1), iv.nchhgt);
  const std::vector<Pen> p = pens();
  ASSERT_FALSE(p.empty());
  for (const Pen &q : p) EXPECT_GT(q.y - iv.nyorig, iv.nyaxis) << "labels lie below the axis";
}

// ----- curves --------------------------------------------------------------

int draws(const std::vector<Pen> &p) {
  return static_cast<int>(
      std::count_if(p.begin(), p.end(), [](const Pen &q) { return q.pen == 2; }));
}

TEST_F(MapPlot, CurvesAreSubdividedOnProjectedMaps) {
  const struct {
    const char *key;
    int imapin;
    int segments;
  } cases[] = {{"MERC", 1, 11}, {"MERC", 0, 1}, {"CYLI", 1, 1}, {"AITO", 1, 11}, {"MERC", 2, 0}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.imapin));
    projct(c.key);
    grafmp(-60, 60, -60, 30, -60, 60, -60, 30);
    ASSERT_EQ(g_ivray.nlevel, 2);
    g_ivray.imapin = c.imapin;
    clear();
    float x[2] = {0, 10}, y[2] = {20, 20};
    curvmp(x, y, 2);
    const std::vector<Pen> p = pens();
    EXPECT_EQ(draws(p), c.segments);
    if (c.segments == 11) {
      // Ten one-degree steps, then a closing segment of length zero.
      float xp, yp;
      pos2pt(1, 20, &xp, &yp);
      EXPECT_NEAR(p[1].x, xp + g_ivray.nxorig, 1e-3);
      EXPECT_FLOAT_EQ(p[p.size() - 1].x, p[p.size() - 2].x);
      EXPECT_FLOAT_EQ(p[p.size() - 1].y, p[p.size() - 2].y);
    }
    g_ivray.imapin = 1;
    endgrf();
  }
}

// Azimuthal curves end at the clip circle; with clipping off they run on.
TEST_F(MapPlot, AzimuthalCurvesAreClippedAtTheClipAngle) {
  const struct {
    const char *key;
    int iclpmd, iazclp;
    bool beyond;  // points beyond the clip circle expected
  } cases[] = {{"STER", 1, 0, false},
               {"STER", 1, 1, true},
               {"GNOM", 1, 0, false},
               {"AZIM", 1, 0, false},
               {"AZIM", 1, 1, true}};
  for (const auto &c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + std::to_string(c.iazclp));
    projct(c.key);
    g_ivray.iclpmd = c.iclpmd;  // no circle of the pipeline: only the clip angle acts
    g_ivray.iazclp = c.iazclp;
    g_ivray.nclpwn[1] = -100000;
    g_ivray.nclpwn[2] = -100000;
    g_ivray.nclpwn[3] = 100000;
    g_ivray.nclpwn[4] = 100000;
    g_ivray.naxlen[1] = g_ivray.naxlen[2] = 801;
    grafmp(-180, 180, -180, 30, -90, 90, -90, 30);
    ASSERT_EQ(g_ivray.nlevel, 2);
    clear();
    float x[3] = {-60, 0, 150}, y[3] = {0, 10, 20};
    curvmp(x, y, 3);
    const std::vector<Pen> p = pens();
    ASSERT_GT(draws(p), 10);
    const float cx = g_xvray.xscoff + g_ivray.nxorig, cy = g_xvray.yscoff + g_ivray.nyorig;
    float rmax = 0;
    for (const Pen &q : p) rmax = std::max(rmax, dist(q.x, q.y, cx, cy));
    const float rclip = 400;  // (m - 1) / 2
    if (c.beyond) {
      EXPECT_GT(rmax, rclip + 5);
    } else {
      EXPECT_LE(rmax, rclip + 0.05);
      EXPECT_GT(rmax, rclip - 0.05);  // the clipped end lies on the circle
    }
    // The gnomonic map is clipped at 85 degrees: no segment jumps across
    // the centre, so consecutive points stay close.
    if (std::string(c.key) == "GNOM") {
      for (const Stroke &s : drawn()) EXPECT_LT(dist(s.x1, s.y1, s.x2, s.y2), 150);
    }
    g_ivray.iazclp = 0;
    g_ivray.iclpmd = 0;
    endgrf();
  }
}

// With the clip angle switched off, the pipeline's circle alone keeps a
// global map's curves inside, in the automatic and the circular mode.
TEST_F(MapPlot, GlobalAzimuthalCurvesUseTheClipCircle) {
  const struct {
    int iclpmd;
    bool inside;
  } cases[] = {{0, true}, {2, true}, {1, false}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.iclpmd);
    projct("STER");
    g_ivray.iazclp = 1;
    g_ivray.iclpmd = c.iclpmd;
    grafmp(-180, 180, -180, 30, -90, 90, -90, 30);
    ASSERT_EQ(g_ivray.nlevel, 2);
    float x[2] = {-150, 150}, y[2] = {0, 0};
    clear();
    curvmp(x, y, 2);
    EXPECT_EQ(g_ivray.iclpcr, 0);  // given back after the curve
    const std::vector<Pen> p = pens();
    ASSERT_FALSE(p.empty());
    float rmax = 0;
    for (const Pen &q : p) rmax = std::max(rmax, dist(q.x, q.y, g_xvray.xclpcx, g_xvray.yclpcy));
    if (c.inside) {
      EXPECT_LE(rmax, g_xvray.xclprd + 0.5);
      EXPECT_GT(rmax, g_xvray.xclprd - 2);
    } else {
      EXPECT_GT(rmax, g_xvray.xclprd + 100);
    }
    g_ivray.iazclp = 0;
    g_ivray.iclpmd = 0;
    endgrf();
  }
}

TEST_F(MapPlot, AxisElementsTakeTheirColours) {
  projct("CYLI");
  for (int i = 1; i <= 8; ++i) g_control.iaxclr[i] = 10 + i;  // x: 11..14, y: 15..18
  setclr(3);
  clear();
  grafmp(-180, 180, -180, 90, -90, 90, -90, 30);
  ASSERT_EQ(g_ivray.nlevel, 2);
  EXPECT_EQ(g_ivray.icurcl, 3);  // the remembered colour in the end
  const Ivray &iv = g_ivray;
  const float y1 = iv.nyaxis + iv.nyorig, x0 = iv.nxaxis + iv.nxorig;
  bool xline = false, yline = false, xticks = false, labels = false;
  qqstrk();
  for (size_t i = 1; i < g_pens.size(); ++i) {
    const Pen &a = g_pens[i - 1], &b = g_pens[i];
    if (b.pen != 2) continue;
    if (a.y == y1 && b.y == y1 && std::fabs(b.x - a.x) > 1000) xline = xline || b.colour == 11;
    if (a.x == x0 && b.x == x0 && std::fabs(b.y - a.y) > 1000) yline = yline || b.colour == 15;
    if (a.x == b.x && a.y == y1 && b.y > y1) xticks = xticks || b.colour == 12;
    if (b.colour == 13) labels = true;
  }
  EXPECT_TRUE(xline);
  EXPECT_TRUE(yline);
  EXPECT_TRUE(xticks);
  EXPECT_TRUE(labels);
  for (int i = 1; i <= 8; ++i) g_control.iaxclr[i] = -1;
}

TEST_F(MapPlot, MarkersOnlyAndMarkersBeyondTheClipAngle) {
  const struct {
    int iazclp;
    std::vector<int> drawn;  // indices of the points that get a marker
  } cases[] = {{0, {0, 1, 3}}, {1, {0, 1, 2, 3}}};
  float x[4] = {0, 30, 160, -45}, y[4] = {0, 20, 10, -30};  // point 2 is beyond 90 degrees
  for (const auto &c : cases) {
    SCOPED_TRACE(c.iazclp);
    projct("LAMB");
    g_ivray.iazclp = c.iazclp;
    g_ivray.iclpmd = 1;
    grafmp(-180, 180, -180, 30, -90, 90, -90, 30);
    ASSERT_EQ(g_ivray.nlevel, 2);
    g_ivray.nmrkin = -1;
    g_ivray.nsymbl = 3;
    clear();
    curvmp(x, y, 4);
    const std::vector<Pen> got = pens();
    // The same markers drawn directly, and no line.
    g_pens.clear();
    for (int i : c.drawn) {
      float xp, yp;
      pos2pt(x[i], y[i], &xp, &yp);
      dsymbl(3, nintqq(xp), nintqq(yp));
    }
    const std::vector<Pen> want = pens();
    ASSERT_EQ(got.size(), want.size());
    for (size_t i = 0; i < got.size(); ++i) {
      EXPECT_FLOAT_EQ(got[i].x, want[i].x);
      EXPECT_FLOAT_EQ(got[i].y, want[i].y);
    }
    g_ivray.nmrkin = 0;
    g_ivray.iazclp = 0;
    g_ivray.iclpmd = 0;
    endgrf();
  }
}

TEST_F(MapPlot, MarkersEveryNthPointWithTheLine) {
  projct("MERC");
  grafmp(-60, 60, -60, 30, -60, 60, -60, 30);
  g_ivray.imapin = 0;
  g_ivray.nsymbl = 1;
  float x[5] = {0, 5, 10, 15, 20}, y[5] = {0, 0, 0, 0, 0};
  clear();
  curvmp(x, y, 5);
  const int line_only = draws(pens());
  g_ivray.nmrkin = 2;  // markers at points 0, 2 and 4
  clear();
  curvmp(x, y, 5);
  const int with_markers = draws(pens());
  g_pens.clear();
  dsymbl(1, 100, 100);
  const int one_marker = draws(pens());
  EXPECT_EQ(line_only, 4);
  EXPECT_EQ(with_markers, line_only + 3 * one_marker);
  g_ivray.nmrkin = 0;
}

TEST_F(MapPlot, ParallelCopiesOfThickCurves) {
  projct("MERC");
  grafmp(-60, 60, -60, 30, -60, 60, -60, 30);
  g_ivray.imapin = 0;
  float x[2] = {0, 20}, y[2] = {10, 10};
  float xp, yp;
  pos2pt(0, 10, &xp, &yp);
  yp += g_ivray.nyorig;
  const struct {
    int copies;
    std::vector<float> offsets;  // y of each copy relative to the curve
  } cases[] = {{1, {0}}, {2, {0, 0}}, {3, {0, 0, 1}}, {5, {0, 0, 1, -1, 2}}};
  for (const auto &c : cases) {
    SCOPED_TRACE(c.copies);
    g_ivray.nthkcv = c.copies;
    clear();
    curvmp(x, y, 2);
    EXPECT_EQ(g_xvray.xoffln, 0);
    std::vector<float> got;
    qqstrk();
    for (const Stroke &s : drawn()) got.push_back(s.y1 - yp);
    ASSERT_EQ(got.size(), c.offsets.size());
    for (size_t i = 0; i < got.size(); ++i)
      EXPECT_NEAR(std::fabs(got[i]), std::fabs(c.offsets[i]), 1e-3);
    // Copies 3 and 4 lie on opposite sides.
    if (c.copies == 5) {
      EXPECT_NEAR(got[2], -got[3], 1e-3);
    }
  }
  g_ivray.nthkcv = 1;
}

TEST_F(MapPlot, CurveWarningsAndRestoredState) {
  projct("MERC");
  grafmp(-60, 60, -60, 30, -60, 60, -60, 30);
  float x[2] = {0, 20}, y[2] = {10, 10};
  const int before = g_ivray.nwarns;
  curvmp(x, y, 0);
  EXPECT_NE(messages().find("Warning   2"), std::string::npos);
  curvmp(x, y, -5);
  EXPECT_EQ(g_ivray.nwarns, before + 2);
  // Spline interpolation: warning 14 once per copy, straight segments.
  g_ivray.isplin = 1;
  g_ivray.nthkcv = 2;
  g_ivray.imapin = 0;
  clear();
  curvmp(x, y, 2);
  EXPECT_EQ(g_ivray.nwarns, before + 4);
  EXPECT_NE(messages().find("Linear interpolation must be used in curvmp"), std::string::npos)
      << messages();
  EXPECT_EQ(draws(pens()), 2);
  g_ivray.isplin = 0;
  g_ivray.nthkcv = 1;
  // Colour, line style, clipping and the curve switch as found.
  g_ivray.icycmd = 3;
  setclr(7);
  lintyp(0);
  const int win[4] = {g_ivray.nclpwn[1], g_ivray.nclpwn[2], g_ivray.nclpwn[3], g_ivray.nclpwn[4]};
  curvmp(x, y, 2);
  EXPECT_EQ(g_ivray.icurcl, 7);
  EXPECT_EQ(g_ivray.ilntyp, 0);
  EXPECT_EQ(g_ivray.icrvsw, 1);
  EXPECT_EQ(g_ivray.nclpwn[1], win[0]);
  EXPECT_EQ(g_ivray.nclpwn[4], win[3]);
  EXPECT_EQ(g_ivray.ishdcv, 0);
  g_ivray.icycmd = 0;
}

// The counter restarts at 1: with ncrvch = n the attributes change after
// every n curves.
TEST_F(MapPlot, AttributesCycleAfterEveryNcrvchCurves) {
  projct("MERC");
  grafmp(-60, 60, -60, 30, -60, 60, -60, 30);
  g_ivray.imapin = 0;
  g_ivray.icycmd = 1;
  for (int i = 1; i <= 30; ++i) g_cycles.icyclr[i] = 100 + i;
  float x[2] = {0, 20}, y[2] = {10, 10};
  for (int every : {1, 2, 3}) {
    SCOPED_TRACE(every);
    g_ivray.ncrvch = every;
    g_ivray.ncrvcn = 1;
    g_ivray.ncycix = 1;
    std::vector<int> colours;
    for (int k = 0; k < 7; ++k) {
      clear();
      curvmp(x, y, 2);
      const std::vector<Pen> p = pens();
      ASSERT_FALSE(p.empty());
      colours.push_back(p.back().colour);
    }
    std::vector<int> want;
    for (int k = 0; k < 7; ++k) want.push_back(101 + k / every);
    EXPECT_EQ(colours, want);
  }
  // The index wraps after 30 curves.
  g_ivray.ncrvch = 1;
  g_ivray.ncycix = 30;
  curvmp(x, y, 2);
  EXPECT_EQ(g_ivray.ncycix, 1);
  g_ivray.icycmd = 0;
}

TEST_F(MapPlot, LegendEntriesFollowTheCurves) {
  projct("MERC");
  grafmp(-60, 60, -60, 30, -60, 60, -60, 30);
  g_ivray.ncrvch = 1;
  g_ivray.ncrvcn = 1;
  float x[2] = {0, 20}, y[2] = {10, 10};
  const int n0 = g_ivray.ncurve;
  curvmp(x, y, 2);
  curvmp(x, y, 2);
  EXPECT_EQ(g_ivray.ncurve, n0 + 2);
  EXPECT_EQ(g_ivray.nlegnd, n0 + 1);
  EXPECT_EQ(g_ivray.ilegpd, 1);
}

TEST_F(MapPlot, DrawWithoutMoveAndHugeSteps) {
  projct("MERC");
  grafmp(-60, 60, -60, 30, -60, 60, -60, 30);
  clear();
  movemp(0, 0);
  drawmp(3, 4);  // five degrees: five steps and the closing one
  EXPECT_EQ(draws(pens()), 6);
  clear();
  drawmp(3, 4 + 1e30f);  // a bounded subdivision
  drawmp(std::nanf(""), 0);
  drawmp(INFINITY, 0);
  const std::vector<Pen> p = pens();
  EXPECT_LE(draws(p), 100002);
}

// ----- a page of maps, judged by ghostscript -------------------------------

TEST(MapPage, GhostscriptRendersAMapPage) {
  ASSERT_EQ(std::system("command -v gs >/dev/null 2>&1"), 0) << "ghostscript is not installed";
  TempDir dir;
  metafl("PSCL");
  setfil("maps.psc");
  korini();
  const char *keys[] = {"MERC", "CONF", "STER", "HAMM"};
  for (int i = 0; i < 4; ++i) {
    if (i > 0) newpag();
    projct(keys[i]);
    const bool global = i >= 2;
    grafmp(-60, 60, -60, 30, global ? -90 : 20, global ? 90 : 70, global ? -90 : 20, 10);
    EXPECT_EQ(g_ivray.nlevel, 2) << keys[i];
    for (float lon = -60; lon <= 60; lon += 15) {
      float x[2] = {lon, lon}, y[2] = {global ? -90.0f : 20.0f, global ? 90.0f : 70.0f};
      curvmp(x, y, 2);
    }
    endgrf();
  }
  korfin();
  const int rc =
      std::system("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox maps.psc > bbox.txt 2>&1");
  EXPECT_EQ(rc, 0);
  const std::string box = slurp("bbox.txt");
  size_t pages = 0;
  for (size_t at = box.find("%%BoundingBox:"); at != std::string::npos;
       at = box.find("%%BoundingBox:", at + 1)) {
    ++pages;
    int x0, y0, x1, y1;
    ASSERT_EQ(std::sscanf(box.c_str() + at, "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4);
    EXPECT_GT(x1 - x0, 100) << box;
    EXPECT_GT(y1 - y0, 100) << box;
  }
  EXPECT_EQ(pages, 4u) << box;
}

}  // namespace

namespace {

// A map axis whose labels lie at the far end of the int range: their
// positions are summed with the label widths in 64 bits and held near the
// clamp of a billion units, never wrapped around, and the plot goes on.
TEST_F(MapPlot, LabelsFarBeyondThePageKeepDefinedPositions) {
  grafmp(0, 46, -1e30f, -1e30f, -1, 42, 0, 8);
  const std::string m = messages();
  int n = 0;
  for (size_t i = m.find("Startpoint ("); i != std::string::npos;
       i = m.find("Startpoint (", i + 1)) {
    long long x = 0, y = 0;
    ASSERT_EQ(std::sscanf(m.c_str() + i, "Startpoint (%lld/%lld)", &x, &y), 2) << m.substr(i, 60);
    EXPECT_LE(std::llabs(x), 1000000000LL) << m.substr(i, 60);
    EXPECT_LE(std::llabs(y), 1000000000LL) << m.substr(i, 60);
    ++n;
  }
  EXPECT_GT(n, 0) << m;
  if (g_ivray.nlevel >= 2) endgrf();
  grafmp(0, 40, 0, 10, 0, 40, 0, 10);
  EXPECT_EQ(g_ivray.nlevel, 2);
}

// Steps so small that an axis would get more labels or ticks than its plot
// units: the axis gets none of them, so the call returns at once, on a
// plain and on a projected map, and the plot goes on.
TEST_F(MapPlot, AxesWithMoreStepsThanPlotUnitsReturnAtOnce) {
  struct Case {
    const char *proj;
    float xa, xe, xor_, xstp, ya, ye, yor, ystp;
  };
  const Case cases[] = {
      {"CYLI", 0, 40, 0, 1e-4f, 0, 40, 0, 10},
      {"MERC", -180, 180, -180, 1e-3f, -80, 80, -80, 1e-3f},
      {"CONI", -60, 60, -60, 1e-3f, 20, 70, 20, 1e-3f},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.proj);
    projct(c.proj);
    const auto t0 = std::chrono::steady_clock::now();
    grafmp(c.xa, c.xe, c.xor_, c.xstp, c.ya, c.ye, c.yor, c.ystp);
    const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    EXPECT_LT(s, 3.0);
    EXPECT_EQ(g_ivray.nlevel, 2);
    endgrf();
  }
  projct("CYLI");
  grafmp(0, 40, 0, 10, 0, 40, 0, 10);
  EXPECT_EQ(g_ivray.nlevel, 2);
}

}  // namespace
