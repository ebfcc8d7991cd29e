// New pages, filled rectangles and sectors on every device family.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "pens.h"
#include "tmpdir.h"

namespace {


// The blank-separated tokens of a text, joined by single blanks.
std::string tokens(const std::string &text) {
  std::string out;
  std::istringstream in(text);
  for (std::string t; in >> t;) out += " " + t;
  return out + " ";
}

// A plot on a device in a temporary directory; the protocol box is
// swallowed.
class Device : public ::testing::Test {
 protected:
  void SetUp() override {
    jqqlev(0, 3, "setup");
    g_ivray.nlevel = 0;
  }
  void TearDown() override {
    qqxtap(nullptr);
    if (g_ivray.nlevel != 0) finish();
  }
  void start(const char *device) {
    metafl(device);
    testing::internal::CaptureStdout();
    korini();
    name_ = getfil();
  }
  std::string finish() {
    korfin();
    testing::internal::GetCapturedStdout();
    return slurp(name_);
  }
  TempDir dir_;
  std::string name_;
};

TEST_F(Device, NewPageOnlyAtLevelOne) {
  start("KYOC");
  MessageCapture cap;
  g_ivray.nlevel = 2;
  newpag();
  g_ivray.nlevel = 1;
  EXPECT_EQ(cap.text(), " <<<< Warning   3: Incorrect level in newpag!   (   2)\n");
  EXPECT_EQ(finish().find("PAGE;"), std::string::npos);
}

TEST_F(Device, NewPageByFamily) {
  start("KYOC");
  newpag();
  EXPECT_NE(finish().find("UNIT D;PAGE;"), std::string::npos);

  start("POST");
  line(10, 10, 100, 100);
  newpag();
  std::string ps = finish();
  // The path is stroked before the page is copied, and the colour is sent
  // again for the new page.
  const size_t path = ps.find(" p copypage erasepage   0   0   0 f ");
  EXPECT_NE(path, std::string::npos) << ps.substr(ps.size() - 200);

  start("PSCL");
  newpag();
  ps = finish();
  EXPECT_NE(ps.find("copypage "), std::string::npos);
  EXPECT_EQ(ps.find("erasepage"), std::string::npos);
  // The black page is painted again: the same box as the prolog's.
  const size_t first = ps.find("0   0   0 e");
  EXPECT_NE(ps.find("0   0   0 e", ps.find("copypage")), std::string::npos);
  EXPECT_NE(first, std::string::npos);

  start("TEKT");
  newpag();  // a Tektronix file draws the next page over the current one
  EXPECT_EQ(finish().find("\x1c\x1b\x0c"), std::string::npos);
}

TEST_F(Device, CgmPagesLieSideBySide) {
  start("CGM");
  MessageCapture cap;
  std::vector<float> offsets;
  for (int i = 0; i < 11; ++i) {
    newpag();
    offsets.push_back(g_xvray.xpgoff);
  }
  // Nine pages fit after the first; the tenth would end beyond the extent
  // of the picture and overlays the ninth.
  for (int i = 0; i < 9; ++i) EXPECT_EQ(offsets[i], 3069.0f * (i + 1)) << i;
  EXPECT_EQ(offsets[9], 27621.0f);
  EXPECT_EQ(offsets[10], 27621.0f);
  const std::string warn =
      " <<<< Warning  39: Too many pages for CGM file (max. length 327 cm) in newpag!\n";
  EXPECT_EQ(cap.text(), warn + warn);
  g_ivray.nlevel = 1;
  finish();
}

TEST_F(Device, RecfllKeepsTheCurrentColour) {
  start("HPGL");
  setclr(5);
  recfll(100, 100, 50, 20, 3);
  EXPECT_EQ(g_ivray.icurcl, 5);
  const std::string f = finish();
  EXPECT_NE(f.find("SP5;SP3;PU400,7996;PD596,7996;"), std::string::npos) << f;
  EXPECT_NE(f.find("SP5;PU0,0;"), std::string::npos) << f;
}

TEST_F(Device, RecfllCornersAtTheEndsOfTheIntRange) {
  // A far corner beyond the int range draws what the window shows of the
  // box: nothing for a box wholly outside, the clipped box otherwise, the
  // same bytes as the box cut to the page by hand. The plot goes on.
  struct Case {
    int x, y, w, h;
    int cx, cy, cw, ch;  // the same box cut to the page (an empty box: nothing)
  };
  const Case cases[] = {
      {7, INT_MAX, 20, 20, 0, 0, 0, 0},
      {-1, -INT_MAX, -INT_MAX, -INT_MAX, 0, 0, 0, 0},
      {INT_MIN, INT_MIN, INT_MAX, INT_MAX, 0, 0, 0, 0},
      {100, 200, INT_MAX, 50, 100, 200, 2870, 50},
      {-5, INT_MIN, 300, INT_MAX, 0, 0, 0, 0},
      {-5, -1000, 300, INT_MAX, 0, 0, 295, 2100},
      {INT_MAX, INT_MAX, INT_MAX, INT_MAX, 0, 0, 0, 0},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(std::to_string(c.x) + " " + std::to_string(c.y) + " " + std::to_string(c.w) + " " +
                 std::to_string(c.h));
    start("HPGL");
    setclr(5);
    recfll(c.x, c.y, c.w, c.h, 3);
    EXPECT_EQ(g_ivray.icurcl, 5);
    line(10, 10, 500, 400);
    const std::string got = finish();
    start("HPGL");
    setclr(5);
    recfll(c.cx, c.cy, c.cw, c.ch, 3);
    line(10, 10, 500, 400);
    const std::string want = finish();
    EXPECT_EQ(got, want);
    EXPECT_NE(got.find("PD"), std::string::npos) << got;
  }
}

TEST_F(Device, BoxOnTheLargestPageIsFilledWithABoundedNumberOfLines) {
  // The line devices fill a box with lines 1.4 units apart; a box of the
  // largest page height gets a bounded number of them, over its whole
  // height, and the plot goes on.
  page(3000, INT_MAX);
  start("HPGL");
  std::vector<Pen> pens;
  g_pens.clear();
  qqxtap(record);
  recfll(0, 0, 3000, INT_MAX, 3);
  qqstrk();
  pens = g_pens;
  qqxtap(nullptr);
  line(10, 10, 500, 400);
  const std::string f = finish();
  page(2970, 2100);
  EXPECT_GT(pens.size(), 10000u);
  EXPECT_LT(pens.size(), 70000u);
  float top = 0.0f;
  for (const Pen &p : pens) top = std::max(top, p.y);
  EXPECT_GT(top, 2.1e9f);
  EXPECT_LT(f.size(), 4000000u);
  EXPECT_NE(f.find("PD"), std::string::npos);
}

TEST_F(Device, SectorCommandsOfPostScriptAndPrescribe) {
  start("POST");
  setvlt("RAIN");
  sector(1000, 800, 0, 200, 0.0f, 90.0f, 254);
  std::string ps = finish();
  const float s = 1.8571428f;
  char want[160];
  // A landscape page is turned: the centre's y first, angles plus 90.
  std::snprintf(want, sizeof want, "%5d %5d %5d %5d %8.2f %8.2f %3d %3d %3d sec ",
                nintqq(s * 800), nintqq(s * 1000), 0, nintqq(s * 200), 90.0, 180.0, 255, 0, 0);
  // Lines may break between the command's tokens: compare the tokens.
  EXPECT_NE(tokens(ps).find(tokens(want)), std::string::npos) << ps.substr(ps.size() - 200);

  start("KYOC");
  sector(100, 200, 10, 50, 30.0f, 120.0f, 19);
  sector(100, 200, 10, 50, 30.0f, 120.0f, 20);  // pattern 0: nothing
  sector(100, 200, 10, 50, 30.0f, 120.0f, -1);  // reduced to pattern 9
  const std::string kyo = finish();
  const float k = g_xvray.xscale;
  char arc[200];
  std::snprintf(arc, sizeof arc,
                "MAP %4d,%4d; FPAT 255,255,255,255,255,255,255,255; ARC %4d,%4d, -30,  60;",
                static_cast<int>(100 * k + 0.5f), static_cast<int>(200 * k + 0.5f),
                static_cast<int>(10 * k + 0.5f), static_cast<int>(50 * k + 0.5f));
  std::string flat = kyo;
  flat.erase(std::remove(flat.begin(), flat.end(), '\n'), flat.end());
  const size_t at = flat.find(arc);
  ASSERT_NE(at, std::string::npos) << flat;
  EXPECT_NE(flat.find(arc, at + 1), std::string::npos);  // the one for -1
  EXPECT_EQ(flat.find(arc, flat.find(arc, at + 1) + 1), std::string::npos);
}

TEST_F(Device, SectorChecks) {
  start("VORM");
  struct Case {
    int r1, r2;
    float a, b;
    std::string warnings;
  } cases[] = {
      {0, 0, 0, 90, " <<<< Warning  51: Non positive parameter in sector!   (   0)\n"},
      {-1, 0, 0, 90,
       " <<<< Warning  51: Non positive parameter in sector!   (   0)\n"
       " <<<< Warning   1: Negative parameter in sector!   (  -1)\n"},
      {-1, 10, 0, 90, " <<<< Warning   1: Negative parameter in sector!   (  -1)\n"},
      {0, 10, 90, 90, " <<<< Warning   8: Start angle greater/equal end angle in sector!\n"},
      {20, 10, 0, 90, " <<<< Warning   7: First radius greater than second radius in sector!\n"},
      {0, 10, NAN, 90, " <<<< Warning   2: Incorrect parameter in sector!\n"},
      {0, 10, 0, INFINITY, " <<<< Warning   2: Incorrect parameter in sector!\n"},
  };
  qqxtap(record);
  for (const Case &c : cases) {
    MessageCapture cap;
    g_pens.clear();
    sector(500, 500, c.r1, c.r2, c.a, c.b, 3);
    EXPECT_EQ(cap.text(), c.warnings);
    EXPECT_TRUE(g_pens.empty());
  }
}

TEST_F(Device, SectorPolygonIsFilledWithHorizontalLines) {
  start("VORM");
  setclr(7);
  qqxtap(record);
  g_pens.clear();
  sector(1000, 1000, 0, 100, 0.0f, 90.0f, 3);
  EXPECT_EQ(g_ivray.icurcl, 7);  // the colour is restored
  ASSERT_FALSE(g_pens.empty());
  // Every fill segment is horizontal, inside the quarter disc (upper right
  // on the page), on scan lines 2 units apart.
  std::vector<float> rows;
  for (size_t i = 0; i < g_pens.size(); ++i) {
    const Pen &p = g_pens[i];
    EXPECT_GE(p.x, 1000.0f - 0.01f);
    EXPECT_LE(p.y, 1000.0f + 0.01f);
    EXPECT_LE(std::hypot(p.x - 1000.0f, p.y - 1000.0f), 100.5f);
    if (p.pen == 2) {
      EXPECT_EQ(g_pens[i - 1].pen, 3);
      EXPECT_EQ(p.y, g_pens[i - 1].y);
      rows.push_back(p.y);
    }
  }
  std::sort(rows.begin(), rows.end());
  rows.erase(std::unique(rows.begin(), rows.end()), rows.end());
  EXPECT_NEAR(rows.size(), 50u, 2u);
  for (size_t i = 1; i < rows.size(); ++i) EXPECT_NEAR(rows[i] - rows[i - 1], 2.0f, 0.01f);

  // More than a full turn is one full turn: a whole disc.
  g_pens.clear();
  sector(1000, 1000, 50, 100, 10.0f, 410.0f, 3);
  float x0 = 1e9f, x1 = -1e9f, y0 = 1e9f, y1 = -1e9f;
  for (const Pen &p : g_pens) {
    x0 = std::min(x0, p.x), x1 = std::max(x1, p.x);
    y0 = std::min(y0, p.y), y1 = std::max(y1, p.y);
    EXPECT_GE(std::hypot(p.x - 1000.0f, p.y - 1000.0f), 49.0f);  // the hole stays empty
  }
  EXPECT_NEAR(x0, 900.0f, 2.0f);
  EXPECT_NEAR(x1, 1100.0f, 2.0f);
  EXPECT_NEAR(y0, 900.0f, 2.0f);
  EXPECT_NEAR(y1, 1100.0f, 2.0f);

  // An angle too large to step through still ends.
  g_pens.clear();
  sector(1000, 1000, 0, 100, 1e10f, 1e10f + 1e4f, 3);
}

// ghostscript renders a PostScript plot with a sector, a ring and boxes: the
// bounding box of what was painted is the sector's.
TEST_F(Device, GhostscriptSeesTheSectorWhereItShouldBe) {
  ASSERT_EQ(run_quiet("gs --version"), 0) << "ghostscript (gs) is not installed";
  pagmod("NONE");  // keep the page upright on the paper
  start("POST");
  sector(1000, 1000, 0, 500, 0.0f, 360.0f, 255);
  finish();
  pagmod("COMI");
  FILE *p = popen(("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox ./" + name_ + " 2>&1").c_str(),
                  "r");
  ASSERT_NE(p, nullptr);
  char line[256] = {};
  ASSERT_NE(std::fgets(line, sizeof line, p), nullptr);
  pclose(p);
  int x0, y0, x1, y1;
  ASSERT_EQ(std::sscanf(line, "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4) << line;
  // Device units are plot units times the scale; points are device units
  // times 0.14226378 and the scaling factor, after the translation by
  // (150, 200) device units.
  const float s = 1.8571428f, f = 0.14226378f;
  const float sf = std::min(3900.0f / 2969.0f, 5600.0f / 2099.0f) / s;
  const float cx = 150.0f * f + 1000.0f * s * f * sf;
  const float cy = 200.0f * f + (2099.0f - 1000.0f) * s * f * sf;
  const float r = 500.0f * s * f * sf;
  EXPECT_NEAR(x0, cx - r, 3.0f);
  EXPECT_NEAR(x1, cx + r, 3.0f);
  EXPECT_NEAR(y0, cy - r, 3.0f);
  EXPECT_NEAR(y1, cy + r, 3.0f);
}

}  // namespace
