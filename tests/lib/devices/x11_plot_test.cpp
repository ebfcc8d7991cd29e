// Whole plots in X11 windows through korini and korfin, under Xvfb: the
// picture read back through the image layer, the window dump read by the
// raster device, and the wait at the end released with a mouse button.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/blocks.h"
#include "core/kernel.h"
#include "devices/raster.h"
#include "tmpdir.h"
#include "devices/window.h"
#include "x11_xvfb.h"

namespace {

using x11test::close_device;
using x11test::run_with_clicks;
using x11test::use_server;

// The colour number of a pixel of the current picture.
int pixel(int x, int y) {
  int c = -1;
  rpixel(x, y, &c);
  return c;
}

class WindowPlot : public ::testing::TestWithParam<int> {
 protected:
  void SetUp() override {
    ASSERT_TRUE(use_server(GetParam())) << "Xvfb did not start";
    jqqlev(0, 3, "setup");
    g_ivray.nlevel = 0;
  }
  void TearDown() override {
    if (g_ivray.nlevel != 0) {
      g_ivray.iwnfin = 2;
      korfin();
    }
    close_device();
  }
  // Starts a plot in window 1. At depth 8 the full colour mode gives every
  // colour number a cell of its own.
  void start() {
    if (GetParam() == 8) clrmod("FULL");
    metafl("XWIN");
    korini();
    ASSERT_EQ(g_ivray.nlevel, 1);
    ASSERT_GT(g_ivray.nwinw, 100);
    ASSERT_GT(g_ivray.nwinh, 100);
  }
  TempDir dir_;
};

TEST_P(WindowPlot, LinesAndBoxesReachTheWindowInTheirColours) {
  start();
  setclr(50);
  line(100, 1000, 2800, 1000);  // a horizontal line across the page
  recfll(300, 300, 400, 300, 200);
  imgini();
  ASSERT_EQ(g_ivray.imgmod, 1);
  const float s = g_xvray.xscale;
  const int ly = static_cast<int>(1000 * s + 0.5f);
  EXPECT_EQ(pixel(static_cast<int>(1500 * s), ly), 50);
  EXPECT_EQ(pixel(static_cast<int>(500 * s), static_cast<int>(450 * s)), 200);
  EXPECT_EQ(pixel(static_cast<int>(2000 * s), static_cast<int>(300 * s)), 0);  // background
  imgfin();
  EXPECT_EQ(g_ivray.icurcl, 50);  // recfll restored the colour
}

// The pixels of the whole current picture.
std::vector<unsigned char> picture() {
  imgini();
  const int w = g_ivray.nwinw, h = g_ivray.nwinh;
  std::vector<unsigned char> px(static_cast<size_t>(w) * h);
  rpixls(px.data(), 0, 0, w, h);
  imgfin();
  return px;
}

size_t differences(const std::vector<unsigned char> &a, const std::vector<unsigned char> &b) {
  if (a.size() != b.size()) return a.size() + b.size();
  size_t n = 0;
  for (size_t i = 0; i < a.size(); ++i) n += a[i] != b[i];
  return n;
}

TEST_P(WindowPlot, AWindowDumpIsReadBackWithTheSamePicture) {
  start();
  setclr(30);
  recfll(100, 100, 900, 600, 138);
  line(0, 0, 2969, 2099);  // still pending when the dump is written
  rimage("win.img");
  const std::vector<unsigned char> shown = picture();
  const int w = g_ivray.nwinw, h = g_ivray.nwinh;
  const std::string file = slurp("win.img");
  ASSERT_GT(file.size(), 80u);
  EXPECT_EQ(file.substr(0, 18), "!Bitmap KORVAL X11");

  // Loaded back into the erased window.
  erase();
  EXPECT_NE(differences(picture(), shown), 0u);
  wimage("win.img");
  EXPECT_EQ(differences(picture(), shown), 0u);
  g_ivray.iwnfin = 2;
  korfin();

  // An 8-bit dump is an image file of colour numbers: the in-memory raster
  // reads it with the same picture.
  if (GetParam() != 8) return;
  metafl("VIRT");
  winsiz(w, h);
  korini();
  ASSERT_EQ(g_ivray.nwinw, w);
  wimage("win.img");
  EXPECT_EQ(differences(picture(), shown), 0u);
  korfin();
}

TEST_P(WindowPlot, TheEndWaitsForMouseButtonTwoOrThree) {
  start();
  line(0, 0, 2969, 2099);
  // korfin waits until the title asks for a button and one is pressed.
  const bool seen = run_with_clicks([] { korfin(); }, "KORVAL 1 / Click MB2 or MB3 to continue ...",
                                    2);
  EXPECT_TRUE(seen);
  EXPECT_EQ(g_ivray.nlevel, 0);
}

TEST_P(WindowPlot, NewPageWaitsAndErases) {
  start();
  setclr(90);
  recfll(0, 0, 2970, 2100, 90);
  const bool seen = run_with_clicks([] { newpag(); },
                                    "KORVAL 1 / Click MB2 or MB3 for next page ...", 3);
  EXPECT_TRUE(seen);
  imgini();
  EXPECT_EQ(pixel(g_ivray.nwinw / 2, g_ivray.nwinh / 2), 0);  // erased
  imgfin();
}

INSTANTIATE_TEST_SUITE_P(Depths, WindowPlot, ::testing::Values(24, 8),
                         [](const ::testing::TestParamInfo<int> &i) {
                           return "Depth" + std::to_string(i.param);
                         });

}  // namespace
