// kordrv_nw on the window device under a private Xvfb: a VORMIX and a CGM
// plot of plotgen are shown with XWIN; the test waits for the window, looks
// at its picture (ink in several colours, the solid block of the plot in
// the upper left and not mirrored into another corner), then clicks mouse
// button 2 into it and expects the program to end with status 0.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <map>
#include <string>
#include <thread>

#include "x11_tool.h"

namespace {

const char *kPlotgen = KORVAL_PLOTGEN;

using Clock = std::chrono::steady_clock;

struct Look {
  int w = 0, h = 0;
  double ink = 0.0;          // share of pixels that differ from the background
  int colours = 0;           // distinct ink colours
  double upper_left = 0.0;   // share of ink in the plot's solid block
  double lower_right = 0.0;  // the same place mirrored through the centre
};

// The picture of the window. The plot fills the window's width or height
// with the page's aspect; the solid block lies at 4 % to 30 % of the
// width and 6 % to 33 % of the height of the page.
Look look_at(Display *d, Window w) {
  Look l;
  const x11test::Geometry g = x11test::geometry_of(d, w);
  x11test::Shot shot(d, w);
  if (!shot.ok()) return l;
  l.w = g.w;
  l.h = g.h;
  std::map<unsigned long, long> count;
  for (int y = 0; y < g.h; ++y)
    for (int x = 0; x < g.w; ++x) ++count[shot.pixel(x, y)];
  unsigned long bg = 0;
  long most = -1;
  for (const auto &c : count)
    if (c.second > most) {
      most = c.second;
      bg = c.first;
    }
  l.ink = 1.0 - static_cast<double>(most) / (static_cast<double>(g.w) * g.h);
  for (const auto &c : count)
    if (c.first != bg && c.second > 50) ++l.colours;
  // The page in the window: 2970 by 2100 scaled to fit.
  const double s = std::min(g.w / 2970.0, g.h / 2100.0);
  auto share = [&](double x0, double y0, double x1, double y1) {
    long ink = 0, all = 0;
    for (int y = static_cast<int>(y0 * s); y < static_cast<int>(y1 * s); ++y)
      for (int x = static_cast<int>(x0 * s); x < static_cast<int>(x1 * s); ++x) {
        ++all;
        ink += shot.pixel(x, y) != bg;
      }
    return all ? static_cast<double>(ink) / all : 0.0;
  };
  l.upper_left = share(200, 200, 820, 620);
  l.lower_right = share(2970 - 820, 2100 - 620, 2970 - 200, 2100 - 200);
  return l;
}

class XwinShow : public ::testing::TestWithParam<const char *> {};

TEST_P(XwinShow, ShowsThePlotAndEndsOnAClick) {
  ASSERT_TRUE(x11test::use_server(24)) << "Xvfb did not start";
  tooltest::Install inst;
  const std::string input = std::string("plot.") + GetParam();
  const std::string device = std::string(GetParam()) == "met" ? "VORM" : "CGM";
  const tooltest::Result made = tooltest::run(kPlotgen, {device, input});
  ASSERT_EQ(made.status, 0) << made.out;

  tooltest::Background prog(tooltest::kKordrv, {input, "XWIN"}, "kordrv.log");
  Display *d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  // The window shows up and its picture settles.
  Window w = 0;
  Look l;
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end && prog.running()) {
    if (!w) w = tooltest::shown_window(d, 100);
    if (w) {
      l = look_at(d, w);
      if (l.ink > 0.02 && l.colours >= 5) break;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
  }
  ASSERT_NE(w, 0u) << "no window; output: " << tooltest::slurp("kordrv.log");
  std::printf("window %dx%d ink %.3f colours %d block %.3f mirrored %.3f\n", l.w, l.h, l.ink,
              l.colours, l.upper_left, l.lower_right);
  EXPECT_GT(l.ink, 0.02) << "window " << l.w << "x" << l.h;
  EXPECT_GE(l.colours, 5);
  EXPECT_GT(l.upper_left, 0.9) << "the solid block is not in the upper left";
  EXPECT_LT(l.lower_right, 0.3);

  const int status_before = prog.running() ? 0 : 1;
  EXPECT_EQ(status_before, 0) << "ended before the click: " << tooltest::slurp("kordrv.log");
  // One click ends the run; it is repeated only in case the program was
  // still drawing and not yet waiting when it came.
  int status = -1;
  for (int i = 0; i < 20 && status == -1; ++i) {
    x11test::click(d, w, 2);
    status = prog.wait(1000);
  }
  XCloseDisplay(d);
  EXPECT_EQ(status, 0) << tooltest::slurp("kordrv.log");
}

INSTANTIATE_TEST_SUITE_P(Inputs, XwinShow, ::testing::Values("met", "cgm"));

}  // namespace
