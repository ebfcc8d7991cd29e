// Marker symbols, frames and PostScript characters.
#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "pens.h"
#include "tmpdir.h"

namespace {


// The polylines of the pen stream: each move starts one.
std::vector<std::vector<Pen>> polylines() {
  std::vector<std::vector<Pen>> out;
  for (const Pen &p : g_pens) {
    if (p.pen == 3 || out.empty()) out.emplace_back();
    out.back().push_back(p);
  }
  return out;
}

class Marker : public ::testing::Test {
 protected:
  void SetUp() override {
    plain_drawing();
    Ivray &iv = g_ivray;
    iv.nsymsz = 36;
    g_xvray.xsymrt = 0.0f;
  }
  void TearDown() override {
    qqxtap(nullptr);
    g_ivray.nplpts = 0;
    g_ivray.nlevel = 0;
    g_ivray.nshreg = 0;
  }
  static void draw(int nsym, int x, int y) {
    dsymbl(nsym, x, y);
    qqstrk();
  }
};

// ---------------------------------------------------------------------------
// dsymbl
// ---------------------------------------------------------------------------

TEST_F(Marker, DiamondHasItsCornersHalfTheSizeFromTheCentre) {
  g_ivray.nxorig = 100;
  g_ivray.nyorig = 50;
  draw(5, 500, 400);
  const float cx = 600, cy = 450;
  const Pen want[5] = {
      {cx, cy - 18, 3}, {cx + 18, cy, 2}, {cx, cy + 18, 2}, {cx - 18, cy, 2}, {cx, cy - 18, 2}};
  ASSERT_EQ(g_pens.size(), 5u);
  for (int i = 0; i < 5; ++i) {
    EXPECT_EQ(g_pens[i].pen, want[i].pen);
    EXPECT_NEAR(g_pens[i].x, want[i].x, 1e-4f);
    EXPECT_NEAR(g_pens[i].y, want[i].y, 1e-4f);
  }
}

TEST_F(Marker, EverySymbolHasItsStrokes) {
  // Points per stroke, in drawing order, for the outline symbols; filled
  // symbols add their fill lines after the outline.
  const std::vector<std::vector<size_t>> strokes = {
      {5},          {9},       {4},       {2, 2}, {2, 2},    {5},       {4},    {5, 2, 2},
      {2, 2, 2, 2}, {5, 2, 2}, {9, 2, 2}, {4, 4}, {5, 2, 2}, {9, 2, 2}, {5, 4}, {17}};
  for (int s = 0; s <= 21; ++s) {
    g_pens.clear();
    draw(s, 1000, 1000);
    const auto lines = polylines();
    const int outline[6] = {0, 1, 2, 5, 6, 15};  // of the filled symbols 16..21
    const std::vector<size_t> &want = strokes[s <= 15 ? s : outline[s - 16]];
    ASSERT_GE(lines.size(), want.size()) << s;
    for (size_t k = 0; k < want.size(); ++k) EXPECT_EQ(lines[k].size(), want[k]) << s << "/" << k;
    if (s <= 15) {
      EXPECT_EQ(lines.size(), want.size()) << s;
    }
    // Everything lies within half the size of the centre.
    for (const Pen &p : g_pens) {
      EXPECT_LE(std::fabs(p.x - 1000), 18.001f) << s;
      EXPECT_LE(std::fabs(p.y - 1000), 18.001f) << s;
    }
  }
}

TEST_F(Marker, FilledSymbolsAreFilledWithLinesAFractionApart) {
  struct Case {
    int nsym;
    float half;  // half height of the shape
  };
  const Case cases[] = {{16, 18}, {17, 18}, {18, 18}, {19, 18}, {20, 18}, {21, 17.64f}};
  for (const Case &c : cases) {
    g_pens.clear();
    draw(c.nsym, 1000, 1000);
    const auto lines = polylines();
    std::vector<float> ys;
    for (size_t k = 1; k < lines.size(); ++k) {
      ASSERT_EQ(lines[k].size(), 2u) << c.nsym;
      EXPECT_EQ(lines[k][0].y, lines[k][1].y);
      ys.push_back(lines[k][0].y);
    }
    // Lines 0.75 apart over the whole height, one per scan line.
    std::sort(ys.begin(), ys.end());
    ASSERT_GT(ys.size(), 40u) << c.nsym;
    for (size_t i = 1; i < ys.size(); ++i) EXPECT_NEAR(ys[i] - ys[i - 1], 0.75f, 1e-3f);
    EXPECT_LT(ys.front() - (1000 - c.half), 0.76f) << c.nsym;
    EXPECT_LT((1000 + c.half) - ys.back(), 0.76f) << c.nsym;
  }
}

TEST_F(Marker, RotationTurnsCounterClockwise) {
  g_xvray.xsymrt = 90.0f;
  draw(2, 500, 500);
  // The apex of the triangle, first point, now points to the left.
  ASSERT_EQ(g_pens.size(), 4u);
  EXPECT_NEAR(g_pens[0].x, 482.0f, 1e-3f);
  EXPECT_NEAR(g_pens[0].y, 500.0f, 1e-3f);
  // The base is the vertical side on the right.
  EXPECT_NEAR(g_pens[1].x, 518.0f, 1e-3f);
  EXPECT_NEAR(g_pens[2].x, 518.0f, 1e-3f);
}

TEST_F(Marker, InvalidSymbolsDrawNothingAndStoreNoRegion) {
  g_control.ishaut[2] = 1;
  for (int s : {-1, 22, 1000, -2147483647 - 1}) {
    draw(s, 500, 500);
    EXPECT_TRUE(g_pens.empty()) << s;
    EXPECT_EQ(g_ivray.nshreg, 0) << s;
  }
}

TEST_F(Marker, SymbolShieldingAddsOneSquareOnTheMarker) {
  g_control.ishaut[2] = 1;
  g_ivray.nframe = 3;  // automatic regions get no frame
  draw(0, 500, 400);
  ASSERT_EQ(g_ivray.nshreg, 1);
  EXPECT_EQ(g_ivray.ishlow, 0);
  const int16_t *s = g_control.ishbuf;
  // Code: rectangle of the SYMB area; corner trunc(500 - 21.6) = 478, side
  // trunc(43.2) = 43.
  EXPECT_EQ(s[1], 120);
  EXPECT_EQ(s[3], 478);
  EXPECT_EQ(s[4], 378);
  EXPECT_EQ(s[5], 520);
  EXPECT_EQ(s[6], 420);
  EXPECT_EQ(g_pens.size(), 5u);  // the square, and no frame
  // A second marker adds exactly one more; the first hides lines through
  // its square.
  draw(3, 900, 400);
  EXPECT_EQ(g_ivray.nshreg, 2);
  EXPECT_EQ(qqbl06(500, 400), 3);
  EXPECT_EQ(qqbl06(500, 430), 2);
}

TEST_F(Marker, ShieldSquareOfARotatedMarkerStaysOnTheMarker) {
  g_control.ishaut[2] = 1;
  for (float rot : {30.0f, 45.0f, 90.0f, 180.0f, -60.0f, 400.0f}) {
    g_ivray.nshreg = 0;
    g_xvray.xsymrt = rot;
    draw(16, 1000, 800);
    ASSERT_EQ(g_ivray.nshreg, 1) << rot;
    // The centre of the marker and every point of its outline are inside
    // the turned square; points 0.6 sizes plus a margin away are not.
    EXPECT_EQ(qqbl06(1000, 800), 3) << rot;
    for (const Pen &p : g_pens) EXPECT_EQ(qqbl06(p.x, p.y), 3) << rot;
    for (float a = 0; a < 6.3f; a += 0.5f) {
      const float r = 0.6f * 36 * 1.42f + 2;
      EXPECT_EQ(qqbl06(1000 + r * std::cos(a), 800 + r * std::sin(a)), 2) << rot;
    }
    g_pens.clear();
  }
}

// ---------------------------------------------------------------------------
// dframe
// ---------------------------------------------------------------------------

TEST_F(Marker, FramesAreNestedRectangles) {
  struct Rect {
    float x0, y0, x1, y1;
  };
  struct Case {
    int nframe;
    std::vector<Rect> want;
  };
  const Case cases[] = {
      {0, {}},
      {1, {{100, 100, 149, 119}}},
      {2, {{100, 100, 149, 119}, {99, 99, 150, 120}}},
      {-2, {{100, 100, 149, 119}, {101, 101, 148, 118}}},
  };
  g_ivray.nxorig = 7;
  g_ivray.nyorig = -3;
  for (const Case &c : cases) {
    g_pens.clear();
    dframe(100, 100, 50, 20, c.nframe, 0.0f);
    qqstrk();
    const auto lines = polylines();
    ASSERT_EQ(lines.size(), c.want.size()) << c.nframe;
    for (size_t k = 0; k < lines.size(); ++k) {
      const Rect &r = c.want[k];
      const float ox = 7, oy = -3;
      const float xs[5] = {r.x0, r.x1, r.x1, r.x0, r.x0}, ys[5] = {r.y0, r.y0, r.y1, r.y1, r.y0};
      ASSERT_EQ(lines[k].size(), 5u);
      for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(lines[k][i].x, xs[i] + ox) << c.nframe << " " << k << " " << i;
        EXPECT_EQ(lines[k][i].y, ys[i] + oy) << c.nframe << " " << k << " " << i;
      }
    }
  }
}

TEST_F(Marker, TurnedFrameTurnsAboutItsCorner) {
  dframe(100, 100, 50, 20, 1, 90.0f);
  qqstrk();
  // Turned counter-clockwise on the page: the width now runs upwards.
  ASSERT_EQ(g_pens.size(), 5u);
  const float want[5][2] = {{100, 100}, {100, 51}, {119, 51}, {119, 100}, {100, 100}};
  for (int i = 0; i < 5; ++i) {
    EXPECT_NEAR(g_pens[i].x, want[i][0], 1e-3f) << i;
    EXPECT_NEAR(g_pens[i].y, want[i][1], 1e-3f) << i;
  }
}

// ---------------------------------------------------------------------------
// pschar
// ---------------------------------------------------------------------------

class PsChar : public Marker {
 protected:
  void SetUp() override {
    Marker::SetUp();
    Ivray &iv = g_ivray;
    iv.idevic = 501;
    iv.ipgmod = 0;
    iv.nangle = 0;
    g_xvray.xscale = 2.0f;
    g_xvray.xsinan = 0.0f;
    g_xvray.xcosan = 1.0f;
    g_xvray.xvshft = 0.0f;
    g_xvray.xbloff = 0.0f;
  }
  // What pschar writes, with the line buffer flushed.
  static std::string written(int code, float x, float y, float w) {
    PlotCapture plot;
    pschar(code, x, y, w);
    qqsfls();
    return plot.text();
  }
};

TEST_F(PsChar, PortraitPageCountsYUpwards) {
  g_ivray.nxpage = 2099;
  g_ivray.nypage = 2969;
  // Centre of the advance width on the base line: (100 + 10, 200).
  EXPECT_EQ(written(65, 100, 200, 20), "   65   220  5538     0 c \n");
}

TEST_F(PsChar, LandscapePageSwapsTheAxesAndTurnsBy90) {
  g_ivray.nangle = 30;
  g_xvray.xsinan = 0.5f;
  g_xvray.xcosan = 0.8660254f;
  // X = 100 + 10 cos 30 = 108.66, Y = 200 - 10 sin 30 = 195.
  EXPECT_EQ(written(66, 100, 200, 20), "   66   390   217   120 c \n");
  // Page mode 2 keeps it unturned.
  g_ivray.ipgmod = 2;
  EXPECT_EQ(written(66, 100, 200, 20), "   66   217  3808    30 c \n");
}

TEST_F(PsChar, ShiftRaisesTheCharacter) {
  g_ivray.nxpage = 2099;
  g_ivray.nypage = 2969;
  g_xvray.xvshft = 3.0f;
  g_xvray.xbloff = 2.0f;
  EXPECT_EQ(written(65, 100, 200, 20), "   65   220  5548     0 c \n");
}

TEST_F(PsChar, OtherDevicesGetNothing) {
  g_ivray.idevic = 201;
  EXPECT_EQ(written(65, 100, 200, 20), "");
}

// The command's numbers are formatted without printf; they must be the
// bytes of "%5d %5d %5d %5d c " for codes, places and angles of every
// width, negative ones and those the coordinates saturate to.
TEST_F(PsChar, CommandBytesAreThoseOfPrintf) {
  g_ivray.nxpage = 1;
  g_ivray.nypage = 1;
  g_xvray.xscale = 1.0f;
  struct Case {
    int code;
    float x, y;
    int angle;
    int px, py;  // the places the command must carry
  };
  const Case cases[] = {
      {65, 0.0f, 1.0f, 0, 0, 0},
      {9, 9.0f, -8.0f, 9, 9, 9},
      {-1, -1.0f, 2.0f, -1, 0, 0},  // -0.5 and -0.5 truncate to 0
      {99999, 99999.0f, -99998.0f, 359, 99999, 99999},
      {100000, 100000.0f, -123456.0f, -359, 100000, 123457},
      {-99999, -100000.0f, 100001.0f, -99999, -99999, -99999},
      {-100000, -1e6f, 1e6f, 100000, -999999, -999998},
      {INT_MAX, 1e20f, -1e20f, INT_MAX, INT_MAX, INT_MAX},
      {INT_MIN, -1e20f, 1e20f, INT_MIN, INT_MIN, INT_MIN},
      {INT_MIN + 1, -1e20f, 1e20f, INT_MIN + 1, INT_MIN, INT_MIN},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.code);
    g_ivray.nangle = c.angle;
    char want[128];
    std::snprintf(want, sizeof want, "%5d %5d %5d %5d c \n", c.code, c.px, c.py, c.angle);
    EXPECT_EQ(written(c.code, c.x, c.y, 0.0f), want);
  }
}

// The "%5d" formatter of the PostScript writers against snprintf: every
// value around the widths that change, the ends of the int range, and a
// spread of values between them.
TEST(Put5d, GivesTheBytesOfPrintf) {
  std::vector<int> values = {INT_MIN, INT_MIN + 1, INT_MAX, INT_MAX - 1};
  for (int v = -1100; v <= 101000; ++v) values.push_back(v);
  for (int v : {9999, 99999, 999999, 9999999, 99999999, 999999999}) {
    for (int d = -2; d <= 2; ++d) {
      values.push_back(v + d);
      values.push_back(-v - d);
    }
  }
  for (unsigned u = 12345u; values.size() < 200000; u = u * 1103515245u + 12345u) {
    values.push_back(static_cast<int>(u));
  }
  int mismatches = 0;
  for (int v : values) {
    char got[32], want[32];
    std::memset(got, '#', sizeof got);
    const char *end = put5d(got, v);
    const int n = std::snprintf(want, sizeof want, "%5d", v);
    const std::string g(got, static_cast<size_t>(end - got));
    if (g != want || got[n] != '#') {
      if (++mismatches <= 5) ADD_FAILURE() << v << ": \"" << g << "\" for \"" << want << "\"";
    }
  }
  EXPECT_EQ(mismatches, 0);
}

// ---------------------------------------------------------------------------
// A real PostScript plot
// ---------------------------------------------------------------------------

TEST(MarkerPostScript, FilledMarkerIsSolidAndOpenMarkerIsHollow) {
  if (run_quiet("gs --version") != 0) FAIL() << "ghostscript (gs) is not installed";
  TempDir dir;
  page(2100, 2970);
  metafl("POST");
  testing::internal::CaptureStdout();
  korini();
  g_ivray.nsymsz = 600;
  dsymbl(21, 600, 800);   // filled circle, radius about 300
  dsymbl(15, 1500, 800);  // open circle
  const std::string name = getfil();
  korfin();
  testing::internal::GetCapturedStdout();
  GreyImage img;
  ASSERT_TRUE(render_grey(name, 72, &img));
  const std::string bbox =
      run_output("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=bbox ./" + name + " 2>&1");
  int x0, y0, x1, y1;
  ASSERT_EQ(std::sscanf(bbox.c_str(), "%%%%BoundingBox: %d %d %d %d", &x0, &y0, &x1, &y1), 4);
  const int h = img.h;
  // The two circles (radius 294 at their extremes) span x 306..1794 and
  // y 506..1094 in page units.
  const double sx = (x1 - x0) / 1488.0, sy = (y1 - y0) / 588.0;
  EXPECT_NEAR(sx, sy, 0.01);
  auto dark = [&](double px, double py) {
    const int col = x0 + static_cast<int>((px - 306) * sx);
    const int row = h - (y1 - static_cast<int>((py - 506) * sy));
    return img.dark(col, row);
  };
  int filled = 0, hollow = 0, total = 0;
  for (double dy = -200; dy <= 200; dy += 20) {
    for (double dx = -200; dx <= 200; dx += 20) {
      if (dx * dx + dy * dy > 200 * 200) continue;
      ++total;
      filled += dark(600 + dx, 800 + dy);
      hollow += dark(1500 + dx, 800 + dy);
    }
  }
  EXPECT_EQ(filled, total);
  EXPECT_EQ(hollow, 0);
}

}  // namespace
