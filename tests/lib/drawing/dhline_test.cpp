// Hidden-line horizons: visibility, horizon modes, side colours, storage.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <cmath>
#include <limits>
#include <vector>

#include "core/blocks.h"
#include "capture.h"
#include "core/kernel.h"
#include "pens.h"
#include "tmpdir.h"

namespace {

struct Seg {
  float x1, y1, x2, y2;
};

class Hidden : public ::testing::Test {
 protected:
  void SetUp() override {
    plain_drawing();
    Ivray &iv = g_ivray;
    iv.ndshct = 1;
    iv.ihlupd = 1;
    iv.ihlhor = 0;
    iv.ihlclr = 0;
    iv.ihlsid = 0;
    iv.icurcl = 0;
    dhline(0, 0, 0);
    iv.ihlmod = 1;
    g_pens.clear();
    qqxtap(record);
  }
  void TearDown() override {
    qqxtap(nullptr);
    g_ivray.ihlmod = 0;
    dhline(0, 0, 999);
    g_ivray.nplpts = 0;
    g_ivray.nlevel = 0;
  }
  // A line through the pipeline; the pens it sends.
  static std::vector<Pen> draw(float x1, float y1, float x2, float y2) {
    g_pens.clear();
    xmove(x1, y1);
    xdraw(x2, y2);
    qqstrk();
    return g_pens;
  }
  // The pieces that a pen stream draws.
  static std::vector<Seg> pieces(const std::vector<Pen> &pens) {
    std::vector<Seg> out;
    for (size_t i = 1; i < pens.size(); ++i) {
      if (pens[i].pen == 2) out.push_back({pens[i - 1].x, pens[i - 1].y, pens[i].x, pens[i].y});
    }
    return out;
  }
};

void expect_pieces(const std::vector<Seg> &got, const std::vector<Seg> &want, float tol = 0.01f) {
  ASSERT_EQ(got.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_NEAR(got[i].x1, want[i].x1, tol) << "piece " << i;
    EXPECT_NEAR(got[i].y1, want[i].y1, tol) << "piece " << i;
    EXPECT_NEAR(got[i].x2, want[i].x2, tol) << "piece " << i;
    EXPECT_NEAR(got[i].y2, want[i].y2, tol) << "piece " << i;
  }
}

// ---------------------------------------------------------------------------
// Visibility against the horizons
// ---------------------------------------------------------------------------

struct Line {
  float x1, y1, x2, y2;
  int upd;  // horizon mode while it is drawn
};

struct VisCase {
  const char *name;
  int hor;                   // ihlhor while the probe is drawn
  std::vector<Line> before;  // drawn first
  Line probe;
  std::vector<Seg> want;  // the pieces of the probe that are drawn
};

TEST_F(Hidden, ProbesAgainstTheHorizons) {
  const std::vector<Line> band = {{100, 500, 400, 500, 1}, {100, 600, 400, 600, 1}};
  const VisCase cases[] = {
      {"first line on empty horizons", 0, {}, {100, 500, 400, 500, 1}, {{100, 500, 400, 500}}},
      {"above the largest y", 0, {band[0]}, {100, 600, 400, 600, 1}, {{100, 600, 400, 600}}},
      {"between the two horizons", 0, band, {150, 550, 350, 550, 1}, {}},
      {"beyond the smallest y", 0, band, {150, 450, 350, 450, 1}, {{150, 450, 350, 450}}},
      {"largest ignored", 1, band, {150, 650, 350, 650, 1}, {}},
      {"largest ignored, below", 1, band, {150, 450, 350, 450, 1}, {{150, 450, 350, 450}}},
      {"smallest ignored", 2, band, {150, 450, 350, 450, 1}, {}},
      {"smallest ignored, above", 2, band, {150, 650, 350, 650, 1}, {{150, 650, 350, 650}}},
      {"on a horizon", 0, band, {150, 600, 350, 600, 1}, {}},
      {"test only leaves the horizons",
       0,
       {{100, 500, 400, 500, 0}, {100, 600, 400, 600, 0}},
       {150, 550, 350, 550, 1},
       {{150, 550, 350, 550}}},
      {"update only records",
       0,
       {{100, 500, 400, 500, 2}, {100, 600, 400, 600, 2}},
       {150, 550, 350, 550, 1},
       {}},
      // Columns 100..299 only: the probe shows beyond them.
      {"partly over the band",
       0,
       {{100, 500, 300, 500, 1}, {100, 600, 300, 600, 1}},
       {200, 550, 400, 550, 1},
       {{300, 550, 400, 550}}},
      // Rising through the band: below 500 and above 600 it shows.
      {"through the band",
       0,
       band,
       {100, 350, 400, 750, 1},
       {{100, 350, 212, 499}, {288, 601, 400, 750}}},
  };
  for (const VisCase &c : cases) {
    SCOPED_TRACE(c.name);
    dhline(0, 0, 0);
    for (const Line &l : c.before) {
      g_ivray.ihlupd = l.upd;
      const std::vector<Pen> p = draw(l.x1, l.y1, l.x2, l.y2);
      if (l.upd == 2) {
        EXPECT_TRUE(pieces(p).empty()) << "update only draws nothing";
      }
    }
    g_ivray.ihlupd = c.probe.upd;
    g_ivray.ihlhor = c.hor;
    const std::vector<Pen> got = draw(c.probe.x1, c.probe.y1, c.probe.x2, c.probe.y2);
    g_ivray.ihlhor = 0;
    expect_pieces(pieces(got), c.want);
    // The walk ends with the pen at the end point.
    ASSERT_FALSE(got.empty());
    EXPECT_EQ(got.back().x, c.probe.x2);
    EXPECT_EQ(got.back().y, c.probe.y2);
  }
}

TEST_F(Hidden, AVerticalWalkIsTestedAgainstItsColumnAsItWasBefore) {
  draw(100, 200, 400, 200);  // column 200: largest = smallest = 200
  const std::vector<Pen> got = draw(200, 100, 200, 300);
  expect_pieces(pieces(got), {{200, 100, 200, 199}, {200, 201, 200, 300}});
  // The walk did not record its own points: back up the same column it is
  // drawn again (the column still holds only y = 200).
  expect_pieces(pieces(draw(200, 300, 200, 210)), {{200, 300, 200, 210}});
  // A point joins when the walk leaves its column: the end (200, 210) of
  // the last walk goes in with the next step to the right.
  dhline(200, 210, 3);
  g_pens.clear();
  dhline(201, 210, 2);
  EXPECT_EQ(pieces(draw(195, 205, 205, 205)).size(), 2u);  // split at column 200
}

TEST_F(Hidden, AWalkOfNoLengthVisitsItsPoint) {
  // A walk of no length visits its one point.
  dhline(700, 700, 3);
  dhline(700, 700, 2);
  ASSERT_EQ(g_pens.size(), 1u);
  EXPECT_EQ(g_pens[0].pen, 2);
  // Nothing was recorded: the point has not left its column.
  dhline(700, 700, 3);
  dhline(700, 700, 2);
  ASSERT_EQ(g_pens.size(), 2u);
  EXPECT_EQ(g_pens[1].pen, 2);
}

// ---------------------------------------------------------------------------
// Side colours
// ---------------------------------------------------------------------------

TEST_F(Hidden, SideColoursSwitchOnlyWhenTheSideChanges) {
  // Columns 100..199 hold y = 600, columns 200..299 y = 400: a probe at
  // y = 500 is below the first horizon and above the second.
  draw(100, 600, 200, 600);
  draw(200, 400, 300, 400);
  g_ivray.ihlclr = 1;
  g_ivray.ihlupc = 3;
  g_ivray.ihllwc = 5;
  g_ivray.ihlupd = 0;
  std::vector<Pen> got = draw(100, 500, 299, 500);
  // The lower-side run is drawn in its colour before the switch.
  ASSERT_EQ(got.size(), 3u);
  EXPECT_EQ(got[1].pen, 2);
  EXPECT_EQ(got[1].x, 199);
  EXPECT_EQ(got[1].colour, 5);
  EXPECT_EQ(got[2].pen, 2);
  EXPECT_EQ(got[2].x, 299);
  EXPECT_EQ(got[2].colour, 3);
  EXPECT_EQ(g_ivray.ihlsid, 2);
  // Same side again: no colour is sent (the colour set meanwhile stays).
  g_ivray.icurcl = 7;
  got = draw(250, 450, 290, 450);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].colour, 7);
  // -1 takes the current hidden-line colour.
  g_ivray.ihllwc = -1;
  g_ivray.ihlcur = 9;
  got = draw(150, 450, 190, 450);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].colour, 9);
  EXPECT_EQ(g_ivray.ihlsid, 1);
  // A colour outside the table is not sent; the side still changes.
  g_ivray.ihlupc = 100000;
  g_ivray.icurcl = 4;
  got = draw(210, 450, 290, 450);
  ASSERT_EQ(got.size(), 2u);
  EXPECT_EQ(got[1].colour, 4);
  EXPECT_EQ(g_ivray.ihlsid, 2);
  g_ivray.ihlclr = 0;
}

// ---------------------------------------------------------------------------
// Storage and its lifecycle
// ---------------------------------------------------------------------------

TEST_F(Hidden, WithoutHorizonsNothingIsDrawn) {
  dhline(0, 0, 999);
  std::vector<Pen> got = draw(100, 500, 400, 500);
  EXPECT_TRUE(pieces(got).empty());
  dhline(0, 0, 999);  // a second release is harmless
  dhline(0, 0, 0);
  got = draw(100, 500, 400, 500);
  expect_pieces(pieces(got), {{100, 500, 400, 500}});
  // Other pens do nothing.
  g_pens.clear();
  dhline(100, 100, 1);
  dhline(100, 100, 5);
  EXPECT_TRUE(g_pens.empty());
}

TEST_F(Hidden, InitialisationClearsTheHorizons) {
  draw(100, 500, 400, 500);
  draw(100, 600, 400, 600);
  EXPECT_TRUE(pieces(draw(150, 550, 350, 550)).empty());
  dhline(0, 0, 0);
  expect_pieces(pieces(draw(150, 550, 350, 550)), {{150, 550, 350, 550}});
}

TEST_F(Hidden, ALargerPageGetsLargerHorizons) {
  // Horizons for the default page, then a page of 10000 columns.
  g_ivray.nxpage = 9999;
  g_ivray.nclpwn[3] = 9999;
  dhline(0, 0, 0);
  expect_pieces(pieces(draw(8000, 500, 9999, 500)), {{8000, 500, 9999, 500}});
  expect_pieces(pieces(draw(8000, 600, 9999, 600)), {{8000, 600, 9999, 600}});
  EXPECT_TRUE(pieces(draw(8500, 550, 9500, 550)).empty());
  // Back to a smaller page: the storage is reused, the columns follow.
  g_ivray.nxpage = 2969;
  dhline(0, 0, 0);
  g_pens.clear();
  dhline(2900, 500, 3);
  dhline(3500, 500, 2);  // beyond the columns of the page: hidden
  ASSERT_EQ(g_pens.size(), 2u);
  EXPECT_EQ(g_pens[0].pen, 2);
  EXPECT_EQ(g_pens[0].x, 2969);
  EXPECT_EQ(g_pens[1].pen, 3);  // the walk ends at its end point
  EXPECT_EQ(g_pens[1].x, 3500);
}

TEST_F(Hidden, PointsOffThePageAreHiddenAndWalksStayShort) {
  g_pens.clear();
  dhline(-100, 500, 3);
  dhline(100, 500, 2);
  // Hidden up to column -1; a move to column 0, drawn on from there.
  ASSERT_EQ(g_pens.size(), 2u);
  EXPECT_EQ(g_pens[0].pen, 3);
  EXPECT_EQ(g_pens[0].x, 0);
  EXPECT_EQ(g_pens[1].pen, 2);
  EXPECT_EQ(g_pens[1].x, 100);
  const float nan = std::numeric_limits<float>::quiet_NaN();
  const float inf = std::numeric_limits<float>::infinity();
  const auto t0 = std::chrono::steady_clock::now();
  const float far[][2] = {{1e30f, 500}, {nan, nan}, {-inf, inf}, {500, -1e38f}, {3e9f, 3e9f}};
  for (const auto &p : far) {
    dhline(500, 500, 3);
    dhline(p[0], p[1], 2);
    dhline(p[0], p[1], 3);
    dhline(600, 700, 2);
  }
  const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
  EXPECT_LT(s, 10.0);
  // Only points of the page's columns are drawn to.
  for (const Pen &p : g_pens) {
    if (p.pen != 2) continue;
    EXPECT_GE(p.x, 0);
    EXPECT_LE(p.x, 2969);
  }
}

TEST_F(Hidden, PagesTooWideForHorizonsWarn) {
  for (int nx : {-1, 1 << 20, 2147483646}) {
    SCOPED_TRACE(nx);
    g_ivray.nxpage = nx;
    MessageCapture msg;
    const int before = g_ivray.nwarns;
    dhline(0, 0, 0);
    EXPECT_EQ(g_ivray.nwarns, before + 1);
    EXPECT_NE(msg.text().find("Warning  52: Hiddenline overflow"), std::string::npos) << msg.text();
    // No horizons: nothing is drawn.
    g_pens.clear();
    dhline(100, 500, 3);
    dhline(400, 500, 2);
    EXPECT_TRUE(g_pens.empty());
  }
}

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif
#else
constexpr bool kSanitized = false;
#endif

TEST_F(Hidden, NoMemoryForTheHorizonsWarns) {
  if (kSanitized) GTEST_SKIP() << "the sanitizers reserve the address space";
  // In a child with little address space left, horizons of a wide page
  // (8 MB) cannot be had.
  const pid_t pid = fork();
  ASSERT_GE(pid, 0);
  if (pid == 0) {
    dhline(0, 0, 999);
    g_ivray.nxpage = (1 << 20) - 1;
    g_ivray.nclpwn[3] = g_ivray.nxpage;
    g_control.ifpmsg = stdout;
    // Take most of what is free, so that the limit bites at once.
    struct rlimit rl;
    getrlimit(RLIMIT_AS, &rl);
    long pages = 0;
    if (FILE *f = std::fopen("/proc/self/statm", "r")) {
      if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
      std::fclose(f);
    }
    rl.rlim_cur = static_cast<rlim_t>(pages) * sysconf(_SC_PAGESIZE) + (2 << 20);
    setrlimit(RLIMIT_AS, &rl);
    const int before = g_ivray.nwarns;
    dhline(0, 0, 0);
    if (g_ivray.nwarns != before + 1) _exit(2);
    // Not initialised: a walk draws nothing.
    g_pens.clear();
    dhline(100, 500, 3);
    dhline(400, 500, 2);
    _exit(g_pens.empty() ? 0 : 3);
  }
  int status = 0;
  ASSERT_EQ(waitpid(pid, &status, 0), pid);
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

// ---------------------------------------------------------------------------
// Hidden lines on a PostScript page, rendered by ghostscript
// ---------------------------------------------------------------------------

// Plots horizontal lines (y values, each from x 300 to 2600) on a
// PostScript page, with hidden lines on or off, and renders the page;
// returns the pixels ("" when ghostscript failed).
std::string plot_lines(const char *name, bool hidden, std::initializer_list<float> ys) {
  jqqlev(0, 3, "setup");
  g_ivray.nlevel = 0;
  metafl("POST");
  setfil(name);
  testing::internal::CaptureStdout();
  korini();
  if (hidden) {
    g_ivray.ihlupd = 1;
    g_ivray.ihlhor = 0;
    g_ivray.ihlclr = 0;
    dhline(0, 0, 0);
    g_ivray.ihlmod = 1;
  }
  for (float y : ys) {
    strtqq(300, y);
    connqq(2600, y);
  }
  qqstrk();
  g_ivray.ihlmod = 0;
  dhline(0, 0, 999);
  korfin();
  testing::internal::GetCapturedStdout();
  int st = 0;
  const std::string page = std::string(name) + ".pgm";
  const std::string out = run_command(
      "gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=pgmraw -r100 -sOutputFile=./" + page + " ./" + name,
      &st);
  EXPECT_EQ(st, 0) << out;
  EXPECT_EQ(out, "");
  return st == 0 ? slurp(page) : std::string();
}

TEST(HiddenPlot, AHiddenLineLeavesThePageAsItWas) {
  int st = 0;
  run_command("command -v gs", &st);
  if (st != 0) FAIL() << "ghostscript (gs) is not installed";
  TempDir dir;
  const std::string band = plot_lines("band.ps", false, {500, 600});
  const std::string hidden = plot_lines("hidden.ps", true, {500, 600, 550});
  const std::string shown = plot_lines("shown.ps", false, {500, 600, 550});
  ASSERT_FALSE(band.empty());
  EXPECT_EQ(hidden, band);  // the line between the horizons left no mark
  EXPECT_NE(shown, band);   // drawn without the horizons, it would show
  // Beyond the horizons, a line is drawn as without them.
  EXPECT_EQ(plot_lines("outside.ps", true, {500, 600, 700}),
            plot_lines("plain.ps", false, {500, 600, 700}));
}

}  // namespace
