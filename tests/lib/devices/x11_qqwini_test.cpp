// The X11 window device under a private Xvfb: window geometry and titles,
// selection and closing, external windows, the polyline buffer, boxes and
// erasing in both drawing modes, the waits for mouse buttons, and the
// messages without a display.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>

#include "core/kernel.h"
#include "devices/window.h"
#include "x11_xvfb.h"

using namespace x11test;

namespace {

class X11Fixture {
 protected:
  void open_test_display(int depth) {
    ASSERT_TRUE(use_server(depth)) << "Xvfb did not start";
    d_ = XOpenDisplay(nullptr);
    ASSERT_NE(d_, nullptr);
  }
  void close_all() {
    qqwext(0, nullptr);
    close_device();
    if (d_) XCloseDisplay(d_);
    d_ = nullptr;
  }
  Display *d_ = nullptr;
};

class Window24 : public ::testing::Test, protected X11Fixture {
 protected:
  void SetUp() override { open_test_display(24); }
  void TearDown() override { close_all(); }
};

struct GeometryCase {
  int dev, pagew, pageh, opt, x, y, w, h;  // request
  int ex, ey, ew, eh;                      // expected
};

// Default sizes follow the page on a 1280 by 1024 screen; a window is never
// larger than the screen; requested sizes are limited, requested positions
// kept.
TEST_F(Window24, GeometryFollowsPageDeviceAndRequest) {
  const GeometryCase cases[] = {
      {75, 2969, 2099, 0, 0, 0, 0, 0, 416, 410, 853, 603},  // window 1: lower right
      {76, 2969, 2099, 0, 0, 0, 0, 0, 416, 31, 853, 603},   // window 2: upper right
      {77, 2969, 2099, 0, 0, 0, 0, 0, 11, 31, 853, 603},    // window 3: upper left
      {78, 2969, 2099, 0, 0, 0, 0, 0, 11, 410, 853, 603},   // window 4: lower left
      {79, 2969, 2099, 0, 0, 0, 0, 0, 213, 220, 853, 603},  // window 5: centred, 10 lower
      {80, 2969, 2099, 0, 0, 0, 0, 0, 11, 124, 1258, 889},  // the large window
      {75, 2099, 2969, 0, 0, 0, 0, 0, 787, 331, 482, 682},  // portrait page
      {80, 2099, 2969, 0, 0, 0, 0, 0, 575, 31, 694, 982},   // large portrait
      {80, 2100, 2000, 0, 0, 0, 0, 0, 238, 31, 1031, 982},  // near square: height fitted
      {75, 2969, 2099, 2, 0, 0, 2000, 500, 11, 513, 1258, 500},
      {79, 2969, 2099, 2, 0, 0, 2000, 3000, 11, 31, 1258, 982},
      {77, 2969, 2099, 1, 100, 50, 300, 200, 100, 50, 300, 200},
      {78, 2969, 2099, 1, 5, 7, 5000, 3000, 5, 7, 1258, 982},
  };
  bool first = true;
  for (const GeometryCase &c : cases) {
    SCOPED_TRACE("device " + std::to_string(c.dev) + " page " + std::to_string(c.pagew) + "x" +
                 std::to_string(c.pageh) + " option " + std::to_string(c.opt));
    Open o;
    o.dev = c.dev;
    o.pagew = c.pagew;
    o.pageh = c.pageh;
    o.opt = c.opt;
    o.x = c.x;
    o.y = c.y;
    o.w = c.w;
    o.h = c.h;
    o.depth = -7;
    o();
    EXPECT_EQ(std::make_tuple(o.x, o.y, o.w, o.h), std::make_tuple(c.ex, c.ey, c.ew, c.eh));
    // The depth is returned when the display opens, and left alone later.
    EXPECT_EQ(o.depth, first ? 24 : -7);
    first = false;
    const Window w = current_window();
    ASSERT_NE(w, 0u);
    const Geometry g = geometry_of(d_, w);
    EXPECT_TRUE(g.viewable);
    EXPECT_EQ(std::make_tuple(g.x, g.y, g.w, g.h), std::make_tuple(c.ex, c.ey, c.ew, c.eh));
    const int number = c.dev == 80 ? 1 : c.dev - 74;
    EXPECT_EQ(title_of(d_, w), "KORVAL " + std::to_string(number) + " / Working");
  }
}

// A window placed wholly outside the screen gets no Expose event; opening
// it must still return.
TEST_F(Window24, WindowOutsideTheScreenOpens) {
  Open o;
  o.opt = 1;
  o.x = 3000;
  o.y = 3000;
  o.w = 200;
  o.h = 100;
  o();
  EXPECT_EQ(std::make_tuple(o.x, o.y, o.w, o.h), std::make_tuple(3000, 3000, 200, 100));
  EXPECT_NE(current_window(), 0u);
  Open visible;  // one window that the closing click can reach
  visible.dev = 76;
  visible();
}

TEST_F(Window24, TitlesSelectionReplacementAndClosing) {
  Open w1;
  w1();
  const Window a = current_window();
  Open w2;
  w2.dev = 76;
  w2();
  const Window b = current_window();
  EXPECT_EQ(title_of(d_, a), "KORVAL 1");
  EXPECT_EQ(title_of(d_, b), "KORVAL 2 / Working");

  const int one = 1, two = 2;
  qqwsel(&one);
  EXPECT_EQ(current_window(), a);
  EXPECT_EQ(title_of(d_, a), "KORVAL 1 / Working");
  EXPECT_EQ(title_of(d_, b), "KORVAL 2");

  // A user title stays through selections; with a user title on the window
  // left, neither title changes.
  qqwtit("Pressure field");
  qqwsel(&two);
  EXPECT_EQ(current_window(), b);
  EXPECT_EQ(title_of(d_, a), "Pressure field");
  EXPECT_EQ(title_of(d_, b), "KORVAL 2");

  // Numbers outside 1..5 and closed windows are refused.
  for (int n : {0, 6, -1, 1000, 4}) {
    qqwsel(&n);
    EXPECT_EQ(current_window(), b) << n;
    qqwcls(&n);
  }
  EXPECT_TRUE(geometry_of(d_, a).exists);
  EXPECT_TRUE(geometry_of(d_, b).exists);

  // A new plot on window 1 replaces it; window 2 stays.
  w1();
  const Window a2 = current_window();
  EXPECT_NE(a2, a);
  EXPECT_FALSE(geometry_of(d_, a).exists);
  EXPECT_TRUE(geometry_of(d_, b).exists);
  EXPECT_EQ(title_of(d_, a2), "KORVAL 1 / Working");
  EXPECT_EQ(title_of(d_, b), "KORVAL 2");

  // Closing window 2 keeps the start window (1) current.
  qqwsel(&two);
  qqwcls(&two);
  EXPECT_FALSE(geometry_of(d_, b).exists);
  EXPECT_EQ(current_window(), a2);
  qqwcls(&two);  // already closed
  EXPECT_EQ(current_window(), a2);

  // Closing the start window leaves no current window: drawing and the
  // waits do nothing, and the plot end closes the display without a wait.
  qqwcls(&one);
  EXPECT_FALSE(geometry_of(d_, a2).exists);
  EXPECT_EQ(current_window(), 0u);
  draw(1, 1, 3);
  draw(5, 5, 2);
  qqwers();
  qqwsbf();
  qqwnpg();
  const int mode = 0;
  qqwfin(&mode);
  int opt = 0, id = 0;
  qqwxid(&opt, &id);
  EXPECT_EQ(id, -1);
  opt = 1;
  w1();
  qqwxid(&opt, &id);
  EXPECT_EQ(id, -1);  // only option 0 gives the id
}

// The device draws into a window of another program, with that window's
// geometry, neither retitles it nor waits on it, and never destroys it. A
// bad window id is reported and the device opens a window of its own.
TEST_F(Window24, ExternalWindow) {
  const Window ext = XCreateSimpleWindow(d_, DefaultRootWindow(d_), 50, 60, 400, 300, 0, 0, 0);
  XStoreName(d_, ext, "their window");
  XMapWindow(d_, ext);
  XSync(d_, False);
  const int id = static_cast<int>(ext);
  qqwext(1, &id);
  Open o;
  o.dev = 77;
  o();
  EXPECT_EQ(std::make_tuple(o.x, o.y, o.w, o.h), std::make_tuple(0, 0, 400, 300));
  EXPECT_EQ(current_window(), ext);
  const auto t = test_table();
  load_table(1, t);
  colour(255);
  draw(10, 20, 3);
  draw(100, 20, 2);
  qqwnpg();  // returns at once
  const int keep = 1;
  qqwfin(&keep);  // returns at once
  {
    Shot s(d_, ext);
    ASSERT_TRUE(s.ok());
    EXPECT_EQ(s.rgb(50, 20), t[255]);
  }
  EXPECT_EQ(title_of(d_, ext), "their window");

  const int bogus = 0x3ffffe;
  qqwext(1, &bogus);
  testing::internal::CaptureStdout();
  Open mine;
  mine();
  std::fflush(stdout);
  const std::string out = testing::internal::GetCapturedStdout();
  EXPECT_NE(out.find(" <<<< X error: "), std::string::npos) << out;
  EXPECT_NE(out.find(" <<<< External window 0x3ffffe cannot be used!"), std::string::npos) << out;
  const Window w = current_window();
  EXPECT_NE(w, ext);
  EXPECT_EQ(title_of(d_, w), "KORVAL 1 / Working");
  EXPECT_EQ(std::make_tuple(o.w, o.h, mine.w, mine.h), std::make_tuple(400, 300, 853, 603));

  close_device();  // plot end with mode 0: the external window stays
  EXPECT_FALSE(geometry_of(d_, w).exists);
  EXPECT_TRUE(geometry_of(d_, ext).viewable);
  XDestroyWindow(d_, ext);
}

// Drawing in both drawing modes and at both depths.
class Drawing : public ::testing::TestWithParam<std::tuple<int, int>>, protected X11Fixture {
 protected:
  void SetUp() override { open_test_display(std::get<0>(GetParam())); }
  void TearDown() override { close_all(); }
};

TEST_P(Drawing, LinesDotsBoxesAndErase) {
  const bool pixmap = std::get<1>(GetParam()) == 0;
  Open o;
  o.x11 = std::get<1>(GetParam());
  o();
  const Window win = current_window();
  const auto t = test_table();
  load_table(1, t);
  colour(0);
  qqwers();

  // Odd colour numbers are exact also with the 129 shared cells of 8 bits.
  colour(201);
  draw(10, 20, 3);
  draw(60, 20, 2);
  draw(60, 70, 2);
  fill(100, 100, 40, 30, 99);
  colour(255);
  draw(200, 200, 3);  // two draws to the same point: one dot
  draw(200, 200, 2);
  draw(200, 200, 2);
  draw(300, 300, 3);  // a move alone draws nothing
  // A staircase of 60 points: the buffer of 50 is drawn when full and the
  // line goes on from its last point.
  draw(400, 300, 3);
  for (int k = 1; k < 60; ++k) draw(400 + 6 * ((k + 1) / 2), 300 + 6 * (k / 2), 2);
  if (pixmap) {
    // The pixmap reaches the window only when the drawing is shown.
    draw(0, 0, 999);
    Shot before(d_, win);
    ASSERT_TRUE(before.ok());
    EXPECT_EQ(before.rgb(30, 20), t[0]);
    EXPECT_EQ(before.rgb(120, 115), t[0]);
  }
  qqwsbf();
  Shot s(d_, win);
  ASSERT_TRUE(s.ok());
  EXPECT_EQ(s.rgb(30, 20), t[201]);
  EXPECT_EQ(s.rgb(60, 45), t[201]);
  EXPECT_EQ(s.rgb(30, 21), t[0]);
  EXPECT_EQ(s.rgb(100, 100), t[99]);
  EXPECT_EQ(s.rgb(139, 129), t[99]);
  EXPECT_EQ(s.rgb(140, 115), t[0]);
  EXPECT_EQ(s.rgb(120, 130), t[0]);
  EXPECT_EQ(s.rgb(200, 200), t[255]);
  for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}}) {
    EXPECT_EQ(s.rgb(200 + dx, 200 + dy), t[0]);
  }
  EXPECT_EQ(s.rgb(300, 300), t[0]);
  for (int seg = 0; seg < 59; ++seg) {
    const int j = seg / 2;
    const int mx = seg % 2 == 0 ? 403 + 6 * j : 406 + 6 * j;
    const int my = seg % 2 == 0 ? 300 + 6 * j : 303 + 6 * j;
    EXPECT_EQ(s.rgb(mx, my), t[255]) << "segment " << seg;
  }

  // Erase fills the whole window with the drawing colour.
  colour(99);
  qqwers();
  Shot e(d_, win);
  ASSERT_TRUE(e.ok());
  for (auto [x, y] : {std::pair{0, 0}, {852, 602}, {30, 20}, {426, 301}}) {
    EXPECT_EQ(e.rgb(x, y), t[99]);
  }
}

INSTANTIATE_TEST_SUITE_P(DepthAndMode, Drawing,
                         ::testing::Combine(::testing::Values(24, 8), ::testing::Values(1, 0)),
                         [](const auto &info) {
                           return "Depth" + std::to_string(std::get<0>(info.param)) +
                                  (std::get<1>(info.param) ? "Window" : "Pixmap");
                         });

// The page wait ignores button 1 and ends with button 2; its title asks
// for the button and goes back afterwards. xdotool finds the window by
// that title and clicks.
TEST_F(Window24, PageWaitIgnoresButton1AndEndsWithButton2) {
  if (std::system("command -v xdotool >/dev/null 2>&1") != 0) FAIL() << "xdotool is not installed";
  Open o;
  o();
  const Window win = current_window();
  std::atomic<bool> returned{false};
  std::atomic<bool> still_waiting_after_button1{false};
  const std::string title = "KORVAL 1 / Click MB2 or MB3 for next page ...";
  const bool seen = run_with_clicks(
      [&] {
        qqwnpg();
        returned = true;
      },
      title, 2,
      [&](Display *d, Window w) {
        for (int i = 0; i < 3; ++i) {
          click(d, w, 1);
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        still_waiting_after_button1 = !returned;
        const std::string cmd =
            "xdotool search --name '^KORVAL 1 / Click MB2 or MB3 for next page \\.\\.\\.$' "
            "mousemove --window %1 20 20 click 2 >/dev/null 2>&1";
        for (int i = 0; i < 50 && !returned; ++i) {
          if (std::system(cmd.c_str()) != 0) break;
          std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
      });
  EXPECT_TRUE(seen);
  EXPECT_TRUE(still_waiting_after_button1);
  EXPECT_TRUE(returned);
  EXPECT_EQ(title_of(d_, win), "KORVAL 1");
}

// Plot end: mode 1 waits (button 3) and keeps the window, mode 2 does not
// wait, mode 0 waits and closes everything. A user title stays in place.
TEST_F(Window24, PlotEndModes) {
  Open o;
  o();
  const Window win = current_window();
  const int keep = 1, nowait = 2;
  EXPECT_TRUE(
      run_with_clicks([&] { qqwfin(&keep); }, "KORVAL 1 / Click MB2 or MB3 to continue ...", 3));
  EXPECT_TRUE(geometry_of(d_, win).viewable);
  qqwfin(&nowait);
  EXPECT_EQ(title_of(d_, win), "KORVAL 1");
  EXPECT_EQ(current_window(), win);

  // The next plot keeps the connection and the other windows.
  Open o2;
  o2.dev = 76;
  o2.depth = -3;
  o2();
  EXPECT_EQ(o2.depth, -3);
  const Window win2 = current_window();
  qqwtit("Result");
  std::atomic<bool> returned{false};
  EXPECT_TRUE(run_with_clicks(
      [&] {
        qqwnpg();
        returned = true;
      },
      "KORVAL 2 / Click MB2 or MB3 for next page ...", 3));
  EXPECT_EQ(title_of(d_, win2), "Result");
  EXPECT_TRUE(run_with_clicks([&] { qqwfin(&keep); }, "Result", 2));

  close_device();
  EXPECT_FALSE(geometry_of(d_, win).exists);
  EXPECT_FALSE(geometry_of(d_, win2).exists);
  EXPECT_EQ(current_window(), 0u);
}

// With a backing pixmap a covered window is repaired during the waits.
TEST_F(Window24, PixmapModeRepairsTheWindowDuringTheWait) {
  Open o;
  o.x11 = 0;
  o();
  const Window win = current_window();
  const auto t = test_table();
  load_table(1, t);
  fill(0, 0, 853, 603, 201);
  std::atomic<bool> repaired{false};
  EXPECT_TRUE(run_with_clicks([&] { qqwnpg(); }, "KORVAL 1 / Click MB2 or MB3 for next page ...", 2,
                              [&](Display *d, Window w) {
                                const Geometry g = geometry_of(d, w);
                                const Window cover = XCreateSimpleWindow(
                                    d, DefaultRootWindow(d), g.x + 10, g.y + 10, 300, 200, 0, 0, 0);
                                XMapRaised(d, cover);
                                XSync(d, False);
                                std::this_thread::sleep_for(std::chrono::milliseconds(200));
                                XDestroyWindow(d, cover);
                                XSync(d, False);
                                for (int i = 0; i < 40 && !repaired; ++i) {
                                  std::this_thread::sleep_for(std::chrono::milliseconds(100));
                                  Shot s(d, w);
                                  repaired = s.ok() && s.rgb(100, 100) == t[201] &&
                                             s.rgb(300, 200) == t[201];
                                }
                              }));
  EXPECT_TRUE(repaired);
  (void)win;
}

TEST(X11NoDisplay, DisplayTestAndStopMessage) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  ASSERT_TRUE(use_server(24));
  int ok = -1;
  qqwchk(&ok);
  EXPECT_EQ(ok, 1);
  EXPECT_EQ(qqwchk(), 1);

  // A display number without a server.
  int dead = 900;
  while (dead < 1000) {
    struct stat st;
    if (stat(("/tmp/.X11-unix/X" + std::to_string(dead)).c_str(), &st) != 0) break;
    ++dead;
  }
  const std::string dead_display = ":" + std::to_string(dead);
  setenv("DISPLAY", dead_display.c_str(), 1);
  qqwchk(&ok);
  EXPECT_EQ(ok, 0);
  EXPECT_EQ(qqwchk(), 0);

  const char *stop =
      " <<<< X-Window display cannot be opened!\n        \\*\\*\\*\\* STOP in KORINI "
      "\\*\\*\\*\\*\n";
  EXPECT_EXIT(
      {
        dup2(2, 1);
        Open o;
        o();
      },
      ::testing::ExitedWithCode(1), stop);
  unsetenv("DISPLAY");
  EXPECT_EXIT(
      {
        dup2(2, 1);
        Open o;
        o.dev = 80;
        o();
      },
      ::testing::ExitedWithCode(1), stop);
  qqwchk(&ok);
  EXPECT_EQ(ok, 0);
}

}  // namespace
