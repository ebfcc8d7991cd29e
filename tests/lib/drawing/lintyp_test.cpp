// Line styles and colours by name.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "pens.h"
#include "tmpdir.h"

namespace {

// Holds x only, because draw_line keeps y at 100 for both ends.
struct Seg {
  float x1, x2;
};

// Horizontal drawn pieces of the pen stream.
std::vector<Seg> pieces() {
  std::vector<Seg> out;
  for (const Stroke &s : drawn()) out.push_back({s.x1, s.x2});
  return out;
}

// The installed pattern is read straight from the global state. Its elements count from 1, so the
// loop includes ndshct and never reads element 0.
std::vector<int> pattern() {
  std::vector<int> p;
  for (int i = 1; i <= g_ivray.ndshct; ++i) p.push_back(g_control.ndshln[i]);
  return p;
}

class Styles : public ::testing::Test {
 protected:
  // The style lives in globals that outlast a test, so a one-element pattern is installed here.
  // The recorded pens are cleared last, so a test sees only its own strokes.
  void SetUp() override {
    plain_drawing();
    g_ivray.nwarns = 0;
    const int solid1[1] = {1};
    myline(solid1, 1);
    g_pens.clear();
  }
  // Takes the pen tap out and drops buffered points, so that no unfinished line reaches the next
  // test.
  void TearDown() override {
    qqxtap(nullptr);
    g_ivray.nplpts = 0;
    g_ivray.nlevel = 0;
  }
  // The closing qqstrk sends out the buffered line, so pieces() is complete on return.
  static void draw_line(float x1, float x2) {
    strtqq(x1, 100.0f);
    connqq(x2, 100.0f);
    qqstrk();
  }
};

TEST_F(Styles, PredefinedStylesInstallTheirPatterns) {
  // elems alternates drawn and blank lengths, starting with a drawn one: {1, 10} is a dot of 1 and
  // a gap of 10. number is both the argument for lintyp and the value expected in ilntyp.
  struct Case {
    void (*routine)();
    const char *name;
    int number;
    std::vector<int> elems;
  } cases[] = {
      {solid, "solid", 0, {1}},
      {dot, "dot", 1, {1, 10}},
      {dash, "dash", 2, {10, 10}},
      {chndsh, "chndsh", 3, {30, 15, 10, 15}},
      {chndot, "chndot", 4, {1, 15, 15, 15}},
      {dashm, "dashm", 5, {20, 15}},
      {dotl, "dotl", 6, {1, 20}},
      {dashl, "dashl", 7, {30, 20}},
  };
  for (const Case &c : cases) {
    SCOPED_TRACE(c.name);
    // Leave a phase in the middle of the pattern behind.
    g_ivray.ndshix = 2;
    g_ivray.idshpn = 1;
    g_xvray.xdshrm = 0.5f;
    c.routine();
    EXPECT_EQ(pattern(), c.elems);
    EXPECT_EQ(g_ivray.ilntyp, c.number);
    // Installing a style must also restart it: first element, pen state 0 and the whole first
    // length remaining, for dash 10 instead of the 0.5 left above.
    EXPECT_EQ(g_ivray.ndshix, 1);
    EXPECT_EQ(g_ivray.idshpn, 0);
    EXPECT_FLOAT_EQ(g_xvray.xdshrm, static_cast<float>(c.elems[0]));
    // lintyp with the number gives the same pattern.
    solid();
    lintyp(c.number);
    EXPECT_EQ(pattern(), c.elems);
  }
}

TEST_F(Styles, StyleRoutinesWarnOutsideThePlotAndStillAct) {
  MessageCapture cap;
  g_ivray.nlevel = 0;
  dash();
  EXPECT_EQ(pattern(), (std::vector<int>{10, 10}));
  lintyp(1);
  EXPECT_EQ(pattern(), (std::vector<int>{1, 10}));
  const int p[2] = {4, 6};
  myline(p, 2);
  EXPECT_EQ(pattern(), (std::vector<int>{4, 6}));
  // One warning per call, under the routine's own name.
  EXPECT_EQ(cap.text(),
            " <<<< Warning   3: Incorrect level in dash!   (   0)\n"
            " <<<< Warning   3: Incorrect level in lintyp!   (   0)\n"
            " <<<< Warning   3: Incorrect level in myline!   (   0)\n");
}

// The number in the warning is the rejected value: the element (0 or -2) if the count is
// acceptable, otherwise the count (11 or 0).
TEST_F(Styles, BadPatternsKeepTheOldOne) {
  const int old[2] = {7, 3};
  myline(old, 2);
  MessageCapture cap;
  const int zero[3] = {5, 0, 5};
  const int neg[2] = {5, -2};
  const int eleven[11] = {1, 1, 1, 1, 1, 1, 1, 1, 1, 1, 1};
  struct Case {
    const int *nray;
    int n;
    const char *line;
  } cases[] = {
      {zero, 3, " <<<< Warning   2: Incorrect parameter in myline!   (   0)\n"},
      {neg, 2, " <<<< Warning   2: Incorrect parameter in myline!   (  -2)\n"},
      {eleven, 11, " <<<< Warning   2: Incorrect parameter in myline!   (  11)\n"},
      {zero, 0, " <<<< Warning   2: Incorrect parameter in myline!   (   0)\n"},
  };
  // The capture gathers messages over the whole test, so the expected text grows with each call
  // and is compared once at the end.
  std::string want;
  for (const Case &c : cases) {
    myline(c.nray, c.n);
    want += c.line;
    EXPECT_EQ(pattern(), (std::vector<int>{7, 3}));
  }
  // 8 and -1 lie just outside the style numbers 0 to 7.
  lintyp(8);
  lintyp(-1);
  want += " <<<< Warning   2: Incorrect parameter in lintyp!   (   8)\n";
  want += " <<<< Warning   2: Incorrect parameter in lintyp!   (  -1)\n";
  EXPECT_EQ(pattern(), (std::vector<int>{7, 3}));
  EXPECT_EQ(cap.text(), want);
}

// Repeated as a dash, length 3 would break the line into many pieces; a single element leaves no
// gap, so one piece of 100 comes out.
TEST_F(Styles, OneElementDrawsSolidWhateverItsLength) {
  const int one[1] = {3};
  myline(one, 1);
  draw_line(0, 100);
  ASSERT_EQ(pieces().size(), 1u);
  EXPECT_FLOAT_EQ(pieces()[0].x1, 0.0f);
  EXPECT_FLOAT_EQ(pieces()[0].x2, 100.0f);
}

// The period is 1 + 10 = 11, so dots start at 0, 11 and 22. The line ends at 25, inside the third
// gap.
TEST_F(Styles, DotsOfOneUnitEveryElevenUnits) {
  dot();
  draw_line(0, 25);
  const std::vector<Seg> d = pieces();
  ASSERT_EQ(d.size(), 3u);
  const float want[3][2] = {{0, 1}, {11, 12}, {22, 23}};
  for (int i = 0; i < 3; ++i) {
    EXPECT_NEAR(d[i].x1, want[i][0], 1e-4f);
    EXPECT_NEAR(d[i].x2, want[i][1], 1e-4f);
  }
}

TEST_F(Styles, InitypRestartsThePatternOnly) {
  dash();
  draw_line(0, 15);  // 5 units into the gap
  // Without the restart, the 5 units left of the gap would carry over and the next dash would run
  // from 105 to 115 instead of 100 to 110.
  inityp();
  EXPECT_EQ(pattern(), (std::vector<int>{10, 10}));
  g_pens.clear();
  draw_line(100, 115);
  ASSERT_EQ(pieces().size(), 1u);
  EXPECT_NEAR(pieces()[0].x1, 100.0f, 1e-4f);
  EXPECT_NEAR(pieces()[0].x2, 110.0f, 1e-4f);
}

// ---------------------------------------------------------------------------
// Colours by name
// ---------------------------------------------------------------------------

class Colours : public Styles {
 protected:
  void SetUp() override {
    Styles::SetUp();
    // Distinct values, 10 to 90, show which entry a name picked.
    for (int k = 1; k <= 9; ++k) g_cycles.iclrnm[k] = 10 * k;
    g_ivray.icurcl = 0;
  }
};

TEST_F(Colours, NamesChooseTheirTableEntries) {
  // Listed in table order, so "yellow" is entry 4 and gives 40. Case does not matter, and names
  // longer than four letters are accepted.
  const char *names[] = {"WHIT", "red", "Green", "yellow", "BLUE", "oran", "CYAN", "mage", "blac"};
  for (int k = 1; k <= 9; ++k) {
    color(names[k - 1]);
    EXPECT_EQ(g_ivray.icurcl, 10 * k) << names[k - 1];
  }
}

TEST_F(Colours, ForegroundFollowsTheTable) {
  struct Case {
    int mode, want;
  } cases[] = {{0, 1}, {1, 255}, {2, 255}, {3, 255}, {6, 255}, {7, 15}};
  for (const Case &c : cases) {
    g_ivray.ivltmd = c.mode;
    // 77 is none of the expected results, so a call that changed nothing would fail.
    g_ivray.icurcl = 77;
    color("fore");
    EXPECT_EQ(g_ivray.icurcl, c.want) << "table " << c.mode;
  }
}

// draw_line would flush by itself, so the line is left pending here. The two pens, a start and an
// end point, can then only come from color.
TEST_F(Colours, ColourFlushesThePendingLineFirst) {
  strtqq(0, 0);
  connqq(10, 0);
  color("RED");
  EXPECT_EQ(g_pens.size(), 2u);
}

TEST_F(Colours, UnknownNameOrWrongLevelChangesNothing) {
  MessageCapture cap;
  // 5 is not a multiple of ten, so it cannot be mistaken for a table entry.
  g_ivray.icurcl = 5;
  color("PURPLE");
  EXPECT_EQ(g_ivray.icurcl, 5);
  g_ivray.nlevel = 0;
  color("RED");
  EXPECT_EQ(g_ivray.icurcl, 5);
  EXPECT_EQ(cap.text(),
            " <<<< Warning   2: Incorrect parameter in color!   (PURPLE)\n"
            " <<<< Warning   3: Incorrect level in color!   (   0)\n");
}

// Here the device is really opened and the tables are loaded by setvlt, whereas
// ForegroundFollowsTheTable only sets the mode number. On this device GREY, RAIN and SPEC give 0,
// while RGRE still gives 255.
TEST(ColoursOnPaper, ForegroundOnWhitePaper) {
  TempDir dir;
  jqqlev(0, 3, "setup");
  g_ivray.nlevel = 0;
  metafl("POST");
  setfil("fore.ps");
  testing::internal::CaptureStdout();
  korini();
  struct Case {
    const char *table;
    int want;
  } cases[] = {{"GREY", 0}, {"RAIN", 0}, {"SPEC", 0}, {"RGRE", 255}, {"SMAL", 1}, {"VGA", 15}};
  for (const Case &c : cases) {
    setvlt(c.table);
    setclr(77);
    color("FORE");
    EXPECT_EQ(g_ivray.icurcl, c.want) << c.table;
  }
  // The plot is closed before the capture ends, so whatever korfin prints is swallowed as well.
  korfin();
  testing::internal::GetCapturedStdout();
}

}  // namespace
