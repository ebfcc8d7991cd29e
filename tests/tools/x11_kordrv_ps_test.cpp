// kordrv_nw shows the library's PostScript files in a window under a
// private Xvfb. A plot file replayed with XWIN must show the page as
// ghostscript renders it (compared on one grid over the page, roundtrip.h),
// and a click of mouse button 2 ends the program with status 0. A colour
// image file in the image tools' layout, written here, is shown in a window
// of its own size with its pixels.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <functional>
#include <map>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "roundtrip.h"
#include "x11_tool.h"

namespace {

using namespace roundtrip;
using Clock = std::chrono::steady_clock;

const char *kPsgen = KORVAL_PSGEN;

// The window's picture as 0xRRGGBB (each pixel value is looked up in the
// window's colour map once).
Picture grab(Display *d, Window w) {
  Picture p;
  const x11test::Geometry g = x11test::geometry_of(d, w);
  x11test::Shot shot(d, w);
  if (!shot.ok()) return p;
  p.w = g.w;
  p.h = g.h;
  p.px.resize(static_cast<size_t>(p.w) * p.h);
  std::map<unsigned long, uint32_t> rgb;
  for (int y = 0; y < p.h; ++y)
    for (int x = 0; x < p.w; ++x) {
      const unsigned long v = shot.pixel(x, y);
      auto it = rgb.find(v);
      if (it == rgb.end()) it = rgb.emplace(v, static_cast<uint32_t>(shot.rgb(x, y))).first;
      p.px[static_cast<size_t>(y) * p.w + x] = it->second;
    }
  return p;
}

// Shows a file with XWIN, waits until the window's picture has stopped
// changing, hands it to look, then clicks button 2 until the program ends;
// expects status 0.
void show(const std::string &file, const std::function<void(const Picture &)> &look) {
  tooltest::Background prog(tooltest::kKordrv, {file, "XWIN"}, "kordrv.log");
  Display *d = XOpenDisplay(nullptr);
  ASSERT_NE(d, nullptr);
  Window w = 0;
  Picture last, now;
  const auto end = Clock::now() + std::chrono::seconds(30);
  while (Clock::now() < end && prog.wait(0) == -1) {
    if (!w) w = tooltest::shown_window(d, 19);
    if (w) {
      now = grab(d, w);
      if (!now.empty() && now.px == last.px) break;
      last = now;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
  }
  ASSERT_NE(w, 0u) << "no window; output: " << slurp("kordrv.log");
  EXPECT_EQ(prog.wait(0), -1) << "ended before the click: " << slurp("kordrv.log");
  look(now);
  int status = -1;
  for (int i = 0; i < 20 && status == -1; ++i) {
    x11test::click(d, w, 2);
    status = prog.wait(1000);
  }
  XCloseDisplay(d);
  EXPECT_EQ(status, 0) << slurp("kordrv.log");
}

struct Shown {
  const char *name;
  std::vector<std::string> program;
  const char *file;
  Measure measure;
};

void PrintTo(const Shown &s, std::ostream *os) { *os << s.name; }

const Shown kShown[] = {
    {"drawing",
     {std::string(tooltest::kExamples) + "/korval_demo_drawing"},
     "korval_drawing.psc",
     Measure::kColour},
    {"upright", {kPsgen, "portrait", "POST", "upright.psc"}, "upright.psc", Measure::kColour},
    {"upright_psfont", {kPsgen, "psfont", "POST", "psfont.psc"}, "psfont.psc", Measure::kText},
};

class XwinPs : public ::testing::TestWithParam<Shown> {};

TEST_P(XwinPs, ShowsThePageAndEndsOnAClick) {
  ASSERT_TRUE(x11test::use_server(24)) << "Xvfb did not start";
  tooltest::Install inst;
  const Shown &s = GetParam();
  const std::vector<std::string> args(s.program.begin() + 1, s.program.end());
  const tooltest::Result made = tooltest::run(s.program[0], args);
  ASSERT_EQ(made.status, 0) << made.out;
  const PsPage pg = ps_page(s.file);
  const std::vector<Picture> pages = render_ps_pages(s.file, 100);
  ASSERT_EQ(pages.size(), 1u);
  const Picture direct = upright(pages[0], pg, 100);
  show(s.file, [&](const Picture &window) {
    expect_page_match(direct, page_in_raster(window, pg.width(), pg.height()), s.measure,
                      std::string(s.name) + "->XWIN");
  });
}

INSTANTIATE_TEST_SUITE_P(Pages, XwinPs, ::testing::ValuesIn(kShown),
                         [](const ::testing::TestParamInfo<Shown> &info) {
                           return std::string(info.param.name);
                         });

// A colour image file as the image tools write it: W by H pixels in four
// quadrants (red, green, blue, and white), a landscape image turned on the
// page, the pixels as hexadecimal red, green and blue bytes, 80 digits a
// line, carried across row ends.
TEST(XwinImage, ShowsTheImageFilesPixels) {
  ASSERT_TRUE(x11test::use_server(24)) << "Xvfb did not start";
  tooltest::Install inst;
  const int W = 120, H = 80;
  const uint32_t quad[4] = {0xFF0000, 0x00FF00, 0x0000FF, 0xFFFFFF};
  auto colour = [&](int x, int y) { return quad[(y >= H / 2) * 2 + (x >= W / 2)]; };
  const double s = std::min(793.0 / W, 552.0 / H);
  const int pw = static_cast<int>(W * s + 0.5), ph = static_cast<int>(H * s + 0.5);
  std::string f = "%!PS-Adobe-2.0\n%%BoundingBox:  20 28 " + std::to_string(ph + 20) + " " +
                  std::to_string(pw + 28) + "\n%%Creator: KORVAL   6.3\n" +
                  "%%CreationDate: 01.01.26 , 12:00:00\n%%EndComments\n/picstr " +
                  std::to_string(W) + " string def\ngsave " + std::to_string(ph + 20) +
                  " 28 translate 90 rotate\n" + std::to_string(pw) + " " + std::to_string(ph) +
                  " scale " + std::to_string(W) + " " + std::to_string(H) + " 8 [" +
                  std::to_string(W) + " 0 0 -" + std::to_string(H) + " 0 " + std::to_string(H) +
                  "]\n{currentfile picstr readhexstring pop} false 3\ncolorimage\n";
  std::string line;
  for (int y = 0; y < H; ++y)
    for (int x = 0; x < W; ++x)
      for (int shift = 16; shift >= 0; shift -= 8) {
        char hex[3];
        std::snprintf(hex, sizeof hex, "%02X", (colour(x, y) >> shift) & 0xFF);
        line += hex;
        if (line.size() == 80) {
          f += line + "\n";
          line.clear();
        }
      }
  if (!line.empty()) f += line + "\n";
  f += "grestore showpage\n";
  tooltest::spit("image.psc", f);
  // ghostscript takes the file for a valid colour image.
  ASSERT_EQ(shell("gs -q -dBATCH -dNOPAUSE -dSAFER -sDEVICE=nullpage image.psc >gs.log 2>&1"), 0)
      << slurp("gs.log");

  show("image.psc", [&](const Picture &window) {
    ASSERT_GE(window.w, W) << window.w << "x" << window.h;
    ASSERT_GE(window.h, H);
    // The middle of each quadrant and pixels next to the quadrant borders.
    const int xs[] = {2, W / 4, W / 2 - 2, W / 2 + 1, 3 * W / 4, W - 2};
    const int ys[] = {1, H / 4, H / 2 - 2, H / 2 + 1, 3 * H / 4, H - 2};
    int wrong = 0;
    for (int y : ys)
      for (int x : xs)
        if (window.at(x, y) != colour(x, y)) {
          ++wrong;
          ADD_FAILURE() << "pixel " << x << "," << y << ": " << std::hex << window.at(x, y)
                        << " for " << colour(x, y);
        }
    EXPECT_EQ(wrong, 0);
  });
}

}  // namespace
