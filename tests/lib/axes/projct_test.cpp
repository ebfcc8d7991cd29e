// Map projections: selection, the four families against PROJ's command-line
// tools on the unit sphere, the projections without a reference by their
// behaviour, azimuthal clipping and the antipode.
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "axes/axis.h"
#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "axes/map.h"

namespace {

using XY = std::pair<double, double>;

// Single precision on purpose: the clipping cases compare distances with kPi / 2 exactly, and
// SetUp stores the same float value as the clip angle.
const float kDeg = 0.0174532924f;
const float kPi = 3.14159274f;

// Fixture for routines that read and write the globals g_ivray and g_xvray. SetUp resets the
// fields these tests depend on, so a test changes just what it needs and leaves nothing for the
// next one.
class Projection : public ::testing::Test {
 protected:
  void SetUp() override {
    jqqlev(0, 3, "setup");
    Ivray &iv = g_ivray;
    // projct takes effect at level 1. At levels 0 and 2 it refuses and keeps the old projection,
    // so every select() relies on this line.
    iv.nlevel = 1;
    iv.iunmsg = 6;
    iv.iprojc = 0;
    iv.iazclp = 0;
    iv.isouth = 0;
    // Zero marks the conic constants as not yet computed; the first conic projection then derives
    // them from the parallels.
    iv.iparst = 0;
    Xvray &xv = g_xvray;
    xv.xdegrd = kDeg;
    xv.xpi = kPi;
    // A clip angle of a quarter turn shows exactly one hemisphere around the centre.
    xv.xazang = kPi / 2;
    xv.xmapcn = xv.ymapcn = 0;
    // The centre longitude is the mean of the two scaling limits, for example -20 and 60 give 20.
    xv.xscla = xv.xscle = 0;  // centre longitude 0
    xv.yscfac = 1;            // one plot unit per projected unit
    xv.xscoff = xv.yscoff = 0;
    xv.xconcn = 0;
  }
  // Sets the projection and checks that some family claims the code; KeywordsSelectTheirCodes
  // checks the exact codes. It returns void because gtest's ASSERT macros need that, and a failure
  // leaves this helper but not the calling test.
  void select(const char *key) {
    projct(key);
    ASSERT_TRUE(is_cylindrical(g_ivray.iprojc) || g_ivray.iprojc >= 10);
  }
  // The projected point with y upwards.
  static XY project(double lon, double lat) {
    // pos2pt gives page coordinates with y downwards, so the sign is turned back here. With the
    // scale of 1 and zero offsets from SetUp the result is in radii of the unit sphere, directly
    // comparable with PROJ's +R=1.
    float xp = 0, yp = 0;
    pos2pt(static_cast<float>(lon), static_cast<float>(lat), &xp, &yp);
    return {xp, -yp};
  }
};

// Runs PROJ's forward projection on the points; an entry of the result is
// NaN where PROJ has no value. A missing tool fails the calling test.
std::vector<XY> proj_forward(const std::string &args, const std::vector<XY> &pts) {
  // Passes the points through a temporary file and reads one output line per point, so result i
  // belongs to pts[i]. Failures are recorded without stopping, and an early return gives an empty
  // vector; callers must compare the sizes before they index.
  std::vector<XY> out;
  if (std::system("command -v proj >/dev/null 2>&1") != 0) {
    ADD_FAILURE() << "PROJ's proj command is not installed (package proj-bin)";
    return out;
  }
  // mkstemp overwrites the six X in place, so this has to be a writable array and not a pointer to
  // a literal.
  char name[] = "/tmp/korval-proj-XXXXXX";
  const int fd = mkstemp(name);
  if (fd < 0) {
    ADD_FAILURE() << "no temporary file";
    return out;
  }
  // Only the unique name is needed; the stream below opens the file again by that name.
  close(fd);
  {
    // The enclosing block ends the stream's life, which flushes and closes the file before proj
    // reads it.
    std::ofstream f(name);
    // The default of six significant digits would round some coordinates. Longitude goes first,
    // the order proj expects.
    f.precision(12);
    for (const XY &p : pts) f << p.first << ' ' << p.second << '\n';
  }
  // Nine decimals keep the rounding of the printed reference far below the tolerance of 1e-5.
  const std::string cmd = "proj -f %.9f " + args + " < " + name;
  FILE *pp = popen(cmd.c_str(), "r");
  if (pp == nullptr) {
    ADD_FAILURE() << "cannot run " << cmd;
    unlink(name);
    return out;
  }
  char line[256];
  while (std::fgets(line, sizeof line, pp) != nullptr) {
    std::istringstream in(line);
    std::string a, b;
    in >> a >> b;
    const double nan = std::nan("");
    // proj prints asterisks for a point it cannot project. The NaN pair keeps the point's place,
    // so later results stay aligned with their inputs; an empty line is handled alike.
    if (a.empty() || a[0] == '*' || b.empty() || b[0] == '*') {
      out.emplace_back(nan, nan);
    } else {
      out.emplace_back(std::strtod(a.c_str(), nullptr), std::strtod(b.c_str(), nullptr));
    }
  }
  // pclose waits for proj to end, so the input file may be removed only after it.
  const int rc = pclose(pp);
  unlink(name);
  EXPECT_EQ(rc, 0) << cmd;
  EXPECT_EQ(out.size(), pts.size()) << cmd;
  return out;
}

// Builds every combination with the longitude running fastest: 9 longitudes and 8 latitudes give
// 72 points.
std::vector<XY> grid(std::vector<double> lons, std::vector<double> lats) {
  std::vector<XY> pts;
  for (double la : lats)
    for (double lo : lons) pts.emplace_back(lo, la);
  return pts;
}

// In radii of the unit sphere, about 0.0006 degrees. Near 3 neighbouring floats lie 2.4e-7 apart,
// so this leaves room for some forty rounding steps.
const double kTol = 1e-5;

// ----- selection -----------------------------------------------------------

TEST_F(Projection, KeywordsSelectTheirCodes) {
  // The spellings mix upper and lower case and long and short forms: "Exact" here and "EXAC"
  // further down name the same code.
  const struct {
    const char *key;
    int code;
  } cases[] = {{"CYLI", 0},       {"merc", 1},  {"Exact", 2}, {"CORR", 3},  {"UTM", 4},
               {"OBLI", 5},       {"EQUA", 6},  {"MOLL", 10}, {"AITO", 11}, {"HAMM", 12},
               {"WINK", 13},      {"SANS", 14}, {"ELLI", 15}, {"CONF", 20}, {"ALBE", 21},
               {"POLY", 22},      {"CONI", 23}, {"GNOM", 30}, {"ORTH", 31}, {"STER", 32},
               {"AZIMUTHAL", 33}, {"lamb", 34}};
  for (const auto &c : cases) {
    // No keyword has the code -7, so a call that changes nothing fails, even for CYLI, whose code
    // 0 is also the value from SetUp.
    g_ivray.iprojc = -7;
    projct(c.key);
    EXPECT_EQ(g_ivray.iprojc, c.code) << c.key;
  }
}

TEST_F(Projection, UnknownKeyAndWrongLevelKeepTheProjection) {
  MessageCapture msg;
  // A nonzero code is set first, so that keeping it can be told from falling back to the default
  // 0.
  projct("STER");
  const int before = g_ivray.nwarns;
  projct("XYZ");
  EXPECT_EQ(g_ivray.iprojc, 32);
  EXPECT_EQ(g_ivray.nwarns, before + 1);
  EXPECT_NE(msg.text().find("Warning   2"), std::string::npos) << msg.text();
  EXPECT_NE(msg.text().find("projct"), std::string::npos);
  // The key is valid from here on, so the level alone causes the refusal. Level 2 lies above the
  // permitted one and level 0 below it.
  g_ivray.nlevel = 2;
  projct("MERC");
  EXPECT_EQ(g_ivray.iprojc, 32);
  EXPECT_NE(msg.text().find("Warning   3"), std::string::npos) << msg.text();
  g_ivray.nlevel = 0;
  projct("MERC");
  EXPECT_EQ(g_ivray.iprojc, 32);
}

// ----- against PROJ --------------------------------------------------------

struct Judged {
  const char *key;
  const char *args;  // PROJ's arguments
  std::vector<XY> pts;
};

TEST_F(Projection, CylindricalAndEllipticalAgreeWithProj) {
  // The date line appears as 180 alone, because -180 is the same meridian drawn at the opposite
  // edge; -179.5 covers the west side.
  const std::vector<double> lons = {-179.5, -120, -45.25, -3, 0, 7.5, 60, 133, 180};
  // The latitudes follow each formula: Mercator stops at 85 because it grows without bound towards
  // the poles, while EQUA and SANS are judged at the poles themselves. The +lat_1=40 tells PROJ
  // which standard parallel the WINK formula has to match.
  const Judged cases[] = {
      {"MERC", "+proj=merc +R=1", grid(lons, {-85, -60, -12.5, 0, 1, 33, 70, 85})},
      {"EQUA", "+proj=cea +R=1", grid(lons, {-90, -60, -12.5, 0, 1, 33, 70, 90})},
      {"AITO", "+proj=aitoff +R=1", grid(lons, {-89, -60, -12.5, 0, 1, 33, 70, 89})},
      {"HAMM", "+proj=hammer +R=1", grid(lons, {-89, -60, -12.5, 0, 1, 33, 70, 89})},
      {"WINK", "+proj=wintri +lat_1=40 +R=1", grid(lons, {-89, -60, -12.5, 0, 1, 33, 70, 89})},
      {"SANS", "+proj=sinu +R=1", grid(lons, {-90, -60, -12.5, 0, 1, 33, 70, 90})},
  };
  for (const Judged &c : cases) {
    SCOPED_TRACE(c.key);
    select(c.key);
    const std::vector<XY> ref = proj_forward(c.args, c.pts);
    ASSERT_EQ(ref.size(), c.pts.size());
    for (size_t i = 0; i < ref.size(); ++i) {
      const XY got = project(c.pts[i].first, c.pts[i].second);
      // NaN here means that PROJ rejects the chosen point, which makes it useless as a reference;
      // the test stops rather than report a difference.
      ASSERT_FALSE(std::isnan(ref[i].first));
      EXPECT_NEAR(got.first, ref[i].first, kTol) << c.pts[i].first << ' ' << c.pts[i].second;
      EXPECT_NEAR(got.second, ref[i].second, kTol) << c.pts[i].first << ' ' << c.pts[i].second;
    }
  }
}

// The map is placed with the centre radius xconcn; PROJ places it with the
// radius of its own origin latitude. Both are compared relative to one
// reference point, which removes that vertical shift.
TEST_F(Projection, ConicAgreesWithProj) {
  // Covers two parallels, one parallel and southern maps for each cone. In the ALBE case with 35
  // twice, PROJ gets 35 and 90: the one-parallel form matches a cone whose second parallel is the
  // pole, with the cone constant (sin 35 + 1) / 2 = 0.787.
  const struct {
    const char *key;
    const char *args;
    float lat1, lat2;  // standard parallels (degrees of latitude)
    int south;
    std::vector<XY> pts;
  } cases[] = {
      {"CONF", "+proj=lcc +lat_1=30 +lat_2=50 +lat_0=40 +R=1", 30, 50, 0,
       grid({-170, -60, -5, 0, 12, 90, 179}, {1, 20, 40, 55, 80, 89})},
      {"CONF", "+proj=lcc +lat_1=45 +lat_2=45 +lat_0=40 +R=1", 45, 45, 0,
       grid({-170, -60, 0, 12, 90}, {5, 20, 40, 80})},
      {"CONF", "+proj=lcc +lat_1=-50 +lat_2=-20 +lat_0=-40 +R=1", -50, -20, 1,
       grid({-150, -20, 0, 40, 160}, {-85, -60, -35, -10})},
      {"ALBE", "+proj=aea +lat_1=30 +lat_2=50 +lat_0=40 +R=1", 30, 50, 0,
       grid({-170, -60, -5, 0, 12, 90, 179}, {-30, 0, 20, 40, 55, 80, 90})},
      {"ALBE", "+proj=aea +lat_1=35 +lat_2=90 +lat_0=40 +R=1", 35, 35, 0,
       grid({-150, -20, 0, 40, 160}, {-10, 20, 40, 80})},
      {"ALBE", "+proj=aea +lat_1=-60 +lat_2=-25 +lat_0=-40 +R=1", -60, -25, 1,
       grid({-150, -20, 0, 40, 160}, {-90, -60, -35, -5})},
      {"CONI", "+proj=eqdc +lat_1=30 +lat_2=50 +lat_0=40 +R=1", 30, 50, 0,
       grid({-170, -60, -5, 0, 12, 90, 179}, {-30, 0, 20, 40, 55, 80, 90})},
      {"CONI", "+proj=eqdc +lat_1=40 +lat_2=40 +lat_0=40 +R=1", 40, 40, 0,
       grid({-150, -20, 0, 40, 160}, {-10, 20, 40, 80})},
      {"CONI", "+proj=eqdc +lat_1=-45 +lat_2=-15 +lat_0=-40 +R=1", -45, -15, 1,
       grid({-150, -20, 0, 40, 160}, {-90, -60, -35, -5})},
  };
  for (const auto &c : cases) {
    SCOPED_TRACE(c.args);
    select(c.key);
    // Must precede the poldis calls, which read it: latitude -50 has polar distance 40 on a
    // southern map but 140 on a northern one.
    g_ivray.isouth = c.south;
    // Without this reset the cone constants of the preceding case would stay in force.
    g_ivray.iparst = 0;
    // The parallels are stored as polar distances in radians, so latitude 30 becomes 60 degrees,
    // or 1.047.
    g_xvray.xpar1 = poldis(c.lat1) * kDeg;
    g_xvray.xpar2 = poldis(c.lat2) * kDeg;
    g_xvray.xconcn = 0.75f;  // any centre radius
    std::vector<XY> pts = c.pts;
    // It lies on the centre longitude 0 at PROJ's own origin latitude, where PROJ returns (0, 0).
    pts.insert(pts.begin(), XY(0, c.south ? -40 : 40));  // the reference point
    const std::vector<XY> ref = proj_forward(c.args, pts);
    ASSERT_EQ(ref.size(), pts.size());
    const XY got0 = project(pts[0].first, pts[0].second);
    // The constants are computed on the first projection, so this can be checked only after got0:
    // 1 stands for equal parallels, 2 for different ones.
    EXPECT_EQ(g_ivray.iparst, c.lat1 == c.lat2 ? 1 : 2);
    for (size_t i = 1; i < ref.size(); ++i) {
      const XY got = project(pts[i].first, pts[i].second);
      ASSERT_FALSE(std::isnan(ref[i].first));
      EXPECT_NEAR(got.first - got0.first, ref[i].first - ref[0].first, kTol)
          << pts[i].first << ' ' << pts[i].second;
      EXPECT_NEAR(got.second - got0.second, ref[i].second - ref[0].second, kTol)
          << pts[i].first << ' ' << pts[i].second;
    }
  }
}

TEST_F(Projection, AzimuthalAgreesWithProj) {
  // Centres on the equator, oblique in both hemispheres, close to the date line and at both poles,
  // where the formulas take different special values.
  const struct {
    float lon0, lat0;
  } centres[] = {{0, 0}, {20, 50}, {-100, -30}, {170, 10}, {0, 90}, {30, -90}};
  const struct {
    const char *key;
    const char *proj;
    // Each limit keeps clear of a singular place. The gnomonic radius is infinite at 90 degrees
    // and the stereographic one at 180, the orthographic view ends at 90, and at the antipode the
    // other two have no defined direction.
    double cmax;  // largest angular distance judged (degrees)
  } projs[] = {{"GNOM", "gnom", 75},
               {"ORTH", "ortho", 89},
               {"STER", "stere", 160},
               {"AZIM", "aeqd", 175},
               {"LAMB", "laea", 175}};
  const std::vector<XY> all = grid({-180, -150, -95, -40, -5, 0, 10, 25, 60, 120, 165, 179},
                                   {-89, -60, -20, 0, 15, 45, 75, 89});
  for (const auto &p : projs) {
    for (const auto &c : centres) {
      char args[160];
      std::snprintf(args, sizeof args, "+proj=%s +lat_0=%g +lon_0=%g +R=1", p.proj, c.lat0, c.lon0);
      SCOPED_TRACE(args);
      select(p.key);
      g_xvray.xmapcn = c.lon0;
      g_xvray.ymapcn = c.lat0;
      std::vector<XY> pts;
      for (const XY &q : all) {
        // azipxy replaces its arguments by azimuth and angular distance in radians, so it works on
        // copies and the original degrees go into pts.
        float a = static_cast<float>(q.first), d = static_cast<float>(q.second);
        azipxy(&a, &d);
        if (d / kDeg <= p.cmax) pts.push_back(q);
      }
      // Guards against a filter that drops nearly all of the 96 grid points and lets the
      // comparison pass on almost nothing.
      ASSERT_GT(pts.size(), 10u);
      const std::vector<XY> ref = proj_forward(args, pts);
      ASSERT_EQ(ref.size(), pts.size());
      for (size_t i = 0; i < ref.size(); ++i) {
        const XY got = project(pts[i].first, pts[i].second);
        ASSERT_FALSE(std::isnan(ref[i].first)) << pts[i].first << ' ' << pts[i].second;
        // The gnomonic radius grows fast; judge it relatively.
        const double tol = kTol * std::max(1.0, std::hypot(ref[i].first, ref[i].second));
        EXPECT_NEAR(got.first, ref[i].first, tol) << pts[i].first << ' ' << pts[i].second;
        EXPECT_NEAR(got.second, ref[i].second, tol) << pts[i].first << ' ' << pts[i].second;
      }
    }
  }
}

// ----- stated behaviour ----------------------------------------------------

TEST_F(Projection, MercatorPolesTakeTheValueOf8999) {
  select("MERC");
  // The pole itself would give an infinite ordinate. With 89.99 the tangent is that of 89.995
  // degrees, about 11459, and its logarithm 9.35.
  const double top = std::log(std::tan((89.99 / 2 + 45) * kDeg));
  // cylprj converts both arguments in place. x stays 0 through the repeated calls, but y has to be
  // set again before each one.
  float x = 0, y = 90;
  cylprj(&x, &y);
  EXPECT_NEAR(y, top, 1e-5);
  y = -90;
  cylprj(&x, &y);
  EXPECT_NEAR(y, std::log(std::tan((-89.99 / 2 + 45) * kDeg)), 1e-4);
  EXPECT_LT(y, -9);
  y = 89.9f;  // below the pole the formula itself
  cylprj(&x, &y);
  // Here the value is about 7.04, well below the 9.35 at the pole, so a limit that set in too
  // early would show.
  EXPECT_NEAR(y, std::log(std::tan((89.9f / 2 + 45) * kDeg)), 1e-4);
}

TEST_F(Projection, CodesWithoutAFormulaKeepDegrees) {
  // Cylindrical ones: x in radians, y the latitude in degrees.
  for (const char *key : {"EXAC", "CORR", "UTM", "OBLI"}) {
    select(key);
    float x = 30, y = 40;
    cylprj(&x, &y);
    EXPECT_FLOAT_EQ(x, 30 * kDeg) << key;
    EXPECT_FLOAT_EQ(y, 40) << key;
    // The same x must come out through pos2pt, which shows that the transform adds no further
    // conversion.
    EXPECT_NEAR(project(30, 40).first, 30 * kDeg, 1e-6) << key;
  }
  // Elliptical ones: both in degrees.
  for (const char *key : {"MOLL", "ELLI"}) {
    select(key);
    const XY p = project(-30, 40);
    EXPECT_FLOAT_EQ(static_cast<float>(p.first), -30) << key;
    EXPECT_FLOAT_EQ(static_cast<float>(p.second), 40) << key;
  }
  // The polyconic code: angle and polar distance, a polar equidistant view.
  select("POLY");
  // With a centre radius of 0 the pole falls on the origin, so the point below lies at its polar
  // distance from (0, 0).
  g_xvray.xconcn = 0;
  float x = 30, y = 40;
  conprj(&x, &y);
  EXPECT_FLOAT_EQ(x, 30 * kDeg);
  EXPECT_FLOAT_EQ(y, 50 * kDeg);
  const XY p = project(90, 0);  // a quarter turn east at polar distance 90
  EXPECT_NEAR(p.first, kPi / 2, 1e-5);
  EXPECT_NEAR(p.second, 0, 1e-5);
}

TEST_F(Projection, EllipticalCentreAndWestSide) {
  // Signs are enough here: they catch a mirrored map or a lost sign west of the centre.
  for (const char *key : {"AITO", "HAMM", "WINK", "SANS"}) {
    select(key);
    const XY c = project(0, 0);
    EXPECT_FLOAT_EQ(static_cast<float>(c.first), 0) << key;
    EXPECT_FLOAT_EQ(static_cast<float>(c.second), 0) << key;
    EXPECT_LT(project(-40, 20).first, 0) << key;
    EXPECT_GT(project(40, 20).first, 0) << key;
  }
}

TEST_F(Projection, CylindricalPosition) {
  // The transform: centre longitude from the scaling, one scale, y down.
  select("EQUA");
  g_xvray.xscla = -20;
  g_xvray.xscle = 60;  // centre 20
  g_xvray.yscfac = 100;
  g_xvray.xscoff = 500;
  g_xvray.yscoff = 800;
  float xp, yp;
  pos2pt(50, 30, &xp, &yp);
  // Longitude 50 lies 30 degrees east of the centre, 0.5236 radians or 52.36 units, so x is
  // 552.36. The equal-area ordinate is sin 30 = 0.5, so y is 750.
  EXPECT_NEAR(xp, 500 + 30 * kDeg * 100, 1e-3);
  EXPECT_NEAR(yp, 800 - 0.5 * 100, 1e-3);
}

TEST_F(Projection, LinearMapUsesTheAxisTransform) {
  select("CYLI");
  // The axis transform reads these flags, and the fixture does not reset them.
  g_ivray.ilogax[1] = g_ivray.ilogax[2] = 0;
  // An axis of 1801 units has 1800 steps, so 360 degrees take 5 units each: longitude 0 lies at
  // 300 + 900 = 1200. Latitude 45 lies 135 degrees above the start, 675 units up.
  g_ivray.naxlen[1] = 1801;
  g_ivray.naxlen[2] = 901;
  g_ivray.nxaxis = 300;
  g_ivray.nyaxis = 1500;
  sxyscl(-180, 180, -180, 60, -90, 90, -90, 30);
  float xp, yp;
  pos2pt(0, 45, &xp, &yp);
  EXPECT_FLOAT_EQ(xp, xposn(0));
  EXPECT_FLOAT_EQ(yp, yposn(45));
  EXPECT_NEAR(xp, 1200, 1e-3);
  EXPECT_NEAR(yp, 1500 - 675, 1e-3);
}

TEST_F(Projection, ConicSpecialCases) {
  // Equal parallels take the one-parallel constants; the radius at the
  // standard parallel of the conformal cone is tan p.
  select("CONF");
  g_xvray.xpar1 = g_xvray.xpar2 = 50 * kDeg;  // latitude 40
  g_ivray.iparst = 0;
  float x = 10, y = 40;
  // conprj works in place: x becomes the longitude angle times the cone constant and y the radius
  // from the pole.
  conprj(&x, &y);
  EXPECT_EQ(g_ivray.iparst, 1);
  EXPECT_NEAR(y, std::tan(50 * kDeg), 1e-5);
  // The cone constant is cos 50 = 0.643, so 10 degrees of longitude shrink to 6.43 degrees on the
  // map.
  EXPECT_NEAR(x, 10 * kDeg * std::cos(50 * kDeg), 1e-6);
  // The opposite pole is finite: that of polar distance 179.99.
  const double p = 50 * kDeg, n = std::cos(p);
  // The radius at polar distance q is b3 * tan(q / 2)^n, with b3 chosen so that q = p gives tan p.
  // At 179.99 degrees that is about 791, large but finite.
  const double b3 = std::tan(p) / std::pow(std::tan(p / 2), n);
  float xs = 0, ys = -90;
  conprj(&xs, &ys);
  EXPECT_TRUE(std::isfinite(ys));
  EXPECT_NEAR(ys, b3 * std::pow(std::tan(179.99 * kDeg / 2), n), 1e-3);
  // Southern map: polar distance from the south pole.
  g_ivray.isouth = 1;
  EXPECT_FLOAT_EQ(poldis(-60), 30);
  g_ivray.isouth = 0;
  EXPECT_FLOAT_EQ(poldis(-60), 150);
  // The constants stay until iparst is reset.
  g_xvray.xpar1 = 60 * kDeg;
  float x2 = 10, y2 = 40;
  // iparst is still 1, so the new xpar1 has no effect and the radius repeats the earlier one.
  conprj(&x2, &y2);
  EXPECT_FLOAT_EQ(y2, y);
}

TEST_F(Projection, ConicLongitudeWrapsOnce) {
  select("CONI");
  g_xvray.xpar1 = 60 * kDeg;
  g_xvray.xpar2 = 40 * kDeg;
  g_xvray.xscla = 100;
  g_xvray.xscle = 180;             // centre 140
  // The plain difference is -170 - 140 = -310, and adding one turn gives 50. Longitude 190 reaches
  // 50 without wrapping, so both must meet in one point.
  const XY a = project(-170, 40);  // 50 east of the centre
  const XY b = project(190, 40);
  EXPECT_NEAR(a.first, b.first, 1e-5);
  EXPECT_GT(a.first, 0);
}

TEST_F(Projection, StereographicPoleCentredEquatorAtRadius2) {
  select("STER");
  g_xvray.ymapcn = 90;
  for (double lon : {-135.0, 0.0, 45.0, 170.0}) {
    // The equator is 90 degrees from the pole and the radius is 2 tan(c / 2) = 2 tan 45 = 2,
    // whatever the longitude.
    const XY p = project(lon, 0);
    EXPECT_NEAR(std::hypot(p.first, p.second), 2.0, 1e-5) << lon;
  }
}

TEST_F(Projection, AzimuthAndDistance) {
  g_xvray.xmapcn = 10;
  g_xvray.ymapcn = 20;
  const struct {
    float lon, lat, alpha_deg, c_deg;
  } cases[] = {
      {10, 50, 90, 30},    // due north: straight up
      {10, -10, 270, 30},  // due south (azimuth -90 = 270)
      {10, 20, 0, 0},      // the centre: distance 0
  };
  for (const auto &c : cases) {
    float a = c.lon, d = c.lat;
    azipxy(&a, &d);
    EXPECT_NEAR(d / kDeg, c.c_deg, 1e-3) << c.lon << ' ' << c.lat;
    // At the centre itself no direction is defined, so the azimuth is judged only away from it.
    if (c.c_deg > 0) {
      // The remainder ignores whole turns, so -90 and 270 degrees count as equal.
      const double da = std::remainder(a / kDeg - c.alpha_deg, 360.0);
      EXPECT_NEAR(da, 0, 1e-3) << c.lon << ' ' << c.lat;
    }
  }
  // East of the centre lies to the right, west to the left, also across
  // the date line (the longitude difference is brought into (-180, 180]).
  g_xvray.xmapcn = 170;
  g_xvray.ymapcn = 0;
  float a = -170, d = 0;  // 20 degrees east
  azipxy(&a, &d);
  EXPECT_NEAR(d / kDeg, 20, 1e-3);
  // The cosine is 1 for an azimuth of 0 as well as of 360 degrees, so the test does not depend on
  // which one is returned.
  EXPECT_NEAR(std::cos(a), 1, 1e-5);
  g_xvray.xmapcn = -170;
  a = 170, d = 0;  // 20 degrees west
  azipxy(&a, &d);
  EXPECT_NEAR(d / kDeg, 20, 1e-3);
  EXPECT_NEAR(std::cos(a), -1, 1e-5);
}

TEST_F(Projection, AntipodeIsFinite) {
  const struct {
    float lon0, lat0, lon, lat;
  } cases[] = {{0, 0, 180, 0}, {20, 50, -160, -50}, {-100, -30, 80, 30}};
  for (const char *key : {"AZIM", "LAMB", "STER"}) {
    select(key);
    for (const auto &c : cases) {
      g_xvray.xmapcn = c.lon0;
      g_xvray.ymapcn = c.lat0;
      float a = c.lon, d = c.lat;
      azipxy(&a, &d);
      EXPECT_TRUE(std::isfinite(a)) << key << ' ' << c.lon0 << ' ' << c.lat0;
      // If the angle comes from its cosine, an error of 1e-7 there moves it by about 4.5e-4
      // radians this close to a half turn, hence the wide tolerance.
      EXPECT_NEAR(d, kPi, 1e-3);
      float xp, yp;
      pos2pt(c.lon, c.lat, &xp, &yp);
      // The stereographic radius 2 tan(c / 2) has no finite value at 180 degrees, so only the
      // azimuth and the distance are judged for it.
      if (std::string(key) != "STER") {
        EXPECT_TRUE(std::isfinite(xp) && std::isfinite(yp)) << key;
      }
    }
  }
}

TEST_F(Projection, RawProjectionPerFamily) {
  select("AZIM");
  g_xvray.ymapcn = 90;
  float x = 0, y = 30;
  pktprj(&x, &y);
  EXPECT_NEAR(y, 60 * kDeg, 1e-6);  // the radius, not the distance's azimuth
  select("MERC");
  x = 10, y = 45;
  pktprj(&x, &y);
  EXPECT_NEAR(y, std::log(std::tan(67.5 * kDeg)), 1e-6);
  EXPECT_NEAR(x, 10 * kDeg, 1e-7);
  // The comparisons below are exact because the arguments must come back untouched, not merely
  // close.
  g_ivray.iprojc = 45;  // no family: unchanged
  x = 10, y = 45;
  pktprj(&x, &y);
  EXPECT_EQ(x, 10);
  EXPECT_EQ(y, 45);
}

TEST_F(Projection, AzimuthalClipping) {
  // 85 degrees are 1.4835 radians, so in the gnomonic cases 1.49 and 1.52 already lie beyond the
  // limit although both are below a quarter turn.
  const float half = kPi / 2, lim85 = 85 * kDeg;
  const struct {
    const char *key;
    float xazang;
    int iazclp;
    float c1, c2;
    int result;
    float e1, e2;
  } cases[] = {
      {"STER", half, 0, 0.5f, 1.0f, 0, 0.5f, 1.0f},    // both within
      {"STER", half, 0, half, half, 0, half, half},    // on the circle counts as within
      {"STER", half, 0, 2.0f, 3.0f, -1, 2.0f, 3.0f},   // both beyond
      {"STER", half, 0, 0.5f, 2.0f, 1, 0.5f, half},    // second end clipped
      {"STER", half, 0, 2.5f, 0.2f, 1, half, 0.2f},    // first end clipped
      {"STER", half, 1, 0.5f, 3.0f, 0, 0.5f, 3.0f},    // clipping off
      {"AZIM", 2.5f, 0, 0.5f, 2.0f, 0, 0.5f, 2.0f},    // a wider clip angle
      {"GNOM", half, 0, 0.5f, 1.52f, 1, 0.5f, lim85},  // the gnomonic stops at 85 degrees
      {"GNOM", 1.0f, 0, 0.5f, 1.2f, 1, 0.5f, 1.0f},    // or at a smaller clip angle
      {"GNOM", half, 0, 1.49f, 1.52f, -1, 1.49f, 1.52f},
  };
  for (const auto &c : cases) {
    select(c.key);
    g_xvray.xazang = c.xazang;
    g_ivray.iazclp = c.iazclp;
    // aziclp moves an end beyond the limit onto it in place. It returns 0 for nothing to clip, 1
    // for one end moved and -1 for both beyond, where the values stay as they were.
    float a = c.c1, b = c.c2;
    EXPECT_EQ(aziclp(&a, &b), c.result) << c.key << ' ' << c.c1 << ' ' << c.c2;
    EXPECT_FLOAT_EQ(a, c.e1) << c.key << ' ' << c.c1 << ' ' << c.c2;
    EXPECT_FLOAT_EQ(b, c.e2) << c.key << ' ' << c.c1 << ' ' << c.c2;
  }
  // A non-finite distance counts as beyond the clip angle.
  select("LAMB");
  // The limit expected below is the clip angle left by the last table case, a quarter turn with
  // clipping on; another last row would change it.
  float a = std::nanf(""), b = 0.5f;
  EXPECT_EQ(aziclp(&a, &b), 1);
  EXPECT_FLOAT_EQ(a, kPi / 2);
}

TEST_F(Projection, NonFiniteInputsGiveNonFinitePoints) {
  const float inf = INFINITY, nan = std::nanf("");
  for (const char *key : {"MERC", "AITO", "CONF", "GNOM", "STER"}) {
    select(key);
    // CONF needs valid parallels, so that a non-finite result comes from the input and not from
    // the cone constants.
    g_xvray.xpar1 = 60 * kDeg;
    g_xvray.xpar2 = 40 * kDeg;
    g_ivray.iparst = 0;
    for (float v : {inf, -inf, nan}) {
      // The finite start values make a call that writes nothing fail.
      float xp = 0, yp = 0;
      pos2pt(v, 10, &xp, &yp);
      // One spoiled coordinate is enough: in Mercator an infinite longitude affects x, while y
      // still follows from latitude 10.
      EXPECT_FALSE(std::isfinite(xp) && std::isfinite(yp)) << key << ' ' << v;
    }
    float xp = 0, yp = 0;
    pos2pt(10, nan, &xp, &yp);
    EXPECT_FALSE(std::isfinite(xp) && std::isfinite(yp)) << key;
  }
}

}  // namespace
