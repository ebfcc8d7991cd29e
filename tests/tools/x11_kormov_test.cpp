// kormov under a private Xvfb server: image files of the library's format
// are written by the test, each filled with its own colour number, so that
// the colour in the window tells which image was loaded last. The test
// samples the window while the sequence plays (slowly, with -f) and
// checks the order and selection of the images, reads the whole picture
// back once the window waits for its click at the end, and releases the
// wait with mouse button 2 or 3. It also times a paced run (wall and
// processor time), and checks the messages for missing and broken images
// in the middle and at the start of a list, and for a missing display.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <sys/resource.h>
#include <sys/time.h>

#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "image_files.h"
#include "x11_image.h"
#include "x11_tool.h"

namespace {

using Clock = std::chrono::steady_clock;
using imgtest::first_difference;
using imgtest::kGrey;
using imgtest::kRain;
using imgtest::kRgre;
using imgtest::library_table;
using imgtest::write_image;

// ---------------------------------------------------------------------------
// Image files (imgtest::write_image: the library's image file, rows padded
// with zeros to a multiple of 4 bytes)
// ---------------------------------------------------------------------------
// An image of w by h pixels of one colour number.
void write_flat(const std::string &name, int w, int h, int colour) {
  write_image(name, w, h, [colour](int, int) { return static_cast<unsigned char>(colour); });
}

constexpr int kW = 64, kH = 48;  // the size of the test's images

// The colour number of image k (1 to 10) of the standard list: none is 0
// or 255, the colours of the window before and around the pictures.
int colour_of(int k) { return 15 + 23 * k; }

// Writes img1.img .. img10.img and the list film.mov naming them.
void write_standard_list() {
  std::string list;
  for (int k = 1; k <= 10; ++k) {
    const std::string name = "img" + std::to_string(k) + ".img";
    write_flat(name, kW, kH, colour_of(k));
    list += name + "\n";
  }
  tooltest::spit("film.mov", list);
}

// ---------------------------------------------------------------------------
// The window
// ---------------------------------------------------------------------------
// The test's connection to the server. It survives requests on windows
// that are gone and sees every top-level window that is created.
class Screen : public imgtest::Screen {
 public:
  Screen() : imgtest::Screen(true) {}

  // The library's window (a viewable top-level window whose title begins
  // with "KORVAL"), 0 when there is none.
  Window korval_window() {
    return top_window([](const std::string &t) { return t.rfind("KORVAL", 0) == 0; });
  }

  bool waits_for_click(Window w) {
    return x11test::title_of(display(), w).find(imgtest::kClickTitle) != std::string::npos;
  }

  // True when a top-level window was created since the last call.
  bool window_created() {
    XSync(display(), False);
    XEvent ev;
    bool any = false;
    while (XCheckTypedEvent(display(), CreateNotify, &ev)) any = true;
    return any;
  }

  // Presses the button in the window until the program has ended; its exit
  // status, -1 when it did not end.
  int release(Window w, unsigned button, tooltest::Background &prog) {
    return click_until(w, button, [&] { return !prog.running(); }) ? prog.wait(0) : -1;
  }
};

// What a run of kormov showed.
struct Played {
  bool window = false;           // the window showed up
  bool waited = false;           // it reached the wait at the end
  int w = 0, h = 0;              // its size at the wait
  std::vector<int32_t> seen;     // the colours at (2, 2), repeats left out
  std::vector<int32_t> picture;  // the whole picture at the wait
  double wall = 0.0;             // seconds from the start to the wait
  double cpu = 0.0;              // processor seconds of the program
  int status = -1;               // exit status after the click
  std::string out;               // its output
};

double cpu_of_children() {
  rusage u;
  getrusage(RUSAGE_CHILDREN, &u);
  return static_cast<double>(u.ru_utime.tv_sec + u.ru_stime.tv_sec) +
         (u.ru_utime.tv_usec + u.ru_stime.tv_usec) / 1e6;
}

// Runs kormov with args on the current server, samples the colour of the
// window every sample_ms until it waits for the click at the end, reads
// the picture then, and releases the wait with the button.
Played play(const std::vector<std::string> &args, int sample_ms = 50, unsigned button = 2) {
  Played r;
  Screen s;
  EXPECT_NE(s.display(), nullptr);
  if (!s.display()) return r;
  const double cpu0 = cpu_of_children();
  const auto t0 = Clock::now();
  tooltest::Background prog(tooltest::kKormov, args, "kormov.log");
  Window w = 0;
  const auto end = t0 + std::chrono::seconds(30);
  while (Clock::now() < end && prog.running()) {
    if (!w) w = s.korval_window();
    if (w) {
      // The title first: a picture taken after the wait began is the last.
      const bool waiting = s.waits_for_click(w);
      const std::vector<int32_t> px = s.pixels(w, 2, 2, 1, 1);
      if (!px.empty() && (r.seen.empty() || r.seen.back() != px[0])) r.seen.push_back(px[0]);
      if (waiting) {
        r.wall = std::chrono::duration<double>(Clock::now() - t0).count();
        r.waited = true;
        const x11test::Geometry g = x11test::geometry_of(s.display(), w);
        r.w = g.w;
        r.h = g.h;
        r.picture = s.pixels(w, 0, 0, g.w, g.h);
        break;
      }
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(sample_ms));
  }
  r.window = w != 0;
  if (r.waited) r.status = s.release(w, button, prog);
  r.cpu = cpu_of_children() - cpu0;
  r.out = tooltest::slurp("kormov.log");
  return r;
}

// The colours seen without the leading ones that belong to no image (the
// window before its first picture).
std::vector<int32_t> from_first_image(const std::vector<int32_t> &seen,
                                      const std::set<int32_t> &images) {
  size_t i = 0;
  while (i < seen.size() && !images.count(seen[i])) ++i;
  return std::vector<int32_t>(seen.begin() + static_cast<long>(i), seen.end());
}

std::string hex_list(const std::vector<int32_t> &v) {
  std::string s;
  char buf[16];
  for (int32_t c : v) {
    std::snprintf(buf, sizeof buf, " %06X", static_cast<unsigned>(c));
    s += buf;
  }
  return s;
}

std::vector<int32_t> flat_picture(int w, int h, int32_t rgb) {
  return std::vector<int32_t>(static_cast<size_t>(w) * h, rgb);
}

// ---------------------------------------------------------------------------
// Order and selection
// ---------------------------------------------------------------------------
struct SelectCase {
  const char *name;
  std::vector<std::string> options;
  std::vector<int> shown;  // the images of the list shown, in order
};

void PrintTo(const SelectCase &c, std::ostream *os) { *os << c.name; }

class KormovSelect : public ::testing::TestWithParam<SelectCase> {};

TEST_P(KormovSelect, ShowsTheChosenImagesInOrder) {
  const SelectCase &c = GetParam();
  ASSERT_TRUE(x11test::use_server(24)) << "Xvfb did not start";
  tooltest::Install inst;
  write_standard_list();
  const std::vector<int32_t> rain = library_table(kRain);
  std::set<int32_t> images;
  for (int k = 1; k <= 10; ++k) images.insert(rain[colour_of(k)]);
  ASSERT_EQ(images.size(), 10u) << "the image colours must differ in the table";
  ASSERT_FALSE(images.count(rain[0]) || images.count(rain[255]));

  // Five images a second, sampled every 50 ms: every image stays about four
  // samples long, so none may be missed.
  std::vector<std::string> args = {"film", "-f5"};
  args.insert(args.end(), c.options.begin(), c.options.end());
  const Played r = play(args);
  ASSERT_TRUE(r.window) << "no window; output: " << r.out;
  ASSERT_TRUE(r.waited) << "no wait at the end; output: " << r.out;
  std::vector<int32_t> want;
  for (int k : c.shown) want.push_back(rain[colour_of(k)]);
  const std::vector<int32_t> got = from_first_image(r.seen, images);
  EXPECT_EQ(got, want) << "seen:" << hex_list(r.seen) << "\nwanted:" << hex_list(want);
  EXPECT_EQ(r.w, kW);
  EXPECT_EQ(r.h, kH);
  if (!c.shown.empty()) {
    EXPECT_EQ(first_difference(r.picture, flat_picture(kW, kH, want.back()), kW), "")
        << "the last picture is not image " << c.shown.back();
  } else {
    for (int32_t px : r.picture) ASSERT_FALSE(images.count(px)) << "an image was shown";
  }
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "") << "messages of a clean run";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KormovSelect,
    ::testing::Values(SelectCase{"all", {}, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},
                      SelectCase{"start3_step3", {"-s3", "-i3"}, {3, 6, 9}},
                      SelectCase{"start2_count3", {"-s2", "-n3"}, {2, 3, 4}},
                      SelectCase{"count_ends_the_steps", {"-s3", "-i3", "-n5"}, {3, 6}},
                      SelectCase{"count_beyond_the_list", {"-s8", "-n5"}, {8, 9, 10}},
                      SelectCase{"step_beyond_the_list", {"-s9", "-i5"}, {9}},
                      SelectCase{"rounded_values_upper_case", {"-S2.6", "-I2.5"}, {3, 6, 9}},
                      SelectCase{"start_beyond_the_list", {"-s11"}, {}}),
    [](const ::testing::TestParamInfo<SelectCase> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Pacing
// ---------------------------------------------------------------------------
// Twenty images a second: ten images need half a second before the wait at
// the end, which the program spends sleeping, not spinning.
TEST(KormovPace, TwentyImagesASecondSleepBetweenImages) {
  ASSERT_TRUE(x11test::use_server(24)) << "Xvfb did not start";
  tooltest::Install inst;
  write_standard_list();
  const Played r = play({"film.mov", "-f20"}, 10, 3);
  ASSERT_TRUE(r.waited) << "no wait at the end; output: " << r.out;
  std::printf("10 images at -f20: %.3f s to the wait, %.3f s of processor time\n", r.wall, r.cpu);
  EXPECT_GE(r.wall, 0.45);
  EXPECT_LT(r.wall, 3.0) << "far slower than the asked rate";
  EXPECT_LT(r.cpu, 0.2) << "the program spends its waits on the processor";
  EXPECT_EQ(
      first_difference(r.picture, flat_picture(kW, kH, library_table(kRain)[colour_of(10)]), kW),
      "");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

// ---------------------------------------------------------------------------
// Colour tables and -r
// ---------------------------------------------------------------------------
// One image in which every colour number appears: pixel (x, y) holds
// (x + 64 y) modulo 256.
unsigned char ramp(int x, int y) { return static_cast<unsigned char>((x + kW * y) & 0xFF); }

struct ColourCase {
  const char *name;
  int depth;
  std::vector<std::string> args;  // after the list name
  int mode;                       // the library table expected, -1 the test's own table
  bool reversed;                  // entries 0 and 255 exchanged
};

void PrintTo(const ColourCase &c, std::ostream *os) { *os << c.name; }

class KormovColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(KormovColours, ShowsThePixelsThroughTheTable) {
  const ColourCase &c = GetParam();
  ASSERT_TRUE(x11test::use_server(c.depth)) << "Xvfb did not start";
  tooltest::Install inst;
  write_image("ramp.img", kW, kH, ramp);
  imgtest::write_own_table("own.tab");
  tooltest::spit("one.mov", "ramp.img\n");
  const std::vector<int32_t> t = imgtest::shown_table(c.mode, c.reversed);
  std::vector<int32_t> want;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) want.push_back(t[ramp(x, y)]);
  std::vector<std::string> args = {"one"};
  args.insert(args.end(), c.args.begin(), c.args.end());
  const Played r = play(args, 50, 3);
  ASSERT_TRUE(r.waited) << "no wait at the end; output: " << r.out;
  EXPECT_EQ(first_difference(r.picture, want, kW), "");
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "");
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KormovColours,
    ::testing::Values(ColourCase{"d24_rain", 24, {}, kRain, false},
                      ColourCase{"d24_grey", 24, {"GREY"}, kGrey, false},
                      ColourCase{"d24_grey_reversed", 24, {"-r", "GREY", "XWIN"}, kGrey, true},
                      ColourCase{"d24_rgrey", 24, {"RGREY"}, kRgre, false},
                      ColourCase{"d24_own_table", 24, {"V=own.tab"}, -1, false},
                      ColourCase{"d8_rain", 8, {}, kRain, false},
                      ColourCase{"d8_grey_reversed", 8, {"GREY", "-R"}, kGrey, true}),
    [](const ::testing::TestParamInfo<ColourCase> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// Missing and broken images
// ---------------------------------------------------------------------------
// Images that cannot be loaded in the middle of the list are reported and
// left out; a larger image is cut to the window of the first, a smaller
// one covers only its own part; the run ends with status 1 after the click.
TEST(KormovFaults, BadImagesInTheMiddleAreReportedAndSkipped) {
  ASSERT_TRUE(x11test::use_server(24)) << "Xvfb did not start";
  tooltest::Install inst;
  const int c1 = colour_of(1), c2 = colour_of(2), c3 = colour_of(3), c4 = colour_of(4);
  write_flat("first.img", kW, kH, c1);
  write_flat("large.img", kW + 16, kH + 12, c2);
  write_flat("small.img", kW / 2, kH / 2, c3);
  tooltest::spit("broken.img", "This is no image file at all, only a line of text.\n");
  // The identification but no numbers in the header.
  tooltest::spit("damaged.img", std::string("!Bitmap KORVAL VIRT ") + std::string(60, 'x'));
  // A complete header and half of the rows.
  write_flat("short.img", kW, kH, c4);
  {
    const std::string full = tooltest::slurp("short.img");
    tooltest::spit("short.img", full.substr(0, 80 + full.size() / 2 - 40));
  }
  const std::string too_long(61, 'n');
  tooltest::spit("film.mov", "first.img\nmissing.img\nbroken.img\n" + too_long +
                                 "\nlarge.img\ndamaged.img\nshort.img\nsmall.img\n");
  const std::vector<int32_t> rain = library_table(kRain);
  const Played r = play({"film", "-f5"});
  ASSERT_TRUE(r.waited) << "no wait at the end; output: " << r.out;
  const std::set<int32_t> images = {rain[c1], rain[c2], rain[c3], rain[c4]};
  EXPECT_EQ(from_first_image(r.seen, images), (std::vector<int32_t>{rain[c1], rain[c2], rain[c3]}))
      << "seen:" << hex_list(r.seen);
  // The window keeps the size of the first image.
  EXPECT_EQ(r.w, kW);
  EXPECT_EQ(r.h, kH);
  std::vector<int32_t> want;
  for (int y = 0; y < kH; ++y)
    for (int x = 0; x < kW; ++x) want.push_back(x < kW / 2 && y < kH / 2 ? rain[c3] : rain[c2]);
  EXPECT_EQ(first_difference(r.picture, want, kW), "");
  EXPECT_EQ(r.status, 1) << r.out;
  // The messages in the order of the list (the list's own first; the
  // library adds the reason of each failed load); nothing else is printed.
  size_t at = 0;
  for (const char *m :
       {" <<<< Line 4 of film.mov is longer than 60 characters: it is skipped!",
        " <<<< Can't open file missing.img", " <<<< Fileformat is not IMAGE in broken.img",
        " <<<< Fileformat is not IMAGE in damaged.img",
        " <<<< Fileformat is not IMAGE in short.img"}) {
    const size_t found = r.out.find(m, at);
    EXPECT_NE(found, std::string::npos) << "missing \"" << m << "\" in:\n" << r.out;
    if (found != std::string::npos) at = found;
  }
  for (const std::string &line : tooltest::lines_of(r.out)) {
    EXPECT_EQ(line.rfind(" <<<< ", 0), 0u) << line;
    for (const char *good : {"first.img", "large.img", "small.img"}) {
      EXPECT_EQ(line.find(good), std::string::npos) << line;
    }
  }
}

struct FirstCase {
  const char *name;
  std::function<void()> make;  // writes bad.img (or not)
  const char *message;
};

void PrintTo(const FirstCase &c, std::ostream *os) { *os << c.name; }

class KormovFirst : public ::testing::TestWithParam<FirstCase> {};

// A first image that cannot be read ends the run before any window.
TEST_P(KormovFirst, BadFirstImageOpensNoWindow) {
  const FirstCase &c = GetParam();
  ASSERT_TRUE(x11test::use_server(24)) << "Xvfb did not start";
  tooltest::Install inst;
  c.make();
  write_flat("good.img", kW, kH, colour_of(1));
  tooltest::spit("film.mov", "bad.img\ngood.img\n");
  Screen s;
  ASSERT_NE(s.display(), nullptr);
  s.window_created();
  const tooltest::Result r = tooltest::kormov({"film"}, "", 20);
  EXPECT_FALSE(r.timed_out) << r.out;
  EXPECT_EQ(r.signal, 0);
  EXPECT_EQ(r.status, 1) << r.out;
  EXPECT_EQ(r.out, std::string(c.message) + "\n");
  EXPECT_FALSE(s.window_created()) << "a window was opened";
}

INSTANTIATE_TEST_SUITE_P(
    Cases, KormovFirst,
    ::testing::Values(FirstCase{"missing", [] {}, " <<<< Can't open file bad.img"},
                      FirstCase{"text", [] { tooltest::spit("bad.img", "no image\n"); },
                                " <<<< The fileformat is not IMAGE in bad.img"},
                      FirstCase{"damaged_header",
                                [] {
                                  tooltest::spit("bad.img", std::string("!Bitmap KORVAL VIRT ") +
                                                                std::string(60, '?'));
                                },
                                " <<<< The fileformat is not IMAGE in bad.img"},
                      FirstCase{"too_short",
                                [] {
                                  write_flat("bad.img", kW, kH, 7);
                                  tooltest::spit("bad.img",
                                                 tooltest::slurp("bad.img").substr(0, 80 + kW));
                                },
                                " <<<< The fileformat is not IMAGE in bad.img"}),
    [](const ::testing::TestParamInfo<FirstCase> &i) { return std::string(i.param.name); });

// ---------------------------------------------------------------------------
// No display
// ---------------------------------------------------------------------------
TEST(KormovDisplay, NoDisplayEndsWithAMessage) {
  tooltest::Install inst;
  write_standard_list();
  const char *old = std::getenv("DISPLAY");
  const std::string saved = old ? old : "";
  for (const char *display : {"", ":4093"}) {
    SCOPED_TRACE(std::string("DISPLAY=") + display);
    if (*display) {
      setenv("DISPLAY", display, 1);
    } else {
      unsetenv("DISPLAY");
    }
    const tooltest::Result r = tooltest::kormov({"film", "-f20"}, "", 20);
    EXPECT_FALSE(r.timed_out);
    EXPECT_EQ(r.signal, 0);
    EXPECT_EQ(r.status, 1) << r.out;
    EXPECT_EQ(r.out, " <<<< X-Window display cannot be opened!\n");
  }
  if (old) {
    setenv("DISPLAY", saved.c_str(), 1);
  } else {
    unsetenv("DISPLAY");
  }
}

}  // namespace
